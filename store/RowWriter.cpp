/*
 * Implements RowWriter over three backends, chosen in the constructor. On PostgreSQL, libpq's COPY
 * FROM STDIN receives rows encoded in COPY's text format, buffered and sent in 1 MiB chunks. On
 * SQLite, a prepared INSERT is stepped for each row, or a multi-row INSERT is used once batch() is
 * called. On any other database, a prepared QSqlQuery is used. The set* methods put one column of
 * the current row into whichever backend is live, insert() sends the row, finish() flushes the
 * last batch or ends the COPY and checks the server's result, and the destructor abandons an
 * unfinished COPY. Process-wide counters let a fill be stopped or killed after a set number of
 * rows.
 */
#include "store/RowWriter.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>

#include "store/DatabaseError.h"

namespace quillon::store {

// Returns the raw handle only when the settings say SQLite and the driver's handle has the type
// name "sqlite3*". Otherwise it returns null, which sends callers to the Qt path.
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
        // The error is built before finalizing, so its message is the one from the failed prepare.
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
    // The variable is read once per process. If it is unset or not a number, the result is -1,
    // which turns the kill off.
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
    // postgresError takes Settings, so they are rebuilt from the live connection to name its host,
    // port and database.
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

// Whether any of the 8 bytes of v is below 0x20 or a backslash (the usual
// tests for a zero byte, which answer exactly whether there is one).
bool anyToEscape(std::uint64_t v) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    // A byte is flagged when subtracting 0x20 borrows into its high bit while its own high bit is
    // clear. Bytes of 0x80 and above, such as UTF-8 sequences, therefore never flag. For example,
    // a tab (0x09) gives 0xE9 and is caught, while 'A' (0x41) gives 0x21 and is not.
    const std::uint64_t below = (v - ones * 0x20) & ~v & highs;
    // XOR turns each backslash byte into zero, and the same test for a zero byte then finds it.
    const std::uint64_t x = v ^ (ones * '\\');
    const std::uint64_t backslash = (x - ones) & ~x & highs;
    return (below | backslash) != 0;
}

// Writes a value in COPY's text format at out, which has room for twice its
// bytes: backslash, tab, line feed and carriage return are escaped; nothing
// else has a meaning there. Returns the end of what was written.
char* writeCopyText(char* out, std::string_view utf8) {
    const char* at = utf8.data();
    std::size_t left = utf8.size();
    // Eight bytes at a time while none needs a look.
    while (left >= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        // The first word holding a byte to escape ends the fast copy. That word and everything
        // after it go through the byte loop, so a 20-byte text with a tab at byte 10 copies 8
        // bytes here and 12 below.
        if (anyToEscape(word)) {
            break;
        }
        std::memcpy(out, at, 8);
        out += 8;
        at += 8;
        left -= 8;
    }
    for (; left > 0; --left) {
        const char c = *at++;
        // Each escaped byte becomes two bytes, which is why the caller reserves twice the input
        // length.
        switch (c) {
            case '\\':
                *out++ = '\\';
                *out++ = '\\';
                break;
            case '\t':
                *out++ = '\\';
                *out++ = 't';
                break;
            case '\n':
                *out++ = '\\';
                *out++ = 'n';
                break;
            case '\r':
                *out++ = '\\';
                *out++ = 'r';
                break;
            default:
                *out++ = c;
        }
    }
    return out;
}

// Buffered COPY data is sent once used_ reaches this size (1 MiB).
constexpr std::size_t kCopyChunk = 1 << 20;

}  // namespace

void FillStop::throwAfter(qint64 rows) {
    // Only writers constructed afterwards see the new value, because each writer reads it once
    // into throwAfter_. -1 means never.
    throwAfterRows.store(rows, std::memory_order_relaxed);
}

RowWriter::RowWriter(Store& store, const QString& table, const QStringList& columns, Table made)
    : throwAfter_(throwAfterRows.load(std::memory_order_relaxed)), killAfter_(killAfterRows()) {
    // Table and column names are pasted into the SQL text, so each must pass as a plain
    // identifier.
    Store::requireIdentifier(table);
    for (const QString& column : columns) {
        Store::requireIdentifier(column);
    }
    if (PGconn* conn = postgresHandle(store)) {
        sql_ =
            QStringLiteral("COPY ") + table + QStringLiteral(" (") +
            columns.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN") +
            (made == Table::MadeInThisTransaction ? QStringLiteral(" WITH (FREEZE)") : QString());
        PGresult* result = PQexec(conn, sql_.toUtf8().constData());
        const bool ready = PQresultStatus(result) == PGRES_COPY_IN;
        PQclear(result);
        if (!ready) {
            throw copyError(conn, sql_);
        }
        // From here on the connection is in COPY state, until finish() or the destructor ends it.
        copy_ = conn;
        fields_.resize(static_cast<std::size_t>(columns.size()));
        for (int column = 0; column < columns.size(); ++column) {
            // Every field starts as COPY's null marker, so a column never set goes in as NULL.
            // Fields are not reset between rows, so a column left unset keeps the previous row's
            // value, just as SQLite bindings survive a reset.
            setCopyLiteral(column, "\\N");  // null until set
        }
        // The extra 64 KiB lets a row written just below the chunk size usually fit without the
        // buffer growing.
        buffer_.resize(kCopyChunk + 65536);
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
        // The table and columns are kept so that batch() can build its multi-row INSERT.
        table_ = table;
        columns_ = columns;
        findSqliteKey(db, table, columns);
        return;
    }
    query_ = store.prepare(sql_);
}

void RowWriter::findSqliteKey(sqlite3* db, const QString& table, const QStringList& columns) {
    // The column SQLite keeps the rows under, if the table names one (its
    // INTEGER PRIMARY KEY): the origin of the table's rowid. A table WITHOUT
    // ROWID has none to ask for.
    sqlite3_stmt* last = nullptr;
    // The origin of column 0 is the column that aliases the rowid. If the table has no rowid,
    // prepare fails and no key is tracked.
    const QByteArray sql = (QStringLiteral("SELECT rowid, MAX(rowid) FROM ") + table).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &last, nullptr) ==
        SQLITE_OK) {
        const char* origin = sqlite3_column_origin_name(last, 0);
        int column = -1;
        for (qsizetype i = 0; origin && i < columns.size(); ++i) {
            if (columns[i].compare(QString::fromUtf8(origin), Qt::CaseInsensitive) == 0) {
                column = static_cast<int>(i);
            }
        }
        if (column >= 0 && sqlite3_step(last) == SQLITE_ROW) {
            keyColumn_ = column;
            // On an empty table MAX is NULL, which reads as 0, so nextKey_ becomes 1. With ids up
            // to 40 and the key column named "id", nextKey_ becomes 41.
            nextKey_ = sqlite3_column_int64(last, 1) + 1;
        }
    }
    sqlite3_finalize(last);
}

// With columns a, b, c and 2 rows this gives "INSERT INTO t (a, b, c) VALUES (?, ?, ?), (?, ?,
// ?)".
QString RowWriter::batchSql(std::size_t rows) const {
    QStringList marks;
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        marks << QStringLiteral("?");
    }
    const QString row = QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO ") + table_ + QStringLiteral(" (") +
                  columns_.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") + row;
    for (std::size_t i = 1; i < rows; ++i) {
        sql += QStringLiteral(", ") + row;
    }
    return sql;
}

void RowWriter::batch(int rows) {
    // Batching applies only on SQLite, only once, and only for at least 2 rows.
    if (!statement_ || batch_ || rows < 2 || columns_.isEmpty()) {
        return;
    }
    // Within the connection's limit on parameters (999 before SQLite 3.32).
    const auto perRow = static_cast<std::size_t>(columns_.size());
    const int limit =
        sqlite3_limit(sqlite3_db_handle(statement_), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    // With a limit of 999 and 4 columns, a batch holds 249 rows, so a request for 1000 rows gets
    // 249. With 600 columns only 1 row fits, and no batch is made.
    batchRows_ = std::min<std::size_t>(static_cast<std::size_t>(rows),
                                       static_cast<std::size_t>(std::max(limit, 0)) / perRow);
    if (batchRows_ < 2) {
        return;
    }
    batch_ = prepareSqlite(sqlite3_db_handle(statement_), batchSql(batchRows_));
    // pending_ holds one slot for each column of each batch row; pendingRows_ is the row being
    // filled.
    pending_.assign(batchRows_ * perRow, Pending{});
    pendingRows_ = 0;
}

void RowWriter::sendBatch(sqlite3_stmt* statement, std::size_t rows) {
    const std::size_t count = rows * static_cast<std::size_t>(columns_.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Pending& value = pending_[i];
        const int at = static_cast<int>(i) + 1;
        switch (value.kind) {
            case Pending::Kind::Null:
                sqlite3_bind_null(statement, at);
                break;
            case Pending::Kind::Int:
                sqlite3_bind_int64(statement, at, value.integer);
                break;
            case Pending::Kind::Double:
                sqlite3_bind_double(statement, at, value.real);
                break;
            case Pending::Kind::Text:
                // Texts are bound without copying, so the bytes behind every pending view must
                // stay alive until the batch is sent.
                sqlite3_bind_text(statement, at, value.text.data() ? value.text.data() : "",
                                  static_cast<int>(value.text.size()), SQLITE_STATIC);
                break;
        }
    }
    const int result = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (result != SQLITE_DONE) {
        // keyColumn_ = -1 turns key tracking off, so every later key is bound exactly as it is
        // given.
        keyColumn_ = -1;  // the keys the table gives itself are not known now
        throw sqliteError(sqlite3_db_handle(statement), batchSql(rows));
    }
}

RowWriter::~RowWriter() {
    sqlite3_finalize(batch_);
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
    if (column == keyColumn_) {
        // Whether the key is bound as given or left to SQLite is decided in bindKey(), after the
        // row is known to go in.
        key_ = value;  // bound by insert(), which knows the row goes in
        return;
    }
    bindInt(column, value);
}

void RowWriter::bindKey() {
    if (!key_) {
        return;
    }
    const qint64 key = *key_;
    key_.reset();
    // A key equal to the next one expected is bound as NULL, so SQLite picks its usual
    // MAX(rowid)+1, which is the same value. For example, with nextKey_ 41, a row keyed 41 gets
    // NULL and nextKey_ becomes 42. A row keyed 50 is bound as 50, and nextKey_ becomes 51.
    if (key == nextKey_) {
        ++nextKey_;
        setNull(keyColumn_);
    } else {
        nextKey_ = std::max(nextKey_, key + 1);
        bindInt(keyColumn_, key);
    }
}

void RowWriter::bindInt(int column, qint64 value) {
    // batch_ is tested before statement_, because both are set while batching.
    if (batch_) {
        Pending& p = pending_[pendingRows_ * static_cast<std::size_t>(columns_.size()) +
                              static_cast<std::size_t>(column)];
        p.kind = Pending::Kind::Int;
        p.integer = value;
    } else if (statement_) {
        sqlite3_bind_int64(statement_, column + 1, value);
    } else if (copy_) {
        Field& field = fields_[static_cast<std::size_t>(column)];
        field.kind = Field::Kind::Integer;
        field.integer = value;
    } else {
        query_.bindValue(column, value);
    }
}

void RowWriter::setDouble(int column, double value) {
    if (batch_) {
        Pending& p = pending_[pendingRows_ * static_cast<std::size_t>(columns_.size()) +
                              static_cast<std::size_t>(column)];
        p.kind = Pending::Kind::Double;
        p.real = value;
    } else if (statement_) {
        sqlite3_bind_double(statement_, column + 1, value);
    } else if (copy_) {
        // NaN and the infinities are spelled the way PostgreSQL reads them.
        if (std::isnan(value)) {
            setCopyLiteral(column, "NaN");
        } else if (std::isinf(value)) {
            setCopyLiteral(column, value > 0 ? "Infinity" : "-Infinity");
        } else {
            // The shortest text that reads back as the same double.
            char digits[32];
            // 32 characters hold any result to_chars gives for a double.
            const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
            setCopyLiteral(column,
                           std::string_view(digits, static_cast<std::size_t>(end - digits)));
        }
    } else {
        query_.bindValue(column, value);
    }
}

void RowWriter::setText(int column, const BoundText& value) {
    if (batch_) {
        setUtf8(column, std::string_view(value.utf8.constData(),
                                         static_cast<std::size_t>(value.utf8.size())));
    } else if (statement_) {
        // SQLITE_STATIC means value.utf8 must stay alive until the row is stepped.
        sqlite3_bind_text(statement_, column + 1, value.utf8.constData(),
                          static_cast<int>(value.utf8.size()), SQLITE_STATIC);
    } else if (copy_) {
        setUtf8(column, std::string_view(value.utf8.constData(),
                                         static_cast<std::size_t>(value.utf8.size())));
    } else {
        query_.bindValue(column, value.text);
    }
}

void RowWriter::setUtf8(int column, std::string_view utf8) {
    if (batch_) {
        Pending& p = pending_[pendingRows_ * static_cast<std::size_t>(columns_.size()) +
                              static_cast<std::size_t>(column)];
        p.kind = Pending::Kind::Text;
        p.text = utf8;
    } else if (statement_) {
        // (a null pointer would bind NULL, not an empty text)
        sqlite3_bind_text(statement_, column + 1, utf8.data() ? utf8.data() : "",
                          static_cast<int>(utf8.size()), SQLITE_STATIC);
    } else if (copy_) {
        Field& field = fields_[static_cast<std::size_t>(column)];
        field.kind = Field::Kind::Text;
        field.text = utf8;
    } else {
        query_.bindValue(column,
                         QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
}

void RowWriter::setNull(int column) {
    if (column == keyColumn_) {
        // A key held from an earlier setInt is dropped, so the NULL set here wins.
        key_.reset();
    }
    if (batch_) {
        pending_[pendingRows_ * static_cast<std::size_t>(columns_.size()) +
                 static_cast<std::size_t>(column)] = Pending{};
    } else if (statement_) {
        sqlite3_bind_null(statement_, column + 1);
    } else if (copy_) {
        setCopyLiteral(column, "\\N");
    } else {
        query_.bindValue(column, QVariant());
    }
}

void RowWriter::insert() {
    // The stop counts only this writer's rows. The kill below counts rows across all writers of
    // the process.
    if (throwAfter_ >= 0 && rows_ >= throwAfter_) {
        throw FillStopped("fill stopped after " + std::to_string(rows_) + " rows");
    }
    if (killAfter_ >= 0 && rowsOfAllWriters.fetch_add(1, std::memory_order_relaxed) >= killAfter_) {
        if (copy_) {
            // Rows already buffered are sent first, so the server has received them before the
            // process dies.
            sendCopyData(true);
        }
        std::raise(SIGKILL);
    }
    if (copy_) {
        writeCopyRow();
        ++rows_;
        // The buffer is flushed only once it passes the chunk size; finish() sends the rest.
        if (used_ >= kCopyChunk) {
            sendCopyData(false);
        }
        return;
    }
    if (!statement_) {
        Store::run(query_);
        ++rows_;
        return;
    }
    bindKey();
    if (batch_) {
        ++rows_;
        // pendingRows_ is reset before sending, so finish() never resends rows from a failed
        // batch.
        if (++pendingRows_ == batchRows_) {
            pendingRows_ = 0;
            sendBatch(batch_, batchRows_);
        }
        return;
    }
    if (sqlite3_step(statement_) != SQLITE_DONE) {
        Error error = sqliteError(sqlite3_db_handle(statement_), sql_);
        sqlite3_reset(statement_);
        keyColumn_ = -1;  // the keys the table gives itself are not known now
        throw error;
    }
    sqlite3_reset(statement_);
    ++rows_;
}

void RowWriter::setCopyLiteral(int column, std::string_view text) {
    Field& field = fields_[static_cast<std::size_t>(column)];
    // A literal longer than the field's fixed storage is cut to fit.
    const std::size_t length = std::min(text.size(), sizeof field.literal);
    std::memcpy(field.literal, text.data(), length);
    field.length = static_cast<unsigned char>(length);
    field.kind = Field::Kind::Literal;
}

void RowWriter::writeCopyRow() {
    // Room for the row at its longest: every text byte escaped, every
    // integer of 20 characters, the separators and the line end.
    std::size_t longest = fields_.size();
    for (const Field& field : fields_) {
        longest += field.kind == Field::Kind::Text      ? 2 * field.text.size()
                   : field.kind == Field::Kind::Integer ? 20
                                                        : field.length;
    }
    if (used_ + longest > buffer_.size()) {
        // The buffer doubles, or grows to exactly what is needed if that is larger, so even a
        // single huge row fits.
        buffer_.resize(std::max(2 * buffer_.size(), used_ + longest));
    }
    char* out = buffer_.data() + used_;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0) {
            *out++ = '\t';
        }
        const Field& field = fields_[i];
        switch (field.kind) {
            case Field::Kind::Integer:
                out = std::to_chars(out, out + 20, field.integer).ptr;
                break;
            case Field::Kind::Text:
                out = writeCopyText(out, field.text);
                break;
            case Field::Kind::Literal:
                std::memcpy(out, field.literal, field.length);
                out += field.length;
                break;
        }
    }
    *out++ = '\n';
    used_ = static_cast<std::size_t>(out - buffer_.data());
}

void RowWriter::sendCopyData(bool) {
    if (used_ == 0) {
        return;
    }
    // libpq returns 1 when the data is queued. Any other result throws, and the buffer is kept.
    if (PQputCopyData(copy_, buffer_.data(), static_cast<int>(used_)) != 1) {
        throw copyError(copy_, sql_);
    }
    used_ = 0;
}

void RowWriter::finish() {
    if (batch_ && pendingRows_ > 0) {
        // The rows of a last, shorter batch.
        sqlite3_stmt* tail = prepareSqlite(sqlite3_db_handle(batch_), batchSql(pendingRows_));
        const std::size_t rows = pendingRows_;
        pendingRows_ = 0;
        try {
            sendBatch(tail, rows);
        } catch (...) {
            sqlite3_finalize(tail);
            throw;
        }
        sqlite3_finalize(tail);
    }
    if (!copy_) {
        return;
    }
    PGconn* conn = copy_;
    sendCopyData(true);
    // copy_ is cleared first, so the destructor does not end this COPY a second time, even if
    // something below throws.
    copy_ = nullptr;
    bool ok = PQputCopyEnd(conn, nullptr) == 1;
    QString message;
    QString sqlstate;
    // Every result is drained so the connection is left usable. The message and SQLSTATE of the
    // last failing result are kept for the error.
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
