/*
 * Streams a table's rows into a Windows-1251 text file, one row line each. RowLines reads the rows
 * in id order in one of two ways. On SQLite it steps SQLite's own statement and renders each value
 * itself, mapping UTF-8 text through a lookup table built once from toCp1251. Elsewhere it uses a
 * forward-only QSqlQuery whose values go through appendField. exportTable counts the rows for
 * progress, prepares RowLines before opening the file, and writes the buffered lines out in
 * blocks. A scope guard deletes the file unless every step succeeded.
 */
#include "results/ResultExport.h"

#include <sqlite3.h>

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <charconv>

#include "core/Cp1251.h"
#include "core/Error.h"
#include "core/SystemErrors.h"
#include "results/ResultKinds.h"
#include "results/ResultsBrowser.h"
#include "store/RowWriter.h"
#include "store/Store.h"
#include "store/TextRegistry.h"

namespace quillon::browse {

namespace {

// The buffer is written as soon as it holds at least 1 << 16 = 65536 bytes, so a block may run
// past this by the length of its last line.
constexpr qsizetype kBufferBytes = 1 << 16;

Error fileError(const QString& what, const QString& path, const QString& reason) {
    return Error(what + QLatin1Char(' ') + path + QStringLiteral(": ") + reason);
}

}  // namespace

namespace {

// Windows-1251 bytes of the code points below 0x2200 (every character the
// code page has lies there); '?' for the rest, as the codec does.
const QByteArray& cp1251Table() {
    // Index c of the table is the byte for code point c. This holds only because toCp1251 gives
    // one byte per UTF-16 unit, so 0x2200 units give exactly 0x2200 bytes. It is built once, on
    // first use.
    static const QByteArray table = [] {
        QString all(0x2200, Qt::Uninitialized);
        for (int c = 0; c < all.size(); ++c) {
            all[c] = QChar(static_cast<char16_t>(c));
        }
        // Surrogates are no characters of their own.
        for (int c = 0xD800; c < 0xE000 && c < all.size(); ++c) {
            all[c] = QChar(u'?');
        }
        return toCp1251(all);
    }();
    return table;
}

// Appends UTF-8 text as Windows-1251; malformed sequences become '?'. The
// output is never longer than the input, so it is written in place.
void appendUtf8AsCp1251(QByteArray& out, const unsigned char* s, int n) {
    const char* table = cp1251Table().constData();
    const char32_t tableSize = static_cast<char32_t>(cp1251Table().size());
    // Room for n bytes is made first: one input byte gives at most one output byte, and a
    // four-byte sequence gives two, so p never passes the end.
    const qsizetype start = out.size();
    out.resize(start + n);
    char* p = out.data() + start;
    int i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            *p++ = static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        int length = 0;
        // The lead byte gives the length and its payload bits; a stray continuation byte
        // (10xxxxxx) or a byte from 0xF8 up leaves length 0. Example: Cyrillic De is D0 94, so cp
        // starts as 0x10 and becomes 0x10 << 6 | 0x14 = 0x414.
        if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            length = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            length = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            length = 4;
        }
        // A sequence cut off by the end of the text, or one with a bad continuation byte, gives
        // one '?' and skips only its lead byte. The bytes after it are then read again as
        // sequences of their own.
        bool ok = length > 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            *p++ = '?';
            ++i;
            continue;
        }
        if (cp < tableSize) {
            *p++ = table[cp];
        } else {
            *p++ = '?';
            if (cp > 0xFFFF) {
                *p++ = '?';  // as its two UTF-16 units would be
            }
        }
        i += length;
    }
    out.resize(p - out.constData());
}

// The rows of a table in id order, each appended to a buffer as one row line
// (CR LF included). On SQLite the values come straight from SQLite's own
// statement, rendered as the Qt driver renders them; on other databases
// through a forward-only QSqlQuery.
class RowLines {
  public:
    // The table name goes into the statement as it is; exportTable checks it with
    // requireIdentifier before building a RowLines. The SQLite statement stays prepared until the
    // destructor finalises it.
    RowLines(store::Store& store, const QString& table, const QLocale& locale) : locale_(locale) {
        const QString sql =
            QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id;");
        if (sqlite3* db = store::sqliteHandle(store)) {
            db_ = db;
            statement_ = store::prepareSqlite(db, sql);
            columns_ = sqlite3_column_count(statement_);
            return;
        }
        query_ = QSqlQuery(store.database());
        query_.setForwardOnly(true);
        // The query runs here in the constructor, so a read failure throws before exportTable
        // opens and truncates the file.
        if (!query_.exec(sql)) {
            throw Error(
                QStringLiteral("Ошибка базы данных: %1\n%2").arg(query_.lastError().text(), sql));
        }
        columns_ = query_.record().count();
    }
    // sqlite3_finalize accepts a null statement, so the QSqlQuery path needs no test here.
    ~RowLines() { sqlite3_finalize(statement_); }
    RowLines(const RowLines&) = delete;
    RowLines& operator=(const RowLines&) = delete;

    // Appends the next row's line; false after the last row. Throws Error on
    // a database error.
    bool appendNext(QByteArray& out) {
        if (statement_) {
            const int rc = sqlite3_step(statement_);
            if (rc == SQLITE_DONE) {
                return false;
            }
            if (rc != SQLITE_ROW) {
                throw Error(QStringLiteral("Ошибка базы данных: ") +
                            QString::fromUtf8(sqlite3_errmsg(db_)));
            }
            for (int c = 0; c < columns_; ++c) {
                appendSqliteValue(out, c);
                // Two blanks follow every field, the last one included, as appendField does on the
                // other path.
                out += "  ";
            }
            out += kLineBreak;
            return true;
        }
        if (!query_.next()) {
            // next() returns false both after the last row and on failure; only a valid lastError
            // tells them apart.
            if (query_.lastError().isValid()) {
                throw Error(QStringLiteral("Ошибка базы данных: ") + query_.lastError().text());
            }
            return false;
        }
        line_.clear();
        for (int c = 0; c < columns_; ++c) {
            appendField(line_, query_.value(c), locale_);
        }
        out += toCp1251(line_);
        out += kLineBreak;
        return true;
    }

  private:
    void appendSqliteValue(QByteArray& out, int c) {
        switch (sqlite3_column_type(statement_, c)) {
            case SQLITE_INTEGER: {
                // The longest 64-bit integer, -9223372036854775808, has 20 characters, so 24 bytes
                // always suffice for to_chars.
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits,
                                               sqlite3_column_int64(statement_, c));
                out.append(digits, end.ptr - digits);
                break;
            }
            case SQLITE_FLOAT:
                out += toCp1251(fieldText(sqlite3_column_double(statement_, c), locale_));
                break;
            case SQLITE_NULL:
                break;
            default: {  // text; a blob's bytes are written as they are
                // The text pointer is taken before the byte count, so n counts the bytes of the
                // text form. A blob's raw bytes are copied; any other value is converted from
                // UTF-8.
                const auto* text = sqlite3_column_text(statement_, c);
                const int n = sqlite3_column_bytes(statement_, c);
                if (sqlite3_column_type(statement_, c) == SQLITE_BLOB) {
                    out.append(reinterpret_cast<const char*>(text), n);
                } else {
                    appendUtf8AsCp1251(out, text, n);
                }
                break;
            }
        }
    }

    QLocale locale_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    QSqlQuery query_;
    QString line_;
    int columns_ = 0;
};

}  // namespace

qint64 exportTable(store::Store& store, const QString& table, const QString& path,
                   CommandSink& sink, const QLocale& locale) {
    store::Store::requireIdentifier(table);
    const qint64 total =
        store.queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + table + QLatin1Char(';'));
    RowLines rows(store, table, locale);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw fileError(QStringLiteral("Не удалось создать файл"), path, fileErrorText(file));
    }
    // A file left half written by a failure is removed, so that no partial
    // export passes for a whole one.
    struct Unfinished {
        QFile& file;
        bool done = false;
        // Runs on every exit after the file was opened, each throw from appendNext, writeOut or
        // the close check included; done is set only after the last check passed.
        ~Unfinished() {
            if (!done) {
                file.close();
                file.remove();
            }
        }
    } unfinished{file};

    sink.status(QStringLiteral("Запись файла ") + path);
    ProgressRule progress(sink, static_cast<int>(total));

    QByteArray buffer;
    buffer.reserve(kBufferBytes + 4096);
    // Each block is flushed right after it is written, so a write failure throws here with the
    // system's reason, and the guard then deletes the file.
    const auto writeOut = [&] {
        if (file.write(buffer) != buffer.size() || !file.flush()) {
            throw fileError(QStringLiteral("Не удалось записать файл"), path, fileErrorText(file));
        }
        buffer.clear();
    };

    qint64 written = 0;
    for (;;) {
        // The bar gets the rows done so far, and only while that is below the count. With total 3
        // it gets 0, 1 and 2. Rows added after the count leave it where it is.
        if (written < total) {
            progress.advance(static_cast<int>(written));
        }
        if (!rows.appendNext(buffer)) {
            break;
        }
        ++written;
        if (buffer.size() >= kBufferBytes) {
            writeOut();
        }
    }
    // Writes the last, partial block; an empty table writes zero bytes and leaves an empty file.
    writeOut();
    file.close();
    if (file.error() != QFileDevice::NoError) {
        throw fileError(QStringLiteral("Не удалось записать файл"), path, fileErrorText(file));
    }
    unfinished.done = true;
    sink.progressReset(0);
    return written;
}

// checkedTable trims the registered name and throws when the table is gone, before any file is
// touched; the path depends only on the result's kind.
QString exportResult(store::Store& store, const Session& session, const Result& result,
                     CommandSink& sink, const QLocale& locale) {
    const QString table = checkedTable(store, result.name);
    const QString path = session.OutputFileForType(result.typeId);
    exportTable(store, table, path, sink, locale);
    return path;
}

Result resultById(store::Store& store, int id) {
    if (const auto r = store::findResult(store, id)) {
        return *r;
    }
    throw Error(QStringLiteral("Нет результата с номером ") + QString::number(id));
}

}  // namespace quillon::browse
