#include "store/RowWriter.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QSqlDriver>
#include <QVariant>
#include <atomic>
#include <csignal>
#include <string>

#include "store/DatabaseError.h"

namespace quillon::store {

sqlite3* sqliteHandle(Store& store) {
    if (store.settings().kind != Settings::Kind::Sqlite) {
        return nullptr;
    }
    const QVariant handle = store.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(handle.constData());
}

sqlite3_stmt* prepareSqlite(sqlite3* db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &statement,
                           nullptr) != SQLITE_OK) {
        Error error = sqliteError(db, sql);
        sqlite3_finalize(statement);
        throw error;
    }
    return statement;
}

namespace {

// FillStop: the stop point of new writers, and the rows all writers of the
// process have begun to write (counted only under QUILLON_FILL_KILL_AFTER).
std::atomic<qint64> throwAfterRows{-1};
std::atomic<qint64> rowsOfAllWriters{0};

qint64 killAfterRows() {
    static const qint64 rows = [] {
        bool ok = false;
        const qint64 n = qEnvironmentVariable("QUILLON_FILL_KILL_AFTER").toLongLong(&ok);
        return ok ? n : -1;
    }();
    return rows;
}

}  // namespace

PGconn* postgresHandle(Store& store) {
    if (store.settings().kind != Settings::Kind::Postgres) {
        return nullptr;
    }
    const QVariant handle = store.database().driver()->handle();
    // The driver names the type after the struct behind libpq's typedef.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 &&
                              qstrcmp(handle.typeName(), "pg_conn*") != 0)) {
        return nullptr;
    }
    return *static_cast<PGconn* const*>(handle.constData());
}

namespace {

Error copyError(PGconn* conn, const QString& sql, const QString& sqlstate = {},
                const QString& message = {}) {
    Settings settings;
    settings.kind = Settings::Kind::Postgres;
    settings.host = QString::fromUtf8(PQhost(conn));
    settings.port = QString::fromLatin1(PQport(conn)).toInt();
    settings.databaseName = QString::fromUtf8(PQdb(conn));
    if (settings.host.startsWith(QLatin1Char('/'))) {
        settings.host.clear();  // a socket folder
    }
    return postgresError(settings, sqlstate,
                         message.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn)) : message,
                         sql);
}

// A value in COPY's text format: backslash, tab, line feed and carriage
// return are escaped; nothing else has a meaning there.
QByteArray copyText(const QByteArray& utf8) {
    QByteArray out;
    out.reserve(utf8.size() + 8);
    for (const char c : utf8) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

constexpr qsizetype kCopyChunk = 1 << 20;

}  // namespace

void FillStop::throwAfter(qint64 rows) {
    throwAfterRows.store(rows, std::memory_order_relaxed);
}

RowWriter::RowWriter(Store& store, const QString& table, const QStringList& columns)
    : throwAfter_(throwAfterRows.load(std::memory_order_relaxed)), killAfter_(killAfterRows()) {
    Store::requireIdentifier(table);
    for (const QString& column : columns) {
        Store::requireIdentifier(column);
    }
    if (PGconn* conn = postgresHandle(store)) {
        sql_ = QStringLiteral("COPY ") + table + QStringLiteral(" (") +
               columns.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN");
        PGresult* result = PQexec(conn, sql_.toUtf8().constData());
        const bool ready = PQresultStatus(result) == PGRES_COPY_IN;
        PQclear(result);
        if (!ready) {
            throw copyError(conn, sql_);
        }
        copy_ = conn;
        fields_.resize(static_cast<std::size_t>(columns.size()));
        buffer_.reserve(kCopyChunk + 4096);
        return;
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        marks << QStringLiteral("?");
    }
    sql_ = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           marks.join(QStringLiteral(", ")) + QStringLiteral(");");
    if (sqlite3* db = sqliteHandle(store)) {
        statement_ = prepareSqlite(db, sql_);
        return;
    }
    query_ = store.prepare(sql_);
}

RowWriter::~RowWriter() {
    sqlite3_finalize(statement_);
    if (copy_) {
        // Abandoned: the server discards the rows of this COPY.
        PQputCopyEnd(copy_, "abandoned");
        while (PGresult* result = PQgetResult(copy_)) {
            PQclear(result);
        }
    }
}

void RowWriter::setInt(int column, qint64 value) {
    if (statement_) {
        sqlite3_bind_int64(statement_, column + 1, value);
    } else if (copy_) {
        fields_[static_cast<std::size_t>(column)] = QByteArray::number(value);
    } else {
        query_.bindValue(column, value);
    }
}

void RowWriter::setDouble(int column, double value) {
    if (statement_) {
        sqlite3_bind_double(statement_, column + 1, value);
    } else if (copy_) {
        // Shortest text that reads back as the same double.
        fields_[static_cast<std::size_t>(column)] = QByteArray::number(value, 'g', 17);
    } else {
        query_.bindValue(column, value);
    }
}

void RowWriter::setText(int column, const BoundText& value) {
    if (statement_) {
        sqlite3_bind_text(statement_, column + 1, value.utf8.constData(),
                          static_cast<int>(value.utf8.size()), SQLITE_STATIC);
    } else if (copy_) {
        fields_[static_cast<std::size_t>(column)] = copyText(value.utf8);
    } else {
        query_.bindValue(column, value.text);
    }
}

void RowWriter::setNull(int column) {
    if (statement_) {
        sqlite3_bind_null(statement_, column + 1);
    } else if (copy_) {
        fields_[static_cast<std::size_t>(column)] = QByteArrayLiteral("\\N");
    } else {
        query_.bindValue(column, QVariant());
    }
}

void RowWriter::insert() {
    if (throwAfter_ >= 0 && rows_ >= throwAfter_) {
        throw FillStopped("fill stopped after " + std::to_string(rows_) + " rows");
    }
    if (killAfter_ >= 0 && rowsOfAllWriters.fetch_add(1, std::memory_order_relaxed) >= killAfter_) {
        if (copy_) {
            sendCopyData(true);
        }
        std::raise(SIGKILL);
    }
    if (copy_) {
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (i > 0) {
                buffer_ += '\t';
            }
            buffer_ += fields_[i];
        }
        buffer_ += '\n';
        ++rows_;
        if (buffer_.size() >= kCopyChunk) {
            sendCopyData(false);
        }
        return;
    }
    if (!statement_) {
        Store::run(query_);
        ++rows_;
        return;
    }
    if (sqlite3_step(statement_) != SQLITE_DONE) {
        Error error = sqliteError(sqlite3_db_handle(statement_), sql_);
        sqlite3_reset(statement_);
        throw error;
    }
    sqlite3_reset(statement_);
    ++rows_;
}

void RowWriter::sendCopyData(bool) {
    if (buffer_.isEmpty()) {
        return;
    }
    if (PQputCopyData(copy_, buffer_.constData(), static_cast<int>(buffer_.size())) != 1) {
        throw copyError(copy_, sql_);
    }
    buffer_.clear();
}

void RowWriter::finish() {
    if (!copy_) {
        return;
    }
    PGconn* conn = copy_;
    sendCopyData(true);
    copy_ = nullptr;
    bool ok = PQputCopyEnd(conn, nullptr) == 1;
    QString message;
    QString sqlstate;
    while (PGresult* result = PQgetResult(conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            ok = false;
            message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
            sqlstate = QString::fromLatin1(state ? state : "");
        }
        PQclear(result);
    }
    if (!ok) {
        throw copyError(conn, sql_, sqlstate, message);
    }
}

}  // namespace quillon::store
