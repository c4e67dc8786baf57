// quillon-batch analyse --tokens, kwic and ngrams end to end with the shipped
// dictionary and the real library: two texts filed under one category.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include "core/Cp1251.h"
#include "store/Accounts.h"
#include "tests/support/BatchRun.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

QJsonArray readCsv(const QString& path) {
    QProcess reader;
    reader.start("python3", {QStringLiteral(READ_CSV), path});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

class BatchConcordance : public ::testing::Test {
  protected:
    // Runs the QUILLON_BATCH program with the given arguments against the fixture's temporary
    // database, passing both the database value and its folder, and returns what the run printed
    // and its exit code.
    BatchRun batch(const QStringList& args) {
        return runBatch(QStringLiteral(QUILLON_BATCH), args, {db_.value(), db_.folder()});
    }
    // Builds a full path inside the database folder; `--save` and the input files take such paths,
    // while `--text` names a text as it was registered, such as "first.txt".
    QString file(const char* name) { return db_.folder() + "/" + name; }

    // Every test starts from this state: two CP1251 texts with CRLF line ends, the user anna, and
    // one `analyse --tokens` run that indexes both texts and files them under "Сказки". Any
    // failing step stops the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(writeBytes(file("first.txt"),
                               toCp1251(u8("Мама мыли раму. Иван и мама мыли дом и маму.\r\n"
                                           "Дом и Иван, и мама. Ёлка и дом.\r\n"))));
        ASSERT_TRUE(writeBytes(file("second.txt"), toCp1251(u8("Мама и дом.\r\n"))));
        // The accounts table and the user must exist before `analyse` is run with `--user anna`.
        store::accounts::ensureTable(db_.store());
        store::accounts::create(db_.store(), "anna", "secret-password");
        const BatchRun analysed =
            batch({"analyse", "--tokens", "--user", "anna", "--category", u8("Сказки"), "--save",
                   file("out.txt"), file("first.txt"), file("second.txt")});
        ASSERT_EQ(analysed.exitCode, 0) << analysed.err.toStdString();
    }

    TempDatabase db_;
};

TEST_F(BatchConcordance, KwicOverACategoryAndOneText) {
    // A lemma query: "маме" is matched through its lemma, so every form of it counts, over both
    // texts of the category, with two words of context on each side, sorted by the first word on
    // the right.
    const BatchRun run = batch({"kwic", "--category", u8("Сказки"), "--width", "2", "--sort", "r1",
                                "--format", "csv", "--save", file("kwic.out"), u8("маме")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(u8("Найдено вхождений: 5"))) << run.out.toStdString();
    // A header record plus one record per hit: 1 + 5 = 6.
    const QJsonArray csv = readCsv(file("kwic.out"));
    ASSERT_EQ(csv.size(), 6);
    EXPECT_EQ(csv[0].toArray()[5].toString(), "word");
    // By the first word to the right: none (twice: at a sentence's end), и, мыли, мыли.
    QStringList right;
    for (qsizetype i = 1; i < csv.size(); ++i) {
        right << csv[i].toArray()[6].toString();
    }
    // Sorting by the first right word puts "." before "и" and "и" before "мыли"; the two "мыли"
    // lines stay in text order.
    EXPECT_EQ(right, QStringList({".", ".", u8("и дом"), u8("мыли раму"), u8("мыли дом")}));
    // The third data record is the only hit whose right context is "и дом", taken from "Мама и
    // дом." in second.txt.
    EXPECT_EQ(csv[3].toArray()[0].toString(), "second.txt");

    // One text, the exact form, row lines by the file's extension.
    const BatchRun form =
        batch({"kwic", "--text", "first.txt", "--form", "--save", file("kwic.txt"), u8("мама")});
    ASSERT_EQ(form.exitCode, 0) << form.err.toStdString();
    // The rows format is CP1251 with CRLF; three lines for the forms Мама, мама and мама, plus the
    // empty string after the last break, give 4.
    const QStringList lines = fromCp1251(fileBytes(file("kwic.txt"))).split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(u8("first.txt  1  "))) << lines[0].toStdString();
    // The context stops at the sentence's end.
    EXPECT_TRUE(lines[0].endsWith(u8("  Мама  мыли раму.  "))) << lines[0].toStdString();

    // A pattern with a part of speech needs no library reading of the word.
    const BatchRun pattern = batch({"kwic", "--text", "first.txt", "--pos", "3", "--format", "csv",
                                    "--save", file("names.csv"), u8("И*")});
    // "И*" can also match "и"; the part-of-speech filter leaves two hits, which with the header
    // make 3 records.
    ASSERT_EQ(pattern.exitCode, 0) << pattern.err.toStdString();
    EXPECT_EQ(readCsv(file("names.csv")).size(), 3);

    // Usage errors and failures.
    const struct {
        // The expected exit is 2 for a bad command line (no scope, both scopes, sort key r3, a
        // negative width, no word, `-n 4`, or an `mi` sort of trigrams) and 1 for a text or
        // category that cannot be found.
        QStringList args;
        int exit;
    } bad[] = {
        {{"kwic", "--save", file("x.csv"), u8("мама")}, 2},
        {{"kwic", "--text", "first.txt", "--category", "x", "--save", file("x.csv"), "a"}, 2},
        {{"kwic", "--text", "first.txt", "--sort", "r3", "--save", file("x.csv"), "a"}, 2},
        {{"kwic", "--text", "first.txt", "--width", "-1", "--save", file("x.csv"), "a"}, 2},
        {{"kwic", "--text", "first.txt", "--save", file("x.csv")}, 2},
        {{"kwic", "--text", "third.txt", "--save", file("x.csv"), "a"}, 1},
        {{"kwic", "--category", u8("Нет"), "--save", file("x.csv"), "a"}, 1},
        {{"ngrams", "--text", "first.txt", "-n", "4", "--save", file("x.csv")}, 2},
        {{"ngrams", "--text", "first.txt", "-n", "3", "--sort", "mi", "--save", file("x.csv")}, 2},
    };
    for (const auto& b : bad) {
        const BatchRun r = batch(b.args);
        EXPECT_EQ(r.exitCode, b.exit) << b.args.join(' ').toStdString() << r.err.toStdString();
    }
    // None of the rejected runs is expected to have written x.csv.
    EXPECT_EQ(fileBytes(file("x.csv")), "<missing>");
}

TEST_F(BatchConcordance, NGramsOfATextAndACategory) {
    const BatchRun run = batch(
        {"ngrams", "--text", "first.txt", "-n", "2", "--min", "2", "--save", file("bigrams.csv")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray csv = readCsv(file("bigrams.csv"));
    ASSERT_GE(csv.size(), 2);
    EXPECT_EQ(csv[0].toArray()[2].toString(), "frequency");
    // Columns 0 and 1 hold the two words and column 2 their frequency; the most frequent bigram,
    // "и мама" seen 3 times, comes first.
    EXPECT_EQ(csv[1].toArray()[0].toString() + " " + csv[1].toArray()[1].toString() + " " +
                  csv[1].toArray()[2].toString(),
              u8("и мама 3"));
    for (qsizetype i = 1; i < csv.size(); ++i) {
        // Every row must meet `--min 2`.
        EXPECT_GE(csv[i].toArray()[2].toString().toInt(), 2);
    }

    const BatchRun category = batch({"ngrams", "--category", u8("Сказки"), "-n", "3", "--format",
                                     "rows", "--save", file("trigrams.csv")});
    ASSERT_EQ(category.exitCode, 0) << category.err.toStdString();
    const QStringList lines = fromCp1251(fileBytes(file("trigrams.csv"))).split("\r\n");
    // The rows format separates columns with two spaces and ends a line with them; "иван и мама"
    // occurs twice in first.txt.
    EXPECT_EQ(lines[0], u8("иван  и  мама  2  "));
    EXPECT_EQ(lines.size(), 11);  // 9 distinct trigrams + мама и дом, then the empty rest
}

}  // namespace
