// The pairs-and-network builder: which occurrences pair up, the weights and
// their asymmetry, the network's order, flushing and re-running.

#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "analysis/ConnectionWeights.h"
#include "analysis/PairsNetwork.h"
#include "analysis/Sorting.h"
#include "core/Cp1251.h"
#include "measures/Collocations.h"
#include "store/Schema.h"
#include "tests/support/FakeLexavar.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

WordList networkVocabulary(const std::vector<std::pair<const char*, int>>& words) {
    WordList list;
    for (const auto& [word, type] : words) {
        WORDS w;
        w.id = static_cast<std::int32_t>(list.size());
        w.word = toCp1251String(QString::fromUtf8(word));
        w.type = type;
        list.push_back(w);
    }
    return list;
}

}  // namespace

TEST(PairsNetwork, WeightOfOneCoOccurrence) {
    struct Case {
        int t1, t2, weight;
    };
    for (const Case c :
         {Case{1, 1, 6}, Case{5, 1, 7}, Case{1, 5, 4}, Case{1, 7, 4}, Case{7, 1, 4}, Case{0, 1, 1},
          Case{3, 5, 4}, Case{5, 23, 4}, Case{2, 2, 1}, Case{5, 7, 1}}) {
        EXPECT_EQ(analysis::pairWeight(c.t1, c.t2), c.weight) << c.t1 << "," << c.t2;
    }
}

TEST(PairsNetwork, ConnectionListKeepsRowOrderBeforeTheSort) {
    analysis::ConnectionWeights weights(5);
    // Added out of order; (3, 1) and (2, 5) name no cell and change nothing.
    EXPECT_TRUE(weights.add(1, 2, 2));
    EXPECT_TRUE(weights.add(0, 4, 1));
    EXPECT_TRUE(weights.add(0, 2, 1));
    EXPECT_TRUE(weights.add(0, 1, 1));
    EXPECT_TRUE(weights.add(0, 3, 1));
    EXPECT_FALSE(weights.add(3, 1, 1));
    EXPECT_FALSE(weights.add(2, 5, 1));
    EXPECT_EQ(weights.at(1, 2), 2);
    EXPECT_EQ(weights.at(2, 3), 0);
    auto list = weights.connections();
    auto text = [](const std::vector<analysis::SVJAZ>& l) {
        std::string out;
        for (const auto& c : l) {
            out += std::to_string(c.word1) + std::to_string(c.word2) + ":" +
                   std::to_string(c.weight) + " ";
        }
        return out;
    };
    EXPECT_EQ(text(list), "01:1 02:1 03:1 04:1 12:2 ");
    analysis::SortConnections(list);
    // Equal weights do not keep the row order.
    EXPECT_EQ(text(list), "12:2 02:1 03:1 04:1 01:1 ");
}

class PairsNetworkBuild : public ::testing::Test {
  protected:
    void SetUp() override {
        session.textId = 4;
        session.networkVocabulary =
            networkVocabulary({{"дом", 1}, {"сад", 1}, {"идти", 5}, {"новый", 7}, {"лес", 1}});
        setFakeText({
            {unit("сад", "сад:1"), unit(" "), unit("дом", "дом:1"), unit(" "),
             unit("идти", "идти:5"), unit(". ")},
            // "идти" twice; one unit read as "дом" and as "сад".
            {unit("идти", "идти:5"), unit(" "), unit("дом", "дом:1 сад:1"), unit(" "),
             unit("идти", "идти:5"), unit("новый", "новый:7"), unit(". ")},
            // Two readings of one form give one occurrence; "пруд" is no network word.
            {unit("идти", "идти:5"), unit(" "), unit("лес", "лес:1 лес:2"), unit("пруд", "пруд:1")},
        });
        options.diagnosticsPath = db.folder() + "/errors.txt";
    }

    TempDatabase db;
    Session session;
    analysis::PairsOptions options;
};

TEST_F(PairsNetworkBuild, StoresPairsAndWeightedNetwork) {
    QFile old(options.diagnosticsPath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("left from before\n");
    old.close();

    RecordingSink sink;
    const auto summary =
        analysis::BuildPairsAndNetwork(fakeLexavar(), db.store(), session, sink, "text", options);
    EXPECT_EQ(summary.allConnections, 12);
    EXPECT_EQ(summary.connections, 7);
    // word1 is the smaller vocabulary index, whatever the order in the sentence.
    EXPECT_EQ(rows(db.store(), "pares_4"),
              QStringList({u8("1|сад|идти|0|4|0"), u8("2|дом|сад|2|0|0"), u8("3|дом|идти|2|4|0"),
                           u8("4|идти|новый|0|5|1"), u8("5|дом|идти|2|0|1"), u8("6|дом|идти|2|4|1"),
                           u8("7|дом|новый|2|5|1"), u8("8|сад|идти|2|0|1"), u8("9|сад|идти|2|4|1"),
                           u8("10|сад|новый|2|5|1"), u8("11|идти|новый|4|5|1"),
                           u8("12|идти|лес|0|2|2")}));
    EXPECT_EQ(rows(db.store(), "network_4"),
              QStringList({u8("0|дом|идти|12"), u8("1|сад|идти|12"), u8("2|идти|лес|7"),
                           u8("3|дом|сад|6"), u8("4|сад|новый|4"), u8("5|дом|новый|4"),
                           u8("6|идти|новый|2")}));
    EXPECT_EQ(registry(db.store()), QStringList({"1|pares_4|4|5|0|0|0", "2|network_4|4|6|0|0|0"}));
    EXPECT_EQ(sink.statuses,
              QStringList({u8("Создание списка связей..."), u8("Сохранение результата..."),
                           u8("Построение сети..."), u8("Сохранение результата CC..."),
                           u8("Создание связей завершено")}));
    EXPECT_EQ(sink.logs, QStringList({u8("Время построение связей и сети: 0:00:00"),
                                      u8("Количество всех связей: 12"),
                                      u8("Количество различных связей:7"), QString(), QString()}));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.size(), 0);
}

TEST_F(PairsNetworkBuild, FlushingAndRerunsGiveTheSameRows) {
    NullSink sink;
    analysis::BuildPairsAndNetwork(fakeLexavar(), db.store(), session, sink, "text", options);
    const QStringList pairs = rows(db.store(), "pares_4");
    const QStringList network = rows(db.store(), "network_4");
    ASSERT_EQ(pairs.size(), 12);
    for (const std::size_t threshold : {5u, 1u, 12u}) {
        options.flushThreshold = threshold;
        analysis::BuildPairsAndNetwork(fakeLexavar(), db.store(), session, sink, "text", options);
        EXPECT_EQ(rows(db.store(), "pares_4"), pairs) << threshold;
        EXPECT_EQ(rows(db.store(), "network_4"), network) << threshold;
    }
    EXPECT_EQ(registry(db.store()).size(), 2);
}

TEST_F(PairsNetworkBuild, WithoutVocabularyTablesAreEmptyButRegistered) {
    session.networkVocabulary.clear();
    RecordingSink sink;
    analysis::BuildPairsAndNetwork(fakeLexavar(), db.store(), session, sink, "text", options);
    EXPECT_TRUE(rows(db.store(), "pares_4").isEmpty());
    EXPECT_TRUE(rows(db.store(), "network_4").isEmpty());
    EXPECT_EQ(registry(db.store()).size(), 2);
    EXPECT_EQ(sink.logs.mid(1, 2),
              QStringList({u8("Количество всех связей: 0"), u8("Количество различных связей:0")}));
}

// The association measures are counted from the pairs on request; a new
// analysis of the text must not leave the old ones to be shown as its own.
TEST_F(PairsNetworkBuild, ReanalysisDropsTheMeasuresOfTheOldPairs) {
    NullSink sink;
    analysis::BuildPairsAndNetwork(fakeLexavar(), db.store(), session, sink, "text", options);
    collocations::ensure(db.store(), 4);
    ASSERT_EQ(db.store().queryInt("SELECT count(*) FROM collocations_4"), 7);
    // Another text's measures are not touched.
    db.store().registerResult("collocations_5", 5, store::KindCollocations);
    const QStringList before = registry(db.store());
    ASSERT_EQ(before.size(), 4);

    setFakeText({{unit("лес", "лес:1"), unit(" "), unit("дом", "дом:1"), unit(". ")},
                 {unit("лес", "лес:1"), unit(" "), unit("дом", "дом:1")}});
    analysis::BuildPairsAndNetwork(fakeLexavar(), db.store(), session, sink, "text", options);
    EXPECT_FALSE(db.store().tableExists("collocations_4"));
    EXPECT_EQ(registry(db.store()), QStringList({before[0], before[1], before[3]}));

    const auto rows = collocations::count(db.store(), 4);
    collocations::ensure(db.store(), 4);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].word1 + "|" + rows[0].word2, u8("дом|лес"));
    EXPECT_EQ(rows[0].fxy, 2);
    EXPECT_EQ(collocations::top(db.store(), 4, "logdice", 0).size(), 1u);
}

namespace {

// One sentence of count units: each a word whose readings the function gives
// for its position, followed by a blank.
FakeSentence longSentence(int count, const std::function<std::string(int)>& readings) {
    FakeSentence sentence;
    sentence.reserve(static_cast<std::size_t>(2 * count));
    for (int i = 0; i < count; ++i) {
        sentence.push_back(unit("слово", readings(i)));
        sentence.push_back(unit(" "));
    }
    return sentence;
}

// Stops after the given number of looks at Отмена.
class CancellingSink : public RecordingSink {
  public:
    explicit CancellingSink(int after) : left_(after) {}
    bool cancelled() const override { return --left_ < 0; }

  private:
    mutable int left_;
};

}  // namespace

// A word repeated throughout one long sentence pairs with nothing; its
// occurrences are passed over as a group, never pair by pair (100,000 words:
// about 10^10 pairs of the word with itself would be looked at one by one).
TEST_F(PairsNetworkBuild, OneWordSentenceIsPassedOverAsAWhole) {
    constexpr int kWords = 100000;
    setFakeText({longSentence(kWords, [](int) { return "дом:1"; })});
    RecordingSink sink;
    const auto summary =
        analysis::BuildPairsAndNetwork(fakeLexavar(), db.store(), session, sink, "text", options);
    EXPECT_EQ(summary.allConnections, 0);
    EXPECT_LE(summary.visitedPairs, 2 * kWords);
    EXPECT_TRUE(rows(db.store(), "pares_4").isEmpty());
    EXPECT_TRUE(
        sink.logs.contains(u8("Длинное предложение 1: слов 100000, пар будет добавлено: 0")))
        << sink.logs.join('\n').toStdString();
}

// A long sentence of two words in runs, with one unit read as both: the log
// line announces exactly the pairs made, and the work stays in proportion to
// them.
TEST_F(PairsNetworkBuild, LongSentenceAnnouncesItsPairs) {
    constexpr int kWords = 1200;
    setFakeText({
        {unit("идти", "идти:5"), unit(". ")},
        longSentence(kWords,
                     [](int i) { return i == 7      ? "дом:1 сад:1"
                                        : i % 5 < 3 ? "дом:1"
                                                    : "сад:1"; }),
    });
    RecordingSink sink;
    const auto summary =
        analysis::BuildPairsAndNetwork(fakeLexavar(), db.store(), session, sink, "text", options);
    // дом stands 720 times, сад 481 times (once beside дом, at 7); they
    // pair at different positions only.
    EXPECT_EQ(summary.allConnections, 720 * 481 - 1);
    EXPECT_TRUE(sink.logs.contains(u8("Длинное предложение 2: слов 1200, пар будет добавлено: ") +
                                   QString::number(720 * 481 - 1)))
        << sink.logs.join('\n').toStdString();
    EXPECT_LE(summary.visitedPairs, 4 * summary.allConnections);
    EXPECT_EQ(db.store().queryInt("SELECT count(*) FROM pares_4"), summary.allConnections);
    EXPECT_EQ(rows(db.store(), "network_4"),
              QStringList({u8("0|дом|сад|") + QString::number(6 * (720 * 481 - 1))}));
}

// Отмена is heard inside one long sentence, not only between sentences:
// while its words are read (one look per unit) and while it is paired (10^8
// pairs here), and it leaves the earlier tables in place.
TEST_F(PairsNetworkBuild, CancelWorksInsideALongSentence) {
    NullSink quiet;
    analysis::BuildPairsAndNetwork(fakeLexavar(), db.store(), session, quiet, "text", options);
    const QStringList before = rows(db.store(), "pares_4");
    setFakeText({longSentence(20000, [](int i) { return i % 2 ? "дом:1" : "сад:1"; })});
    // 40,000 units: the first stop falls among them, the second in the pairing.
    for (const int looks : {5000, 40010}) {
        CancellingSink sink(looks);
        EXPECT_THROW(analysis::BuildPairsAndNetwork(fakeLexavar(), db.store(), session, sink,
                                                    "text", options),
                     Cancelled)
            << looks;
        EXPECT_EQ(rows(db.store(), "pares_4"), before) << looks;
    }
}
