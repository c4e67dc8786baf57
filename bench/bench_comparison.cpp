// Keywords and dispersion on the novels of the corpus with the shipped
// dictionary and an embedded SQLite database of the benchmark's own:
//
//  - the keywords of the first novel's full vocabulary against the second
//    novel's (computed, stored and registered; goal: at most 0.5 s), with the
//    rows written, the sizes and the strongest key words of each side;
//  - the dispersion of a category of ten texts (the first novel cut into
//    eight parts, the second into two, each with its full vocabulary; goal:
//    at most 1 s), with the words, the texts' sizes and the most evenly and
//    the most unevenly spread frequent words.
//
// Each figure is measured over five rounds (every round replaces the table
// of the one before); the rounds, their median and the goal are printed.
//
//   bench_comparison [TEXT [SECOND_TEXT [DATA_DIR]]]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "analysis/Driver.h"
#include "bench/BenchSupport.h"
#include "comparison/Dispersion.h"
#include "comparison/Keywords.h"
#include "results/Categories.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/TextRegistry.h"

using namespace quillon;

namespace {

constexpr int kRounds = 5;

// Runs what kRounds times and prints each round's time, the median and the
// goal.
void rounds(const char* label, double goalMs, const std::function<void()>& what) {
    std::vector<double> ms;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer t;
        t.start();
        what();
        ms.push_back(bench::msSince(t));
    }
    std::printf("  %-34s", label);
    for (const double m : ms) {
        std::printf(" %7.1f", m);
    }
    const double median = bench::median(ms);
    std::printf("  ms; median %.1f ms (goal %.0f ms: %s)\n", median, goalMs,
                median <= goalMs ? "met" : "MISSED");
    std::fflush(stdout);
}

// "Получить словник" of the text, registered under its file name; returns
// the full vocabulary's result.
Result vocabulary(const LexavarApi& api, store::Store& store, const QString& path) {
    Session session;
    session.textPath = path;
    session.textId = store::registerText(store, QFileInfo(path).fileName());
    NullSink sink;
    analysis::AnalysisDriver(api, store, session, sink).vocabulary();
    Result r;
    r.name = store::schema::kWordsAllPrefix + QString::number(session.textId);
    r.id = store.queryInt(QStringLiteral("SELECT id FROM Results WHERE name=?"), {r.name});
    r.textId = session.textId;
    r.typeId = store::KindWordsAll;
    return r;
}

void printRows(store::Store& store, const QString& sql) {
    QSqlQuery q = store.exec(sql);
    while (q.next()) {
        QStringList fields;
        for (int c = 0; c < q.record().count(); ++c) {
            fields << q.value(c).toString().trimmed();
        }
        std::printf("    %s\n", qPrintable(fields.join(QStringLiteral("  "))));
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
    QTemporaryDir folder;
    store::Store store(store::Settings::sqlite(folder.filePath(QStringLiteral("bench.sqlite"))));
    store.ensureRegistry();
    NullSink sink;

    // Keywords: the first novel against the second.
    QElapsedTimer t;
    t.start();
    const Result study = vocabulary(api, store, texts->at(0));
    const Result reference = vocabulary(api, store, texts->at(1));
    std::printf("vocabularies of %s and %s made in %.0f ms\n",
                qPrintable(QFileInfo(texts->at(0)).fileName()),
                qPrintable(QFileInfo(texts->at(1)).fileName()), bench::msSince(t));
    keywords::Outcome kw;
    rounds("keywords (computed and stored)", 500,
           [&] { kw = keywords::compute(store, study, reference, sink); });
    std::printf(
        "  %d rows in %s; N(A) %lld, N(B) %lld; registered once: %s\n", kw.rows,
        qPrintable(kw.table), static_cast<long long>(kw.studySize),
        static_cast<long long>(kw.referenceSize),
        store.queryInt(QStringLiteral("SELECT count(*) FROM Results WHERE name=?"), {kw.table}) == 1
            ? "yes"
            : "NO");
    t.restart();
    const std::size_t all = keywords::read(store, kw.table).size();
    std::printf("  unfiltered: %zu rows read in %.1f ms\n", all, bench::msSince(t));
    t.restart();
    keywords::Filter significant;
    significant.p = 0.05;
    significant.bonferroni = true;
    significant.minStudy = 5;
    const std::size_t kept = keywords::read(store, kw.table, significant).size();
    std::printf("  filtered (f(A) >= 5, Bonferroni): %zu rows read in %.1f ms\n", kept,
                bench::msSince(t));
    std::printf("  strongest key words (word, f(A), f(B), G2, Log Ratio):\n");
    printRows(store, QStringLiteral("SELECT word, fa, fb, g2, logratio FROM ") + kw.table +
                         QStringLiteral(" ORDER BY id LIMIT 8"));
    std::printf("  strongest negative key words:\n");
    printRows(store, QStringLiteral("SELECT word, fa, fb, g2, logratio FROM ") + kw.table +
                         QStringLiteral(" ORDER BY id DESC LIMIT 8"));

    // Dispersion over a category of ten texts.
    QStringList parts = bench::splitText(texts->at(0), 8, folder.path(), QStringLiteral("first"));
    parts << bench::splitText(texts->at(1), 2, folder.path(), QStringLiteral("second"));
    categories::ensureTables(store);
    const int category = categories::ensureCategory(store, QStringLiteral("bench"));
    t.restart();
    for (const QString& part : parts) {
        categories::fileText(store, category, vocabulary(api, store, part).textId, 1);
    }
    std::printf("category of %lld texts: vocabularies made in %.0f ms\n",
                static_cast<long long>(parts.size()), bench::msSince(t));
    dispersion::Outcome disp;
    rounds("dispersion (computed and stored)", 1000,
           [&] { disp = dispersion::compute(store, category, sink); });
    std::printf("  %d words over %zu texts in %s\n", disp.rows, disp.textIds.size(),
                qPrintable(disp.table));
    std::printf("  the texts' sizes:");
    for (const int id : disp.textIds) {
        std::printf(" %d", store.queryInt(QStringLiteral("SELECT SUM(friquency) FROM ") +
                                          store::schema::kWordsAllPrefix + QString::number(id)));
    }
    std::printf("\n  words of frequency >= 50, most evenly spread (word, f, range, D, DP):\n");
    printRows(store, QStringLiteral("SELECT word, friquency, textrange, juilland, dp FROM ") +
                         disp.table +
                         QStringLiteral(" WHERE friquency >= 50 ORDER BY dp, id LIMIT 5"));
    std::printf("  most unevenly spread:\n");
    printRows(store, QStringLiteral("SELECT word, friquency, textrange, juilland, dp FROM ") +
                         disp.table +
                         QStringLiteral(" WHERE friquency >= 50 ORDER BY dp DESC, id LIMIT 5"));
    return 0;
}
