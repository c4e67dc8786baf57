/*
 * Compares a study vocabulary with a reference vocabulary word by word and stores each word's
 * keyness in a table named after both results. compute rejects operands of other kinds and reads
 * each side's counts through vocabularies, keyed the same way on both sides. It merges the counts
 * by key, scores each word with comparison::keyness, sorts by G², and writes the rows inside a
 * transaction that rolls back on failure. filtered builds the statement that selects stored rows
 * again; read, and through it writeRows, use it. writeRows exports them as Windows-1251 lines to a
 * path such as filePath gives.
 */
#include "comparison/Keywords.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "comparison/Statistics.h"
#include "comparison/Vocabularies.h"
#include "core/Cp1251.h"
#include "core/Error.h"
#include "core/SystemErrors.h"
#include "store/ResultTable.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon::keywords {
namespace {

// A merged word: the form and type shown, its frequency in the study (fa) and in the reference
// (fb), and its keyness figures.
struct Entry {
    QString word;
    int type = 0;
    qint64 fa = 0;
    qint64 fb = 0;
    comparison::Keyness k;
};

// memcmp over the common prefix, then the shorter one first. Bytes compare unsigned, so "ab" <
// "abc", and ASCII words come before Cyrillic ones, whose UTF-8 bytes start at 0xD0.
bool byteLess(const QByteArray& a, const QByteArray& b) {
    const int c = std::memcmp(a.constData(), b.constData(),
                              static_cast<std::size_t>(std::min(a.size(), b.size())));
    return c != 0 ? c < 0 : a.size() < b.size();
}

}  // namespace

bool admissibleKind(int typeId) {
    return typeId == store::KindWordsAll || typeId == store::KindWordsNetwork ||
           typeId == store::KindUnionWords || typeId == store::KindUnionWordsTypes;
}

bool admissible(int firstType, int secondType) {
    return admissibleKind(firstType) && admissibleKind(secondType);
}

QString tableName(const Result& study, const Result& reference) {
    return store::schema::kKeywordsPrefix + QString::number(study.id) + QLatin1Char('_') +
           QString::number(reference.id);
}

Outcome compute(store::Store& store, const Result& study, const Result& reference,
                CommandSink& sink) {
    Outcome out;
    if (!admissible(study.typeId, reference.typeId)) {
        out.refused = true;
        return out;
    }
    const QString table = tableName(study, reference);
    store::Store::requireIdentifier(table);
    sink.status(QStringLiteral("Ключевые слова: %1").arg(table));

    const vocabularies::Sources a = vocabularies::sourcesOf(store, study);
    const vocabularies::Sources b = vocabularies::sourcesOf(store, reference);
    // Both sides must use the same keys or their entries would never merge. Type therefore counts
    // only when every vocabulary behind both operands is full.
    const bool byType = a.allFull && b.allFull;
    const vocabularies::Counts countsA = vocabularies::count(store, a, byType);
    const vocabularies::Counts countsB = vocabularies::count(store, b, byType);
    // When either side has no words, the error names the first empty one, checking the study
    // before the reference.
    if (countsA.size <= 0 || countsB.size <= 0) {
        throw Error(QStringLiteral("Словник %1 пуст: ключевые слова не вычисляются.")
                        .arg(countsA.size <= 0 ? study.name.trimmed() : reference.name.trimmed()));
    }

    std::map<vocabularies::Key, Entry> merged;
    for (const auto& [key, word] : countsA.words) {
        Entry& e = merged[key];
        e.word = word.word;
        e.type = word.type;
        e.fa = word.frequency;
    }
    // A key met only in B takes B's word and type. For a key with a positive count in A, A's word
    // and type stay.
    for (const auto& [key, word] : countsB.words) {
        Entry& e = merged[key];
        if (e.fa == 0) {
            e.word = word.word;
            e.type = word.type;
        }
        e.fb = word.frequency;
    }
    std::vector<Entry> entries;
    entries.reserve(merged.size());
    const double nA = static_cast<double>(countsA.size);
    const double nB = static_cast<double>(countsB.size);
    for (auto& [key, e] : merged) {
        // A key whose counts are zero on both sides gets no row.
        if (e.fa + e.fb <= 0) {
            continue;
        }
        e.k = comparison::keyness(static_cast<double>(e.fa), static_cast<double>(e.fb), nA, nB);
        entries.push_back(std::move(e));
    }
    // Each word's bytes are built once, and a permutation of indexes is sorted, so the comparator
    // never converts or moves entries.
    std::vector<QByteArray> bytes;
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        order[i] = i;
        bytes.push_back(entries[i].word.toUtf8());
    }
    // G² is signed, so descending order puts the key words first and the negative key words last.
    // Equal G² falls back to the bytes, then the type.
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const Entry& ex = entries[x];
        const Entry& ey = entries[y];
        if (ex.k.g2 != ey.k.g2) {
            return ex.k.g2 > ey.k.g2;
        }
        if (bytes[x] != bytes[y]) {
            return byteLess(bytes[x], bytes[y]);
        }
        return ex.type < ey.type;
    });

    store::Transaction tx(store, store::Transaction::OnFailure::RollBack);
    // Read before registerUnion, which adds the Results row. Checked afterwards, the row would
    // always seem known, and registered would always be false.
    const bool known =
        store.tableExists(store::schema::kResults) &&
        store.queryInt(QStringLiteral("SELECT count(*) FROM Results WHERE name=? AND parent1Id=? "
                                      "AND parent2Id=?;"),
                       {table, study.id, reference.id}) > 0;
    store::ResultTable target(store, table, store::schema::kKeywordsColumns);
    target.fill([&](store::RowWriter& insert, int) {
        ProgressRule progress(sink, static_cast<int>(order.size()));
        for (std::size_t j = 0; j < order.size(); ++j) {
            progress.advance(static_cast<int>(j));
            const Entry& e = entries[order[j]];
            const store::BoundText word(e.word);
            insert.setInt(0, static_cast<qint64>(j) + 1);
            insert.setText(1, word);
            insert.setInt(2, e.type);
            insert.setInt(3, e.fa);
            insert.setInt(4, e.fb);
            // Both sizes repeat on every row, so a single stored row is enough to recompute its
            // figures.
            insert.setInt(5, countsA.size);
            insert.setInt(6, countsB.size);
            insert.setDouble(7, e.k.g2);
            insert.setDouble(8, e.k.percentDiff);
            insert.setDouble(9, e.k.logRatio);
            insert.setDouble(10, e.k.p);
            insert.insert();
        }
    });
    out.resultId = target.registerUnion(store::KindKeywords, study.id, reference.id);
    tx.commit();
    out.registered = !known;
    out.table = table;
    // rows is the number of entries written, one for each sorted index.
    out.rows = static_cast<int>(entries.size());
    out.studySize = countsA.size;
    out.referenceSize = countsB.size;
    return out;
}

// With bonferroni, p is divided by the table's row count: p 0.05 over 1000 rows gives 0.00005. An
// empty table keeps p as it is instead of dividing by zero.
Statement filtered(store::Store& store, const QString& table, const Filter& filter) {
    const QString name = table.trimmed();
    store::Store::requireIdentifier(name);
    double threshold = filter.p;
    if (filter.bonferroni) {
        const int words = store.queryInt(QStringLiteral("SELECT count(*) FROM ") + name);
        threshold = words > 0 ? filter.p / words : filter.p;
    }
    Statement st;
    st.sql = QStringLiteral("SELECT word, type, fa, fb, na, nb, g2, pdiff, logratio, p FROM ") +
             name + QStringLiteral(" WHERE fa >= ? AND p <= ?");
    // The bound values go in placeholder order: minStudy, the threshold, then the type when one is
    // set.
    st.values = {filter.minStudy, threshold};
    if (filter.type) {
        st.sql += QStringLiteral(" AND type = ?");
        st.values << *filter.type;
    }
    // Ordering by id returns the rows in the stored G² order.
    st.sql += QStringLiteral(" ORDER BY id;");
    return st;
}

std::vector<Row> read(store::Store& store, const QString& table, const Filter& filter) {
    const Statement st = filtered(store, table, filter);
    QSqlQuery query = store.exec(st.sql, st.values);
    std::vector<Row> rows;
    while (query.next()) {
        Row r;
        r.word = query.value(0).toString().trimmed();
        r.type = query.value(1).toInt();
        r.fa = query.value(2).toLongLong();
        r.fb = query.value(3).toLongLong();
        r.na = query.value(4).toLongLong();
        r.nb = query.value(5).toLongLong();
        r.g2 = query.value(6).toDouble();
        r.percentDiff = query.value(7).toDouble();
        r.logRatio = query.value(8).toDouble();
        r.p = query.value(9).toDouble();
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<int> types(store::Store& store, const QString& table) {
    const QString name = table.trimmed();
    store::Store::requireIdentifier(name);
    QSqlQuery query = store.exec(QStringLiteral("SELECT DISTINCT type FROM ") + name +
                                 QStringLiteral(" ORDER BY type;"));
    std::vector<int> out;
    while (query.next()) {
        out.push_back(query.value(0).toInt());
    }
    return out;
}

QString filePath(const QString& savePath, const QString& table) {
    // The last six characters of the save path are dropped: "corpus_3.frq" with table
    // "keywords_5_7" gives "corpuskeywords_5_7.kwd". A path of six characters or fewer leaves only
    // the table name and ".kwd".
    const QString base = savePath.size() > 6 ? savePath.left(savePath.size() - 6) : QString();
    return base + table.trimmed() + QStringLiteral(".kwd");
}

int writeRows(store::Store& store, const QString& table, const Filter& filter, const QString& path,
              CommandSink& sink) {
    const std::vector<Row> rows = read(store, table, filter);
    QFile file(path);
    // One error for every step that can fail (open, write, flush, close), naming the native path
    // and the file's own error text.
    const auto fail = [&] {
        return Error(QStringLiteral("Не удалось записать файл %1: %2")
                         .arg(QDir::toNativeSeparators(path), fileErrorText(file)));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw fail();
    }
    ProgressRule progress(sink, static_cast<int>(rows.size()));
    // The whole text is built in memory and written in a single call.
    QByteArray out;
    // Up to 15 significant digits in 'g' form. QString::number always writes a point, whatever the
    // locale.
    const auto figure = [](double v) { return QString::number(v, 'g', 15); };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        progress.advance(static_cast<int>(i));
        const Row& r = rows[i];
        const QStringList fields = {r.word,
                                    QString::number(r.type),
                                    QString::number(r.fa),
                                    QString::number(r.fb),
                                    QString::number(r.na),
                                    QString::number(r.nb),
                                    figure(r.g2),
                                    figure(r.percentDiff),
                                    figure(r.logRatio),
                                    figure(r.p)};
        for (const QString& f : fields) {
            // Every field, the last one included, is followed by two blanks before CR LF.
            out += toCp1251(f);
            out += "  ";
        }
        out += "\r\n";
    }
    if (file.write(out) != out.size() || !file.flush()) {
        throw fail();
    }
    file.close();
    // close can report an error after a successful flush, so the file's state is checked once
    // more.
    if (file.error() != QFileDevice::NoError) {
        throw fail();
    }
    return static_cast<int>(rows.size());
}

}  // namespace quillon::keywords
