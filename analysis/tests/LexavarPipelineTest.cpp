// The builders on the real Lexavar with a small fixture dictionary whose type
// codes the test sets: nouns 1, verbs 7, first names 3, conjunctions 17.

#include <gtest/gtest.h>

#include <QFile>

#include "analysis/Driver.h"
#include "analysis/Support.h"
#include "core/Cp1251.h"
#include "tests/support/LexavarFixture.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

// Converts UTF-8 literals so the Cyrillic expectations compare with QStrings.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

}  // namespace

TEST(LexavarPipeline, FullAnalysisOfAFixtureText) {
    TempDatabase db;
    const QString dir = db.folder();
    const LexavarApi api = LexavarApi::linked();
    // The fixture dictionary must start (returning 1) before any analysis, or every later
    // expectation is meaningless.
    ASSERT_EQ(startFixtureDictionary(api, dir), 1);
    // "мыла" reads as мыть and as мыло; the small "иван" does not count.
    ASSERT_TRUE(
        writeCp1251(dir + "/text.txt", "Мама мыла раму. Иван и мама мыли дом. Дом и иван."));
    Session session;
    session.textId = 1;
    session.textPath = dir + "/text.txt";
    RecordingSink sink;
    analysis::AnalysisDriver driver(api, db.store(), session, sink);
    driver.pairsOptions.diagnosticsPath = dir + "/errors.txt";
    driver.fullAnalysis({});

    // Ordered by frequency, highest first; мыть gets 2 from мыла and мыли, мыла also yields мыло
    // once, and the first name иван carries type 3.
    EXPECT_EQ(rows(db.store(), "words_all_1", "word, friquency, type"),
              QStringList({u8("мама|2|1"), u8("мыть|2|7"), u8("дом|2|1"), u8("и|2|17"),
                           u8("рама|1|1"), u8("иван|1|3"), u8("мыло|1|1")}));
    // The network vocabulary leaves out the conjunction и (type 17) and keeps the other six words.
    EXPECT_EQ(rows(db.store(), "words_network_1", "word, friquency"),
              QStringList({u8("мама|2"), u8("мыть|2"), u8("дом|2"), u8("мыло|1"), u8("рама|1"),
                           u8("иван|1")}));
    // Each sentence keeps its closing punctuation and blank; the later ones start with the blank
    // left after the previous full stop.
    EXPECT_EQ(
        rows(db.store(), "sentences_1", "sentence"),
        QStringList({u8("Мама мыла раму. "), u8(" Иван и мама мыли дом. "), u8(" Дом и иван. ")}));
    EXPECT_EQ(rows(db.store(), "pares_1").size(), 12);
    // Sorted by weight, highest first: мама and мыть stand together in two sentences at noun-verb
    // weight 4 each, giving 8; мама-рама is one noun-noun pair at weight 6.
    EXPECT_EQ(rows(db.store(), "network_1"),
              QStringList({u8("0|мама|мыть|8"), u8("1|мама|дом|6"), u8("2|мама|мыло|6"),
                           u8("3|мама|рама|6"), u8("4|мыло|рама|6"), u8("5|мыть|рама|4"),
                           u8("6|мыть|дом|4"), u8("7|дом|иван|2"), u8("8|мыть|иван|1"),
                           u8("9|мама|иван|1")}));
    // Consistent with words_all: four words at frequency 2 (мама, мыть, дом, и) and three at
    // frequency 1.
    EXPECT_EQ(rows(db.store(), "words_friquency_1"), QStringList({"1|2|4", "2|1|3"}));
    EXPECT_TRUE(sink.logs.contains(u8("Количество всех связей: 12")));
    // This log line has no blank after the colon, so the exact text is matched.
    EXPECT_TRUE(sink.logs.contains(u8("Количество различных связей:10")));
}

// "Угадывать незнакомые слова": a name the dictionary lacks (Степан, modelled
// on иван) is counted, and the log says how many words were predicted; with
// the box unchecked the vocabulary and the log are as before.
TEST(LexavarPipeline, PredictionCountsANameTheDictionaryLacks) {
    TempDatabase db;
    const QString dir = db.folder();
    const LexavarApi api = LexavarApi::linked();
    ASSERT_EQ(startFixtureDictionary(api, dir), 1);
    ASSERT_TRUE(
        writeCp1251(dir + "/text.txt", "Мама мыла раму. Степан и мама мыли дом. Дом Степана."));

    // Runs once without and once with prediction, on the same text.
    for (const bool predict : {false, true}) {
        SCOPED_TRACE(predict);
        Session session;
        // Different text ids keep the second run from replacing the first run's tables.
        session.textId = predict ? 2 : 1;
        session.textPath = dir + "/text.txt";
        RecordingSink sink;
        analysis::AnalysisDriver driver(api, db.store(), session, sink);
        driver.pairsOptions.diagnosticsPath = dir + "/errors.txt";
        analysis::AnalysisParameters parameters;
        parameters.predict = predict;
        driver.fullAnalysis(parameters);

        const QStringList words =
            rows(db.store(), QStringLiteral("words_all_%1").arg(session.textId),
                 "word, friquency, type");
        // With prediction on, Степан and Степана are counted as one first-name lemma with
        // frequency 2.
        EXPECT_EQ(words.contains(u8("степан|2|3")), predict) << words.join(' ').toStdString();
        EXPECT_EQ(words.size(), predict ? 7 : 6);
        // Finds the total-words line; the predicted-count line must follow it only when prediction
        // is on.
        const qsizetype total =
            sink.logs.indexOf(u8("Всего слов: ") + QString::number(words.size()));
        ASSERT_GE(total, 0);
        EXPECT_EQ(sink.logs.value(total + 1) == u8("Из них угадано: 1"), predict);
        EXPECT_EQ(sink.logs.filter(u8("угадано")).size(), predict ? 1 : 0);
        // The library's setting is put back after the run.
        EXPECT_EQ(NormolWord(toCp1251(u8("Степана")).constData()), 0);
    }
}

// Every encoding of a text, and a text with stress marks, gives the library
// the units of its Windows-1251 copy, and so the same results.
TEST(LexavarPipeline, EveryEncodingGivesTheSameUnitsAndResults) {
    TempDatabase db;
    const QString dir = db.folder();
    const LexavarApi api = LexavarApi::linked();
    // Its return value is not checked here, unlike in the tests above.
    startFixtureDictionary(api, dir);
    {
        QFile stressed(dir + "/stressed.txt");
        ASSERT_TRUE(stressed.open(QIODevice::WriteOnly));
        // A UTF-8 byte order mark, then the text with a combining acute accent after each stressed
        // vowel; plain.txt holds the same text without the marks, in Windows-1251.
        stressed.write(
            "\xEF\xBB\xBFМа\u0301ма мы\u0301ла ра\u0301му. Ива\u0301н и ма\u0301ма "
            "мы\u0301ли до\u0301м.");
        writeCp1251(dir + "/plain.txt", "Мама мыла раму. Иван и мама мыли дом.");
    }
    // ENCODING_FIXTURES is a compile-time macro naming the folder of fixture texts.
    const QString fixtures = QStringLiteral(ENCODING_FIXTURES "/");
    const struct {
        QString text;
        QString windows1251;
    } cases[] = {
        {fixtures + "text.utf8.txt", fixtures + "text.cp1251.txt"},
        {fixtures + "text.utf8bom.txt", fixtures + "text.cp1251.txt"},
        {fixtures + "text.koi8r.txt", fixtures + "text.cp1251.txt"},
        {fixtures + "text.cp866.txt", fixtures + "text.cp1251.txt"},
        {dir + "/stressed.txt", dir + "/plain.txt"},
    };
    // Runs a full analysis of one file under its own text id and joins the rows of four result
    // tables into one list for comparison.
    const auto analyse = [&](const QString& path, int textId) {
        Session session;
        session.textId = textId;
        session.textPath = path;
        RecordingSink sink;
        analysis::AnalysisDriver driver(api, db.store(), session, sink);
        driver.pairsOptions.diagnosticsPath = dir + "/errors.txt";
        driver.fullAnalysis({});
        QStringList all;
        for (const char* table : {"words_all_", "words_network_", "sentences_", "network_"})
            all << rows(db.store(), table + QString::number(textId));
        return all;
    };
    // Ids rise by one per analysis, so each case writes fresh tables: the reference copy first,
    // then the text under test.
    int textId = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The library's own unit count for the Windows-1251 copy is the reference.
        const int units = api.GrafAnalysFile(QFile::encodeName(c.windows1251).constData());
        EXPECT_GT(units, 10);
        // Detection must convert any encoding, and strip stress marks, so that segmentation yields
        // that same count.
        EXPECT_EQ(analysis::segmentText(api, c.text, TextEncoding::Detect), units);
        const QStringList expected = analyse(c.windows1251, ++textId);
        // Guards against two empty results comparing equal.
        EXPECT_GT(expected.size(), 10);
        EXPECT_EQ(analyse(c.text, ++textId), expected);
    }
}
