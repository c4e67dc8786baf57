// The numbers behind the plots of stored results, and the Zipf fit on
// distributions of known exponent.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <cmath>

#include "core/Error.h"
#include "plots/PlotData.h"
#include "store/Schema.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;
using namespace quillon::plots;

TEST(PlotData, ZipfExponentOfSyntheticDistributions) {
    for (double s : {0.7, 1.0, 1.6}) {
        std::vector<std::int64_t> words;
        for (int r = 1; r <= 3000; ++r)
            words.push_back(std::llround(1e9 / std::pow(r, s)));
        std::reverse(words.begin(), words.end());  // the order given does not matter
        const RankFrequency curve = rankFrequency(words);
        EXPECT_EQ(curve.frequency.front(), 1000000000);
        EXPECT_NEAR(curve.fit.exponent, s, 1e-4) << s;
        // The intercept is in base-10 logarithms: log10(1e9) = 9.
        EXPECT_NEAR(curve.fit.intercept, 9.0, 1e-3) << s;
        EXPECT_GT(curve.fit.r2, 0.99999) << s;
        EXPECT_EQ(curve.fit.points, 3000);
    }
    // A noisy distribution fits worse, and R² says so.
    std::vector<std::int64_t> noisy;
    for (int r = 1; r <= 500; ++r)
        noisy.push_back(std::llround(1e6 / r * (r % 2 ? 1.0 : 4.0)));
    const ZipfFit fit = rankFrequency(noisy).fit;
    EXPECT_GT(fit.r2, 0.5);
    EXPECT_LT(fit.r2, 0.999);

    struct Case {
        std::vector<std::int64_t> frequencies;
        int points;
        double exponent, r2;
    };
    // No data and a single point give no fit; three equal frequencies give a flat line, exponent 0
    // with R² 1; zero frequencies are dropped, so {4, 0, 0} leaves one point.
    for (const Case& c : std::vector<Case>{
             {{}, 0, 0, 0}, {{7}, 1, 0, 0}, {{5, 5, 5}, 3, 0, 1}, {{4, 0, 0}, 1, 0, 0}}) {
        const ZipfFit f = fitZipf(c.frequencies);
        EXPECT_EQ(f.points, c.points);
        EXPECT_EQ(f.exponent, c.exponent);
        EXPECT_EQ(f.r2, c.r2);
    }
}

TEST(PlotData, PartOfSpeechSharesByCodeWithFullNames) {
    // Code 1 appears three times, 7 twice and the rest once; shares are ordered by word count,
    // ties by ascending code, and code 6, which has no name, is shown as "код 6".
    const PartOfSpeechShares shares = partOfSpeechShares({1, 7, 1, 4, 1, 7, 3, 6, 23, 21});
    EXPECT_EQ(shares.codes, (std::vector<int>{1, 7, 3, 4, 6, 21, 23}));
    EXPECT_EQ(shares.names,
              (QStringList{"существительное", "глагол", "имя", "фамилия или отчество", "код 6",
                           "местоимённое прилагательное", "географическое название"}));
    EXPECT_EQ(shares.words, (std::vector<std::int64_t>{3, 2, 1, 1, 1, 1, 1}));
    // 3 of the 10 words is 30 percent.
    EXPECT_DOUBLE_EQ(shares.percent[0], 30.0);
    EXPECT_TRUE(partOfSpeechShares({}).names.isEmpty());
}

TEST(PlotData, StoredVocabularyAndDistributionGiveOneCurve) {
    quillon::testing::TempDatabase db;
    store::Store& store = db.store();
    store.ensureRegistry();
    // Frequencies 9, 3, 3, 1, 1, 1 stored out of order.
    store.ensureTable("words_all_1", store::schema::kWordsColumns);
    // (frequency, type) pairs; ids follow this order, so the table is not sorted by frequency.
    const std::vector<std::pair<int, int>> words = {{3, 1}, {1, 7}, {9, 1},
                                                    {1, 5}, {3, 2}, {1, 23}};
    int id = 0;
    for (const auto& [f, type] : words)
        store.exec(
            "INSERT INTO words_all_1 (id, word, friquency, type, norm_friq) VALUES (?, ?, ?, "
            "?, ?);",
            {++id, QStringLiteral("w%1").arg(id), f, type, 0.0});
    const int vocabulary = store.registerResult("words_all_1", 1, store::KindWordsAll);
    store.ensureTable("words_friquency_1", store::schema::kWordsFriquencyColumns);
    id = 0;
    // The same six words as a distribution: one word at 9, two at 3, three at 1.
    for (const auto& [f, n] : std::vector<std::pair<int, int>>{{9, 1}, {3, 2}, {1, 3}})
        store.exec("INSERT INTO words_friquency_1 (id, friquency, wordsnumber) VALUES (?, ?, ?);",
                   {++id, f, n});
    const int distribution = store.registerResult("words_friquency_1", 1, store::KindFrequency);
    store.ensureTable("sentences_1", store::schema::kSentencesColumns);
    const int sentences = store.registerResult("sentences_1", 1, store::KindSentences);

    const StoredResult v = loadResult(store, vocabulary);
    const StoredResult d = loadResult(store, distribution);
    const std::vector<std::int64_t> curve{9, 3, 3, 1, 1, 1};
    EXPECT_EQ(rankFrequency(v).frequency, curve);
    // Both kinds expand into the same descending curve, so their fits agree exactly.
    EXPECT_EQ(rankFrequency(d).frequency, curve);
    EXPECT_DOUBLE_EQ(rankFrequency(v).fit.exponent, rankFrequency(d).fit.exponent);
    // Type codes come back in id order, unsorted and with repeats.
    EXPECT_EQ(v.typeCodes, (std::vector<int>{1, 7, 1, 5, 2, 23}));
    ASSERT_EQ(d.spectrum.size(), 3u);
    // The first spectrum entry is the lowest frequency, although it was inserted last.
    EXPECT_EQ(d.spectrum[0].frequency, 1);
    EXPECT_EQ(d.spectrum[0].words, 3);

    // A sentences result has no plots, id 999 is not registered, and a registered result whose
    // table is dropped cannot be read: each throws Error.
    EXPECT_THROW(loadResult(store, sentences), Error);
    EXPECT_THROW(loadResult(store, 999), Error);
    store.exec("DROP TABLE words_all_1;");
    EXPECT_THROW(loadResult(store, vocabulary), Error);
}
