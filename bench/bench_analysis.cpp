// "Полный анализ" with every builder on a real text, with the shipped
// dictionary and an embedded SQLite database: each builder's time and share,
// the total, the peak memory, and the same for the text four times over.
// Then the text once more into a PostgreSQL server, with the ratio of the two
// totals, and the time migrate takes to copy the SQLite database there.
// Last, the counts with the reading chosen in context ("Снимать омонимию по
// контексту"): the word units counted against the sum of the full
// vocabulary's frequencies, the entries of «и», what «были», «тем» and «мой»
// were counted as, and the full analysis with the box checked against
// unchecked, in alternating rounds into SQLite, with the ratio of the medians.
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
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/Cp1251.h"

using namespace quillon;

namespace {

// The counts of the full vocabulary with each word unit's chosen reading.
void chosenReadingFigures(const LexavarApi& api, const QString& text) {
    const int previous = api.SetDisambiguation(1);
    NullSink sink;
    const auto lists =
        analysis::collectVocabulary(api, text, sink, false, TextEncoding::Detect, true);
    long long sum = 0;
    for (const WORDS& w : lists.full) {
        sum += w.friquency;
    }
    std::printf(
        "chosen readings: %d word units counted, full vocabulary frequencies add up to %lld "
        "(%zu entries); %d units with more than one reading, %d of them chosen\n",
        lists.counted, sum, lists.full.size(), lists.ambiguous, lists.resolved);
    for (const WORDS& w : lists.full) {
        // и, быль, тьма, мыть
        for (const char* shown :
             {"\xe8", "\xe1\xfb\xeb\xfc", "\xf2\xfc\xec\xe0", "\xec\xfb\xf2\xfc"}) {
            if (w.word == shown) {
                std::printf("  entry \"%s\" of type %d: %d\n",
                            qPrintable(fromCp1251(std::string_view(shown))), w.type, w.friquency);
            }
        }
    }
    // What the units «и»/«И», «были», «тем», «мой», «моя», «мою» were counted as.
    struct Watch {
        const char* unit;  // Windows-1251, lower case
        std::map<std::string, int> forms;
        int units = 0;
    };
    Watch watched[] = {{"\xe8", {}, 0},         {"\xe1\xfb\xeb\xe8", {}, 0},
                       {"\xf2\xe5\xec", {}, 0}, {"\xec\xee\xe9", {}, 0},
                       {"\xec\xee\xff", {}, 0}, {"\xec\xee\xfe", {}, 0}};
    for (int u = 0; u < lists.units; ++u) {
        const char* word = api.GetWord(u);
        std::string lower = word ? word : "";
        for (char& c : lower) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0xC0 && b <= 0xDF) {
                c = static_cast<char>(b + 0x20);
            }
        }
        for (Watch& w : watched) {
            if (lower == w.unit && api.NormolWordByNom(u, 1) > 0) {
                ++w.units;
                ++w.forms[std::string(fromCp1251(std::string_view(api.GetMainForm(0)))
                                          .toUtf8()
                                          .constData()) +
                          "/" + std::to_string(api.GetType(0))];
            }
        }
    }
    for (const Watch& w : watched) {
        std::printf("  %s: %d units as", qPrintable(fromCp1251(std::string_view(w.unit))), w.units);
        for (const auto& [form, count] : w.forms) {
            std::printf(" %s %d;", form.c_str(), count);
        }
        std::printf("\n");
    }
    api.SetDisambiguation(previous);
    std::fflush(stdout);
}

// The full analysis unchecked and checked, alternating, into fresh SQLite
// databases; prints each round, the medians and their ratio.
void chosenReadingTimes(const LexavarApi& api, const QString& text, int rounds) {
    std::vector<double> times[2];
    for (int r = 0; r < rounds; ++r) {
        for (const bool on : {false, true}) {
            QTemporaryDir folder;
            store::Store store(
                store::Settings::sqlite(folder.path() + QStringLiteral("/bench.sqlite")));
            const double ms = bench::fullAnalysis(api, store, text, folder.path(), on);
            times[on ? 1 : 0].push_back(ms);
            std::printf("  round %d, %s: %.0f ms\n", r + 1,
                        on ? "chosen readings" : "every reading", ms);
            std::fflush(stdout);
        }
    }
    const double off = bench::median(times[0]);
    const double on = bench::median(times[1]);
    std::printf("full analysis, chosen readings / every reading: %.0f ms / %.0f ms = %.2f\n", on,
                off, on / off);
}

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
    if (!api.disambiguationReady()) {
        std::printf("no choice of readings in context: %s\n",
                    qPrintable(api.disambiguationProblem()));
        return 0;
    }
    chosenReadingFigures(api, text);
    chosenReadingTimes(api, text, 3);
    return 0;
}
