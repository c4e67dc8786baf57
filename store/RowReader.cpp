/*
 * Implements RowReader's two read paths. When sqliteHandle finds the store's raw SQLite
 * connection, the statement is prepared and stepped through the SQLite C API. Otherwise a
 * forward-only QSqlQuery runs it, and it is prepared only when values are given. The constructor
 * picks the path and runs the statement once, next() moves through the rows, and rerun() resets
 * the same statement and binds new values. Each column accessor checks statement_ and reads the
 * current row from whichever path is live.
 */
#include "store/RowReader.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

#include "store/DatabaseError.h"
#include "store/RowWriter.h"

namespace quillon::store {
RowReader::RowReader(Store& store, const QString& sql, const QVariantList& values) : sql_(sql) {
    if (sqlite3* db = sqliteHandle(store)) {
        statement_ = prepareSqlite(db, sql_);
    } else {
        query_ = QSqlQuery(store.database());
        query_.setForwardOnly(true);
        // With no values the Qt query is never prepared, and run() executes the text through
        // exec(sql_). prepared_ therefore also decides which form of exec every later run uses.
        prepared_ = !values.isEmpty();
        if (prepared_ && !query_.prepare(sql_)) {
            throw queryError(query_, sql_);
        }
    }
    // The statement runs here, so the caller's first next() already lands on the first row.
    run(values);
}

void RowReader::rerun(const QVariantList& values) {
    run(values);
}

void RowReader::run(const QVariantList& values) {
    if (statement_) {
        // Resetting and clearing the bindings makes a rerun start again from the first row, with
        // only the new values bound. SQLite numbers its parameters from 1, so index starts at 1.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        int index = 1;
        for (const QVariant& value : values) {
            int rc = SQLITE_OK;
            if (value.typeId() == QMetaType::QString) {
                const QByteArray utf8 = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 dies at the end of
                // this loop pass. Every value that is not a string goes in as toLongLong() renders
                // it, bound as a 64-bit integer.
                rc = sqlite3_bind_text(statement_, index, utf8.constData(),
                                       static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_int64(statement_, index, value.toLongLong());
            }
            if (rc != SQLITE_OK) {
                throw Error(QStringLiteral("Ошибка базы данных: %1\n%2")
                                .arg(QString::fromUtf8(sqlite3_errstr(rc)), sql_));
            }
            ++index;
        }
        // On SQLite nothing is stepped here; next() does the stepping.
        return;
    }
    // Views handed out by text() for the previous run point into texts_, so they end here.
    texts_.clear();
    bool ok = false;
    if (!prepared_) {
        ok = query_.exec(sql_);
    } else {
        // On the Qt path bindValue counts placeholders from 0.
        for (int i = 0; i < values.size(); ++i) {
            query_.bindValue(i, values[i]);
        }
        ok = query_.exec();
    }
    if (!ok) {
        throw queryError(query_, sql_);
    }
}

RowReader::~RowReader() {
    // Finalizing a null statement (the Qt path) does nothing in SQLite.
    sqlite3_finalize(statement_);
}

bool RowReader::next() {
    if (!statement_) {
        // Views from text() for the previous row stay valid only until this point.
        texts_.clear();
        if (query_.next()) {
            return true;
        }
        // A failed fetch is an error, not the end of the rows.
        if (query_.lastError().isValid()) {
            throw Error(
                QStringLiteral("Ошибка базы данных: %1\n%2").arg(query_.lastError().text(), sql_));
        }
        return false;
    }
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    // Any step result other than ROW or DONE is an error and carries the connection's message.
    if (rc != SQLITE_DONE) {
        throw sqliteError(sqlite3_db_handle(statement_), sql_);
    }
    return false;
}

std::string_view RowReader::text(int column) {
    if (statement_) {
        // SQLite owns these bytes until the next step or reset. A NULL value gives an empty view,
        // and the length comes from sqlite3_column_bytes.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes
                   ? std::string_view(
                         bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                   : std::string_view();
    }
    // Each call keeps its own UTF-8 copy in texts_. Several columns of one row can then be viewed
    // at the same time.
    texts_.push_back(query_.value(column).toString().toUtf8());
    return std::string_view(texts_.back().constData(),
                            static_cast<std::size_t>(texts_.back().size()));
}

int RowReader::columns() const {
    return statement_ ? sqlite3_column_count(statement_) : query_.record().count();
}

QString RowReader::columnName(int column) const {
    return statement_ ? QString::fromUtf8(sqlite3_column_name(statement_, column))
                      : query_.record().fieldName(column);
}

double RowReader::real(int column) const {
    return statement_ ? sqlite3_column_double(statement_, column) : query_.value(column).toDouble();
}

RowReader::Type RowReader::type(int column) const {
    if (statement_) {
        switch (sqlite3_column_type(statement_, column)) {
            case SQLITE_NULL:
                return Type::Null;
            case SQLITE_INTEGER:
                return Type::Integer;
            case SQLITE_FLOAT:
                return Type::Real;
            case SQLITE_BLOB:
                return Type::Blob;
            default:
                // SQLITE_TEXT lands here.
                return Type::Text;
        }
    }
    const QVariant v = query_.value(column);
    if (v.isNull()) {
        return Type::Null;
    }
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return Type::Integer;
        case QMetaType::Double:
        case QMetaType::Float:
            return Type::Real;
        case QMetaType::QByteArray:
            return Type::Blob;
        // Any other driver type counts as text, dates included.
        default:
            return Type::Text;
    }
}

QVariant RowReader::value(int column) const {
    if (!statement_) {
        // The driver's QVariant is returned as it is.
        return query_.value(column);
    }
    switch (type(column)) {
        case Type::Null:
            return QVariant();
        case Type::Integer:
            return QVariant(integer(column));
        case Type::Real:
            return QVariant(real(column));
        case Type::Blob:
            // A blob's bytes are copied into a QByteArray, so the value outlives the row.
            return QVariant(
                QByteArray(static_cast<const char*>(sqlite3_column_blob(statement_, column)),
                           sqlite3_column_bytes(statement_, column)));
        case Type::Text:
            break;
    }
    // Type::Text breaks out of the switch and reaches this point.
    return QVariant(
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                          sqlite3_column_bytes(statement_, column)));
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
