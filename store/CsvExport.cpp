/*
 * Streams a database table as CSV into a QIODevice or into a file. exportCsv opens and truncates
 * the file, sets up a CancelWatch when a sink is given, and calls writeCsv. writeCsv checks the
 * table name, counts rows for progress only when a sink is given, takes the CHAR columns from the
 * schema via fixedTextColumns, and calls writeRows. writeRows reads through RowReader, builds
 * records in one byte buffer and writes that buffer out whenever it reaches kFlushAt. If exportCsv
 * fails after opening the file, it removes the file before rethrowing.
 */
#include "store/CsvExport.h"

#include <QFile>
#include <QRegularExpression>
#include <QVariant>
#include <optional>
#include <string_view>
#include <vector>

#include "core/SystemErrors.h"
#include "store/DatabaseError.h"
#include "store/RowReader.h"
#include "store/Schema.h"

namespace quillon::store {

namespace {

// The buffer is written once it holds 1 << 20 = 1,048,576 bytes. It is checked only after a whole
// record, so one long record can push it past this size.
constexpr qsizetype kFlushAt = 1 << 20;

// The schema's column list of a table, by its name.
QString columnListOf(const QString& table) {
    using namespace schema;
    // A table of one text is named by a prefix followed by the text id. The sentences prefix plus
    // "17" takes kSentencesColumns. The same prefix plus "17a", or the bare prefix, matches no
    // entry, because at least one digit and nothing else must follow.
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
    // union1_5 takes kUnion1Columns, union2_5 takes kUnion2Columns and union3_5 takes
    // kUnion3Columns; union4_5 matches nothing here. The captured digit can only be 1, 2 or 3, so
    // the last branch of the ternary is 3.
    static const QRegularExpression unionTable(QStringLiteral("^union([123])_[0-9]+$"));
    if (const auto m = unionTable.match(table); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        return n == 1 ? kUnion1Columns : n == 2 ? kUnion2Columns : kUnion3Columns;
    }
    // These fixed names are compared without regard to case. The prefixed names above are compared
    // exactly by startsWith.
    const struct {
        const QString& name;
        const QString& columns;
    } fixed[] = {{kResults, kResultsColumns},
                 {kProccessedTexts, kProccessedTextsColumns},
                 {kCategories, kCategoriesColumns}};
    for (const auto& t : fixed)
        if (table.compare(t.name, Qt::CaseInsensitive) == 0)
            return t.columns;
    // An empty list means the schema does not describe the table. fixedTextColumns then finds no
    // CHAR column, and no blanks are trimmed from any value.
    return {};
}

}  // namespace

// A first pass only decides whether quoting is needed, so a plain field is appended in one step.
// For example, a"b,c becomes "a""b,c", while abc is appended as it is. An empty field stays empty,
// which is also how NULL is written.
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

// This runs only when RowReader does not give values directly. NULL becomes an empty field and
// integers are written in decimal. Unsigned types go through toULongLong, so values above the
// signed 64-bit limit keep their digits. Doubles use the shortest form that reads back the same,
// so 0.1 is written as 0.1. A byte array passes through unconverted; everything else goes through
// toString and UTF-8.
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
    // Only spaces at the end of a CHAR column's value are cut: "слово   " becomes "слово". Leading
    // blanks and trailing tabs stay.
    if (fixedText) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == u' ')
            --end;
        text.truncate(end);
    }
    return text.toUtf8();
}

// A short write throws with the device's reason and keeps the buffer. After a full write the
// buffer is cleared, so the next records start from empty.
void write(QIODevice& out, QByteArray& buffer) {
    if (buffer.isEmpty())
        return;
    if (out.write(buffer) != buffer.size())
        throw Error(QStringLiteral("Не удалось записать CSV: %1").arg(out.errorString()));
    buffer.clear();
}

// Writes the header and the rows of a table; returns the number of rows. On
// SQLite the values come straight from its statement (RowReader): its text is
// UTF-8 already, and Qt's per-value cost would dominate a table of millions of
// rows.
qint64 writeRows(Store& store, const QString& table, QIODevice& out, const QStringList& fixedNames,
                 std::optional<ProgressRule>& progress) {
    // Failures while preparing or stepping the statement are rewrapped so that the message names
    // the table.
    const auto unreadable = [&table](const Error& e) {
        return Error(QStringLiteral("Не удается прочитать таблицу %1. %2").arg(table, e.message()));
    };
    std::optional<RowReader> reader;
    try {
        reader.emplace(store, QStringLiteral("SELECT * FROM ") + store.quoted(table));
    } catch (const Error& e) {
        throw unreadable(e);
    }

    // The header uses the statement's own column names, in its order. The same pass records for
    // each index whether the column is a CHAR column, matching fixedNames without regard to case.
    // Each record then looks that flag up by column index.
    const int columns = reader->columns();
    std::vector<bool> fixed(static_cast<size_t>(columns));
    QByteArray buffer;
    buffer.reserve(kFlushAt + 4096);
    for (int c = 0; c < columns; ++c) {
        const QString name = reader->columnName(c);
        fixed[static_cast<size_t>(c)] = fixedNames.contains(name, Qt::CaseInsensitive);
        if (c > 0)
            buffer += ',';
        appendCsvField(buffer, name.toUtf8());
    }
    buffer += "\r\n";

    qint64 rows = 0;
    for (;;) {
        try {
            if (!reader->next())
                break;
        } catch (const Error& e) {
            throw unreadable(e);
        }
        // The value passed is the number of rows already finished: 0 while the first row is being
        // built.
        if (progress)
            progress->advance(static_cast<int>(rows));
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                buffer += ',';
            // When the reader cannot give raw values, each value goes through a QVariant and
            // fieldText. Otherwise the statement's typed values are formatted here with no QString
            // in between.
            if (!reader->direct()) {
                appendCsvField(buffer, fieldText(reader->value(c), fixed[static_cast<size_t>(c)]));
                continue;
            }
            // Null appends nothing, leaving an empty field between the commas. Integers and reals
            // are formatted the same way as in fieldText, so both paths give the same text. Text
            // and blobs are appended as the reader's raw bytes, with trailing spaces cut for CHAR
            // columns, and quoted when needed.
            switch (reader->type(c)) {
                case RowReader::Type::Null:
                    break;
                case RowReader::Type::Integer:
                    buffer += QByteArray::number(reader->integer(c));
                    break;
                case RowReader::Type::Real:
                    buffer +=
                        QByteArray::number(reader->real(c), 'g', QLocale::FloatingPointShortest);
                    break;
                case RowReader::Type::Text:
                case RowReader::Type::Blob: {
                    const std::string_view text = reader->text(c);
                    qsizetype size = static_cast<qsizetype>(text.size());
                    if (fixed[static_cast<size_t>(c)])
                        while (size > 0 && text[static_cast<size_t>(size - 1)] == ' ')
                            --size;
                    // fromRawData wraps the reader's bytes without copying them. appendCsvField
                    // copies them into the buffer within this same step.
                    appendCsvField(buffer, QByteArray::fromRawData(text.data(), size));
                    break;
                }
            }
        }
        buffer += "\r\n";
        ++rows;
        // Flushing only between records means each write call holds whole records. Whatever is
        // left in the buffer goes out after the loop.
        if (buffer.size() >= kFlushAt)
            write(out, buffer);
    }
    // For a table with no rows, this is the call that writes the header, which is still in the
    // buffer when the loop ends at once.
    write(out, buffer);
    return rows;
}

}  // namespace

// Finds each name followed by blanks, CHAR and an opening parenthesis in the column list. For
// "word CHAR(30), sentence TEXT" it gives word only. A column of type VARCHAR(30) is not taken,
// because whitespace must come right before CHAR.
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
    // The name is checked before it is quoted into any statement. The COUNT query runs only when a
    // sink will show progress; otherwise total stays 0.
    Store::requireIdentifier(table);
    const int total =
        sink ? store.queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + store.quoted(table)) : 0;
    const QStringList fixedNames = fixedTextColumns(table);
    std::optional<ProgressRule> progress;
    if (sink)
        progress.emplace(*sink, total);
    return writeRows(store, table, out, fixedNames, progress);
}

qint64 exportCsv(Store& store, const QString& table, const QString& path, CommandSink* sink) {
    // Truncate replaces an existing file. If the open fails, the function throws before the try
    // block, so nothing is removed.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(
            QStringLiteral("Не удается создать файл %1 (%2)").arg(path, fileErrorText(file)));
    // A file left half-written (a failure, Отмена, Ctrl+C) is removed.
    try {
        // The CancelWatch, made only when a sink is given, lives until the try block is left,
        // which covers the whole of writeCsv and the flush.
        const std::optional<CancelWatch> watch =
            sink ? std::optional<CancelWatch>(std::in_place, store, *sink) : std::nullopt;
        const qint64 rows = writeCsv(store, table, file, sink);
        // flush passes QFile's own buffer to the system; a failure here also leaves a file error,
        // so the catch block below words it.
        if (!file.flush())
            throw Error(
                QStringLiteral("Не удается записать файл %1 (%2)").arg(path, fileErrorText(file)));
        return rows;
    } catch (const Error& e) {
        // An Error that comes with a file error, such as a short write or a failed flush, is
        // replaced by one naming the path and the system's reason. Any other Error, such as an
        // unreadable table or a stopped statement, is rethrown unchanged. The reason is read
        // before remove() is called.
        const bool writeFailed = file.error() != QFileDevice::NoError;
        const QString reason = fileErrorText(file);
        file.remove();
        if (writeFailed)
            throw Error(QStringLiteral("Не удается записать файл %1 (%2)").arg(path, reason));
        throw;
    } catch (...) {
        // Exceptions other than Error also remove the partial file, then propagate unchanged.
        file.remove();
        throw;
    }
}

}  // namespace quillon::store
