// Unions of two real texts' results: "Полный анализ" of two novels into one
// embedded SQLite database, then the union of their vocabularies (by words and
// with parts of speech) and of their sentence lists, each run twice (a fresh
// union table, then a repeated union that refills it), and the ".unn" file of
// each union.
//
//   bench_unions [TEXT1 [TEXT2 [DATA_DIR]]]
//
// TEXT1 defaults to $LEXAVAR_CORPUS or ../shared/corpus/anna_karenina.cp1251.txt
// beside the repository, TEXT2 to fathers_and_sons.cp1251.txt in the same
// folder; DATA_DIR to $LEXAVAR_DATA or the repository's data/ folder.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "analysis/FrequencyDistribution.h"
#include "analysis/PairsNetwork.h"
#include "analysis/SentenceList.h"
#include "analysis/Vocabulary.h"
#include "bench/BenchSupport.h"
#include "operations/Unions.h"
#include "store/Store.h"

using namespace quillon;

namespace {

void analyse(const LexavarApi& api, store::Store& store, int textId, const QString& text,
             const QString& folder) {
    Session session;
    session.textId = textId;
    NullSink sink;
    analysis::PairsOptions options;
    options.diagnosticsPath = folder + QStringLiteral("/errors.txt");
    QElapsedTimer t;
    t.start();
    analysis::BuildVocabulary(api, store, session, sink, text);
    const auto sentences = analysis::BuildSentenceList(api, store, session, sink, text);
    analysis::BuildPairsAndNetwork(api, store, session, sink, text, options);
    analysis::BuildFrequencyDistribution(store, session, sink);
    std::printf("analysis of text %d (%s): %.0f ms, %zu words, %zu sentences\n", textId,
                qPrintable(QFileInfo(text).fileName()), t.nsecsElapsed() / 1e6,
                session.fullVocabulary.size(), sentences.size());
    std::fflush(stdout);
}

Result registered(store::Store& store, const QString& table) {
    const int id = store.queryInt(QStringLiteral("SELECT id FROM Results WHERE name=?"), {table});
    const auto r = unions::findResult(store, id);
    if (!r) {
        std::fprintf(stderr, "%s is not registered\n", qPrintable(table));
        std::exit(1);
    }
    return *r;
}

void timeUnion(store::Store& store, const char* what, unions::Operation op, const Result& a,
               const Result& b, const QString& folder, double goalMs) {
    NullSink sink;
    for (const char* run : {"new", "repeated"}) {
        QElapsedTimer t;
        t.start();
        const auto out = unions::unite(store, op, a, b, sink);
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("  %-34s %-8s %8d rows %9.1f ms  (goal < %.0f ms: %s)\n", what, run, out.rows,
                    ms, goalMs, ms < goalMs ? "met" : "MISSED");
        if (std::string_view(run) == "repeated") {
            t.restart();
            const QString path =
                unions::unionFilePath(folder + QStringLiteral("/out_3.frq"), out.table);
            unions::writeUnion(store, op, out.table, path, unions::LineStyle::Numbered, sink);
            std::printf("  %-34s %-8s %8lld bytes %8.1f ms\n", "  its .unn file", "",
                        static_cast<long long>(QFileInfo(path).size()), t.nsecsElapsed() / 1e6);
        }
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const LexavarApi api = LexavarApi::linked();
    const std::optional<QStringList> texts = bench::prepare(argc, argv, 2, api);
    if (!texts) {
        return 1;
    }
    const QString& first = (*texts)[0];
    const QString& second = (*texts)[1];

    QTemporaryDir folder;
    store::Store store(store::Settings::sqlite(folder.filePath(QStringLiteral("bench.sqlite"))));
    analyse(api, store, 1, first, folder.path());
    analyse(api, store, 2, second, folder.path());
    std::printf("peak memory after the analyses: %ld MB\n", bench::peakMegabytes());

    using unions::Operation;
    timeUnion(store, "vocabularies by words", Operation::Words,
              registered(store, QStringLiteral("words_all_1")),
              registered(store, QStringLiteral("words_all_2")), folder.path(), 500);
    timeUnion(store, "vocabularies with parts of speech", Operation::WordsWithTypes,
              registered(store, QStringLiteral("words_all_1")),
              registered(store, QStringLiteral("words_all_2")), folder.path(), 500);
    timeUnion(store, "sentence lists", Operation::Sentences,
              registered(store, QStringLiteral("sentences_1")),
              registered(store, QStringLiteral("sentences_2")), folder.path(), 2000);
    std::printf("peak memory: %ld MB\n", bench::peakMegabytes());
    return 0;
}
