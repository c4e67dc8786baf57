/*
 * Builds, registers and writes out the union of two registered results. `unite` first checks the
 * pair with `admissible`, then trims and checks both operand table names and derives the union
 * table name. Inside one transaction it reads the SQL UNION of both operand tables, sorts the rows
 * by UTF-8 bytes and then by type, fills the target table with ids from 0 and registers it. Small
 * switch helpers map an Operation to its table prefix, result kind, column list and united
 * columns, and `operationOfTable` maps a prefix back to its Operation. Candidate statements and
 * colours support choosing the second operand, and every reader and `writeUnion` sends table names
 * through `checkedTableName` before they go into statement text.
 */
#include "operations/Unions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>

#include "core/Cp1251.h"
#include "core/Error.h"
#include "core/SystemErrors.h"
#include "store/ResultTable.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/TextRegistry.h"

namespace quillon::unions {
namespace {

// Only the two plain vocabulary kinds count here; word unions do not. So `admissible` accepts a
// union as a second operand but never as the first.
bool isVocabulary(int kind) {
    return kind == store::KindWordsAll || kind == store::KindWordsNetwork;
}

// `candidates()` reads the columns by position and CandidateModel reads typeId from column 2, so
// this column order must be kept.
const QString kCandidateColumns = QStringLiteral("SELECT id, name, typeId FROM Results WHERE ");

// One united row as read from the union statement.
struct UnitedRow {
    // Its utf8 bytes are what the sort in `unite` compares.
    store::BoundText text;
    // Stays 0 for every operation except WordsWithTypes, so for those operations the type
    // tie-break compares equal.
    qint64 type = 0;
};

}  // namespace

// An unknown kind gives an empty name, so the table name would then be the prefix followed
// directly by "_".
QString KindName(int typeId) {
    switch (typeId) {
        case store::KindWordsAll:
            return QStringLiteral("words_all");
        case store::KindWordsNetwork:
            return QStringLiteral("words_network");
        case store::KindSentences:
            return QStringLiteral("sentences");
        default:
            return {};
    }
}

// Sentences and any value outside the enum both fall through to the return after the switch. The
// next three helpers use the same pattern.
QString tablePrefix(Operation op) {
    switch (op) {
        case Operation::Words:
            return QStringLiteral("union1_");
        case Operation::WordsWithTypes:
            return QStringLiteral("union2_");
        case Operation::Sentences:
            break;
    }
    return QStringLiteral("union3_");
}

int resultKind(Operation op) {
    switch (op) {
        case Operation::Words:
            return store::KindUnionWords;
        case Operation::WordsWithTypes:
            return store::KindUnionWordsTypes;
        case Operation::Sentences:
            break;
    }
    return store::KindUnionSentences;
}

QString columnList(Operation op) {
    switch (op) {
        case Operation::Words:
            return store::schema::kUnion1Columns;
        case Operation::WordsWithTypes:
            return store::schema::kUnion2Columns;
        case Operation::Sentences:
            break;
    }
    return store::schema::kUnion3Columns;
}

QStringList unitedColumns(Operation op) {
    switch (op) {
        case Operation::Words:
            return {QStringLiteral("word")};
        case Operation::WordsWithTypes:
            return {QStringLiteral("word"), QStringLiteral("type")};
        case Operation::Sentences:
            break;
    }
    return {QStringLiteral("sentence")};
}

// The three prefixes differ in their digit, so at most one can match. A name with none of them
// gives nothing.
std::optional<Operation> operationOfTable(const QString& table) {
    for (const Operation op : {Operation::Words, Operation::WordsWithTypes, Operation::Sentences}) {
        if (table.startsWith(tablePrefix(op))) {
            return op;
        }
    }
    return std::nullopt;
}

// The second operand's kind takes no part in the name. For example, Words with first {id 12, kind
// 0} and second {id 34} gives "union1_words_all_12_34".
QString unionTableName(Operation op, const Result& first, const Result& second) {
    return tablePrefix(op) + KindName(first.typeId) + QLatin1Char('_') + QString::number(first.id) +
           QLatin1Char('_') + QString::number(second.id);
}

// Example: WordsWithTypes with first 1 and second 8 gives false, because for this operation the
// second operand must be 0, 1 or 9.
bool admissible(Operation op, int firstType, int secondType) {
    switch (op) {
        case Operation::Words:
            return isVocabulary(firstType) &&
                   (isVocabulary(secondType) || secondType == store::KindUnionWords ||
                    secondType == store::KindUnionWordsTypes);
        case Operation::WordsWithTypes:
            return isVocabulary(firstType) &&
                   (isVocabulary(secondType) || secondType == store::KindUnionWordsTypes);
        case Operation::Sentences:
            break;
    }
    return firstType == store::KindSentences &&
           (secondType == store::KindSentences || secondType == store::KindUnionSentences);
}

// The name is trimmed first because CHAR columns can pad it, and padding would fail the identifier
// check.
QString checkedTableName(const QString& registeredName) {
    const QString name = registeredName.trimmed();
    store::Store::requireIdentifier(name);
    return name;
}

std::optional<Result> findResult(store::Store& store, int id) {
    return store::findResult(store, id);
}

// Vocabularies and sentences use fixed lists of kinds in the statement text. Any other first kind
// is bound as the single value of "?".
Statement candidateStatement(int firstType) {
    if (isVocabulary(firstType)) {
        return {kCandidateColumns + QStringLiteral("typeId=0 OR typeId=1 OR typeId=8 OR typeId=9;"),
                {}};
    }
    if (firstType == store::KindSentences) {
        return {kCandidateColumns + QStringLiteral("typeId=2 OR typeId=10;"), {}};
    }
    return {kCandidateColumns + QStringLiteral("typeId=?;"), {firstType}};
}

// After a union with parts of speech, only typeId 1 is offered. After the other two operations the
// list is the same as for a fresh first operand of that group.
Statement candidateStatementAfter(Operation op) {
    switch (op) {
        case Operation::Words:
            return candidateStatement(store::KindWordsAll);
        case Operation::WordsWithTypes:
            return {kCandidateColumns + QStringLiteral("typeId=1;"), {}};
        case Operation::Sentences:
            break;
    }
    return candidateStatement(store::KindSentences);
}

// The statement must select id, name and typeId in that order, because they are read as values 0,
// 1 and 2.
std::vector<Candidate> candidates(store::Store& store, const Statement& statement) {
    QSqlQuery query = store.exec(statement.sql, statement.values);
    std::vector<Candidate> out;
    while (query.next()) {
        out.push_back({query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt()});
    }
    return out;
}

// A row kind outside the listed cases gives nothing, so the view keeps its default background. A
// first operand that is neither a vocabulary nor a sentence list never colours any row.
std::optional<Rgb> candidateColour(int firstType, int rowType) {
    static constexpr Rgb kRed{255, 0, 0};
    static constexpr Rgb kBlue{0, 0, 255};
    static constexpr Rgb kGreen{0, 128, 0};
    static constexpr Rgb kWhite{255, 255, 255};
    if (isVocabulary(firstType)) {
        switch (rowType) {
            case store::KindWordsAll:
                return kRed;
            case store::KindWordsNetwork:
                return kBlue;
            case store::KindUnionWords:
                return kGreen;
            case store::KindUnionWordsTypes:
                return kWhite;
            default:
                return std::nullopt;
        }
    }
    if (firstType == store::KindSentences) {
        if (rowType == store::KindSentences) {
            return kBlue;
        }
        if (rowType == store::KindUnionSentences) {
            return kWhite;
        }
    }
    return std::nullopt;
}

UnionOutcome unite(store::Store& store, Operation op, const Result& first, const Result& second,
                   CommandSink& sink) {
    UnionOutcome out;
    // A refused pair returns before any name is checked or any statement runs, so the table stays
    // empty and the id stays 0.
    if (!admissible(op, first.typeId, second.typeId)) {
        out.refused = true;
        return out;
    }
    // A bad operand name throws here, before the transaction opens, so the database is not
    // touched.
    const QString firstTable = checkedTableName(first.name);
    const QString secondTable = checkedTableName(second.name);
    const QString table = unionTableName(op, first, second);
    // The composed name is checked as well, since it is built from a kind name and two ids.
    store::Store::requireIdentifier(table);
    const QStringList columns = unitedColumns(op);
    const QString selected = columns.join(QStringLiteral(", "));
    const bool withType = op == Operation::WordsWithTypes;

    sink.status(QStringLiteral("Объединение результатов: %1").arg(table));
    // One transaction: a union that fails leaves neither its table nor its
    // registration nor any of its rows behind.
    store::Transaction tx(store, store::Transaction::OnFailure::RollBack);
    // This is computed inside the transaction and before `registerUnion`, so a Results row added
    // by this call does not count as known. When Results does not exist yet, the count is skipped
    // and `known` is false.
    const bool known =
        store.tableExists(store::schema::kResults) &&
        store.queryInt(QStringLiteral("SELECT count(*) FROM Results WHERE name=? AND parent1Id=? "
                                      "AND parent2Id=?;"),
                       {table, first.id, second.id}) > 0;
    store::ResultTable target(store, table, columnList(op));

    // The database's set union decides which rows there are and their order.
    std::vector<UnitedRow> rows;
    {
        // UNION drops duplicate rows both across and within the two tables. With WordsWithTypes,
        // one word that has two types gives two rows.
        QSqlQuery query =
            store.exec(QStringLiteral("SELECT ") + selected + QStringLiteral(" FROM ") +
                       firstTable + QStringLiteral(" UNION SELECT ") + selected +
                       QStringLiteral(" FROM ") + secondTable + QLatin1Char(';'));
        while (query.next()) {
            // The type column is read only for WordsWithTypes. For the other operations the row's
            // type stays 0.
            UnitedRow row{store::BoundText(query.value(0).toString()), 0};
            if (withType) {
                row.type = query.value(1).toLongLong();
            }
            rows.push_back(std::move(row));
        }
    }

    // Rows are numbered from 0 in the order SQLite's set union returns them:
    // by the text's bytes, then by the type. Sorting here gives the same
    // numbering on a server whose union returns rows in any order.
    std::stable_sort(rows.begin(), rows.end(), [](const UnitedRow& a, const UnitedRow& b) {
        // Bytes are compared up to the shorter length, and on a common prefix the shorter text
        // comes first. For example, "ab" sorts before "abc", and "abd" sorts after both.
        const int c =
            std::memcmp(a.text.utf8.constData(), b.text.utf8.constData(),
                        static_cast<std::size_t>(std::min(a.text.utf8.size(), b.text.utf8.size())));
        if (c != 0) {
            return c < 0;
        }
        if (a.text.utf8.size() != b.text.utf8.size()) {
            return a.text.utf8.size() < b.text.utf8.size();
        }
        return a.type < b.type;
    });
    // The ids are the sorted positions j, so they run from 0 to n-1 with no gaps. Column 0 is the
    // id, column 1 the text and column 2 the type (only for WordsWithTypes).
    target.fill([&](store::RowWriter& insert, int) {
        ProgressRule progress(sink, static_cast<int>(rows.size()));
        for (int j = 0; j < static_cast<int>(rows.size()); ++j) {
            progress.advance(j);
            const UnitedRow& row = rows[static_cast<std::size_t>(j)];
            insert.setInt(0, j);
            insert.setText(1, row.text);
            if (withType) {
                insert.setInt(2, row.type);
            }
            insert.insert();
        }
    });
    // The filled table replaces any earlier one and is registered once.
    out.resultId = target.registerUnion(resultKind(op), first.id, second.id);
    out.registered = !known;
    // The commit comes only after the rows and the registration. Any throw before this point
    // leaves the transaction to roll back, and `out` is never returned.
    tx.commit();
    out.table = table;
    out.rows = static_cast<int>(rows.size());
    return out;
}

// ORDER BY id gives back the numbering that `unite` stored.
QString unionStatement(Operation op, const QString& table) {
    return QStringLiteral("SELECT ") + unitedColumns(op).join(QStringLiteral(", ")) +
           QStringLiteral(" FROM ") + checkedTableName(table) + QStringLiteral(" ORDER BY id;");
}

// There is no ORDER BY, so the lines follow whatever order the database returns. The id shown is
// the stored one.
QStringList sentenceTableLines(store::Store& store, const QString& table) {
    QSqlQuery query = store.exec(QStringLiteral("SELECT id, sentence FROM ") +
                                 checkedTableName(table) + QLatin1Char(';'));
    QStringList lines;
    while (query.next()) {
        lines << query.value(0).toString() + QStringLiteral("  ") + query.value(1).toString();
    }
    return lines;
}

int rowCount(store::Store& store, const QString& table) {
    return store.queryInt(QStringLiteral("SELECT count(*) FROM ") + checkedTableName(table) +
                          QLatin1Char(';'));
}

std::vector<QStringList> unionRows(store::Store& store, Operation op, const QString& table) {
    const int columns = static_cast<int>(unitedColumns(op).size());
    QSqlQuery query = store.exec(unionStatement(op, table));
    std::vector<QStringList> rows;
    while (query.next()) {
        QStringList fields;
        for (int c = 0; c < columns; ++c) {
            fields << query.value(c).toString();
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

// The numbers come from a counter, not from the id column. Because `unionStatement` sorts by id
// and `unite` stores ids 0, 1, 2, …, the two agree for tables written by `unite`.
QStringList sentenceLines(store::Store& store, const QString& table) {
    QStringList lines;
    int j = 0;
    for (const QStringList& row : unionRows(store, Operation::Sentences, table)) {
        lines << QString::number(j++) + QStringLiteral("  ") + row.value(0);
    }
    return lines;
}

// Example: "C:/out/book_3.frq" (17 characters) loses its last 6 and becomes "C:/out/book", so the
// path is "C:/out/bookunion3_sentences_5_7.unn". With a path of 6 characters or fewer the result
// is a bare file name, which resolves against the working directory.
QString unionFilePath(const QString& savePath, const QString& table) {
    const QString base = savePath.size() > 6 ? savePath.left(savePath.size() - 6) : QString();
    return base + table + QStringLiteral(".unn");
}

// The process id goes into the name, so two running instances do not write to the same file.
QString printFilePath() {
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("quillon-union-%1.unn").arg(QCoreApplication::applicationPid()));
}

int writeUnion(store::Store& store, Operation op, const QString& table, const QString& path,
               LineStyle style, CommandSink& sink) {
    const int columns = static_cast<int>(unitedColumns(op).size());
    // `total` only sizes the progress bar. The count returned is `i`, the number of rows actually
    // read.
    const int total = rowCount(store, table);

    QFile file(path);
    // The message takes the file's current error, so `fail` must be called right after the
    // operation that failed.
    const auto fail = [&] {
        return Error(QStringLiteral("Не удалось записать файл %1: %2")
                         .arg(QDir::toNativeSeparators(path), fileErrorText(file)));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw fail();
    }
    QSqlQuery query = store.exec(unionStatement(op, table));
    ProgressRule progress(sink, total);
    static const QByteArray kGap("  ");
    QByteArray line;
    int i = 0;
    while (query.next()) {
        // If more rows arrive than were counted, progress is not advanced past `total`.
        if (i < total) {
            progress.advance(i);
        }
        line.clear();
        // Each column of a row repeats the same number. Example: row 3 with "кот" and type 1 in
        // Numbered style gives "3  кот  3  1  \r\n". In RowLine style it gives "кот  1  \r\n".
        const QByteArray number = QByteArray::number(i);
        for (int c = 0; c < columns; ++c) {
            if (style == LineStyle::Numbered) {
                line += number;
                line += kGap;
            }
            line += toCp1251(query.value(c).toString());
            line += kGap;
        }
        line += "\r\n";
        // Every line reaches the file before the next is read.
        if (file.write(line) != line.size() || !file.flush()) {
            throw fail();
        }
        ++i;
    }
    // Closing can still report an error, so the state is checked after `close()`.
    file.close();
    if (file.error() != QFileDevice::NoError) {
        throw fail();
    }
    return i;
}

}  // namespace quillon::unions
