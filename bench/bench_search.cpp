// The word search on the full analysis of a real text with the shipped
// dictionary and an embedded SQLite database: the first search (which makes
// the lookup indexes), then a common and a rare word once the indexes exist,
// the network's indexes made ahead of searches, and the full analysis run
// again over the indexed tables.
//
//   bench_search [TEXT [DATA_DIR]]
//
// TEXT defaults to $LEXAVAR_CORPUS or ../shared/corpus/anna_karenina.cp1251.txt
// beside the repository; DATA_DIR to $LEXAVAR_DATA or the repository's data/ folder.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/BenchSupport.h"
#include "search/WordSearch.h"
#include "store/Store.h"

using namespace quillon;

namespace {

void searchOnce(const LexavarApi& api, store::Store& store, const QString& word, const char* label,
                bool markForms = false) {
    NullSink sink;
    QElapsedTimer t;
    t.start();
    const auto outcome = search::runSearch(api, store, sink, 1, word, {markForms});
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("  %-36s %-12s %8.1f ms  %5zu examples  %5lld connections%s\n", label,
                qPrintable(word), ms, outcome.examples.size(),
                static_cast<long long>(outcome.connections.size()),
                outcome.failed ? "  FAILED" : "");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const LexavarApi api = LexavarApi::linked();
    const std::optional<QStringList> texts = bench::prepare(argc, argv, 1, api);
    if (!texts) {
        return 1;
    }
    const QString& text = texts->front();

    QTemporaryDir folder;
    store::Store store(store::Settings::sqlite(folder.filePath(QStringLiteral("bench.sqlite"))));
    const double first = bench::fullAnalysis(api, store, text, folder.path());
    std::printf(
        "text %s\n  full analysis                        %8.0f ms, %d pairs, %d "
        "connections\n",
        qPrintable(text), first, store.queryInt(QStringLiteral("SELECT count(*) FROM pares_1")),
        store.queryInt(QStringLiteral("SELECT count(*) FROM network_1")));

    const double rerun = bench::fullAnalysis(api, store, text, folder.path());
    std::printf("  full analysis again                      %5.0f ms\n", rerun);

    // A rare word: the last of the network vocabulary (seen once) that has pairs.
    const QString rare = store.queryText(
        QStringLiteral("SELECT word FROM words_network_1 WHERE friquency=1 AND word IN "
                       "(SELECT word1Id FROM network_1) ORDER BY id DESC LIMIT 1"));
    const QString common = QString::fromUtf8("рука");

    searchOnce(api, store, common, "first search (makes the indexes)");
    searchOnce(api, store, common, "common word");
    searchOnce(api, store, rare, "rare word");
    {
        QElapsedTimer t;
        t.start();
        search::prepareIndexes(store, 1);
        std::printf("  indexes of the network (ahead of searches) %6.0f ms\n",
                    t.nsecsElapsed() / 1e6);
    }
    searchOnce(api, store, common, "common word");
    searchOnce(api, store, QString::fromUtf8("руками"), "common word, another form");
    searchOnce(api, store, rare, "rare word");
    searchOnce(api, store, QString::fromUtf8("быть"), "most frequent word");
    searchOnce(api, store, common, "common word, forms marked", true);
    searchOnce(api, store, QString::fromUtf8("ъъъ"), "word not in the dictionary");

    const double again = bench::fullAnalysis(api, store, text, folder.path());
    std::printf(
        "  full analysis again after searches       %5.0f ms (%+.0f %% on the run before)\n", again,
        100.0 * (again - rerun) / rerun);
    searchOnce(api, store, common, "first search after it");
    return 0;
}
