// The word search on a small text analysed by the real pipeline with a
// fixture dictionary: nouns (type 1) мама, рама, дом, мыло, елка; the verb мыть
// (7); the first name иван (3); the conjunction и (17, kept out of pairs).

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include "analysis/Driver.h"
#include "core/Cp1251.h"
#include "measures/Collocations.h"
#include "search/WordSearch.h"
#include "tests/support/LexavarFixture.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::testing;
using search::FormSpan;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

class WordSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString dir = db_.folder();
        ASSERT_EQ(startFixtureDictionary(api_, dir,
                                         "дом 4 яя\nелк 0 яя\nи 3 яя\nиван 2 яя\nмам 0 яя\n"
                                         "мы 1 яя\nмыл 5 яя\nрам 0 яя\n"),
                  1);
        // мама twice in the second sentence; «Ёлка» is stored as «Елка».
        ASSERT_TRUE(
            writeCp1251(dir + "/text.txt",
                        "Мама мыла раму. Иван и мама мыли дом и маму. Дом и иван. Ёлка и дом."));
        Session session;
        session.textId = 1;
        session.textPath = dir + "/text.txt";
        RecordingSink analysisSink;
        analysis::AnalysisDriver driver(api_, store(), session, analysisSink);
        driver.pairsOptions.diagnosticsPath = dir + "/errors.txt";
        driver.fullAnalysis({});
    }

    store::Store& store() { return db_.store(); }
    search::SearchOutcome find(int textId, const char* word, bool markForms = false) {
        return search::runSearch(api_, store(), sink_, textId, u8(word), {markForms});
    }
    static QStringList sentencesOf(const search::SearchOutcome& outcome) {
        QStringList out;
        for (const auto& e : outcome.examples) {
            out << e.sentence;
        }
        return out;
    }

    TempDatabase db_;
    LexavarApi api_ = LexavarApi::linked();
    RecordingSink sink_;
};

TEST_F(WordSearchTest, ExamplesOnePerSentenceWithFormsMarked) {
    // Typed in another form; the pairs of мама fill two sentences, the second
    // with many pairs of мама (it stands there twice): one example each.
    const auto outcome = find(1, "маму", true);
    EXPECT_EQ(outcome.searchWord, u8("мама"));
    EXPECT_TRUE(outcome.inDictionary);
    EXPECT_FALSE(outcome.failed);
    const QString second = u8(" Иван и мама мыли дом и маму. ");
    const QString first = u8("Мама мыла раму. ");
    ASSERT_EQ(sentencesOf(outcome), QStringList({second, first}));  // grouped: sorted by text
    EXPECT_EQ(outcome.exampleLines(), QStringList({second, QString(), first, QString()}));
    EXPECT_EQ(outcome.examples[0].forms, QVector<FormSpan>({{8, 4}, {24, 4}}));
    EXPECT_EQ(outcome.examples[1].forms, QVector<FormSpan>({{0, 4}}));

    EXPECT_EQ(sink_.statuses, QStringList({u8("Идет поиск примеров употребления..."),
                                           u8("Идет поиск связей слова..."),
                                           u8("Поиск связей и примеров употребления слов завершен. "
                                              "Найдено примеров: 2, связей: 5")}));
    // Empty at the start, two rows, empty at the end.
    EXPECT_EQ(sink_.resets, (std::vector<int>{100, 2, 100}));
    EXPECT_EQ(sink_.steps, (std::vector<int>{0, 1, 0}));
}

TEST_F(WordSearchTest, ConnectionsOnBothSidesWithinTheNetworkVocabulary) {
    // The network holds мама|дом, дом|елка, дом|мыть, дом|иван in this order.
    const auto all = find(1, "дома");
    ASSERT_FALSE(all.failed) << all.failure.toStdString();
    QStringList partners = {u8("мама"), u8("елка"), u8("мыть"), u8("иван")};
    EXPECT_EQ(all.connections, partners);

    // A word missing from the network vocabulary is left out on either side;
    // the same rows come with every lookup index made.
    store().exec("DELETE FROM words_network_1 WHERE word IN (?, ?)", {u8("иван"), u8("мама")});
    partners.removeAll(u8("иван"));
    partners.removeAll(u8("мама"));
    EXPECT_EQ(find(1, "дом").connections, partners);
    search::prepareIndexes(store(), 1);
    search::prepareIndexes(store(), 7);  // a text without results
    int indexes = 0;
    for (const char* table : {"pares_1", "network_1", "words_network_1"}) {
        QSqlQuery list = store().exec(store().dialect().secondaryIndexesQuery(), {table});
        while (list.next()) {
            ++indexes;
        }
    }
    EXPECT_EQ(indexes, 5);
    EXPECT_EQ(find(1, "дом").connections, partners);

    // Stored measures have the two word indexes their companions' lookup uses
    // (made as they are stored); preparing the text leaves them as they are.
    collocations::compute(store(), 1);
    search::prepareIndexes(store(), 1);
    QSqlQuery list = store().exec(store().dialect().secondaryIndexesQuery(), {"collocations_1"});
    indexes = 0;
    while (list.next()) {
        ++indexes;
    }
    EXPECT_EQ(indexes, 2);
}

TEST_F(WordSearchTest, MissingResultsGiveTheGuardAndTheFinalStatus) {
    // No result at all for text 2.
    const auto none = find(2, "мама");
    EXPECT_TRUE(none.failed);
    EXPECT_TRUE(none.examples.empty());
    EXPECT_EQ(sink_.statuses.back(), none.finalStatus);
    EXPECT_TRUE(none.finalStatus.endsWith(u8("Найдено примеров: 0, связей: 0")));
    EXPECT_EQ(sink_.resets.back(), 100);
    EXPECT_EQ(sink_.steps.back(), 0);

    // Without its network the examples are found, then the guard.
    store().exec("DELETE FROM Results WHERE textId=1 AND typeId=6");
    const auto partial = find(1, "мама");
    EXPECT_TRUE(partial.failed);
    EXPECT_EQ(partial.examples.size(), 2u);
    EXPECT_TRUE(partial.connections.isEmpty());
    EXPECT_EQ(sink_.statuses.back(), u8("Поиск связей и примеров употребления слов завершен. "
                                        "Найдено примеров: 2, связей: 0"));
    EXPECT_EQ(search::unavailableMessage(), u8("Результаты для выбранного текста недоступны"));
}

TEST_F(WordSearchTest, TypedWordIsFoldedAndBound) {
    // ё is folded as the stored text is.
    const auto tree = find(1, "ёлку");
    EXPECT_EQ(tree.searchWord, u8("елка"));
    EXPECT_EQ(sentencesOf(tree), QStringList({u8(" Елка и дом. ")}));
    EXPECT_EQ(tree.connections, QStringList({u8("дом")}));

    // A quote is data: no reading, nothing found, no failure, and the status
    // says why.
    for (const char* word : {"ма'ма", "' OR 1=1 --", ""}) {
        const auto outcome = find(1, word);
        EXPECT_FALSE(outcome.inDictionary) << word;
        EXPECT_FALSE(outcome.failed) << outcome.failure.toStdString();
        EXPECT_TRUE(outcome.examples.empty()) << word;
        EXPECT_TRUE(outcome.connections.isEmpty()) << word;
        EXPECT_EQ(outcome.finalStatus,
                  u8("Поиск связей и примеров употребления слов завершен. Слова «%1» нет в "
                     "словаре. Найдено примеров: 0, связей: 0")
                      .arg(u8(word)));
    }
}

TEST_F(WordSearchTest, FilesHoldTheAreaAndTheConnectionsAsBytes) {
    const auto outcome = find(1, "рама");
    const QString sen = db_.folder() + "/out_search.sen";
    const QString wrd = db_.folder() + "/out_search.wrd";
    search::writeExamplesFile(sen, outcome.exampleLines());
    search::writeConnectionsFile(wrd, outcome.connections);
    EXPECT_EQ(readAll(sen), toCp1251(u8("Мама мыла раму. \r\n\r\n")));
    QByteArray words;
    for (const QString& w : outcome.connections) {
        words += toCp1251(w) + "  \r\n";
    }
    EXPECT_EQ(outcome.connections.size(), 3);
    EXPECT_EQ(readAll(wrd), words);

    // A file that cannot be created is an error naming it, never a success.
    const QString bad = db_.folder() + "/no/such/folder/x_search.sen";
    try {
        search::writeExamplesFile(bad, outcome.exampleLines());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(bad)) << e.message().toStdString();
    }
    EXPECT_THROW(search::writeConnectionsFile(QString(), outcome.connections), Error);
}

TEST(ExampleProgress, MaximaAndAdvances) {
    struct Case {
        int rows, maximum, advances;
    };
    for (const Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{100, 100, 99}, Case{101, 100, 100},
                         Case{300, 100, 99}}) {
        RecordingSink sink;
        search::ExampleProgress progress(sink, c.rows);
        std::vector<int> at;
        for (int r = 0; r < c.rows; ++r) {
            const int before = progress.advances();
            progress.row(r);
            if (progress.advances() > before) {
                at.push_back(r);
            }
        }
        EXPECT_EQ(sink.resets, std::vector<int>{c.maximum}) << c.rows;
        EXPECT_EQ(sink.steps.back(), c.advances) << c.rows;
        if (c.rows == 300) {
            EXPECT_EQ(at.front(), 3);
            EXPECT_EQ(at.back(), 297);
        }
    }
}

TEST(TextList, EmptyBeforeAnyTextThenById) {
    TempDatabase db;
    EXPECT_TRUE(search::listTexts(db.store()).empty());
    db.store().createTableIfMissing("ProccessedTexts",
                                    "(id INTEGER NOT NULL PRIMARY KEY, name "
                                    "CHAR(200) NOT NULL, sdate DATE NOT NULL, "
                                    "description CHAR(200) NOT NULL)");
    db.store().exec("INSERT INTO ProccessedTexts VALUES (2, 'b.txt', '2026-01-01', '')");
    db.store().exec("INSERT INTO ProccessedTexts VALUES (1, 'a.txt', '2026-01-01', '')");
    const auto texts = search::listTexts(db.store());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].id, 1);
    EXPECT_EQ(texts[1].name, "b.txt");
}

}  // namespace
