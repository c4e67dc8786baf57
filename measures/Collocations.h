#pragma once
// Association measures of a text's word pairs, computed from its stored pairs
// table (pares_ + text id) alone, so they work for any text analysed before,
// on any database.
//
// Counts, over the pairs table of one text:
//   N      the number of distinct sentences (predlId) in the table;
//   f(x)   the number of those sentences where x stands on either side of a pair;
//   f(xy)  the number of sentences holding a pair of x and y, in either order.
// Measures of a pair with f(xy) >= 1 (Measures below):
//   MI      = log2(f(xy) N / (f(x) f(y)))
//   t       = (f(xy) - f(x) f(y) / N) / sqrt(f(xy))
//   logDice = 14 + log2(2 f(xy) / (f(x) + f(y)))
//   G2      = 2 sum O ln(O / E) over the 2x2 contingency table (a cell with
//             O = 0 adds 0)
//   Jaccard = f(xy) / (f(x) + f(y) - f(xy))
//
// The result table collocations_ + text id (kind 11, "Меры связи слов") holds
// one row per pair: word1 is the smaller word in byte order (UTF-8, the same
// order as comparing the words' UTF-16 code units), weight the network's
// weight of the pair (NULL when network_ + text id lacks it). Rows are
// numbered from 1 in this order: logDice descending, then f(xy) descending,
// then word1, then word2 ascending in byte order.
//
// The table is made on request (ensure) and never by the analysis. When an
// analysis replaces the text's pairs or network, the table and its Results
// row go with the old ones (store/ResultTable.h), so that the next ensure()
// counts the new pairs; compute() refreshes it at any time.
//
// Errors: database failures and a missing pairs table throw quillon::Error.
// Not thread-safe; uses the store's connection.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/CommandSink.h"
#include "store/Store.h"

namespace quillon::collocations {

struct Measures {
    double mi = 0;
    double t = 0;
    double logDice = 0;
    double ll = 0;
    double jaccard = 0;
};

// The five measures from the four counts; requires 1 <= fxy <= min(fx, fy)
// and fx + fy - fxy <= n.
Measures measure(long long n, long long fx, long long fy, long long fxy);

struct Row {
    QString word1;
    QString word2;
    std::optional<int> weight;
    int fxy = 0;
    int fx = 0;
    int fy = 0;
    Measures m;
};

// "collocations_" + textId.
QString tableName(int textId);
// The column list of the table (Schema.h style).
extern const QString kColumns;

// Whether the text has the pairs table the measures are counted from.
bool available(store::Store& store, int textId);

// The rows of a text, counted from pares_<textId> and weighted from
// network_<textId> (when it exists), in the table's order. Throws Error when
// the pairs table does not exist.
std::vector<Row> count(store::Store& store, int textId);

// Counts, stores (table emptied first) and registers the table for the text,
// with its indexes on word1 and word2 (companions); returns its Results id.
// Running it again refills the table and keeps the one registration. With a
// stop sink, the count and the fill end with Cancelled once it says so
// (checked every 65,536 rows): the table is then neither replaced nor
// registered.
int compute(store::Store& store, int textId, const CommandSink* stop = nullptr);

// Whether the text's table is stored and registered (ensure has nothing to
// count).
bool stored(store::Store& store, int textId);

// The table's Results id, computing it first when the table is missing or
// unregistered.
int ensure(store::Store& store, int textId, const CommandSink* stop = nullptr);

// The names the stored measures go by (column names): fxy, weight, mi, t,
// logdice, ll, jaccard.
const QStringList& measureNames();

// The first n rows of the stored table with f(xy) >= minFxy by a measure
// (one of measureNames()), descending, ties in the table's order. n <= 0: all
// rows. Throws Error for an unknown measure.
std::vector<Row> top(store::Store& store, int textId, const QString& measure, int n,
                     int minFxy = 1);

// A choice of the strongest pairs of a text, as the network picture and the
// graph exports make it: the first count pairs with f(xy) >= minFxy by the
// measure (one of measureNames()), descending; with a focus word only the
// pairs holding it.
struct Choice {
    QString measure = QStringLiteral("logdice");
    int count = 150;     // pairs chosen
    int minFxy = 3;      // pairs seen in fewer sentences are left out
    QString focus = {};  // when set: only the pairs holding this word
};

// The value of a measure (one of measureNames()) of a pair; a pair without
// a weight has weight 0.
double valueOf(const Row& row, const QString& measure);

// The pairs of the choice, descending by its measure, ties in the table's
// order (a pair without a weight after those with one); the table is
// computed first when missing (stopped by stop as compute() says). count <= 0
// chooses nothing. Throws Error for an unknown measure.
std::vector<Row> strongest(store::Store& store, int textId, const Choice& choice,
                           const CommandSink* stop = nullptr);

// The pairs of the stored table holding word, in the table's order.
std::vector<Row> companions(store::Store& store, int textId, const QString& word);

// The sentences (sentences_ + text id) holding a pair of the two words, in
// text order, each once. Empty when the text has no sentence list.
QStringList sharedSentences(store::Store& store, int textId, const QString& word1,
                            const QString& word2);

// What a text without the results a command reads is told as: "Результаты
// для выбранного текста недоступны".
QString unavailableResults();

// The table of text textId's result of one kind (trailing blanks of the
// fixed-width name column dropped), checked to be a plain identifier. Throws
// Error(unavailableResults()) when the text has no such result or its table
// is gone.
QString resultTable(store::Store& store, int textId, int kind);

// Makes a lookup index on table.column; one that cannot be made (a read-only
// database, a missing right) leaves lookups slower, not wrong, and is passed
// over.
void tryIndex(store::Store& store, const QString& table, const QString& column);

// The sentences of text textId holding word (a normal form, as the pairs
// table stores it) on either side of a pair, each once, in the order "Найти"
// lists them. Throws Error(unavailableResults()) when the text lacks its
// pairs or sentences.
QStringList examplesOf(store::Store& store, int textId, const QString& word);

}  // namespace quillon::collocations
