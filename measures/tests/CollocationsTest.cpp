// Association measures on a hand-made pairs table of five sentences:
//   0: дом кот мама   1: дом кот мама   2: дом сад   3: дом сад   4: дом кот кот
// дом stands in every sentence (N = 5), кот twice in sentence 4 (its pair with
// дом written twice there). Some rows carry the words in reverse byte order,
// as the analysis writes them by vocabulary index. The network lacks дом|сад.

#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>

#include "measures/Collocations.h"
#include "measures/GraphExport.h"
#include "store/Schema.h"
#include "tests/support/BatchRun.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

class CollocationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store::Store& s = db_.store();
        s.ensureRegistry();
        quillon::testing::fillFiveSentencePairs(s);
        fillFiveSentenceNetwork(s);
        s.ensureTable("sentences_1", store::schema::kSentencesColumns);
        for (int i = 1; i <= 5; ++i) {
            s.exec("INSERT INTO sentences_1 VALUES (?, ?)", {i, QString("S%1").arg(i - 1)});
        }
    }

    TempDatabase db_;
};

struct Expected {
    const char* word1;
    const char* word2;
    std::optional<int> weight;
    int fxy, fx, fy;
    double mi, t, logDice, ll, jaccard;
};

TEST_F(CollocationsTest, EveryFigureByHand) {
    // кот|мама: O = 2, 1, 0, 2; E = 1.2, 1.8, 0.8, 1.2 (the empty cell adds 0):
    // G2 = 2 (2 ln(2/1.2) + ln(1/1.8) + 2 ln(2/1.2)) = 2.9110317.
    // Pairs with дом (in every sentence) are independent: MI = t = G2 = 0.
    // Order: logDice desc; дом|мама and дом|сад tie on logDice and f(xy), so
    // they go by word2.
    const std::vector<Expected> expected = {
        {"кот", "мама", 7, 2, 3, 2, 0.7369656, 0.5656854, 13.6780719, 2.9110317, 2.0 / 3},
        {"дом", "кот", 12, 3, 5, 3, 0, 0, 13.5849625, 0, 0.6},
        {"дом", "мама", 4, 2, 5, 2, 0, 0, 13.1926451, 0, 0.4},
        {"дом", "сад", std::nullopt, 2, 5, 2, 0, 0, 13.1926451, 0, 0.4},
    };
    const int resultId = collocations::compute(db_.store(), 1);
    for (const auto& rows :
         {collocations::count(db_.store(), 1), collocations::top(db_.store(), 1, "logdice", 0)}) {
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            const auto& e = expected[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(r.word1, u8(e.word1));
            EXPECT_EQ(r.word2, u8(e.word2));
            EXPECT_EQ(r.weight, e.weight);
            EXPECT_EQ(r.fxy, e.fxy);
            EXPECT_EQ(r.fx, e.fx);
            EXPECT_EQ(r.fy, e.fy);
            EXPECT_NEAR(r.m.mi, e.mi, 1e-6);
            EXPECT_NEAR(r.m.t, e.t, 1e-6);
            EXPECT_NEAR(r.m.logDice, e.logDice, 1e-6);
            EXPECT_NEAR(r.m.ll, e.ll, 1e-6);
            EXPECT_NEAR(r.m.jaccard, e.jaccard, 1e-6);
        }
    }
    // Stored ids follow the order; weight NULL where the network lacks the pair.
    QSqlQuery q =
        db_.store().exec("SELECT id, word2, weight IS NULL FROM collocations_1 ORDER BY id");
    QStringList stored;
    while (q.next()) {
        stored << q.value(0).toString() + q.value(1).toString() +
                      QString::number(q.value(2).toBool() ? 1 : 0);  // a boolean on a server
    }
    EXPECT_EQ(stored, QStringList({u8("1мама0"), u8("2кот0"), u8("3мама0"), u8("4сад1")}));

    // Registered once, as kind 11, however often it is computed or asked for.
    EXPECT_EQ(collocations::compute(db_.store(), 1), resultId);
    EXPECT_EQ(collocations::ensure(db_.store(), 1), resultId);
    EXPECT_EQ(db_.store().queryInt("SELECT count(*) FROM Results WHERE name='collocations_1' "
                                   "AND textId=1 AND typeId=11"),
              1);
    EXPECT_EQ(db_.store().queryInt("SELECT count(*) FROM collocations_1"), 4);

    // Stopped ("Отмена", Ctrl+C): the stored table stays as it was.
    struct Stopped : NullSink {
        bool cancelled() const override { return true; }
    } stopped;
    db_.store().exec("DELETE FROM collocations_1 WHERE id > 1");
    EXPECT_THROW(collocations::compute(db_.store(), 1, &stopped), Cancelled);
    EXPECT_EQ(db_.store().queryInt("SELECT count(*) FROM collocations_1"), 1);
    EXPECT_EQ(collocations::ensure(db_.store(), 1, &stopped), resultId);  // nothing to count
}

TEST_F(CollocationsTest, TopAndCompanions) {
    collocations::ensure(db_.store(), 1);
    const auto pairsOf = [](const std::vector<collocations::Row>& rows) {
        QStringList out;
        for (const auto& r : rows) {
            out << r.word1 + "|" + r.word2;
        }
        return out;
    };
    const std::vector<std::tuple<const char*, int, QStringList>> cases = {
        {"mi", 1, {u8("кот|мама")}},
        {"fxy", 2, {u8("дом|кот"), u8("кот|мама")}},  // tie on 2 broken by logDice order
        {"weight", 0, {u8("дом|кот"), u8("кот|мама"), u8("дом|мама"), u8("дом|сад")}},
        {"jaccard", 10, {u8("кот|мама"), u8("дом|кот"), u8("дом|мама"), u8("дом|сад")}},
    };
    for (const auto& [measure, n, pairs] : cases) {
        EXPECT_EQ(pairsOf(collocations::top(db_.store(), 1, measure, n)), pairs) << measure;
    }
    EXPECT_THROW(collocations::top(db_.store(), 1, "id; DROP TABLE Results", 3), Error);

    EXPECT_EQ(pairsOf(collocations::companions(db_.store(), 1, u8("мама"))),
              QStringList({u8("кот|мама"), u8("дом|мама")}));
    EXPECT_TRUE(collocations::companions(db_.store(), 1, u8("ма'ма")).empty());
    // The examples of a pair: each sentence once, whichever word stands first.
    EXPECT_EQ(collocations::sharedSentences(db_.store(), 1, u8("кот"), u8("дом")),
              QStringList({"S0", "S1", "S4"}));
    EXPECT_EQ(collocations::sharedSentences(db_.store(), 1, u8("сад"), u8("кот")), QStringList());

    // A text never analysed: a clear error, nothing registered.
    EXPECT_THROW(collocations::ensure(db_.store(), 2), Error);
    EXPECT_EQ(db_.store().queryInt("SELECT count(*) FROM Results WHERE typeId=11 AND textId=2"), 0);
}

TEST_F(CollocationsTest, GraphFilesReadBackByNetworkx) {
    // What an independent reader must find: every vocabulary word with its
    // frequency and type, every connection with its weight, f(xy) and measures.
    QJsonObject nodes;
    QSqlQuery words = db_.store().exec("SELECT word, friquency, type FROM words_network_1");
    while (words.next()) {
        nodes[words.value(0).toString()] =
            QJsonObject{{"frequency", words.value(1).toInt()}, {"type", words.value(2).toInt()}};
    }
    QJsonArray edges;  // by word1, word2 as the reader lists them
    auto rows = collocations::count(db_.store(), 1);
    std::sort(rows.begin(), rows.end(), [](const auto& l, const auto& r) {
        return std::tie(l.word1, l.word2) < std::tie(r.word1, r.word2);
    });
    for (const auto& r : rows) {
        if (r.weight) {
            edges.append(QJsonArray{r.word1, r.word2,
                                    QJsonObject{{"weight", *r.weight},
                                                {"fxy", r.fxy},
                                                {"mi", r.m.mi},
                                                {"t", r.m.t},
                                                {"logdice", r.m.logDice},
                                                {"ll", r.m.ll},
                                                {"jaccard", r.m.jaccard}}});
        }
    }
    ASSERT_EQ(nodes.size(), 5);
    ASSERT_EQ(edges.size(), 3);

    const graph::Graph g = graph::load(db_.store(), 1);
    for (const char* format : {"graphml", "gexf"}) {
        SCOPED_TRACE(format);
        const QString path = db_.folder() + "/net." + format;
        graph::writeFile(g, *graph::formatNamed(format), path);
        QProcess reader;
        reader.start("python3", {QStringLiteral(READ_GRAPH), format, path});
        ASSERT_TRUE(reader.waitForFinished(60000));
        ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        EXPECT_EQ(read["nodes"].toObject(), nodes);
        const QJsonArray readEdges = read["edges"].toArray();
        ASSERT_EQ(readEdges.size(), edges.size());
        for (qsizetype i = 0; i < edges.size(); ++i) {
            const QJsonArray want = edges[i].toArray();
            const QJsonArray got = readEdges[i].toArray();
            EXPECT_EQ(got[0], want[0]);
            EXPECT_EQ(got[1], want[1]);
            const QJsonObject w = want[2].toObject();
            const QJsonObject r = got[2].toObject();
            EXPECT_EQ(r.keys(), w.keys());
            for (const QString& key : w.keys()) {
                EXPECT_NEAR(r[key].toDouble(), w[key].toDouble(), 1e-12) << key.toStdString();
            }
        }
    }
    EXPECT_FALSE(graph::formatNamed("csv"));
    EXPECT_THROW(graph::writeFile(g, graph::Format::GraphMl, db_.folder() + "/no/such/net.graphml"),
                 Error);
    EXPECT_THROW(graph::load(db_.store(), 2), Error);
}

// The whole network is written as it always was: byte for byte the files
// kept beside this test, both through serialize() and through the file
// writer with a sink, whose bar reaches its end.
TEST_F(CollocationsTest, WholeNetworkFilesStayAsTheyWere) {
    const std::vector<std::pair<graph::Format, const char*>> formats = {
        {graph::Format::GraphMl, "network.graphml"}, {graph::Format::Gexf, "network.gexf"}};
    for (const auto& [format, name] : formats) {
        SCOPED_TRACE(name);
        const QByteArray kept = fileBytes(QStringLiteral(GRAPH_DATA "/") + name);
        ASSERT_NE(kept, "<missing>");
        EXPECT_EQ(graph::serialize(graph::load(db_.store(), 1), format), kept);

        RecordingSink sink;
        const QString path = db_.folder() + "/" + name;
        graph::writeFile(graph::load(db_.store(), 1, std::nullopt, &sink), format, path, &sink);
        EXPECT_EQ(fileBytes(path), kept);
        ASSERT_FALSE(sink.resets.empty());
        EXPECT_EQ(sink.resets.back(), 8);  // 5 nodes and 3 edges
        EXPECT_EQ(sink.steps.back(), 8);
    }
}

// "Отмена" or Ctrl+C while the file is written: no file under the name, no
// temporary file beside it, and a file that was there stays as it was.
TEST_F(CollocationsTest, StoppedExportLeavesNoFile) {
    struct StopsAfter : RecordingSink {
        explicit StopsAfter(int asked) : left(asked) {}
        bool cancelled() const override { return --left < 0; }
        mutable int left;
    };
    const graph::Graph g = graph::load(db_.store(), 1);
    const QDir folder(db_.folder());
    const QStringList before = folder.entryList(QDir::Files);
    for (const graph::Format format : {graph::Format::GraphMl, graph::Format::Gexf}) {
        const QString path = db_.folder() + "/stopped" + graph::fileSuffix(format);
        StopsAfter stop(4);
        EXPECT_THROW(graph::writeFile(g, format, path, &stop), Cancelled);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(folder.entryList(QDir::Files), before);

        ASSERT_TRUE(writeBytes(path, "kept"));
        StopsAfter again(4);
        EXPECT_THROW(graph::writeFile(g, format, path, &again), Cancelled);
        EXPECT_EQ(fileBytes(path), "kept");
        QFile::remove(path);
    }
    // Stopped while reading, the measures still to be counted: nothing
    // counted is registered either.
    db_.store().exec("DELETE FROM Results WHERE typeId=11");
    for (const auto& choice :
         {std::optional<collocations::Choice>(), std::optional(collocations::Choice{})}) {
        StopsAfter atOnce(0);
        EXPECT_THROW(graph::load(db_.store(), 1, choice, &atOnce), Cancelled);
    }
    EXPECT_EQ(db_.store().queryInt("SELECT count(*) FROM Results WHERE typeId=11"), 0);
}

}  // namespace
