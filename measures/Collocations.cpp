/*
 * Counts association measures for the word pairs of one text, stores them as a numbered result
 * table, and reads that table back. countPairs reads the pairs table and interns its words in a
 * Lexicon. It renumbers them in byte order and counts sentences, word frequencies and pair
 * frequencies in sorted runs. It then attaches network weights, computes Measures and sorts the
 * pairs into table order. count() turns that into Rows, while compute() writes and registers the
 * table, which ensure() builds only when storedId finds none. top, strongest and companions query
 * the stored table; sharedSentences and examplesOf join the pairs table with the sentences table.
 */
#include "measures/Collocations.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/Error.h"
#include "store/ResultTable.h"
#include "store/RowReader.h"
#include "store/Schema.h"

namespace quillon::collocations {

const QString kColumns = store::schema::kCollocationsColumns;

namespace {

// O ln(O / E), 0 for an empty cell.
double cell(double observed, double expected) {
    // The O > 0 test keeps log(0) out of the sum, so an empty cell of the contingency table adds
    // exactly 0.
    return observed > 0 ? observed * std::log(observed / expected) : 0.0;
}

// Words as stored: CHAR columns may come back padded with blanks.
QString stored(QString word) {
    while (!word.isEmpty() && word.back() == u' ') {
        word.chop(1);
    }
    return word;
}

// Puts a in the high 32 bits and b in the low ones, so sorting keys orders pairs by a, then b; for
// example pairKey(3, 5) is 3 * 2^32 + 5 = 12884901893.
std::uint64_t pairKey(int a, int b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
           static_cast<std::uint32_t>(b);
}

// Words of a text interned by their UTF-8 bytes, then renumbered in byte
// order so that comparing numbers compares the words.
class Lexicon {
  public:
    // Consecutive rows often repeat a word, so comparing with the last interned word skips the
    // hash lookup. last_ views the map's own key string, which an unordered_map keeps in place
    // across rehashing. A new word gets the next id, the current map size.
    int intern(std::string_view word) {
        word = stored(word);
        if (word == last_) {
            return lastId_;
        }
        auto it = ids_.find(word);
        if (it == ids_.end()) {
            // The key is copied into a std::string here because the incoming view belongs to the
            // reader's row and does not outlive it.
            it = ids_.emplace(std::string(word), static_cast<int>(ids_.size())).first;
        }
        last_ = it->first;
        lastId_ = it->second;
        return lastId_;
    }
    // Renumbers; returns old id -> rank.
    std::vector<int> sortByBytes() {
        words_.assign(ids_.size(), {});
        for (const auto& [word, id] : ids_) {
            words_[static_cast<std::size_t>(id)] = word;
        }
        std::vector<int> order(words_.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            // std::string's operator< compares characters as unsigned char, so this orders the
            // UTF-8 byte strings by their bytes.
            return words_[static_cast<std::size_t>(a)] < words_[static_cast<std::size_t>(b)];
        });
        std::vector<int> rank(words_.size());
        std::vector<std::string> sorted(words_.size());
        for (std::size_t r = 0; r < order.size(); ++r) {
            rank[static_cast<std::size_t>(order[r])] = static_cast<int>(r);
            sorted[r] = std::move(words_[static_cast<std::size_t>(order[r])]);
        }
        words_ = std::move(sorted);
        ids_.clear();
        for (std::size_t r = 0; r < words_.size(); ++r) {
            ids_.emplace(words_[r], static_cast<int>(r));
        }
        // The cached view pointed into the cleared map, so it is reset before the next intern().
        last_ = {};
        lastId_ = -1;
        return rank;
    }
    // The transparent Hash together with std::equal_to<> lets a string_view be looked up without
    // building a std::string.
    std::optional<int> find(std::string_view word) const {
        const auto it = ids_.find(stored(word));
        return it == ids_.end() ? std::nullopt : std::optional<int>(it->second);
    }
    // Indexes words_, which holds entries only after sortByBytes(), with a rank id.
    QString word(int id) const {
        const std::string& w = words_[static_cast<std::size_t>(id)];
        return QString::fromUtf8(w.data(), static_cast<qsizetype>(w.size()));
    }
    std::size_t size() const { return words_.size(); }

  private:
    // Words as stored: CHAR columns may come back padded with blanks.
    static std::string_view stored(std::string_view word) {
        while (!word.empty() && word.back() == ' ') {
            word.remove_suffix(1);
        }
        return word;
    }
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>()(s);
        }
    };
    // Word to id: order of first appearance before sortByBytes(), byte rank after it.
    std::unordered_map<std::string, int, Hash, std::equal_to<>> ids_;
    std::vector<std::string> words_;
    std::string_view last_;
    int lastId_ = -1;
};

struct PairRow {
    // predlId of the pairs row, used as the sentence number.
    int sentence;
    int a;
    int b;
};

// One pair of the text, words by byte rank (a < b).
struct Counted {
    int a = 0;
    int b = 0;
    int fxy = 0;
    int weight = -1;  // -1: not in the network
    int fx = 0;
    int fy = 0;
    // Filled only after fx and fy are known, at the end of countPairs.
    Measures m;
};

// Everything count() gives, in compact form: pairs in the table's order.
struct Counts {
    Lexicon lexicon;
    std::vector<Counted> pairs;
};

// The column indexes follow kSelect's column list. The text columns are trimmed because CHAR
// storage pads them, and a NULL weight leaves the optional empty.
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

// The column order here is the one rowFromQuery reads by index; changing either one means changing
// the other.
const QString kSelect =
    QStringLiteral("SELECT word1, word2, weight, fxy, fx, fy, mi, t, logdice, ll, jaccard FROM ");

}  // namespace

Measures measure(long long n, long long fx, long long fy, long long fxy) {
    const double N = static_cast<double>(n);
    const double x = static_cast<double>(fx);
    const double y = static_cast<double>(fy);
    const double xy = static_cast<double>(fxy);
    Measures m;
    // Worked example with n = 10, fx = 4, fy = 5 and fxy = 2, where the pair is as common as
    // chance predicts: MI = log2(2 * 10 / 20) = 0 and t = (2 - 2) / sqrt(2) = 0. logDice = 14 +
    // log2(4 / 9), about 12.83, and Jaccard = 2 / 7. All four cells of the contingency table have
    // O = E, so ll = 0.
    m.mi = std::log2(xy * N / (x * y));
    m.t = (xy - x * y / N) / std::sqrt(xy);
    m.logDice = 14.0 + std::log2(2.0 * xy / (x + y));
    m.ll = 2.0 * (cell(xy, x * y / N) + cell(x - xy, x * (N - y) / N) +
                  cell(y - xy, (N - x) * y / N) + cell(N - x - y + xy, (N - x) * (N - y) / N));
    m.jaccard = xy / (x + y - xy);
    return m;
}

QString tableName(int textId) {
    return store::schema::kCollocationsPrefix + QString::number(textId);
}

const QStringList& measureNames() {
    // Besides naming the measures, this list decides which text top() may splice into its ORDER
    // BY.
    static const QStringList names = {QStringLiteral("logdice"), QStringLiteral("mi"),
                                      QStringLiteral("t"),       QStringLiteral("ll"),
                                      QStringLiteral("jaccard"), QStringLiteral("fxy"),
                                      QStringLiteral("weight")};
    return names;
}

namespace {

// Every this many rows a long count or fill asks its sink whether to stop.
constexpr std::size_t kStopCheck = 1 << 16;

// Row 0 passes the modulo test too, so the sink is asked once before any work and then every
// kStopCheck rows.
void checkStop(const CommandSink* stop, std::size_t row) {
    if (stop && row % kStopCheck == 0) {
        throwIfCancelled(*stop);
    }
}

Counts countPairs(store::Store& store, int textId, const CommandSink* stop) {
    const QString pares = store::schema::kParesPrefix + QString::number(textId);
    const QString network = store::schema::kNetworkPrefix + QString::number(textId);
    // Only the pairs table is required; the network table is optional and only supplies weights.
    if (!store.tableExists(pares)) {
        throw Error(QStringLiteral("Нет таблицы пар слов %1: текст не обработан").arg(pares));
    }

    Counts out;
    Lexicon& lexicon = out.lexicon;
    std::vector<PairRow> rows;
    {
        // The reader is scoped so its statement ends before the network table is read further
        // down.
        store::RowReader q(store, QStringLiteral("SELECT word1Id, word2Id, predlId FROM ") + pares);
        while (q.next()) {
            checkStop(stop, rows.size());
            const int a = lexicon.intern(q.text(0));
            const int b = lexicon.intern(q.text(1));
            rows.push_back({static_cast<int>(q.integer(2)), a, b});
        }
    }
    // From here on, every id is a byte rank. Each pair is swapped so that a < b, which merges x-y
    // and y-x into one key and makes word1 the smaller word in byte order.
    const std::vector<int> rank = lexicon.sortByBytes();
    for (PairRow& r : rows) {
        r.a = rank[static_cast<std::size_t>(r.a)];
        r.b = rank[static_cast<std::size_t>(r.b)];
        if (r.b < r.a) {
            std::swap(r.a, r.b);
        }
    }
    // The counts go sentence by sentence; the table is written in sentence
    // order, but nothing requires it.
    if (!std::is_sorted(rows.begin(), rows.end(), [](const PairRow& l, const PairRow& r) {
            return l.sentence < r.sentence;
        })) {
        std::stable_sort(rows.begin(), rows.end(), [](const PairRow& l, const PairRow& r) {
            return l.sentence < r.sentence;
        });
    }

    // f(x): a word counts once per sentence. f(xy): the pairs of each
    // sentence without repeats, then all of them sorted and counted in runs.
    long long n = 0;
    std::vector<int> f(rank.size(), 0);
    std::vector<int> seenIn(rank.size(), -1);
    std::vector<std::uint64_t> keys;
    keys.reserve(rows.size());
    std::size_t sentenceStart = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PairRow& r = rows[i];
        // A new sentence starts wherever predlId changes, so n counts the distinct sentence ids
        // and sentenceStart marks where that sentence's keys begin.
        if (i == 0 || r.sentence != rows[i - 1].sentence) {
            ++n;
            sentenceStart = keys.size();
        }
        for (const int w : {r.a, r.b}) {
            // seenIn remembers the last sentence in which each word was counted, so a word
            // appearing in several pairs of one sentence adds 1 to f only once.
            if (seenIn[static_cast<std::size_t>(w)] != r.sentence) {
                seenIn[static_cast<std::size_t>(w)] = r.sentence;
                ++f[static_cast<std::size_t>(w)];
            }
        }
        if (r.a != r.b) {  // never written by the analysis; no pair of a word with itself
            keys.push_back(pairKey(r.a, r.b));
        }
        // At the last row of a sentence, that sentence's keys are sorted and deduplicated. For
        // example, pairs (x,y), (x,y), (y,z) in one sentence leave keys xy and yz, and each adds 1
        // to its f(xy).
        if (i + 1 == rows.size() || rows[i + 1].sentence != r.sentence) {
            const auto first = keys.begin() + static_cast<std::ptrdiff_t>(sentenceStart);
            std::sort(first, keys.end());
            keys.erase(std::unique(first, keys.end()), keys.end());
        }
    }
    rows.clear();
    rows.shrink_to_fit();
    // After the global sort, equal keys form runs, and each run's length is the number of
    // sentences holding that pair.
    std::sort(keys.begin(), keys.end());
    std::vector<std::uint64_t> distinct;  // sorted, one per pair, parallel to out.pairs
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i;
        while (j < keys.size() && keys[j] == keys[i]) {
            ++j;
        }
        Counted c;
        c.a = static_cast<int>(keys[i] >> 32);
        c.b = static_cast<int>(keys[i] & 0xffffffffu);
        c.fxy = static_cast<int>(j - i);
        out.pairs.push_back(c);
        distinct.push_back(keys[i]);
        i = j;
    }
    keys.clear();
    keys.shrink_to_fit();

    // Weights are matched before out.pairs is re-sorted, while distinct is still parallel to it.
    // Matching after the sort would put weights on the wrong pairs.
    if (store.tableExists(network)) {
        // The connections by pair, then matched to the sorted pairs in one
        // walk (a search per connection would cost more than the reading).
        struct Weighted {
            std::uint64_t key;
            int weight;
        };
        std::vector<Weighted> weighted;
        weighted.reserve(out.pairs.size());
        {
            store::RowReader q(store,
                               QStringLiteral("SELECT word1Id, word2Id, weight FROM ") + network);
            while (q.next()) {
                // Lookups use rank ids, which match the keys only because sortByBytes() has
                // already run. A network word that appears in no pair finds nothing, and its row
                // is dropped.
                const auto a = lexicon.find(q.text(0));
                const auto b = lexicon.find(q.text(1));
                if (a && b) {
                    weighted.push_back({pairKey(std::min(*a, *b), std::max(*a, *b)),
                                        static_cast<int>(q.integer(2))});
                }
            }
        }
        // A pair listed twice takes the weight of its last row.
        std::stable_sort(weighted.begin(), weighted.end(),
                         [](const Weighted& l, const Weighted& r) { return l.key < r.key; });
        std::size_t i = 0;
        // Both sequences are sorted, so i only moves forward. i does not advance on a match, so
        // each later duplicate key overwrites the weight again. Once distinct is exhausted, no
        // later key can match, and the loop stops.
        for (std::size_t j = 0; j < weighted.size(); ++j) {
            while (i < distinct.size() && distinct[i] < weighted[j].key) {
                ++i;
            }
            if (i == distinct.size()) {
                break;
            }
            if (distinct[i] == weighted[j].key) {
                out.pairs[i].weight = weighted[j].weight;
            }
        }
    }

    for (Counted& c : out.pairs) {
        c.fx = f[static_cast<std::size_t>(c.a)];
        c.fy = f[static_cast<std::size_t>(c.b)];
        c.m = measure(n, c.fx, c.fy, c.fxy);
    }
    // The final table order is logDice descending, then f(xy) descending, then a and b ascending.
    // Because the ids are byte ranks, the last two keys compare the words in byte order.
    std::sort(out.pairs.begin(), out.pairs.end(), [](const Counted& l, const Counted& r) {
        if (l.m.logDice != r.m.logDice) {
            return l.m.logDice > r.m.logDice;
        }
        if (l.fxy != r.fxy) {
            return l.fxy > r.fxy;
        }
        return l.a != r.a ? l.a < r.a : l.b < r.b;
    });
    return out;
}

}  // namespace

bool available(store::Store& store, int textId) {
    return store.tableExists(store::schema::kParesPrefix + QString::number(textId));
}

// Runs without a stop sink, so it cannot be cancelled.
std::vector<Row> count(store::Store& store, int textId) {
    const Counts counts = countPairs(store, textId, nullptr);
    std::vector<Row> out;
    out.reserve(counts.pairs.size());
    for (const Counted& c : counts.pairs) {
        Row row;
        row.word1 = counts.lexicon.word(c.a);
        row.word2 = counts.lexicon.word(c.b);
        if (c.weight >= 0) {
            row.weight = c.weight;
        }
        row.fxy = c.fxy;
        row.fx = c.fx;
        row.fy = c.fy;
        row.m = c.m;
        out.push_back(std::move(row));
    }
    return out;
}

int compute(store::Store& store, int textId, const CommandSink* stop) {
    const Counts counts = countPairs(store, textId, stop);
    // Each word is bound once, indexed by rank, and the fill then reuses that binding for every
    // row naming the word.
    std::vector<store::BoundText> words;
    words.reserve(counts.lexicon.size());
    for (std::size_t i = 0; i < counts.lexicon.size(); ++i) {
        words.emplace_back(counts.lexicon.word(static_cast<int>(i)));
    }
    store::ResultTable table(store, tableName(textId), kColumns);
    table.fill([&counts, &words, stop](store::RowWriter& insert, int lastId) {
        // Row ids continue from the lastId that fill() passes in, so the first row written gets
        // lastId + 1.
        int id = lastId;
        for (const Counted& c : counts.pairs) {
            // The number passed is how many rows this fill has written so far, which starts the
            // stop checks at the first row.
            checkStop(stop, static_cast<std::size_t>(id - lastId));
            insert.setInt(0, ++id);
            insert.setText(1, words[static_cast<std::size_t>(c.a)]);
            insert.setText(2, words[static_cast<std::size_t>(c.b)]);
            // A weight of -1 marks a pair absent from the network, and it is stored as NULL.
            if (c.weight >= 0) {
                insert.setInt(3, c.weight);
            } else {
                insert.setNull(3);
            }
            insert.setInt(4, c.fxy);
            insert.setInt(5, c.fx);
            insert.setInt(6, c.fy);
            insert.setDouble(7, c.m.mi);
            insert.setDouble(8, c.m.t);
            insert.setDouble(9, c.m.logDice);
            insert.setDouble(10, c.m.ll);
            insert.setDouble(11, c.m.jaccard);
            insert.insert();
        }
    });
    // Registration happens only after the fill has returned, so a cancelled fill never reaches it.
    const int id = table.registerFor(textId, store::KindCollocations);
    // A word's companions are looked up by either word of the pair.
    store.ensureIndex(tableName(textId), QStringLiteral("word1"));
    store.ensureIndex(tableName(textId), QStringLiteral("word2"));
    return id;
}

namespace {

// The registered table's Results id, 0 when it is missing or unregistered.
int storedId(store::Store& store, int textId) {
    const QString name = tableName(textId);
    store.ensureRegistry();
    const int id = store.queryInt(
        QStringLiteral("SELECT id FROM Results WHERE name=? AND textId=? AND typeId=?"),
        {name, textId, static_cast<int>(store::KindCollocations)});
    // An id counts only when its table also still exists, so a registry row left without its table
    // makes ensure() compute again.
    return id > 0 && store.tableExists(name) ? id : 0;
}

}  // namespace

bool stored(store::Store& store, int textId) {
    return storedId(store, textId) > 0;
}

int ensure(store::Store& store, int textId, const CommandSink* stop) {
    const int id = storedId(store, textId);
    // A positive id means the stored table is reused and nothing is recounted.
    return id > 0 ? id : compute(store, textId, stop);
}

std::vector<Row> top(store::Store& store, int textId, const QString& measure, int n, int minFxy) {
    // Checking against the list is what permits concatenating measure into the SQL below; the
    // table name passes requireIdentifier for the same reason.
    if (!measureNames().contains(measure)) {
        throw Error(QStringLiteral("Неизвестная мера связи: %1 (известны: %2)")
                        .arg(measure, measureNames().join(QStringLiteral(", "))));
    }
    const QString table = tableName(textId);
    store::Store::requireIdentifier(table);
    // (measure IS NULL) sorts false before true, which puts NULL weights last. Ties then follow
    // id, which is the table's order.
    QString sql = kSelect + table + QStringLiteral(" WHERE fxy >= ? ORDER BY (") + measure +
                  QStringLiteral(" IS NULL), ") + measure + QStringLiteral(" DESC, id");
    QVariantList values{minFxy};
    // LIMIT is added only for a positive n, so n <= 0 reads every row with fxy >= minFxy.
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

double valueOf(const Row& r, const QString& measure) {
    if (measure == QLatin1String("mi"))
        return r.m.mi;
    if (measure == QLatin1String("t"))
        return r.m.t;
    if (measure == QLatin1String("ll"))
        return r.m.ll;
    if (measure == QLatin1String("jaccard"))
        return r.m.jaccard;
    if (measure == QLatin1String("fxy"))
        return r.fxy;
    if (measure == QLatin1String("weight"))
        return r.weight.value_or(0);
    // Both "logdice" and any name not matched above land here.
    return r.m.logDice;
}

std::vector<Row> strongest(store::Store& store, int textId, const Choice& choice,
                           const CommandSink* stop) {
    // The table is built even when count <= 0 and the result is empty.
    ensure(store, textId, stop);
    if (choice.count <= 0) {
        return {};
    }
    if (choice.focus.isEmpty()) {
        return top(store, textId, choice.measure, choice.count, choice.minFxy);
    }
    if (!measureNames().contains(choice.measure)) {
        // top() names the known measures in its error.
        top(store, textId, choice.measure, 1);
    }
    std::vector<Row> rows;
    // companions() returns rows ordered by id, and the sort below is stable, so equal values keep
    // table order.
    for (Row& r : companions(store, textId, choice.focus)) {
        if (r.fxy >= choice.minFxy) {
            rows.push_back(std::move(r));
        }
    }
    // As top(): a pair without a weight goes after those with one.
    const bool byWeight = choice.measure == QLatin1String("weight");
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& l, const Row& r) {
        // With measure "weight", a missing weight would count as 0 in valueOf; this check puts it
        // after every present weight instead.
        if (byWeight && l.weight.has_value() != r.weight.has_value()) {
            return l.weight.has_value();
        }
        return valueOf(l, choice.measure) > valueOf(r, choice.measure);
    });
    if (rows.size() > static_cast<std::size_t>(choice.count)) {
        rows.resize(static_cast<std::size_t>(choice.count));
    }
    return rows;
}

std::vector<Row> companions(store::Store& store, int textId, const QString& word) {
    const QString table = tableName(textId);
    store::Store::requireIdentifier(table);
    // The indexes are ensured on every call, so lookups stay indexed even on a table stored before
    // compute() made them.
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

QStringList sharedSentences(store::Store& store, int textId, const QString& word1,
                            const QString& word2) {
    const QString pares = store::schema::kParesPrefix + QString::number(textId);
    const QString sentences = store::schema::kSentencesPrefix + QString::number(textId);
    if (!store.tableExists(pares) || !store.tableExists(sentences)) {
        return {};
    }
    QSqlQuery q = store.exec(
        QStringLiteral("SELECT s.id, s.sentence FROM %1 s WHERE s.id IN (SELECT p.predlId + 1 "
                       "FROM %2 p WHERE (p.word1Id=? AND p.word2Id=?) OR (p.word1Id=? AND "
                       "p.word2Id=?)) ORDER BY s.id")
            .arg(sentences, pares),
        {word1, word2, word2, word1});
    QStringList out;
    while (q.next()) {
        out << q.value(1).toString().trimmed();
    }
    return out;
}

QString unavailableResults() {
    return QStringLiteral("Результаты для выбранного текста недоступны");
}

QString resultTable(store::Store& store, int textId, int kind) {
    // The name column is fixed-width, so the name is trimmed before it is checked against existing
    // tables.
    const QString name =
        store
            .queryText(QStringLiteral("SELECT name FROM Results WHERE textId=? AND typeId=? "
                                      "ORDER BY id;"),
                       {textId, kind})
            .trimmed();
    if (name.isEmpty() || !store.tableExists(name)) {
        throw Error(unavailableResults());
    }
    // The name comes from a table row and is spliced into SQL by callers, so it is checked to be a
    // plain identifier.
    store::Store::requireIdentifier(name);
    return name;
}

void tryIndex(store::Store& store, const QString& table, const QString& column) {
    // Only Error is caught; anything else thrown by ensureIndex still propagates.
    try {
        store.ensureIndex(table, column);
    } catch (const Error&) {
    }
}

QStringList examplesOf(store::Store& store, int textId, const QString& word) {
    const QString pairs = resultTable(store, textId, store::KindPares);
    const QString sentences = resultTable(store, textId, store::KindSentences);
    tryIndex(store, pairs, QStringLiteral("word1Id"));
    tryIndex(store, pairs, QStringLiteral("word2Id"));
    // One row per distinct sentence holding a pair with the word on either
    // side; a pair belongs to the sentence whose id is its predlId + 1.
    QSqlQuery rows =
        store.exec(QStringLiteral("SELECT sentence FROM %1, %2 WHERE (word1Id=? OR word2Id=?) AND "
                                  "predlId+1=%2.id GROUP BY sentence ORDER BY sentence;")
                       .arg(pairs, sentences),
                   {word, word});
    QStringList found;
    while (rows.next()) {
        found << rows.value(0).toString();
    }
    return found;
}

}  // namespace quillon::collocations
