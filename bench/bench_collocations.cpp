// Association measures on the full analysis of a real text with the shipped
// dictionary and an embedded SQLite database: counting them from the pairs
// table, storing the table with its word indexes (first time and again), the first pairs by a
// measure, and a word's companions.
//
//   bench_collocations [TEXT [DATA_DIR]]
//
// TEXT defaults to $LEXAVAR_CORPUS or ../shared/corpus/anna_karenina.cp1251.txt
// beside the repository; DATA_DIR to $LEXAVAR_DATA or the repository's data/ folder.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

#include "bench/BenchSupport.h"
#include "measures/Collocations.h"
#include "picture/NetworkLayout.h"
#include "store/Store.h"

using namespace quillon;

namespace {

double lastCpu = 0;  // CPU time of the last timed() call, all threads

template <typename F>
double timed(F&& f) {
    QElapsedTimer t;
    const double cpu = bench::cpuMs();
    t.start();
    f();
    lastCpu = bench::cpuMs() - cpu;
    return t.nsecsElapsed() / 1e6;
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

    std::printf("load average at start: %s\n", bench::loadAverage().constData());
    QTemporaryDir folder;
    folder.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP_BENCH_DB"));
    if (!folder.autoRemove())
        std::printf("database kept in %s\n", qPrintable(folder.path()));
    store::Store store(store::Settings::sqlite(folder.filePath(QStringLiteral("bench.sqlite"))));
    const double analysis = bench::fullAnalysis(api, store, text, folder.path());
    std::printf("text %s\n  full analysis          %8.0f ms, %d pair rows, %d connections\n",
                qPrintable(text), analysis,
                store.queryInt(QStringLiteral("SELECT count(*) FROM pares_1")),
                store.queryInt(QStringLiteral("SELECT count(*) FROM network_1")));

    std::size_t pairs = 0;
    const double counting = timed([&] { pairs = collocations::count(store, 1).size(); });
    std::printf("  counting only          %8.0f ms wall, %6.0f ms CPU, %zu pairs\n", counting,
                lastCpu, pairs);
    const double first = timed([&] { collocations::ensure(store, 1); });
    std::printf("  computed and stored    %8.0f ms wall, %6.0f ms CPU (goal < 3000 ms)\n", first,
                lastCpu);
    const double again = timed([&] { collocations::compute(store, 1); });
    std::printf("  computed again         %8.0f ms wall, %6.0f ms CPU\n", again, lastCpu);
    const double shown = timed([&] { collocations::ensure(store, 1); });
    std::printf("  asked for once stored  %8.1f ms\n", shown);
    for (const QString& measure : collocations::measureNames()) {
        const double ms = timed([&] { collocations::top(store, 1, measure, 150); });
        std::printf("  top 150 by %-10s  %8.1f ms\n", qPrintable(measure), ms);
    }
    for (const char* word : {"рука", "рука", "быть", "левин"}) {
        std::size_t n = 0;
        const double ms =
            timed([&] { n = collocations::companions(store, 1, QString::fromUtf8(word)).size(); });
        std::printf("  companions of %-8s %8.1f ms, %zu pairs (goal < 100 ms)\n", word, ms, n);
    }
    std::vector<collocations::Row> strongest;
    const double chosen = timed([&] { strongest = picture::strongestPairs(store, 1); });
    picture::Picture p;
    const double laid = timed([&] { p = picture::layOut(strongest, QStringLiteral("logdice")); });
    std::printf(
        "  picture: %zu pairs chosen %8.1f ms, %lld words laid out %8.1f ms (goal < 1000 ms)\n",
        strongest.size(), chosen, static_cast<long long>(p.words.size()), laid);
    std::printf("load average at end: %s\n", bench::loadAverage().constData());
    return 0;
}
