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
        const QStringList tables = store_->database().tables(QSql::Tables);
        for (const QString& table : tables) {
            store::Store::requireIdentifier(table);
            store_->exec(QStringLiteral("DROP TABLE ") + store_->quoted(table));
        }
    }
}

TempDatabase::~TempDatabase() = default;

}  // namespace quillon::testing
