// quillon-batch keywords and dispersion end to end, on vocabularies stored in
// the test database: the tables, their registration, the CSV files and the
// refusals.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSqlQuery>
#include <cmath>
#include <memory>

#include "plots/DispersionPlot.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/BatchRun.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;
using quillon::testing::BatchRun;

namespace {

// Converts UTF-8 literals so that Cyrillic words reach Qt intact.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

using quillon::testing::fileText;
using quillon::testing::makeCategory;

class ComparisonBatch : public ::testing::Test {
  protected:
    // Each test gets a fresh temporary database with the registry and the processed-texts table,
    // which vocabulary() writes to.
    void SetUp() override {
        db_ = std::make_unique<quillon::testing::TempDatabase>();
        store_ = &db_->store();
        store_->ensureRegistry();
        store_->createTableIfMissing(store::schema::kProccessedTexts,
                                     store::schema::kProccessedTextsColumns);
    }
    // Paths in the temporary database's folder, where the batch tool also writes its CSV files.
    QString file(const QString& name) const { return db_->folder() + "/" + name; }

    // Runs the built batch executable with args, passing the database value and its folder, and
    // collects the exit code and both output streams.
    BatchRun batch(const QStringList& args) {
        return quillon::testing::runBatch(QStringLiteral(QUILLON_BATCH), args,
                                          {db_->value(), db_->folder()});
    }

    // Builds a full vocabulary table for textId with ids from 1, type 1 and norm_friq 0. It adds
    // the text to ProccessedTexts as tN.txt and returns the id of the registered result. The
    // corpus size is the sum of the given frequencies.
    int vocabulary(int textId, const std::vector<std::pair<const char*, qint64>>& words) {
        const QString table = store::schema::kWordsAllPrefix + QString::number(textId);
        store_->ensureTable(table, store::schema::kWordsColumns);
        int id = 0;
        for (const auto& [word, f] : words) {
            store_->exec("INSERT INTO " + table +
                             " (id, word, friquency, type, norm_friq) VALUES (?, ?, ?, 1, 0)",
                         {++id, u8(word), f});
        }
        store_->exec(
            "INSERT INTO ProccessedTexts (id, name, sdate, description) VALUES (?, ?, "
            "'2026-01-01', '')",
            {textId, QString("t%1.txt").arg(textId)});
        return store_->registerResult(table, textId, store::KindWordsAll);
    }

    std::unique_ptr<quillon::testing::TempDatabase> db_;
    store::Store* store_ = nullptr;
};

TEST_F(ComparisonBatch, KeywordsStoredRegisteredAndFiltered) {
    // The sizes are 10 + 20 + 970 = 1000 and 300 + 100 + 99600 = 100000, which are the N_A and N_B
    // the report must print.
    const int a = vocabulary(1, {{"альфа", 10}, {"дельта", 20}, {"прочее", 970}});
    const int b = vocabulary(2, {{"бета", 300}, {"дельта", 100}, {"прочее", 99600}});
    const QString save = file("out.frq");
    const BatchRun run =
        batch({"keywords", "--save", save, "--p", "0.05", QString::number(a), QString::number(b)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The keyword table is named after the two result ids and registered as kind 13 with them as
    // its parents.
    const QString table = QString("keywords_%1_%2").arg(a).arg(b);
    EXPECT_TRUE(run.out.contains(table)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("N_A = 1000, N_B = 100000")) << run.out.toStdString();
    EXPECT_EQ(store_->queryInt("SELECT count(*) FROM Results WHERE name=? AND typeId=13 AND "
                               "parent1Id=? AND parent2Id=?",
                               {table, a, b}),
              1);
    // There are four distinct words across both vocabularies; the table keeps all four even though
    // --p filters the CSV.
    EXPECT_EQ(store_->queryInt("SELECT count(*) FROM " + table), 4);

    const QString csv =
        QString::fromUtf8(quillon::testing::fileBytes(file("out" + table + ".csv")));
    const QStringList lines = csv.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2) << csv.toStdString();
    EXPECT_EQ(lines[0], "word,type,fa,fb,na,nb,g2,pdiff,logratio,p");
    const QStringList first = lines[1].split(',');
    EXPECT_EQ(first[0], u8("альфа"));
    // For альфа, fA = 10 of 1000 against fB = 0 of 100000 gives eA = 10/101 with a zero fB term,
    // so G² = 2 · 10 ln(10 / (10/101)) = 20 ln 101 ≈ 92.3.
    EXPECT_NEAR(first[6].toDouble(), 20 * std::log(101.0), 1e-9);
    // Every data row must pass the --p 0.05 cut, checked on the p column.
    for (const QString& line : lines.mid(1)) {
        EXPECT_LE(line.split(',')[9].toDouble(), 0.05) << line.toStdString();
    }

    // Again with a minimum frequency: the same registration, fewer words.
    const BatchRun again =
        batch({"keywords", "--save", save, "--min", "15", QString::number(a), QString::number(b)});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(u8("Отобрано слов: 2"))) << again.out.toStdString();
    // Running again on the same pair reuses the registration, so there is still one Results row
    // for the name.
    EXPECT_EQ(store_->queryInt("SELECT count(*) FROM Results WHERE name=?", {table}), 1);
}

TEST_F(ComparisonBatch, RefusalsAndBadArguments) {
    const int a = vocabulary(1, {{"альфа", 10}});
    // A sentences result, which is not a vocabulary, is given as the second operand.
    const int sentences = store_->registerResult("sentences_1", 1, store::KindSentences);
    const QString save = file("out.frq");
    const BatchRun refused =
        batch({"keywords", "--save", save, QString::number(a), QString::number(sentences)});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(u8("только для двух словников"))) << refused.err.toStdString();
    // A refusal leaves no keyword table behind.
    EXPECT_FALSE(store_->tableExists(QString("keywords_%1_%2").arg(a).arg(sentences)));

    // Exit 1 marks a refusal at run time, here an unknown result id. Exit 2 marks bad arguments: p
    // outside its range, one id instead of two, or dispersion without --category.
    EXPECT_EQ(batch({"keywords", "--save", save, QString::number(a), "99"}).exitCode, 1);
    EXPECT_EQ(batch({"keywords", "--save", save, "--p", "2", "1", "1"}).exitCode, 2);
    EXPECT_EQ(batch({"keywords", "--save", save, "1"}).exitCode, 2);
    const BatchRun noCategory = batch({"dispersion", "--save", save, "--category", u8("Нет")});
    EXPECT_EQ(noCategory.exitCode, 1);
    EXPECT_TRUE(noCategory.err.contains(u8("Категория Нет не найдена")))
        << noCategory.err.toStdString();
    EXPECT_EQ(batch({"dispersion", "--save", save}).exitCode, 2);
}

TEST_F(ComparisonBatch, DispersionOfCategory) {
    const int cat = makeCategory(*store_, u8("Проза"));
    // The text sizes are 1 + 3 + 6 = 10 and 5 + 95 = 100, 110 in all.
    vocabulary(1, {{"всюду", 1}, {"малое", 3}, {"прочее", 6}});
    vocabulary(2, {{"всюду", 5}, {"прочее", 95}});
    for (const int text : {1, 2}) {
        // Both texts are filed under the category, so the dispersion covers them both.
        fileText(*store_, cat, text);
    }
    const QString save = file("out.frq");
    const BatchRun run = batch({"dispersion", "--save", save, "--category", u8("Проза")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString table = QString("dispersion_%1").arg(cat);
    EXPECT_EQ(store_->queryInt("SELECT count(*) FROM Results WHERE name=? AND typeId=14", {table}),
              1);
    const QStringList lines =
        QString::fromUtf8(quillon::testing::fileBytes(file("out" + table + ".csv")))
            .split("\r\n", Qt::SkipEmptyParts);
    // The header plus one row each for всюду, малое and прочее.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "id,word,type,friquency,textrange,juilland,dp,dpnorm,f_1,f_2");
    // малое: only in the text of 10 tokens of 110: DP = 100/110, DPnorm = 1.
    const QStringList small = lines[3].split(',');
    EXPECT_EQ(small[1], u8("малое"));
    // Range is 1, since only text 1 holds the word; its per-text counts f_1 and f_2 are 3 and 0.
    EXPECT_EQ(small[4], "1");
    EXPECT_NEAR(small[6].toDouble(), 100 / 110.0, 1e-9);
    EXPECT_NEAR(small[7].toDouble(), 1.0, 1e-9);
    EXPECT_EQ(small[8], "3");
    EXPECT_EQ(small[9], "0");
}

// The dispersion plot from token indexes laid out as the analysis stores
// them: word units and punctuation, one form with ё, a text without an index.
TEST_F(ComparisonBatch, DispersionPlotFromTokenIndex) {
    // Writes a token index for textId with one row per unit: posInSent equals the id, form equals
    // norm, and byteOffset is id · 5. It also registers the text in ProccessedTexts.
    const auto tokens = [&](int textId, const std::vector<std::pair<const char*, int>>& units) {
        const QString table = store::schema::kTokensPrefix + QString::number(textId);
        store_->ensureTable(table, store::schema::kTokensColumns);
        int id = 0;
        for (const auto& [norm, type] : units) {
            ++id;
            store_->exec("INSERT INTO " + table +
                             " (id, sentId, posInSent, form, norm, type, byteOffset) "
                             "VALUES (?, 1, ?, ?, ?, ?, ?)",
                         {id, id, u8(norm), u8(norm), type, id * 5});
        }
        store_->exec(
            "INSERT INTO ProccessedTexts (id, name, sdate, description) VALUES (?, ?, "
            "'2026-01-01', '')",
            {textId, QString("t%1.txt").arg(textId)});
    };
    const int punct = store::schema::kPunctuation;
    // The word units of text 1 are ёж, идти, еж and дом at places 0 to 3; the two punctuation
    // marks take no place.
    tokens(1, {{"ёж", 1}, {",", punct}, {"идти", 2}, {"еж", 1}, {".", punct}, {"дом", 1}});
    tokens(2, {{"дом", 1}, {"еж", 1}});
    // Text 3 is registered but gets no token table.
    store_->exec(
        "INSERT INTO ProccessedTexts (id, name, sdate, description) VALUES (3, "
        "'t3.txt', '2026-01-01', '')");
    const int cat = makeCategory(*store_, u8("Проза"));
    fileText(*store_, cat, 1);
    fileText(*store_, cat, 2);

    const std::vector<plots::DispersionStrip> strips =
        plots::dispersionStrips(*store_, {1, 2}, u8("Ёж"));
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].text, "t1.txt");
    EXPECT_EQ(strips[0].length, 4);  // punctuation is no place along the text
    EXPECT_EQ(strips[0].positions, (std::vector<std::int64_t>{0, 2}));
    EXPECT_EQ(strips[1].length, 2);
    EXPECT_EQ(strips[1].positions, (std::vector<std::int64_t>{1}));
    // Both filed texts come back, ids 1 and 2.
    EXPECT_EQ(plots::textsOfCategory(*store_, u8("Проза")), (std::vector<int>{1, 2}));

    // Both image formats succeed. The category holds three occurrences: two in t1.txt and one in
    // t2.txt.
    for (const char* name : {"cat.png", "cat.svg"}) {
        const BatchRun run =
            batch({"plot", "dispersion", "--category", u8("Проза"), u8("еж"), "--out", file(name)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(u8("Вхождений: 3, текстов: 2"))) << run.out.toStdString();
        EXPECT_GT(QFileInfo(file(name)).size(), 0) << name;
    }
    const BatchRun one =
        batch({"plot", "dispersion", "--text", "t2.txt", u8("дом"), "--out", file("one.png")});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_TRUE(one.out.contains(u8("Вхождений: 1, текстов: 1")));

    const BatchRun noIndex =
        batch({"plot", "dispersion", "--text", "t3.txt", u8("дом"), "--out", file("no.png")});
    EXPECT_EQ(noIndex.exitCode, 1);
    EXPECT_TRUE(noIndex.err.contains(u8("нет индекса словоупотреблений")))
        << noIndex.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file("no.png")));
    // With neither --category nor --text, the arguments are rejected with exit 2.
    EXPECT_EQ(batch({"plot", "dispersion", u8("дом"), "--out", file("x.png")}).exitCode, 2);
}

}  // namespace
