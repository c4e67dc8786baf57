#include "tests/support/TempDatabase.h"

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

}  // namespace quillon::testing
