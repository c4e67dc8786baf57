// The picture's choice of pairs and its layout, and the graph export of the
// same choice, on the hand-made pairs table
// of five sentences (TestSupport.h) with the network weights of дом|кот,
// мама|кот and дом|мама:
//   0: дом кот мама   1: дом кот мама   2: дом сад   3: дом сад   4: дом кот кот

#include <gtest/gtest.h>

#include <cmath>

#include "core/Error.h"
#include "measures/GraphExport.h"
#include "picture/NetworkLayout.h"
#include "store/Schema.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

class NetworkLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store::Store& s = db_.store();
        s.ensureRegistry();
        fillFiveSentencePairs(s);
        fillFiveSentenceNetwork(s);
    }

    TempDatabase db_;
};

TEST_F(NetworkLayoutTest, PictureOfTheStrongestPairs) {
    const auto pairsOf = [](const std::vector<collocations::Row>& rows) {
        QStringList out;
        for (const auto& r : rows) {
            out << r.word1 + "|" + r.word2;
        }
        return out;
    };
    // The defaults keep pairs seen in at least 3 sentences; count and measure
    // choose among the rest.
    const std::vector<std::tuple<picture::Choice, QStringList>> cases = {
        {{}, {u8("дом|кот")}},
        {{"logdice", 2, 1}, {u8("кот|мама"), u8("дом|кот")}},
        {{"weight", 3, 2}, {u8("дом|кот"), u8("кот|мама"), u8("дом|мама")}},
    };
    for (const auto& [choice, pairs] : cases) {
        EXPECT_EQ(pairsOf(picture::strongestPairs(db_.store(), 1, choice)), pairs)
            << choice.measure.toStdString();
    }

    const auto rows = picture::strongestPairs(db_.store(), 1, {"logdice", 150, 1});
    const picture::Picture p = picture::layOut(rows, "logdice");
    ASSERT_EQ(p.words.size(), 4);
    EXPECT_EQ(p.edges.size(), 4u);
    EXPECT_EQ(p.frequency[static_cast<std::size_t>(p.words.indexOf(u8("дом")))], 5);
    ASSERT_EQ(p.position.size(), 4u);
    ASSERT_EQ(p.community.size(), 4u);
    for (std::size_t i = 0; i < p.position.size(); ++i) {
        EXPECT_TRUE(std::isfinite(p.position[i].x()) && std::isfinite(p.position[i].y()));
        for (std::size_t j = i + 1; j < p.position.size(); ++j) {
            EXPECT_NE(p.position[i], p.position[j]);
        }
    }
    // The same pairs and seed give the same picture.
    const picture::Picture again = picture::layOut(rows, "logdice");
    EXPECT_EQ(again.position, p.position);
    EXPECT_EQ(again.community, p.community);
    EXPECT_TRUE(picture::layOut({}, "logdice").words.isEmpty());
}

// The strongest pairs are exported as the picture chooses and draws them:
// the same words and the same pairs between them, for every measure the
// picture offers, counts and floors; each edge carries its pair's figures,
// and a pair the network lacks comes without a weight.
TEST_F(NetworkLayoutTest, ExportedStrongestPairsAreThePicturesChoice) {
    const std::vector<picture::Choice> choices = {
        {},                       // the picture's defaults: f(xy) >= 3 leaves дом|кот
        {"logdice", 2, 1, {}},    // two of four
        {"weight", 3, 2, {}},     // the pair without a weight goes last, and is cut
        {"jaccard", 150, 1, {}},  // every pair
        {"mi", 1, 1, {}},
        {"ll", 2, 2, {}},
        {"t", 150, 2, {}},
        {"fxy", 2, 1, {}},
        {"logdice", 150, 4, {}},  // nothing left
    };
    // Words and pairs (each in byte order) as sorted lists.
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    const auto pairOf = [](const QString& a, const QString& b) {
        return a < b ? a + "|" + b : b + "|" + a;
    };
    for (const picture::Choice& choice : choices) {
        SCOPED_TRACE(choice.measure.toStdString() + " " + std::to_string(choice.count) + " " +
                     std::to_string(choice.minFxy));
        const picture::Picture shown = picture::draw(db_.store(), 1, choice);
        QStringList shownPairs;
        for (const auto& [a, b] : shown.edges) {
            shownPairs << pairOf(shown.words[a], shown.words[b]);
        }
        const graph::Graph g = graph::load(db_.store(), 1, choice);
        QStringList words, pairs;
        for (const graph::Node& n : g.nodes) {
            words << n.word;
        }
        for (const graph::Edge& e : g.edges) {
            pairs << pairOf(words[e.source], words[e.target]);
            ASSERT_TRUE(e.pair);
            EXPECT_EQ(pairOf(e.pair->word1, e.pair->word2), pairs.back());
            EXPECT_EQ(e.weight, e.pair->weight);
        }
        EXPECT_EQ(sorted(words), sorted(shown.words));
        EXPECT_EQ(sorted(pairs), sorted(shownPairs));
        EXPECT_EQ(pairs.size(), shownPairs.size());
    }

    // Every pair: nodes carry the vocabulary's figures, дом|сад no weight.
    const graph::Graph all = graph::load(db_.store(), 1, picture::Choice{"logdice", 150, 1, {}});
    ASSERT_EQ(all.nodes.size(), 4u);
    for (const graph::Node& n : all.nodes) {
        EXPECT_TRUE(n.frequency && n.type) << n.word.toStdString();
    }
    const QByteArray file = graph::serialize(all, graph::Format::Gexf);
    EXPECT_EQ(file.count("<edge "), 4);
    EXPECT_EQ(file.count("weight=\""), 3);
    EXPECT_THROW(graph::load(db_.store(), 1, picture::Choice{"id", 3, 1, {}}), Error);
}

}  // namespace
