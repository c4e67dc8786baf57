// The picture's choice of pairs and its layout, on the hand-made pairs table
// of five sentences (TestSupport.h) with the network weights of дом|кот,
// мама|кот and дом|мама:
//   0: дом кот мама   1: дом кот мама   2: дом сад   3: дом сад   4: дом кот кот

#include <gtest/gtest.h>

#include <cmath>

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
        s.ensureTable("network_1", store::schema::kNetworkColumns);
        s.exec("INSERT INTO network_1 VALUES (0, ?, ?, 12)", {u8("кот"), u8("дом")});
        s.exec("INSERT INTO network_1 VALUES (1, ?, ?, 7)", {u8("мама"), u8("кот")});
        s.exec("INSERT INTO network_1 VALUES (2, ?, ?, 4)", {u8("дом"), u8("мама")});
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

}  // namespace
