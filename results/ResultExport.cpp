#include "results/ResultExport.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <charconv>

#include "charset/Cp1251.h"
#include "core/Cp1251.h"
#include "core/Error.h"
#include "core/SystemErrors.h"
#include "results/ResultKinds.h"
#include "results/ResultsBrowser.h"
#include "store/DatabaseError.h"
#include "store/RowReader.h"
#include "store/Store.h"
#include "store/TextRegistry.h"

namespace quillon::browse {

namespace {

constexpr qsizetype kBufferBytes = 1 << 16;

Error fileError(const QString& what, const QString& path, const QString& reason) {
    return Error(what + QLatin1Char(' ') + path + QStringLiteral(": ") + reason);
}

}  // namespace

namespace {

// The rows of a table in id order, each appended to a buffer as one row line
// (CR LF included). On SQLite the values come straight from SQLite's own
// statement (RowReader), rendered as the Qt driver renders them; on other
// databases as the driver gives them.
class RowLines {
  public:
    RowLines(store::Store& store, const QString& table, const QLocale& locale)
        : locale_(locale),
          reader_(store,
                  QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id;")),
          columns_(reader_.columns()) {}

    // Appends the next row's line; false after the last row. Throws Error on
    // a database error.
    bool appendNext(QByteArray& out) {
        if (!reader_.next()) {
            return false;
        }
        if (!reader_.direct()) {
            line_.clear();
            for (int c = 0; c < columns_; ++c) {
                appendField(line_, reader_.value(c), locale_);
            }
            out += toCp1251(line_);
            out += kLineBreak;
            return true;
        }
        for (int c = 0; c < columns_; ++c) {
            appendValue(out, c);
            out += "  ";
        }
        out += kLineBreak;
        return true;
    }

  private:
    void appendValue(QByteArray& out, int c) {
        switch (reader_.type(c)) {
            case store::RowReader::Type::Integer: {
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, reader_.integer(c));
                out.append(digits, end.ptr - digits);
                break;
            }
            case store::RowReader::Type::Real:
                out += toCp1251(fieldText(reader_.real(c), locale_));
                break;
            case store::RowReader::Type::Null:
                break;
            case store::RowReader::Type::Blob: {  // its bytes as they are
                const std::string_view bytes = reader_.text(c);
                out.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
                break;
            }
            case store::RowReader::Type::Text: {
                converted_.clear();
                charset::appendUtf8AsCp1251(reader_.text(c), converted_);
                out.append(converted_.data(), static_cast<qsizetype>(converted_.size()));
                break;
            }
        }
    }

    QLocale locale_;
    store::RowReader reader_;
    int columns_ = 0;
    QString line_;
    std::string converted_;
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
    const auto writeOut = [&] {
        if (file.write(buffer) != buffer.size() || !file.flush()) {
            throw fileError(QStringLiteral("Не удалось записать файл"), path, fileErrorText(file));
        }
        buffer.clear();
    };

    qint64 written = 0;
    for (;;) {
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
    writeOut();
    file.close();
    if (file.error() != QFileDevice::NoError) {
        throw fileError(QStringLiteral("Не удалось записать файл"), path, fileErrorText(file));
    }
    unfinished.done = true;
    sink.progressReset(0);
    return written;
}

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
