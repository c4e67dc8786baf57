/*
 * Opens the test database, either a fresh SQLite file in the object's temporary folder or the one
 * named by QUILLON_TEST_DATABASE, emptied of its views and tables; two helpers file texts under
 * categories in the program's own tables.
 */
#include "tests/support/TempDatabase.h"

#include "store/Schema.h"

#include <QSqlDatabase>
#include <QStringList>

namespace quillon::testing {

TempDatabase::TempDatabase() {
    value_ = qEnvironmentVariable("QUILLON_TEST_DATABASE");
    const bool shared = !value_.isEmpty();
    if (!shared) {
        value_ = dir_.filePath(QStringLiteral("textprocessing_db.sqlite"));
    }
    settings_ = store::Settings::parse(value_);
    store_ = std::make_unique<store::Store>(settings_);
    // Views are dropped before tables, so no view is left on a dropped table; each name goes
    // through requireIdentifier before it is quoted into the statement.
    if (shared) {
        for (const QString& view : store_->database().tables(QSql::Views)) {
            store::Store::requireIdentifier(view);
            store_->exec(QStringLiteral("DROP VIEW ") + store_->quoted(view));
        }
        for (const QString& table : store_->database().tables(QSql::Tables)) {
            store::Store::requireIdentifier(table);
            store_->exec(QStringLiteral("DROP TABLE ") + store_->quoted(table));
        }
    }
}

TempDatabase::~TempDatabase() = default;

int makeCategory(store::Store& s, const QString& name) {
    s.createTableIfMissing(store::schema::kCategories, store::schema::kCategoriesColumns);
    s.createTableIfMissing(store::schema::kConnect, store::schema::kConnectColumns);
    // One above the largest id, 1 on an empty table: ids 1 and 3 give 4.
    const int id = s.queryInt("SELECT COALESCE(MAX(id), 0) + 1 FROM Categories");
    s.exec("INSERT INTO Categories (id, name, sdate, description) VALUES (?, ?, '2026-01-01', '')",
           {id, name});
    return id;
}

void fileText(store::Store& s, int category, int text) {
    s.exec("INSERT INTO " + s.quoted(store::schema::kConnect) +
               " (categoryId, textId, userId) VALUES (?, ?, 1)",
           {category, text});
}

}  // namespace quillon::testing
