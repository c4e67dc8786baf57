/*
 * Counts word pairs of a processed text sentence by sentence, scores each pair with five
 * association measures, and stores the rows as a registered result table that top and companions
 * later query. count reads the pares table into interned word numbers and renumbers them so that a
 * smaller number means a smaller word. It then counts how many sentences contain each word and
 * each unordered pair, attaches weights from the network table when that table exists, and ranks
 * the pairs by logDice. compute writes those rows through ResultTable and registers them; ensure
 * reuses a registered table while it still exists and computes one otherwise.
 */
#include "browse/Collocations.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "store/ResultTable.h"
#include "store/Schema.h"

namespace quillon::collocations {

// Column order here is the order in which compute binds values (0 id through 11 jaccard) and in
// which kSelect reads them back; weight is the only nullable value column, left NULL for pairs
// that the network table does not list.
const QString kColumns = QStringLiteral(
    "(id INTEGER NOT NULL PRIMARY KEY, word1 CHAR(30) NOT NULL, word2 CHAR(30) NOT NULL, "
    "weight INTEGER, fxy INTEGER NOT NULL, fx INTEGER NOT NULL, fy INTEGER NOT NULL, "
    "mi FLOAT NOT NULL, t FLOAT NOT NULL, logdice FLOAT NOT NULL, ll FLOAT NOT NULL, "
    "jaccard FLOAT NOT NULL)");

namespace {

// O ln(O / E), 0 for an empty cell.
double cell(double observed, double expected) {
    // One term of the log-likelihood sum; an observed count of zero adds nothing, which avoids
    // log(0) when a pair fills a whole row or column of the table.
    return observed > 0 ? observed * std::log(observed / expected) : 0.0;
}

// Words as stored: CHAR columns may come back padded with blanks.
QString stored(QString word) {
    // Only trailing blanks are removed: leading spaces stay, and a word made only of blanks
    // becomes empty.
    while (!word.isEmpty() && word.back() == u' ') {
        word.chop(1);
    }
    return word;
}

// Packs an ordered pair into one hash key, a in the upper 32 bits and b in the lower; the cast
// through uint32 keeps b from sign-extending into a's half. count unpacks the key again with a
// shift and a mask.
std::uint64_t pairKey(int a, int b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
           static_cast<std::uint32_t>(b);
}

// Words of a text interned, then renumbered in byte order so that comparing
// numbers compares the words.
class Lexicon {
  public:
    // Repeated calls with the same word return the cached id without a hash lookup; a new word
    // gets the next number, so ids are dense from 0 in first-seen order.
    int intern(const QString& word) {
        if (word == last_) {
            return lastId_;
        }
        auto it = ids_.constFind(word);
        if (it == ids_.constEnd()) {
            it = ids_.insert(word, static_cast<int>(words_.size()));
            words_.push_back(word);
        }
        last_ = word;
        lastId_ = *it;
        return lastId_;
    }
    // Renumbers; returns old id -> rank.
    std::vector<int> sortByBytes() {
        // order lists old ids sorted by their words, and rank inverts it: for words interned as
        // "b" then "a" (ids 0 and 1), order is {1,0} and rank is {1,0}, so "a" becomes 0.
        std::vector<int> order(words_.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [this](int a, int b) { return words_[a] < words_[b]; });
        std::vector<int> rank(words_.size());
        std::vector<QString> sorted(words_.size());
        for (std::size_t r = 0; r < order.size(); ++r) {
            rank[static_cast<std::size_t>(order[r])] = static_cast<int>(r);
            sorted[r] = words_[static_cast<std::size_t>(order[r])];
        }
        words_ = std::move(sorted);
        for (std::size_t r = 0; r < words_.size(); ++r) {
            ids_[words_[r]] = static_cast<int>(r);
        }
        // The cached id of the last word belongs to the old numbering, so the cache is dropped.
        last_.clear();
        return rank;
    }
    // Called after sortByBytes, so the ids found here are ranks.
    std::optional<int> find(const QString& word) const {
        const auto it = ids_.constFind(word);
        return it == ids_.constEnd() ? std::nullopt : std::optional<int>(*it);
    }
    const QString& word(int id) const { return words_[static_cast<std::size_t>(id)]; }

  private:
    QHash<QString, int> ids_;
    std::vector<QString> words_;
    QString last_;
    int lastId_ = -1;
};

struct PairRow {
    int sentence;
    int a;
    int b;
};

// The tally for one pair. lastSentence makes fxy count sentences rather than occurrences, so a
// pair that repeats within one sentence adds 1.
struct Count {
    int fxy = 0;
    int lastSentence = -1;
    std::optional<int> weight;
};

// Column positions follow kSelect; a NULL weight leaves the optional unset.
Row rowFromQuery(const QSqlQuery& q) {
    Row r;
    r.word1 = stored(q.value(0).toString());
    r.word2 = stored(q.value(1).toString());
    if (!q.value(2).isNull()) {
        r.weight = q.value(2).toInt();
    }
    r.fxy = q.value(3).toInt();
    r.fx = q.value(4).toInt();
    r.fy = q.value(5).toInt();
    r.m = {q.value(6).toDouble(), q.value(7).toDouble(), q.value(8).toDouble(),
           q.value(9).toDouble(), q.value(10).toDouble()};
    return r;
}

const QString kSelect =
    QStringLiteral("SELECT word1, word2, weight, fxy, fx, fy, mi, t, logdice, ll, jaccard FROM ");

}  // namespace

// Worked example with n=100, fx=10, fy=5, fxy=4: mi = log2(400/50) = 3, t = (4 − 0.5)/2 = 1.75,
// logDice = 14 + log2(8/15) ≈ 13.09, jaccard = 4/11 ≈ 0.36. ll sums the four cells of the 2×2
// table of sentences with and without each word. Every pair that count produces has fxy ≥ 1 and
// fx, fy ≥ fxy, so with n > 0 the logs and the square root stay finite.
Measures measure(long long n, long long fx, long long fy, long long fxy) {
    const double N = static_cast<double>(n);
    const double x = static_cast<double>(fx);
    const double y = static_cast<double>(fy);
    const double xy = static_cast<double>(fxy);
    Measures m;
    m.mi = std::log2(xy * N / (x * y));
    m.t = (xy - x * y / N) / std::sqrt(xy);
    m.logDice = 14.0 + std::log2(2.0 * xy / (x + y));
    m.ll = 2.0 * (cell(xy, x * y / N) + cell(x - xy, x * (N - y) / N) +
                  cell(y - xy, (N - x) * y / N) + cell(N - x - y + xy, (N - x) * (N - y) / N));
    m.jaccard = xy / (x + y - xy);
    return m;
}

QString tableName(int textId) {
    return QStringLiteral("collocations_") + QString::number(textId);
}

// These are the names that top accepts. Each is also a column of the table, which lets top splice
// the name into ORDER BY.
const QStringList& measureNames() {
    static const QStringList names = {QStringLiteral("logdice"), QStringLiteral("mi"),
                                      QStringLiteral("t"),       QStringLiteral("ll"),
                                      QStringLiteral("jaccard"), QStringLiteral("fxy"),
                                      QStringLiteral("weight")};
    return names;
}

std::vector<Row> count(store::Store& store, int textId) {
    const QString pares = store::schema::kParesPrefix + QString::number(textId);
    const QString network = store::schema::kNetworkPrefix + QString::number(textId);
    // The network table is optional; only a missing pares table stops the count.
    if (!store.tableExists(pares)) {
        throw Error(QStringLiteral("Нет таблицы пар слов %1: текст не обработан").arg(pares));
    }

    Lexicon lexicon;
    std::vector<PairRow> rows;
    {
        QSqlQuery q(store.database());
        // Forward-only mode lets the driver drop rows once they are read, because the whole table
        // is streamed once.
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT word1Id, word2Id, predlId FROM ") + pares)) {
            throw Error(QStringLiteral("Ошибка базы данных: ") + q.lastError().text());
        }
        while (q.next()) {
            const int a = lexicon.intern(stored(q.value(0).toString()));
            const int b = lexicon.intern(stored(q.value(1).toString()));
            // Each row holds two words and the number of the sentence they share.
            rows.push_back({q.value(2).toInt(), a, b});
        }
    }
    // After renumbering, comparing two ids compares their words.
    const std::vector<int> rank = lexicon.sortByBytes();
    for (PairRow& r : rows) {
        r.a = rank[static_cast<std::size_t>(r.a)];
        r.b = rank[static_cast<std::size_t>(r.b)];
        // Putting each pair in the order a ≤ b makes it unordered: "b a" in one sentence and "a b"
        // in another count toward one key.
        if (r.b < r.a) {
            std::swap(r.a, r.b);
        }
    }
    // The counts go sentence by sentence; the table is written in sentence
    // order, but nothing requires it.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PairRow& l, const PairRow& r) { return l.sentence < r.sentence; });

    // n counts distinct sentences, f[w] counts the sentences that contain word w, and seenIn[w]
    // holds the last sentence in which w was counted; both counts depend on the rows being grouped
    // by sentence.
    long long n = 0;
    std::vector<int> f(rank.size(), 0);
    std::vector<int> seenIn(rank.size(), -1);
    std::unordered_map<std::uint64_t, Count> pairs;
    pairs.reserve(rows.size() / 2 + 16);
    std::vector<std::uint64_t> order;  // keys in first-seen order
    int current = 0;
    bool any = false;
    for (const PairRow& r : rows) {
        // any is needed because current starts at 0, which can also be the first row's sentence
        // number; without it that sentence would be missing from n.
        if (!any || r.sentence != current) {
            ++n;
            current = r.sentence;
            any = true;
        }
        // A word is counted once per sentence however many pairs it appears in; when r.a == r.b
        // the second pass finds seenIn already set.
        for (const int w : {r.a, r.b}) {
            if (seenIn[static_cast<std::size_t>(w)] != current) {
                seenIn[static_cast<std::size_t>(w)] = current;
                ++f[static_cast<std::size_t>(w)];
            }
        }
        // Such a row still adds its word to f above but forms no pair.
        if (r.a == r.b) {
            continue;  // never written by the analysis; no pair of a word with itself
        }
        const std::uint64_t key = pairKey(r.a, r.b);
        // try_emplace default-constructs a Count for a new key, and the new key is recorded in
        // order at that moment.
        auto [it, inserted] = pairs.try_emplace(key);
        if (inserted) {
            order.push_back(key);
        }
        if (it->second.lastSentence != current) {
            it->second.lastSentence = current;
            ++it->second.fxy;
        }
    }
    // The pair rows are freed before the network table is read; only the counts are needed from
    // here on.
    rows.clear();
    rows.shrink_to_fit();

    if (store.tableExists(network)) {
        QSqlQuery q(store.database());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT word1Id, word2Id, weight FROM ") + network)) {
            throw Error(QStringLiteral("Ошибка базы данных: ") + q.lastError().text());
        }
        while (q.next()) {
            // A word unknown to the pares table cannot belong to a counted pair, so it is skipped.
            // A network pair that was never counted gets no weight, and if the network table lists
            // a pair twice, the later row's weight wins.
            const auto a = lexicon.find(stored(q.value(0).toString()));
            const auto b = lexicon.find(stored(q.value(1).toString()));
            if (!a || !b) {
                continue;
            }
            // min and max apply the same canonical order as the counts, because the network table
            // may list either word first.
            const auto it = pairs.find(pairKey(std::min(*a, *b), std::max(*a, *b)));
            if (it != pairs.end()) {
                it->second.weight = q.value(2).toInt();
            }
        }
    }

    // Keeps the ranks beside the row so that ties are broken by word order, making the output
    // order independent of hash iteration.
    struct Ranked {
        int a, b;
        Row row;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(order.size());
    for (const std::uint64_t key : order) {
        const int a = static_cast<int>(key >> 32);
        const int b = static_cast<int>(key & 0xffffffffu);
        const Count& c = pairs.at(key);
        Row row;
        row.word1 = lexicon.word(a);
        row.word2 = lexicon.word(b);
        row.weight = c.weight;
        row.fxy = c.fxy;
        row.fx = f[static_cast<std::size_t>(a)];
        row.fy = f[static_cast<std::size_t>(b)];
        row.m = measure(n, row.fx, row.fy, row.fxy);
        ranked.push_back({a, b, std::move(row)});
    }
    // Rows sort by logDice descending, then fxy descending, then by the ranks of the first and
    // second words. Two pairs with logDice 13.0 and fxy 5 and 3 come out in that order.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& l, const Ranked& r) {
        if (l.row.m.logDice != r.row.m.logDice) {
            return l.row.m.logDice > r.row.m.logDice;
        }
        if (l.row.fxy != r.row.fxy) {
            return l.row.fxy > r.row.fxy;
        }
        return l.a != r.a ? l.a < r.a : l.b < r.b;
    });
    std::vector<Row> out;
    out.reserve(ranked.size());
    for (Ranked& r : ranked) {
        out.push_back(std::move(r.row));
    }
    return out;
}

// count runs in full before the table is opened.
int compute(store::Store& store, int textId) {
    const std::vector<Row> rows = count(store, textId);
    store::ResultTable table(store, tableName(textId), kColumns);
    table.fill([&rows](store::RowWriter& insert, int lastId) {
        // Each distinct word gets one BoundText, built on first use and reused for every later row
        // that names it.
        QHash<QString, store::BoundText> texts;
        const auto text = [&texts](const QString& w) -> const store::BoundText& {
            auto it = texts.find(w);
            if (it == texts.end()) {
                it = texts.insert(w, store::BoundText(w));
            }
            return *it;
        };
        // Ids continue from lastId + 1 in ranking order, so ascending id follows the logDice
        // ranking.
        int id = lastId;
        for (const Row& r : rows) {
            insert.setInt(0, ++id);
            insert.setText(1, text(r.word1));
            insert.setText(2, text(r.word2));
            if (r.weight) {
                insert.setInt(3, *r.weight);
            } else {
                insert.setNull(3);
            }
            insert.setInt(4, r.fxy);
            insert.setInt(5, r.fx);
            insert.setInt(6, r.fy);
            insert.setDouble(7, r.m.mi);
            insert.setDouble(8, r.m.t);
            insert.setDouble(9, r.m.logDice);
            insert.setDouble(10, r.m.ll);
            insert.setDouble(11, r.m.jaccard);
            insert.insert();
        }
    });
    return table.registerFor(textId, store::KindCollocations);
}

// A result is reused only when the Results entry (matched on name, text and kind) and its table
// both exist; a missing entry, or a positive id whose table is gone, recomputes.
int ensure(store::Store& store, int textId) {
    const QString name = tableName(textId);
    store.ensureRegistry();
    const int id = store.queryInt(
        QStringLiteral("SELECT id FROM Results WHERE name=? AND textId=? AND typeId=?"),
        {name, textId, static_cast<int>(store::KindCollocations)});
    if (id > 0 && store.tableExists(name)) {
        return id;
    }
    return compute(store, textId);
}

std::vector<Row> top(store::Store& store, int textId, const QString& measure, int n) {
    // The measure is checked against measureNames before it is concatenated into SQL, because a
    // column name cannot be bound as a parameter.
    if (!measureNames().contains(measure)) {
        throw Error(QStringLiteral("Неизвестная мера связи: %1 (известны: %2)")
                        .arg(measure, measureNames().join(QStringLiteral(", "))));
    }
    const QString table = tableName(textId);
    store::Store::requireIdentifier(table);
    // (measure IS NULL) sorts 0 before 1, so rows with a NULL value, which only weight can have,
    // come last; id breaks ties in ranking order. When n ≤ 0 no LIMIT is added and every row is
    // returned.
    QString sql = kSelect + table + QStringLiteral(" ORDER BY (") + measure +
                  QStringLiteral(" IS NULL), ") + measure + QStringLiteral(" DESC, id");
    QVariantList values;
    if (n > 0) {
        sql += QStringLiteral(" LIMIT ?");
        values << n;
    }
    QSqlQuery q = store.exec(sql, values);
    std::vector<Row> out;
    while (q.next()) {
        out.push_back(rowFromQuery(q));
    }
    return out;
}

std::vector<Row> companions(store::Store& store, int textId, const QString& word) {
    const QString table = tableName(textId);
    store::Store::requireIdentifier(table);
    // Both columns are indexed because the word may be either member of a pair; ORDER BY id
    // returns its companions in logDice ranking order.
    store.ensureIndex(table, QStringLiteral("word1"));
    store.ensureIndex(table, QStringLiteral("word2"));
    QSqlQuery q = store.exec(
        kSelect + table + QStringLiteral(" WHERE word1=? OR word2=? ORDER BY id"), {word, word});
    std::vector<Row> out;
    while (q.next()) {
        out.push_back(rowFromQuery(q));
    }
    return out;
}

}  // namespace quillon::collocations
