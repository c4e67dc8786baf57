// The token index, the concordance and the n-grams on the novels of the
// corpus with the shipped dictionary and an embedded SQLite database:
//
//  - the cost of the token index: the full analysis of the first novel
//    without and with it, in alternating rounds (median wall and CPU time of
//    each, and their ratio), then the index alone (time, rows, bytes) and
//    where its CPU time goes;
//  - a category of ten texts (the first novel cut into eight parts, the
//    second into two), each with its token index: the concordance of «быть»
//    in every form, its first 100 lines and the whole, query and sort
//    included, and per million tokens;
//  - 10,000 of its lines sorted by another key;
//  - the bigrams and trigrams of the first novel.
//
//   bench_concordance [TEXT [SECOND_TEXT [DATA_DIR]]]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "analysis/Driver.h"
#include "analysis/TokenIndex.h"
#include "analysis/Vocabulary.h"
#include "bench/BenchSupport.h"
#include "concordance/Concordance.h"
#include "concordance/NGrams.h"
#include "core/Cp1251.h"
#include "results/Categories.h"
#include "store/Store.h"
#include "store/TextRegistry.h"

using namespace quillon;

namespace {

qint64 usedBytes(store::Store& store) {
    return qint64(store.queryInt(QStringLiteral("PRAGMA page_count")) -
                  store.queryInt(QStringLiteral("PRAGMA freelist_count"))) *
           store.queryInt(QStringLiteral("PRAGMA page_size"));
}

// "Полный анализ" with the boxes checked by default, and the token index's
// box as given.
bench::AnalysisCost fullAnalysis(const LexavarApi& api, store::Store& store, const QString& text,
                                 const QString& folder, bool tokens) {
    analysis::AnalysisParameters parameters;
    parameters.tokens = tokens;
    return bench::timedFullAnalysis(api, store, text, folder, parameters);
}

int analyseTokens(const LexavarApi& api, store::Store& store, const QString& path) {
    Session session;
    session.textPath = path;
    session.textId = store::registerText(store, QFileInfo(path).fileName());
    NullSink sink;
    analysis::BuildTokenIndex(api, store, session, sink, path);
    return session.textId;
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

    // The cost of the index on the first novel: the full analysis without
    // and with it, in alternating rounds; then the index alone.
    const QString& novel = texts->front();
    constexpr int kRounds = 5;
    std::vector<double> wallWithout, wallWith, cpuWithout, cpuWith;
    std::printf("load average (1, 5, 15 min) at the start: %s\n", bench::loadAverage().constData());
    fullAnalysis(api, store, novel, folder.path(), true);  // warm-up
    for (int round = 0; round < kRounds; ++round) {
        const bench::AnalysisCost without = fullAnalysis(api, store, novel, folder.path(), false);
        const bench::AnalysisCost with = fullAnalysis(api, store, novel, folder.path(), true);
        wallWithout.push_back(without.wallMs);
        cpuWithout.push_back(without.cpuMs);
        wallWith.push_back(with.wallMs);
        cpuWith.push_back(with.cpuMs);
    }
    const double full = bench::median(wallWithout);
    std::printf("text %s\n", qPrintable(novel));
    std::printf(
        "  full analysis, median of %d rounds:  wall %8.0f ms without the index, %8.0f ms "
        "with it: +%.1f %%\n",
        kRounds, full, bench::median(wallWith), 100.0 * (bench::median(wallWith) / full - 1));
    std::printf(
        "                                       CPU  %8.0f ms without the index, %8.0f ms "
        "with it: +%.1f %%\n",
        bench::median(cpuWithout), bench::median(cpuWith),
        100.0 * (bench::median(cpuWith) / bench::median(cpuWithout) - 1));
    // (the index alone, into a fresh table, as the bytes it takes are counted;
    // its rows must be those the analysis wrote)
    store.exec(QStringLiteral("CREATE TABLE tokens_analysed AS SELECT * FROM tokens_1"));
    store.exec(QStringLiteral("DROP TABLE tokens_1"));
    const qint64 before = usedBytes(store);
    Session session;
    session.textId = 1;
    session.textPath = novel;
    NullSink sink;
    QElapsedTimer t;
    t.start();
    analysis::BuildTokenIndex(api, store, session, sink, novel);
    const double tokens = bench::msSince(t);
    const qint64 bytes = usedBytes(store) - before;
    const int rows = store.queryInt(QStringLiteral("SELECT COUNT(*) FROM tokens_1"));
    const int words =
        store.queryInt(QStringLiteral("SELECT COUNT(*) FROM tokens_1 WHERE type <> -2"));
    const int differing =
        store.queryInt(QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM tokens_1 EXCEPT "
                                      "SELECT * FROM tokens_analysed)")) +
        store.queryInt(QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM tokens_analysed "
                                      "EXCEPT SELECT * FROM tokens_1)"));
    store.exec(QStringLiteral("DROP TABLE tokens_analysed"));
    std::printf("  rows of the index alone that differ from the analysis's: %d\n", differing);
    std::printf("  token index alone                  %8.0f ms  (%.1f %% of the analysis)\n",
                tokens, 100.0 * tokens / full);
    std::printf("  token index rows                   %8d (%d words), %.1f MB, %.0f bytes a row\n",
                rows, words, bytes / 1048576.0, double(bytes) / rows);
    {
        // Where the index's time goes (CPU): the segmentation, the readings
        // and rows collected (segmentation included) alone and with the
        // readings the vocabulary's pass noted (and what noting costs that
        // pass), the lookup indexes; the rest is the writing of the rows.
        QFile file(novel);
        file.open(QIODevice::ReadOnly);
        const QByteArray text = file.readAll();
        std::vector<double> segment, collect, vocabulary, noting, collectNoted, lookup;
        for (int round = 0; round < kRounds; ++round) {
            double cpu = bench::cpuMs();
            api.GrafAnalys(text.constData());
            segment.push_back(bench::cpuMs() - cpu);
            cpu = bench::cpuMs();
            analysis::collectTokens(api, text, sink);
            collect.push_back(bench::cpuMs() - cpu);
            cpu = bench::cpuMs();
            analysis::collectVocabulary(api, novel, sink);
            vocabulary.push_back(bench::cpuMs() - cpu);
            analysis::NotedReadings noted(api);
            cpu = bench::cpuMs();
            analysis::collectVocabulary(api, novel, sink, false, TextEncoding::Detect, false,
                                        noted.noter());
            noting.push_back(bench::cpuMs() - cpu - vocabulary.back());
            cpu = bench::cpuMs();
            analysis::collectTokens(api, text, sink, &noted);
            collectNoted.push_back(bench::cpuMs() - cpu);
            store.exec(QStringLiteral("DROP INDEX tokens_1_norm"));
            store.exec(QStringLiteral("DROP INDEX tokens_1_form"));
            cpu = bench::cpuMs();
            analysis::indexTokenTable(store, 1);
            lookup.push_back(bench::cpuMs() - cpu);
        }
        std::printf(
            "  CPU, median of %d: segmentation %.0f ms; readings and rows collected %.0f ms "
            "alone, %.0f ms with the vocabulary's (noting them: %+.0f ms of its %.0f ms); "
            "lookup indexes %.0f ms\n",
            kRounds, bench::median(segment), bench::median(collect), bench::median(collectNoted),
            bench::median(noting), bench::median(vocabulary), bench::median(lookup));
        std::printf("  load average (1, 5, 15 min) at the end: %s\n",
                    bench::loadAverage().constData());
    }
    // Bigrams and trigrams of the novel.
    const std::vector<concordance::Text> one = {{1, QStringLiteral("novel")}};
    for (const int n : {2, 3}) {
        t.restart();
        const concordance::NGrams g = concordance::countNGrams(store, one, {n, 1, true});
        std::printf("  %s of the novel          %8.0f ms  (%lld counted, %zu distinct)\n",
                    n == 2 ? "bigrams " : "trigrams", bench::msSince(t),
                    static_cast<long long>(g.total), g.rows.size());
    }
    t.restart();
    concordance::countNGrams(store, one, {2, 3, false});
    std::printf("  bigrams, no service words, f >= 3  %8.0f ms\n", bench::msSince(t));

    // The category of ten texts.
    QStringList parts = bench::splitText(novel, 8, folder.path(), QStringLiteral("first"));
    parts << bench::splitText(texts->at(1), 2, folder.path(), QStringLiteral("second"));
    categories::ensureTables(store);
    const int category = categories::ensureCategory(store, QStringLiteral("bench"));
    t.restart();
    for (const QString& part : parts) {
        categories::fileText(store, category, analyseTokens(api, store, part), 1);
    }
    std::printf("category of %lld texts: token indexes made in %.0f ms\n",
                static_cast<long long>(parts.size()), bench::msSince(t));
    const std::vector<concordance::Text> corpus =
        concordance::textsOfCategory(store, QStringLiteral("bench"));

    const QString word = QString::fromUtf8("быть");
    for (int round = 0; round < 3; ++round) {
        t.restart();
        concordance::Query first;
        first.word = word;
        first.limit = 100;
        // (the hits of every text are counted; contexts only for the first 100)
        concordance::Concordance head = concordance::search(api, store, corpus, first);
        concordance::sortLines(head, concordance::SortKey::Position);
        const double firstMs = bench::msSince(t);
        t.restart();
        concordance::Concordance c = concordance::search(api, store, corpus, {.word = word});
        const double queryMs = bench::msSince(t);
        concordance::sortLines(c, concordance::SortKey::Right1);
        const double wholeMs = bench::msSince(t);
        std::printf(
            "  «быть», first 100 lines %7.1f ms; whole: %zu lines in %.1f ms (query %.1f, sort by "
            "r1 %.1f) over %lld words: %.1f ms per million words\n",
            firstMs, c.lines.size(), wholeMs, queryMs, wholeMs - queryMs,
            static_cast<long long>(c.words), wholeMs * 1e6 / double(c.words));
        if (round == 2) {
            c.lines.resize(std::min<std::size_t>(c.lines.size(), 10000));
            for (const auto key : {concordance::SortKey::Left1, concordance::SortKey::Right2,
                                   concordance::SortKey::Word, concordance::SortKey::Position}) {
                t.restart();
                concordance::sortLines(c, key);
                std::printf("  sort of %zu lines by %-8s %7.1f ms\n", c.lines.size(),
                            qPrintable(concordance::sortKeyNames()[int(key)]), bench::msSince(t));
            }
        }
        std::fflush(stdout);
    }
    t.restart();
    const concordance::Concordance pattern = concordance::search(
        api, store, corpus,
        {.word = QStringLiteral("*ость"), .match = concordance::Match::Pattern});
    std::printf("  pattern *ость: %zu lines in %.1f ms\n", pattern.lines.size(), bench::msSince(t));
    std::printf("peak memory %ld MB\n", bench::peakMegabytes());
    return 0;
}
