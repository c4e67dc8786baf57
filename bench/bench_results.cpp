// The Results mode on real data: the full analysis of two novels into an
// embedded SQLite database, then what showing and exporting the largest
// result costs: the first rows of the pair table in the grid model (time and
// memory growth), its COUNT(*), the sentence list as lines, and the export of
// the pair table (rows per second).
//
//   bench_results [TEXT1 [TEXT2 [DATA_DIR]]]
//
// TEXT1 defaults to $LEXAVAR_CORPUS or ../shared/corpus/anna_karenina.cp1251.txt
// beside the repository, TEXT2 to fathers_and_sons.cp1251.txt in TEXT1's
// folder; DATA_DIR to $LEXAVAR_DATA or the repository's data/ folder.

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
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
#include "core/OutputNames.h"
#include "results/ResultExport.h"
#include "results/ResultsBrowser.h"
#include "store/RowsModel.h"
#include "store/Store.h"

using namespace quillon;

namespace {

// Resident memory now, in megabytes.
double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0;
}

// CPU time of the process so far (user and system), in seconds: the machine
// may be shared, so the wall time alone can mislead.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void analyse(const LexavarApi& api, store::Store& store, int textId, const QString& text,
             const QString& folder) {
    Session session;
    session.textId = textId;
    store.createTableIfMissing(QStringLiteral("ProccessedTexts"),
                               QStringLiteral("(id INTEGER NOT NULL PRIMARY KEY, name CHAR(200) "
                                              "NOT NULL, sdate DATE NOT NULL, description "
                                              "CHAR(200) NOT NULL)"));
    store.exec(QStringLiteral("INSERT INTO ProccessedTexts VALUES (?, ?, '2026-01-01', '')"),
               {textId, QFileInfo(text).fileName()});
    NullSink sink;
    analysis::PairsOptions options;
    options.diagnosticsPath = folder + QStringLiteral("/errors.txt");
    QElapsedTimer t;
    t.start();
    analysis::BuildVocabulary(api, store, session, sink, text);
    analysis::BuildSentenceList(api, store, session, sink, text);
    const auto pairs = analysis::BuildPairsAndNetwork(api, store, session, sink, text, options);
    analysis::BuildFrequencyDistribution(store, session, sink);
    std::printf("analysis of %s: %.1f s, %lld pairs, %lld connections\n",
                qPrintable(QFileInfo(text).fileName()), t.nsecsElapsed() / 1e9,
                static_cast<long long>(pairs.allConnections),
                static_cast<long long>(pairs.connections));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const LexavarApi api = LexavarApi::linked();
    const std::optional<QStringList> texts = bench::prepare(argc, argv, 2, api);
    if (!texts) {
        return 1;
    }

    QTemporaryDir folder;
    store::Store store(store::Settings::sqlite(folder.filePath(QStringLiteral("bench.sqlite"))));
    for (int i = 0; i < 2; ++i) {
        analyse(api, store, i + 1, (*texts)[i], folder.path());
    }

    Session session;
    applyOutputNames(session, deriveOutputNames(folder.filePath(QStringLiteral("out.frq"))));
    browse::ResultsBrowser browser(store, session);
    browser.chooseText(QFileInfo(texts->front()).fileName());

    QElapsedTimer t;
    const double before = residentMegabytes();
    t.start();
    store::RowsModel grid;
    browse::showTable(grid, store, QStringLiteral("pares_1"));
    const double firstRows = t.nsecsElapsed() / 1e6;
    const double grown = residentMegabytes() - before;
    std::printf("pair table in the grid: first %d rows in %.1f ms, memory +%.1f MB\n",
                grid.rowCount(), firstRows, grown);

    t.restart();
    const browse::ShownResult pairs = browser.chooseResult(QStringLiteral("pares_1"));
    std::printf("pair table COUNT(*) and checks: %lld rows in %.1f ms\n",
                static_cast<long long>(pairs.rows), t.nsecsElapsed() / 1e6);

    t.restart();
    const browse::ShownResult sentences = browser.chooseResult(QStringLiteral("sentences_1"));
    std::printf("sentence list as lines: %lld sentences in %.1f ms\n",
                static_cast<long long>(sentences.rows), t.nsecsElapsed() / 1e6);

    NullSink sink;
    for (const QString& table :
         {QStringLiteral("pares_1"), QStringLiteral("network_1"), QStringLiteral("words_all_1")}) {
        const QString out = folder.filePath(table + QStringLiteral(".txt"));
        const double cpuBefore = cpuSeconds();
        t.restart();
        const qint64 rows = browse::exportTable(store, table, out, sink);
        const double seconds = t.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpuBefore;
        std::printf(
            "export of %s: %lld rows, %lld bytes in %.2f s (%.2f s CPU), %.0f rows/s "
            "(%.0f rows per CPU second)\n",
            qPrintable(table), static_cast<long long>(rows),
            static_cast<long long>(QFileInfo(out).size()), seconds, cpu, rows / seconds,
            rows / cpu);
    }
    return 0;
}
