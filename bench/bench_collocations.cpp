// Association measures on the full analysis of a real text with the shipped
// dictionary and an embedded SQLite database: counting them from the pairs
// table, storing the table (first time and again), the first pairs by a
// measure, and a word's companions (the first lookup makes the indexes).
//
//   bench_collocations [TEXT [DATA_DIR]]
//
// TEXT defaults to $LEXAVAR_CORPUS or ../shared/corpus/anna_karenina.cp1251.txt
// beside the repository; DATA_DIR to $LEXAVAR_DATA or the repository's data/ folder.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "analysis/Driver.h"
#include "browse/Collocations.h"
#include "browse/NetworkLayout.h"
#include "store/Store.h"

using namespace quillon;

namespace {

template <typename F>
double timed(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString source = QStringLiteral(QUILLON_SOURCE_DIR);
    QString text = qEnvironmentVariable("LEXAVAR_CORPUS",
                                        source + "/../shared/corpus/anna_karenina.cp1251.txt");
    QString data = qEnvironmentVariable("LEXAVAR_DATA", source + QStringLiteral("/data"));
    if (argc > 1) {
        text = QString::fromLocal8Bit(argv[1]);
    }
    if (argc > 2) {
        data = QString::fromLocal8Bit(argv[2]);
    }
    if (!QFile::exists(text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(text));
        return 1;
    }
    const LexavarApi api = LexavarApi::linked();
    const auto dic = QFile::encodeName(data + "/main.dic");
    const auto mdl = QFile::encodeName(data + "/end.mdl");
    const auto chn = QFile::encodeName(data + "/types.chn");
    if (api.Start(dic.constData(), mdl.constData(), chn.constData()) != 1) {
        std::fprintf(stderr, "cannot start the dictionary in %s\n", qPrintable(data));
        return 1;
    }

    QTemporaryDir folder;
    folder.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP_BENCH_DB"));
    if (!folder.autoRemove())
        std::printf("database kept in %s\n", qPrintable(folder.path()));
    store::Store store(store::Settings::sqlite(folder.filePath(QStringLiteral("bench.sqlite"))));
    const double analysis = timed([&] {
        Session session;
        session.textId = 1;
        session.textPath = text;
        NullSink sink;
        analysis::AnalysisDriver driver(api, store, session, sink);
        driver.pairsOptions.diagnosticsPath = folder.filePath(QStringLiteral("errors.txt"));
        driver.fullAnalysis({});
    });
    std::printf("text %s\n  full analysis          %8.0f ms, %d pair rows, %d connections\n",
                qPrintable(text), analysis,
                store.queryInt(QStringLiteral("SELECT count(*) FROM pares_1")),
                store.queryInt(QStringLiteral("SELECT count(*) FROM network_1")));

    std::size_t pairs = 0;
    const double counting = timed([&] { pairs = collocations::count(store, 1).size(); });
    std::printf("  counting only          %8.0f ms, %zu pairs\n", counting, pairs);
    const double first = timed([&] { collocations::ensure(store, 1); });
    std::printf("  computed and stored    %8.0f ms (goal < 3000 ms)\n", first);
    const double again = timed([&] { collocations::compute(store, 1); });
    std::printf("  computed again         %8.0f ms\n", again);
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
    return 0;
}
