#include "store/CsvExport.h"

#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <optional>
#include <vector>

#include "store/RowWriter.h"
#include "store/Schema.h"

namespace quillon::store {

namespace {

constexpr qsizetype kFlushAt = 1 << 20;

// The schema's column list of a table, by its name.
QString columnListOf(const QString& table) {
    using namespace schema;
    const struct {
        const QString& prefix;
        const QString& columns;
    } perText[] = {
        {kWordsAllPrefix, kWordsColumns},      {kWordsNetworkPrefix, kWordsColumns},
        {kSentencesPrefix, kSentencesColumns}, {kParesPrefix, kParesColumns},
        {kNetworkPrefix, kNetworkColumns},     {kWordsFriquencyPrefix, kWordsFriquencyColumns},
        {kTokensPrefix, kTokensColumns},
    };
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    for (const auto& t : perText)
        if (table.startsWith(t.prefix) && digits.match(table.mid(t.prefix.size())).hasMatch())
            return t.columns;
    static const QRegularExpression unionTable(QStringLiteral("^union([123])_[0-9]+$"));
    if (const auto m = unionTable.match(table); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        return n == 1 ? kUnion1Columns : n == 2 ? kUnion2Columns : kUnion3Columns;
    }
    const struct {
        const QString& name;
        const QString& columns;
    } fixed[] = {{kResults, kResultsColumns},
                 {kProccessedTexts, kProccessedTextsColumns},
                 {kCategories, kCategoriesColumns}};
    for (const auto& t : fixed)
        if (table.compare(t.name, Qt::CaseInsensitive) == 0)
            return t.columns;
    return {};
}

}  // namespace

void appendCsvField(QByteArray& line, const QByteArray& text) {
    bool quote = false;
    for (const char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

namespace {

QByteArray fieldText(const QVariant& value, bool fixedText) {
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            return QByteArray::number(value.toInt());
        case QMetaType::LongLong:
        case QMetaType::Long:
            return QByteArray::number(value.toLongLong());
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            return QByteArray::number(value.toULongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        case QMetaType::QByteArray:
            return value.toByteArray();
        default:
            break;
    }
    QString text = value.toString();
    if (fixedText) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == u' ')
            --end;
        text.truncate(end);
    }
    return text.toUtf8();
}

void write(QIODevice& out, QByteArray& buffer) {
    if (buffer.isEmpty())
        return;
    if (out.write(buffer) != buffer.size())
        throw Error(QStringLiteral("Не удалось записать CSV: %1").arg(out.errorString()));
    buffer.clear();
}

// The rows of an SQLite table straight from SQLite's statement interface:
// its text is UTF-8 already, and Qt's per-value cost would dominate a table
// of millions of rows. Returns the number of rows.
qint64 writeSqliteRows(sqlite3* db, Store& store, const QString& table, QIODevice& out,
                       const QStringList& fixedNames, std::optional<ProgressRule>& progress) {
    const QByteArray sql = (QStringLiteral("SELECT * FROM ") + store.quoted(table)).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &statement,
                           nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        throw Error(QStringLiteral("Не удается прочитать таблицу %1: %2").arg(table, message));
    }
    struct Finalize {
        sqlite3_stmt* s;
        ~Finalize() { sqlite3_finalize(s); }
    } finalize{statement};

    const int columns = sqlite3_column_count(statement);
    std::vector<bool> fixed(static_cast<size_t>(columns));
    QByteArray buffer;
    buffer.reserve(kFlushAt + 4096);
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, c));
        fixed[static_cast<size_t>(c)] = fixedNames.contains(name, Qt::CaseInsensitive);
        if (c > 0)
            buffer += ',';
        appendCsvField(buffer, name.toUtf8());
    }
    buffer += "\r\n";

    qint64 rows = 0;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        if (progress)
            progress->advance(static_cast<int>(rows));
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                buffer += ',';
            switch (sqlite3_column_type(statement, c)) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER:
                    buffer += QByteArray::number(sqlite3_column_int64(statement, c));
                    break;
                case SQLITE_FLOAT:
                    buffer += QByteArray::number(sqlite3_column_double(statement, c), 'g',
                                                 QLocale::FloatingPointShortest);
                    break;
                default: {
                    const char* text =
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    qsizetype size = sqlite3_column_bytes(statement, c);
                    if (fixed[static_cast<size_t>(c)])
                        while (size > 0 && text[size - 1] == ' ')
                            --size;
                    appendCsvField(buffer, QByteArray::fromRawData(text, size));
                    break;
                }
            }
        }
        buffer += "\r\n";
        ++rows;
        if (buffer.size() >= kFlushAt)
            write(out, buffer);
    }
    if (step != SQLITE_DONE)
        throw Error(QStringLiteral("Не удается прочитать таблицу %1: %2")
                        .arg(table, QString::fromUtf8(sqlite3_errmsg(db))));
    write(out, buffer);
    return rows;
}

}  // namespace

QStringList fixedTextColumns(const QString& table) {
    static const QRegularExpression fixed(QStringLiteral("(\\w+)\\s+CHAR\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    auto it = fixed.globalMatch(columnListOf(table));
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

qint64 writeCsv(Store& store, const QString& table, QIODevice& out, CommandSink* sink) {
    Store::requireIdentifier(table);
    const int total =
        sink ? store.queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + store.quoted(table)) : 0;
    const QStringList fixedNames = fixedTextColumns(table);
    std::optional<ProgressRule> progress;
    if (sink)
        progress.emplace(*sink, total);
    if (sqlite3* db = sqliteHandle(store))
        return writeSqliteRows(db, store, table, out, fixedNames, progress);

    QSqlQuery query(store.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM ") + store.quoted(table)))
        throw Error(QStringLiteral("Не удается прочитать таблицу %1: %2")
                        .arg(table, query.lastError().text()));

    const QSqlRecord record = query.record();
    const int columns = record.count();
    std::vector<bool> fixed(static_cast<size_t>(columns));
    QByteArray buffer;
    buffer.reserve(kFlushAt + 4096);
    for (int c = 0; c < columns; ++c) {
        fixed[static_cast<size_t>(c)] =
            fixedNames.contains(record.fieldName(c), Qt::CaseInsensitive);
        if (c > 0)
            buffer += ',';
        appendCsvField(buffer, record.fieldName(c).toUtf8());
    }
    buffer += "\r\n";

    qint64 rows = 0;
    while (query.next()) {
        if (progress)
            progress->advance(static_cast<int>(rows));
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                buffer += ',';
            appendCsvField(buffer, fieldText(query.value(c), fixed[static_cast<size_t>(c)]));
        }
        buffer += "\r\n";
        ++rows;
        if (buffer.size() >= kFlushAt)
            write(out, buffer);
    }
    if (query.lastError().isValid())
        throw Error(QStringLiteral("Не удается прочитать таблицу %1: %2")
                        .arg(table, query.lastError().text()));
    write(out, buffer);
    return rows;
}

qint64 exportCsv(Store& store, const QString& table, const QString& path, CommandSink* sink) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(
            QStringLiteral("Не удается создать файл %1 (%2)").arg(path, file.errorString()));
    try {
        const qint64 rows = writeCsv(store, table, file, sink);
        if (!file.flush())
            throw Error(
                QStringLiteral("Не удается записать файл %1 (%2)").arg(path, file.errorString()));
        return rows;
    } catch (const Error& e) {
        if (file.error() != QFileDevice::NoError)
            throw Error(
                QStringLiteral("Не удается записать файл %1 (%2)").arg(path, file.errorString()));
        throw;
    }
}

}  // namespace quillon::store
