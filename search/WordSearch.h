#pragma once
// The word search: in which sentences of one processed text a word occurs
// (usage examples) and which words it is connected to in the text's word
// network (connections). Widget-free; the search panel and quillon-batch
// drive it the same way.
//
// The word is folded ё->е (as the segmentation folds the stored text) and
// reduced to its normal form by the library (NormolWord, then GetMainForm of
// variant 0). The text's tables are found through Results: pairs (kind 5),
// sentences (2), network (6), network vocabulary (1). Every value is bound;
// table names read from Results are checked to be plain identifiers.
//
// The first search on a text makes lookup indexes on the two words of its
// pair table and on its network vocabulary (Store::ensureIndex; about a second
// for a novel of 1.4 million pairs); later searches read only the pairs they
// need. The connections are found in one pass over the network table until
// prepareIndexes has indexed it too; the search panel has the background
// runner make all of them once a text is chosen. Refilling a table drops its indexes
// (Store::ensureTable), so they never slow down the analysis.
//
// Threads: the library keeps process-wide state, so a search runs on the
// thread that owns the library calls; the store is used on its own thread.

#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

#include "core/CommandSink.h"
#include "core/LexavarApi.h"
#include "store/Settings.h"

namespace quillon::store {
class Store;
}

namespace quillon::search {

// One row of the text list: a processed text.
struct TextEntry {
    int id = 0;
    QString name;
};

// Every processed text by id; empty when no text was ever registered.
// Throws Error on a database error.
std::vector<TextEntry> listTexts(store::Store& store);

// Characters [start, start + length) of a sentence: one unit that is a form of
// the searched word.
struct FormSpan {
    int start = 0;
    int length = 0;
    bool operator==(const FormSpan&) const = default;
};

struct Example {
    QString sentence;
    QVector<FormSpan> forms;  // filled when the search marks forms
};

struct SearchOutcome {
    QString searchWord;             // the normal form searched ("Error" without a reading)
    bool inDictionary = false;      // the library had a reading of the word
    std::vector<Example> examples;  // one per distinct sentence, in query order
    QStringList connections;        // the words at the other end, in network order
    // The one guard: a step failed (a missing result table, a database
    // error). What was found before the failure is kept above.
    bool failed = false;
    QString failure;  // the database's words, for logs; not shown as the guard
    QString finalStatus;

    // The lines of the example area: each sentence followed by an empty line.
    QStringList exampleLines() const;
};

// The guard message of a failed search.
QString unavailableMessage();

struct SearchOptions {
    // Mark the units of each example that are forms of the searched word:
    // every word unit (letters and digits, a hyphen inside a word belonging
    // to it) one of whose readings has the searched word as its normal form.
    bool markForms = false;
};

// Makes every lookup index the search of text textId uses, for the results
// the text has (a missing result or a database that refuses is skipped),
// the companions' lookup of its stored association measures included.
// Meant to run ahead of the searches, e.g. on a worker with its own store
// connection once the user has chosen a text; searches give the same rows
// with or without the indexes. Takes the database's write lock while it runs.
void prepareIndexes(store::Store& store, int textId);

// The normal form the search uses for a typed word: blanks around it dropped,
// ё and Ё folded, then the library's first reading. *known (when given) tells
// whether the library had any reading; without one the result is "Error".
QString searchWordFor(const LexavarApi& api, const QString& typed, bool* known = nullptr);

// Runs "Найти" for the text with id textId: sets the status texts and the
// progress bar through sink, as the window shows them. A database failure
// inside the search does not throw: it sets failed (the panel then shows
// unavailableMessage()) and the final status is set all the same.
SearchOutcome runSearch(const LexavarApi& api, store::Store& store, CommandSink& sink, int textId,
                        const QString& typedWord, const SearchOptions& options = {});

// The progress rule of the example loop over n rows: for n up to 100 the
// maximum is n and the stride 1, otherwise the maximum 100 and the stride
// n / 100; row r advances the bar when r / stride exceeds the advances made
// (so 100 rows advance it 99 times, 101 rows 100 times). Each row first
// checks the sink for cancellation (throws Cancelled).
class ExampleProgress {
  public:
    ExampleProgress(CommandSink& sink, int n);
    void row(int r);
    int advances() const { return advances_; }

  private:
    CommandSink& sink_;
    int stride_ = 1;
    int advances_ = 0;
};

// Writes the example area's lines, each followed by CR LF, in Windows-1251,
// replacing the file. Throws Error naming the file when it cannot be written.
void writeExamplesFile(const QString& path, const QStringList& lines);
// Writes one row line per connection: the word, two blanks, CR LF.
void writeConnectionsFile(const QString& path, const QStringList& words);

}  // namespace quillon::search
