// quillon-batch from analysis to export, end to end: a small real text with
// the shipped dictionary and the real library, into a fresh SQLite database;
// then the text's results listed and written to their files.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Cp1251.h"
#include "core/OutputNames.h"
#include "core/Session.h"
#include "results/ResultExport.h"
#include "store/Store.h"
#include "tests/support/BatchRun.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;

namespace {

using quillon::testing::BatchRun;

// Each test gets a fresh temporary database and directory; SetUp writes a two-line CP1251 text
// whose file name holds an apostrophe.
class BatchResultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        database_ = db_.value();
        text_ = dir_.filePath("mama's.txt");
        ASSERT_TRUE(quillon::testing::writeBytes(
            text_,
            toCp1251(QStringLiteral("Мама мыла раму. Папа читал газету, а мама мыла окно.\r\n"
                                    "Кот спал на окне. Мама любила кота.\r\n"))));
    }
    // Runs the built batch tool with the fixture's database, its directory and LC_ALL set to C,
    // and returns its exit code, stdout and stderr.
    BatchRun batch(const QStringList& args) {
        return quillon::testing::runBatch(QStringLiteral(QUILLON_BATCH), args,
                                          {database_, dir_.path(), {{"LC_ALL", "C"}}});
    }
    static QByteArray read(const QString& path) { return quillon::testing::fileBytes(path); }

    quillon::testing::TempDatabase db_;
    QTemporaryDir dir_;
    QString database_, text_;
};

TEST_F(BatchResultsTest, AnalyseThenListAndExport) {
    const QString save = dir_.filePath("out/letters.frq");
    QDir(dir_.path()).mkpath("out");
    BatchRun run = batch({"analyse", "--save", save, text_});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // Each listed result is id, table name, kind number and title, separated by tabs; one analysis
    // gives six results.
    run = batch({"results", "mama's.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(
        run.out.split('\n', Qt::SkipEmptyParts),
        QStringList({"1\twords_all_1\t0\tСловник", "2\twords_network_1\t1\tСловник для сети",
                     "3\tsentences_1\t2\tСписок предложений", "4\tpares_1\t5\tПары слов",
                     "5\tnetwork_1\t6\tСеть", "6\twords_friquency_1\t7\tРаспределеие частот"}));

    run = batch({"export", "--save", save, "--text", "mama's.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const OutputNames names = deriveOutputNames(save);
    const QStringList written = run.out.split('\n', Qt::SkipEmptyParts);
    // The files come in result order, and each result's kind number picks its export name, e.g.
    // kind 5 (the pairs) writes exports[5].
    EXPECT_EQ(written, QStringList({names.exports[0], names.exports[1], names.exports[2],
                                    names.exports[5], names.exports[6], names.exports[7]}));
    const QByteArray sentences = read(names.exports[2]);
    // Each sentence line is numbered and ends in two spaces and CRLF; the four sentences give four
    // such endings.
    EXPECT_TRUE(sentences.startsWith(toCp1251("1  Мама мыла раму.   \r\n")))
        << sentences.toStdString();
    EXPECT_EQ(sentences.count("  \r\n"), 4);

    // One result by its id gives the same bytes; the file is replaced.
    const QByteArray pairs = read(names.exports[5]);
    QFile::remove(names.exports[5]);
    // Result 4 is the pairs, so exporting it by id must rebuild exports[5] byte for byte.
    run = batch({"export", "--save", save, "--result", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(read(names.exports[5]), pairs);
    EXPECT_GT(pairs.count('\n'), 10);
}

// Exit code 2 marks a bad or missing argument, 1 a name or id the empty database lacks; stderr
// must contain the given part.
TEST_F(BatchResultsTest, RefusesWithAMessage) {
    const QString save = dir_.filePath("out.frq");
    struct Case {
        QStringList args;
        int exitCode;
        QString message;
    } cases[] = {
        {{"results"}, 2, "имя текста"},
        {{"results", "нет.txt"}, 1, "нет.txt"},
        {{"export", "--result", "1"}, 2, "--save"},
        {{"export", "--save", save}, 2, "--result"},
        {{"export", "--save", save, "--result", "1", "--text", "a.txt"}, 2, "--result"},
        {{"export", "--save", save, "--result", "x"}, 2, "x"},
        {{"export", "--save", save, "--result", "99"}, 1, "99"},
        {{"export", "--save", save, "--text", "нет.txt"}, 1, "нет.txt"},
        {{"export", "--format", "xml", "--save", save, "--result", "1"}, 2, "xml"},
    };
    // No analysis runs in this test, so every lookup of a text or result finds nothing.
    for (const Case& c : cases) {
        const BatchRun run = batch(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

}  // namespace
