// The token index, the concordance and the n-grams on two small texts
// analysed by the real pipeline and library with a fixture dictionary: nouns
// (type 1) мама, рама, дом, елка; the verb мыть (7); the first name иван (3);
// the conjunction и (17, a service word).

#include <gtest/gtest.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlQuery>

#include "analysis/Driver.h"
#include "analysis/TokenIndex.h"
#include "analysis/Vocabulary.h"
#include "concordance/Concordance.h"
#include "concordance/NGrams.h"
#include "core/Cp1251.h"
#include "results/Categories.h"
#include "store/Schema.h"
#include "tests/support/FakeLexavar.h"
#include "tests/support/LexavarFixture.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::testing;
using namespace quillon::concordance;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// "form|norm|type" of every row of a token index.
QStringList readingsOf(const analysis::TokenRows& tokens) {
    QStringList out;
    for (const analysis::TokenRows::Row& row : tokens.rows) {
        const auto r = static_cast<std::size_t>(row.reading);
        out << QString::fromStdString(std::string(tokens.form(row))) + "|" +
                   QString::fromStdString(tokens.norms[r]) + "|" + QString::number(tokens.types[r]);
    }
    return out;
}

// Sentences: 1 «Мама мыли раму.», 2 «Иван и мама мыли дом и маму.»,
// 3 «Дом и Иван, и мама.», 4 «Ёлка и дом.»: 18 words.
const char kFirst[] =
    "Мама мыли раму. Иван и мама мыли дом и маму. Дом и Иван, и мама. Ёлка и дом.";
const char kSecond[] = "Мама и дом.";

class ConcordanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString dir = db_.folder();
        ASSERT_EQ(startFixtureDictionary(api_, dir,
                                         "дом 4 яя\nелк 0 яя\nи 3 яя\nиван 2 яя\nмам 0 яя\n"
                                         "мы 1 яя\nрам 0 яя\n"),
                  1);
        analyse(1, "first.txt", kFirst);
        analyse(2, "second.txt", kSecond);
    }

    void analyse(int id, const QString& name, const char* text, bool everyResult = false) {
        const QString path = db_.folder() + "/" + name;
        ASSERT_TRUE(writeCp1251(path, text));
        store().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ProccessedTexts") +
                     store().dialect().columns(store::schema::kProccessedTextsColumns));
        store().exec(QStringLiteral("INSERT INTO ProccessedTexts (id, name, sdate, description) "
                                    "VALUES (?, ?, ") +
                         store().currentDate() + QStringLiteral(", '')"),
                     {id, name});
        Session session;
        session.textId = id;
        session.textPath = path;
        RecordingSink sink;
        analysis::AnalysisDriver driver(api_, store(), session, sink);
        driver.pairsOptions.diagnosticsPath = db_.folder() + "/errors.txt";
        analysis::AnalysisParameters parameters =
            everyResult ? analysis::AnalysisParameters{} : analysis::AnalysisParameters::none();
        parameters.tokens = true;
        driver.fullAnalysis(parameters);
    }

    store::Store& store() { return db_.store(); }
    std::vector<Text> first() { return {textByName(store(), "first.txt")}; }
    Concordance find(const char* word, Match match = Match::Lemma, int width = 2,
                     std::optional<int> type = std::nullopt) {
        return search(api_, store(), first(), {u8(word), match, type, width});
    }
    // "left|word|right" of every line.
    static QStringList linesOf(const Concordance& c) {
        QStringList out;
        for (const Line& l : c.lines) {
            out << l.leftText() + "|" + l.word + "|" + l.rightText();
        }
        return out;
    }

    TempDatabase db_;
    LexavarApi api_ = LexavarApi::linked();
};

TEST_F(ConcordanceTest, TokenIndexHoldsEveryUnitButBlanksWithItsPlaceAndReading) {
    const QStringList stored =
        rows(store(), "tokens_1", "sentId, posInSent, form, norm, type, byteOffset");
    ASSERT_EQ(stored.size(), 23);  // 18 words and 5 punctuation marks
    EXPECT_EQ(stored[0], u8("1|1|Мама|мама|1|0"));
    EXPECT_EQ(stored[1], u8("1|2|мыли|мыть|7|5"));
    EXPECT_EQ(stored[3], u8("1|4|.|.|-2|14"));
    EXPECT_EQ(stored[4], u8("2|1|Иван|иван|3|16"));
    EXPECT_EQ(stored[15], u8("3|4|,|,|-2|55"));
    // ё as written in the form, е in the normal form.
    EXPECT_EQ(stored[19], u8("4|1|Ёлка|елка|1|65"));
    // Every offset points at its form in the text.
    const QString text = u8(kFirst);
    for (const QString& row : stored) {
        const QStringList f = row.split('|');
        EXPECT_EQ(text.mid(f[5].toInt(), f[2].size()), f[2]) << row.toStdString();
    }
    // The same rows when the index takes the readings the vocabulary of the
    // run noted.
    store().exec("DELETE FROM ProccessedTexts WHERE id = 1");
    analyse(1, "first.txt", kFirst, true);
    EXPECT_EQ(rows(store(), "tokens_1", "sentId, posInSent, form, norm, type, byteOffset"), stored);
    // Looked up by normal form and by form once in place.
    QSqlQuery indexes = store().exec(store().dialect().secondaryIndexesQuery(), {"tokens_1"});
    int made = 0;
    while (indexes.next()) {
        ++made;
    }
    EXPECT_EQ(made, 2);
    // Registered under its own kind; off by default in "Полный анализ".
    EXPECT_EQ(store().queryInt("SELECT typeId FROM Results WHERE name='tokens_1'"),
              int(store::KindTokens));
    EXPECT_EQ(store::kindDisplayName(store::KindTokens), u8("Индекс словоупотреблений"));
    EXPECT_FALSE(analysis::AnalysisParameters{}.tokens);
}

TEST_F(ConcordanceTest, LemmaQueryGivesEveryFormWithContextsCutAtSentenceEdges) {
    const Concordance c = find("маму");
    EXPECT_EQ(c.lemmas, QStringList{u8("мама")});
    EXPECT_EQ(linesOf(c), QStringList({u8("|Мама|мыли раму"), u8("Иван и|мама|мыли дом"),
                                       u8("дом и|маму|."), u8("Иван, и|мама|.")}));
    ASSERT_EQ(c.lines.size(), 4u);
    EXPECT_EQ(c.lines[2].sentence, 2);
    EXPECT_EQ(c.lines[2].position, 7);
    EXPECT_EQ(c.lines[2].norm, u8("мама"));
    EXPECT_EQ(c.words, 18);
    EXPECT_DOUBLE_EQ(c.perMillion(), 4 * 1e6 / 18);
    // A limit keeps the first lines and counts every hit.
    const Concordance head = search(api_, store(), first(), {u8("мама"), Match::Lemma, {}, 2, 2});
    EXPECT_EQ(linesOf(head), linesOf(c).mid(0, 2));
    EXPECT_EQ(head.hits, 4);
    EXPECT_DOUBLE_EQ(head.perMillion(), c.perMillion());
    // Width 0: the word alone; a wide context stops at the sentence's edges.
    EXPECT_EQ(linesOf(find("мама", Match::Lemma, 0))[1], u8("|мама|"));
    EXPECT_EQ(linesOf(find("мама", Match::Lemma, 50))[1], u8("Иван и|мама|мыли дом и маму."));
}

TEST_F(ConcordanceTest, EachSortKeyOrdersTheLinesWithTiesInTextOrder) {
    Concordance c = find("мама");
    const struct {
        SortKey key;
        std::vector<int> sentences;  // (sentence * 10 + position) of the lines in order
    } cases[] = {
        {SortKey::Word, {11, 23, 36, 27}},    // мама, мама, мама, маму
        {SortKey::Left1, {11, 23, 27, 36}},   // (none), и, и, и
        {SortKey::Left2, {11, 27, 23, 36}},   // (none), дом, иван, иван
        {SortKey::Right1, {27, 36, 11, 23}},  // (none), (none), мыли, мыли
        {SortKey::Right2, {27, 36, 23, 11}},  // (none), (none), дом, раму
        {SortKey::Position, {11, 23, 27, 36}},
    };
    for (const auto& k : cases) {
        sortLines(c, k.key);
        std::vector<int> got;
        for (const Line& l : c.lines) {
            got.push_back(l.sentence * 10 + l.position);
        }
        EXPECT_EQ(got, k.sentences) << sortKeyNames()[int(k.key)].toStdString();
    }
    EXPECT_EQ(sortKeyByName(" R2 "), SortKey::Right2);
    EXPECT_FALSE(sortKeyByName("r3"));
}

TEST_F(ConcordanceTest, FormPatternPartOfSpeechServiceWordAndYo) {
    const struct {
        const char* word;
        Match match;
        std::optional<int> type;
        QStringList words;
    } cases[] = {
        {"МАМА", Match::Form, {}, {u8("Мама"), u8("мама"), u8("мама")}},
        {"ма*", Match::Pattern, {}, {u8("Мама"), u8("мама"), u8("маму"), u8("мама")}},
        {"?ом", Match::Pattern, {}, {u8("дом"), u8("Дом"), u8("дом")}},
        {"*", Match::Pattern, 3, {u8("Иван"), u8("Иван")}},
        {"и", Match::Lemma, 17, {u8("и"), u8("и"), u8("и"), u8("и"), u8("и")}},
        {"и", Match::Lemma, 1, {}},
        {"ёлка", Match::Lemma, {}, {u8("Ёлка")}},
        {"елка", Match::Form, {}, {u8("Ёлка")}},
        {"ёл?а", Match::Pattern, {}, {u8("Ёлка")}},
        {"кот", Match::Lemma, {}, {}},
    };
    for (const auto& k : cases) {
        const Concordance c = find(k.word, k.match, 2, k.type);
        QStringList words;
        for (const Line& l : c.lines) {
            words << l.word;
        }
        EXPECT_EQ(words, k.words) << k.word;
    }
    EXPECT_EQ(find("и").lines.front().type, 17);
    EXPECT_THROW(find(" "), Error);
}

// An exact form is found through the form index whatever reading it was
// stored with (a reading the library would not give it today, as a guessed
// one), in any case; a pattern's fixed start reads ranges of the form index.
TEST_F(ConcordanceTest, ExactFormsAndPatternStartsUseTheFormIndex) {
    store().exec(u8("UPDATE tokens_1 SET norm = 'ёлочка' WHERE form = 'Ёлка'"));
    store().exec(u8("UPDATE tokens_1 SET form = 'ДоМ' WHERE id = 9"));
    const auto words = [](const Concordance& c) {
        QStringList out;
        for (const Line& l : c.lines) {
            out << l.word;
        }
        return out;
    };
    EXPECT_EQ(words(find("елка", Match::Form)), QStringList{u8("Ёлка")});
    EXPECT_EQ(words(find("дом", Match::Form)), QStringList({u8("ДоМ"), u8("Дом"), u8("дом")}));
    EXPECT_EQ(words(find("ёл*", Match::Pattern)), QStringList{u8("Ёлка")});

    // The plan of each statement: SQLite's, and the server's with its
    // sequential scans held off, as a table of a few rows would be read
    // whole otherwise.
    const bool sqlite = store().settings().kind == store::Settings::Kind::Sqlite;
    if (!sqlite) {
        store().exec(QStringLiteral("SET enable_seqscan = off"));
    }
    const auto plan = [this, sqlite](const char* word, Match match) {
        Query query;
        query.word = u8(word);
        query.match = match;
        const HitsStatement s = hitsStatement(normsOf(api_, query), QStringLiteral("tokens_1"),
                                              query, &store().dialect());
        if (sqlite) {
            QSqlQuery explain =
                store().exec(QStringLiteral("EXPLAIN QUERY PLAN ") + s.sql, s.values);
            QString details;
            while (explain.next()) {
                details += explain.value(3).toString() + u'\n';
            }
            return details;
        }
        // The server's driver prepares statements by PREPARE, which takes no
        // EXPLAIN: the values go in as literals.
        QString sql = s.sql;
        for (const QVariant& v : s.values) {
            const QString literal = v.typeId() == QMetaType::Int
                                        ? v.toString()
                                        : u'\'' + v.toString().replace(u'\'', "''") + u'\'';
            sql.replace(sql.indexOf(u'?'), 1, literal);
        }
        QSqlQuery explain = store().exec(QStringLiteral("EXPLAIN ") + sql);
        QString details;
        while (explain.next()) {
            details += explain.value(0).toString() + u'\n';
        }
        return details;
    };
    EXPECT_TRUE(plan("дом", Match::Form).contains("tokens_1_form"))
        << plan("дом", Match::Form).toStdString();
    EXPECT_TRUE(plan("дом", Match::Lemma).contains("tokens_1_norm"))
        << plan("дом", Match::Lemma).toStdString();
    EXPECT_TRUE(plan("мам*", Match::Pattern).contains("tokens_1_form"))
        << plan("мам*", Match::Pattern).toStdString();
    EXPECT_FALSE(plan("*ма", Match::Pattern).contains("tokens_1_form"));
    if (!sqlite) {
        store().exec(QStringLiteral("RESET enable_seqscan"));
    }
}

TEST_F(ConcordanceTest, CategoryQueryRunsOverEveryTextFiledUnderIt) {
    categories::ensureTables(store());
    const int tales = categories::ensureCategory(store(), u8("Сказки"));
    categories::fileText(store(), tales, 2, 1);
    categories::fileText(store(), tales, 1, 1);
    categories::fileText(store(), tales, 1, 2);  // filed twice: searched once
    const std::vector<Text> texts = textsOfCategory(store(), u8(" Сказки "));
    ASSERT_EQ(texts.size(), 2u);
    Concordance c = search(api_, store(), texts, {u8("мама"), Match::Lemma, {}, 1});
    EXPECT_EQ(c.lines.size(), 5u);
    EXPECT_EQ(c.words, 21);
    sortLines(c, SortKey::Right1);
    EXPECT_EQ(c.texts[std::size_t(c.lines[2].text)].name, u8("second.txt"));  // и, after (none)
    EXPECT_EQ(sentenceOf(store(), c, c.lines[2]), u8("Мама и дом."));
    EXPECT_EQ(sentenceOf(store(), c, c.lines[0]), u8("Иван и мама мыли дом и маму."));

    EXPECT_THROW(textsOfCategory(store(), u8("Нет такого")), Error);
    EXPECT_THROW(textByName(store(), u8("third.txt")), Error);
    // A text analysed without the index is named in the error.
    store().exec("DROP TABLE tokens_2");
    try {
        search(api_, store(), texts, {.word = u8("мама")});
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("second.txt")) << e.message().toStdString();
    }
}

TEST_F(ConcordanceTest, NGramCountsMatchAHandCount) {
    const std::vector<Text> texts = first();
    NGrams bigrams = countNGrams(store(), texts, {2, 1, true});
    EXPECT_EQ(bigrams.total, 14);
    QStringList got;
    for (const NGram& g : bigrams.rows) {
        got << g.words.join(' ') + "=" + QString::number(g.frequency);
    }
    EXPECT_EQ(got, QStringList({u8("и мама=3"), u8("дом и=2"), u8("иван и=2"), u8("мама мыть=2"),
                                u8("елка и=1"), u8("и дом=1"), u8("и иван=1"), u8("мыть дом=1"),
                                u8("мыть рама=1")}));
    // и мама: N 14, f(x) 5 (и мама, и иван, и дом), f(y) 3.
    const NGram& top = bigrams.rows.front();
    EXPECT_EQ(top.fx, 5);
    EXPECT_EQ(top.fy, 3);
    EXPECT_NEAR(top.logDice, 14 + std::log2(6.0 / 8.0), 1e-12);
    EXPECT_NEAR(top.mi, std::log2(3.0 * 14 / (5 * 3)), 1e-12);

    const NGrams content = countNGrams(store(), texts, {2, 1, false});
    EXPECT_EQ(content.total, 4);
    ASSERT_EQ(content.rows.size(), 3u);
    EXPECT_EQ(content.rows[0].words, QStringList({u8("мама"), u8("мыть")}));

    const NGrams trigrams = countNGrams(store(), texts, {3, 2, true});
    EXPECT_EQ(trigrams.total, 10);
    ASSERT_EQ(trigrams.rows.size(), 1u);
    EXPECT_EQ(trigrams.rows[0].words, QStringList({u8("иван"), u8("и"), u8("мама")}));
    EXPECT_EQ(trigrams.rows[0].frequency, 2);

    sortNGrams(bigrams, "words");
    EXPECT_EQ(bigrams.rows.front().words, QStringList({u8("дом"), u8("и")}));
    EXPECT_THROW(countNGrams(store(), texts, {4, 1, true}), Error);
    NGrams t = trigrams;
    EXPECT_THROW(sortNGrams(t, "mi"), Error);
}

TEST_F(ConcordanceTest, ExportsReadBack) {
    Concordance c = find("мама");
    c.lines[3].right = QStringList({u8("\"так\","), u8("сказал")});  // quotes and a comma
    const QString csv = db_.folder() + "/kwic.csv";
    save(c, csv, Format::Csv);
    QProcess reader;
    reader.start("python3", {QStringLiteral(READ_CSV), csv});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonArray records = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[0].toArray().size(), 9);
    EXPECT_EQ(records[0].toArray()[4].toString(), "left");
    EXPECT_EQ(records[2].toArray()[0].toString(), "first.txt");
    EXPECT_EQ(records[2].toArray()[4].toString(), u8("Иван и"));
    EXPECT_EQ(records[4].toArray()[6].toString(), u8("\"так\", сказал"));
    EXPECT_EQ(records[4].toArray()[1].toString(), "3");

    const QString rowsPath = db_.folder() + "/kwic.txt";
    save(find("мама"), rowsPath, Format::Rows);
    QFile f(rowsPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = fromCp1251(f.readAll()).split("\r\n");
    ASSERT_EQ(lines.size(), 5);  // and the empty rest after the last break
    // The left contexts right-aligned to the widest («Иван, и»).
    EXPECT_EQ(lines[0], u8("first.txt  1           Мама  мыли раму  "));
    EXPECT_EQ(lines[1], u8("first.txt  2   Иван и  мама  мыли дом  "));
    EXPECT_EQ(lines[3], u8("first.txt  3  Иван, и  мама  .  "));

    const QString grams = db_.folder() + "/grams.csv";
    save(countNGrams(store(), first(), {2, 2, true}), grams, Format::Csv);
    QProcess gramReader;
    gramReader.start("python3", {QStringLiteral(READ_CSV), grams});
    ASSERT_TRUE(gramReader.waitForFinished(60000));
    const QJsonArray g = QJsonDocument::fromJson(gramReader.readAllStandardOutput()).array();
    ASSERT_EQ(g.size(), 5);
    EXPECT_EQ(g[1].toArray()[0].toString(), u8("и"));
    EXPECT_EQ(g[1].toArray()[2].toString(), "3");
    EXPECT_NEAR(g[1].toArray()[7].toString().toDouble(), 14 + std::log2(6.0 / 8.0), 1e-12);

    EXPECT_THROW(save(c, db_.folder() + "/no/such/kwic.csv", Format::Csv), Error);
}

// Out of context a unit keeps the reading of its spelling; with the reading
// chosen in context each occurrence keeps its own.
TEST(TokenIndexReadings, ChosenInContextForEachOccurrence) {
    setFakeText({{unit("steel", "*stat:7 stal:1"), unit(".")},
                 {unit("steel", "stat:7 *stal:1"), unit(".")}});
    const LexavarApi api = fakeLexavar();
    NullSink sink;
    for (const bool inContext : {false, true}) {
        const int previous = api.SetDisambiguation(inContext ? 1 : 0);
        const QStringList readings = readingsOf(analysis::collectTokens(api, QByteArray(), sink));
        api.SetDisambiguation(previous);
        EXPECT_EQ(readings,
                  inContext ? QStringList({"steel|stat|7", ".|.|-2", "steel|stal|1", ".|.|-2"})
                            : QStringList({"steel|stat|7", ".|.|-2", "steel|stat|7", ".|.|-2"}));
    }
}

// The readings the vocabulary's pass notes are those the index chooses
// itself: a capitalised type only for a unit with a capital, else the next
// reading, else the first; a word without readings; repeats of a spelling.
TEST(TokenIndexReadings, NotedByTheVocabularyAsChosenAlone) {
    setFakeText({{unit("Роза", "роза:3 роза:1"), unit("роза", "роза:3 роза:1"),
                  unit("вера", "вера:3"), unit("мыли", "мыть:7 мыть:7 мыло:1"), unit(",")},
                 {unit("xyz"), unit("роза", "роза:3 роза:1"), unit("Вера", "вера:3"),
                  unit("мыли", "мыть:7 мыть:7 мыло:1"), unit(".")}});
    const LexavarApi api = fakeLexavar();
    NullSink sink;
    const QStringList alone = readingsOf(analysis::collectTokens(api, QByteArray(), sink));
    EXPECT_EQ(alone, QStringList({u8("Роза|роза|3"), u8("роза|роза|1"), u8("вера|вера|3"),
                                  u8("мыли|мыть|7"), ",|,|-2", "xyz|xyz|-1", u8("роза|роза|1"),
                                  u8("Вера|вера|3"), u8("мыли|мыть|7"), ".|.|-2"}));
    analysis::NotedReadings noted(api);
    analysis::collectVocabulary(api, "text", sink, false, TextEncoding::Detect, false,
                                noted.noter());
    EXPECT_GE(noted.noted(0), 0);
    EXPECT_EQ(noted.noted(2), -1);  // no reading counts: analysed by the index
    EXPECT_EQ(readingsOf(analysis::collectTokens(api, QByteArray(), sink, &noted)), alone);
}

TEST(ConcordanceText, PatternsFoldingAndJoining) {
    const struct {
        const char* form;
        const char* pattern;
        bool match;
    } cases[] = {{"мама", "ма*", true},  {"мама", "*ма", true}, {"мама", "м?м?", true},
                 {"мама", "м?м", false}, {"мама", "*", true},   {"", "*", true},
                 {"мама", "*х*", false}, {"аааб", "*аб", true}, {"мама", "мама*", true}};
    for (const auto& k : cases) {
        EXPECT_EQ(matchesPattern(u8(k.form), u8(k.pattern)), k.match) << k.form << " " << k.pattern;
    }
    EXPECT_EQ(fold(u8("ЁЛКА Ёж")), u8("елка еж"));
    EXPECT_EQ(analysis::foldCp1251(toCp1251String(u8("ЁЛКА ёж Ab"))),
              toCp1251String(u8("елка еж ab")));
    EXPECT_EQ(joinTokens({u8("Иван"), ",", u8("и"), "(", u8("мама"), ")", "."}),
              u8("Иван, и (мама)."));
}

}  // namespace
