// "Полный анализ" with every builder on a real text, with the shipped
// dictionary and an embedded SQLite database: each builder's time and share,
// the total, the peak memory, and the same for the text four times over.
// Then the text once more into a PostgreSQL server, with the ratio of the two
// totals, and the time migrate takes to copy the SQLite database there.
//
//   bench_analysis [TEXT [DATA_DIR]]
//
// The server is QUILLON_BENCH_DATABASE (a postgresql:// URL of a database
// kept for benchmarks: every table in it is dropped) or, unset, a private
// cluster started with tests/pg-cluster.sh for the run.
//
// TEXT defaults to $LEXAVAR_CORPUS or ../shared/corpus/anna_karenina.cp1251.txt
// beside the repository; DATA_DIR to $LEXAVAR_DATA or the repository's data/ folder.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "analysis/FrequencyDistribution.h"
#include "analysis/PairsNetwork.h"
#include "analysis/SentenceList.h"
#include "analysis/Vocabulary.h"
#include "bench/BenchSupport.h"
#include "store/Migration.h"
#include "store/Store.h"

#include <QProcess>
#include <QSqlDatabase>

using namespace quillon;

namespace {

void dropAllTables(store::Store& store) {
    for (const QString& table : store.database().tables(QSql::Tables)) {
        store.exec(QStringLiteral("DROP TABLE ") + store.quoted(table));
    }
}

double runOnce(const LexavarApi& api, const QString& text, const QString& folder, int times,
               const store::Settings& settings) {
    store::Store store(settings);
    dropAllTables(store);
    Session session;
    session.textId = 1;
    NullSink sink;
    analysis::PairsOptions options;
    options.diagnosticsPath = folder + QStringLiteral("/errors.txt");

    double ms[4] = {};
    QElapsedTimer t;
    t.start();
    analysis::BuildVocabulary(api, store, session, sink, text);
    ms[0] = t.nsecsElapsed() / 1e6;
    t.restart();
    const auto sentences = analysis::BuildSentenceList(api, store, session, sink, text);
    ms[1] = t.nsecsElapsed() / 1e6;
    t.restart();
    const auto pairs = analysis::BuildPairsAndNetwork(api, store, session, sink, text, options);
    ms[2] = t.nsecsElapsed() / 1e6;
    t.restart();
    analysis::BuildFrequencyDistribution(store, session, sink);
    ms[3] = t.nsecsElapsed() / 1e6;
    const double total = ms[0] + ms[1] + ms[2] + ms[3];

    std::printf(
        "%s, text x%d: %zu words in the vocabulary (%zu for pairs), %zu sentences, "
        "%lld pairs, %lld connections\n",
        qPrintable(settings.describe()), times, session.fullVocabulary.size(),
        session.networkVocabulary.size(), sentences.size(),
        static_cast<long long>(pairs.allConnections), static_cast<long long>(pairs.connections));
    const char* names[4] = {"vocabulary", "sentence list", "pairs and network",
                            "frequency distribution"};
    for (int i = 0; i < 4; ++i) {
        std::printf("  %-24s %9.0f ms  %5.1f %%\n", names[i], ms[i], 100.0 * ms[i] / total);
    }
    std::printf("  %-24s %9.0f ms\n", "total", total);
    std::printf("  peak memory so far      %9ld MB\n", bench::peakMegabytes());
    std::fflush(stdout);
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString source = QStringLiteral(QUILLON_SOURCE_DIR);
    const QString text = bench::argumentOr(argc, argv, 1, bench::corpusText());
    const QString data = bench::argumentOr(argc, argv, 2, bench::dataFolder());
    QFile in(text);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(text));
        return 1;
    }
    const QByteArray bytes = in.readAll();

    const LexavarApi api = LexavarApi::linked();
    QElapsedTimer t;
    t.start();
    if (!bench::startDictionary(api, data)) {
        return 1;
    }
    std::printf("dictionary start: %.0f ms; text %s, %lld bytes\n", t.nsecsElapsed() / 1e6,
                qPrintable(text), static_cast<long long>(bytes.size()));

    QString server = qEnvironmentVariable("QUILLON_BENCH_DATABASE");
    // Directly under the temporary folder: the server's user must reach it.
    const QString clusterDir =
        QDir::tempPath() +
        QStringLiteral("/quillon-bench-pg-%1").arg(QCoreApplication::applicationPid());
    const QString script = source + QStringLiteral("/tests/pg-cluster.sh");
    if (server.isEmpty()) {
        QProcess start;
        start.start(script, {QStringLiteral("start"), clusterDir});
        start.waitForFinished(120000);
        server = QString::fromLocal8Bit(start.readAllStandardOutput()).trimmed();
        if (start.exitCode() != 0 || server.isEmpty()) {
            std::fprintf(stderr, "no server: %s\n", start.readAllStandardError().constData());
        }
    }
    double sqliteTotal = 0;
    for (const int times : {1, 4}) {
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("text.txt"));
        QFile out(copy);
        if (!out.open(QIODevice::WriteOnly)) {
            return 1;
        }
        for (int i = 0; i < times; ++i) {
            out.write(bytes);
        }
        out.close();
        const store::Settings lite =
            store::Settings::sqlite(folder.path() + QStringLiteral("/bench.sqlite"));
        const double total = runOnce(api, copy, folder.path(), times, lite);
        if (times != 1 || server.isEmpty()) {
            continue;
        }
        sqliteTotal = total;
        const store::Settings remote = store::Settings::parse(server);
        const double serverTotal = runOnce(api, copy, folder.path(), times, remote);
        std::printf("server / SQLite, text x1: %.0f ms / %.0f ms = %.2f\n", serverTotal,
                    sqliteTotal, serverTotal / sqliteTotal);
        {
            store::Store from(lite);
            store::Store to(remote);
            dropAllTables(to);
            QElapsedTimer m;
            m.start();
            qint64 rowsMoved = 0;
            store::migrate(from, to, [&](const QString& line) {
                rowsMoved += line.section(u' ', -2, -2).toLongLong();
            });
            std::printf("migrate SQLite -> server, text x1: %lld rows in %.0f ms\n",
                        static_cast<long long>(rowsMoved), m.nsecsElapsed() / 1e6);
        }
        std::fflush(stdout);
    }
    if (qEnvironmentVariable("QUILLON_BENCH_DATABASE").isEmpty() && !server.isEmpty()) {
        QProcess::execute(script, {QStringLiteral("stop"), clusterDir});
    }
    return 0;
}
