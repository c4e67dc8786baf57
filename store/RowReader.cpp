#include "store/RowReader.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include "store/DatabaseError.h"
#include "store/RowWriter.h"

namespace quillon::store {
RowReader::RowReader(Store& store, const QString& sql) : sql_(sql) {
    if (sqlite3* db = sqliteHandle(store)) {
        statement_ = prepareSqlite(db, sql_);
    } else {
        query_ = QSqlQuery(store.database());
        query_.setForwardOnly(true);
        if (!query_.exec(sql_)) {
            throw queryError(query_, sql_);
        }
    }
}

RowReader::~RowReader() {
    sqlite3_finalize(statement_);
}

bool RowReader::next() {
    if (!statement_) {
        texts_.clear();
        return query_.next();
    }
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        throw sqliteError(sqlite3_db_handle(statement_), sql_);
    }
    return false;
}

std::string_view RowReader::text(int column) {
    if (statement_) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes
                   ? std::string_view(
                         bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                   : std::string_view();
    }
    texts_.push_back(query_.value(column).toString().toUtf8());
    return std::string_view(texts_.back().constData(),
                            static_cast<std::size_t>(texts_.back().size()));
}

qint64 RowReader::integer(int column) const {
    return statement_ ? sqlite3_column_int64(statement_, column)
                      : query_.value(column).toLongLong();
}

bool RowReader::isNull(int column) const {
    return statement_ ? sqlite3_column_type(statement_, column) == SQLITE_NULL
                      : query_.value(column).isNull();
}

}  // namespace quillon::store
