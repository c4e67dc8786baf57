// quillon-batch search end to end: a small real text analysed with the
// shipped dictionary and the real library, then searched; the two files are
// checked against the plain form of the search statements run on the same
// database.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include "core/Cp1251.h"
#include "measures/Collocations.h"
#include "measures/GraphExport.h"
#include "tests/support/BatchRun.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

// Literals in this file are UTF-8; this turns them into QString.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// Runs the batch tool built at QUILLON_BATCH against the test database and folder and returns its
// exit code and output.
BatchRun batch(const QString& database, const QString& folder, const QStringList& args) {
    return runBatch(QStringLiteral(QUILLON_BATCH), args, {database, folder});
}

}  // namespace

TEST(BatchSearch, WritesBothFilesOfAnAnalysedText) {
    TempDatabase db;
    // The tool opens the test database itself through this value.
    const QString database = db.value();  // the tool opens the test database itself
    const QString text = db.folder() + "/mama.txt";
    // The text is written as Windows-1251 bytes with CR LF. "мамой" is searched below, and the
    // statements use the normal form "мама" as a literal, which three of the sentences contain.
    ASSERT_TRUE(writeBytes(
        text, toCp1251(u8("Мама мыла раму. Папа читал газету, а мама мыла окно.\r\n"
                          "Кот спал на окне. Мама любила кота, а кот любил маму.\r\n"))));
    const QString save = db.folder() + "/out.frq";
    // Analysing with --save is what later gives the output files their names: out.frq leads to
    // out_search.sen and out_search.wrd.
    ASSERT_EQ(batch(database, db.folder(), {"analyse", "--save", save, text}).exitCode, 0);

    const BatchRun run =
        batch(database, db.folder(), {"search", "--save", save, "mama.txt", u8("мамой")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Checks the report line the search prints; the connection count is not pinned, only checked
    // further down.
    EXPECT_TRUE(run.out.contains(u8("Найдено примеров: 3, связей: "))) << run.out.toStdString();

    // The statements as first written, with the word as a literal.
    store::Store& store = db.store();
    QByteArray sen;
    // Joins each pair to the sentence whose id is one more than the pair's predlId. GROUP BY keeps
    // one row per distinct sentence, and ORDER BY gives the order the search file must have.
    QSqlQuery examples = store.exec(
        u8("SELECT sentence FROM pares_1, sentences_1 WHERE (word1Id='мама' OR word2Id='мама') "
           "AND predlId+1=sentences_1.id GROUP BY sentence ORDER BY sentence;"));
    while (examples.next()) {
        // Each sentence followed by CR LF and an empty CR LF line, as the example area writes one
        // sentence line and one empty line per example.
        sen += toCp1251(examples.value(0).toString()) + "\r\n\r\n";
    }
    QByteArray wrd;
    int connections = 0;
    // AND binds tighter than OR: a row is either the vocabulary word at word2 of a pair with word1
    // "мама", or the word at word1 of a pair with word2 "мама". The rows are ordered by network
    // id, then vocabulary id.
    QSqlQuery words = store.exec(
        u8("SELECT word FROM network_1, words_network_1 WHERE word1Id='мама' AND "
           "words_network_1.word=word2Id OR word2Id='мама' AND words_network_1.word=word1Id "
           "ORDER BY network_1.id, words_network_1.id;"));
    while (words.next()) {
        // The connections file format: the word, two blanks, CR LF.
        wrd += toCp1251(words.value(0).toString()) + "  \r\n";
        ++connections;
    }
    // More than three connections, so the byte comparison is not made on near-empty files.
    EXPECT_GT(connections, 3);
    EXPECT_EQ(fileBytes(db.folder() + "/out_search.sen"), sen);
    EXPECT_EQ(fileBytes(db.folder() + "/out_search.wrd"), wrd);

    // An unknown text name is refused with its name; a missing word is a usage error.
    const BatchRun unknown =
        batch(database, db.folder(), {"search", "--save", save, "other.txt", u8("мама")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("other.txt")) << unknown.err.toStdString();
    EXPECT_EQ(batch(database, db.folder(), {"search", "--save", save, "mama.txt"}).exitCode, 2);
}

TEST(BatchCollocations, PrintsTheFirstPairsByAMeasure) {
    TempDatabase db;
    const QString database = db.value();
    const QString text = db.folder() + "/cats.txt";
    ASSERT_TRUE(writeBytes(
        text, toCp1251(u8("Мама мыла раму. Кот спал на окне. Мама любила кота, а кот любил "
                          "маму. Папа мыл окно.\r\n"))));
    const QString save = db.folder() + "/out.frq";
    ASSERT_EQ(batch(database, db.folder(), {"analyse", "--save", save, text}).exitCode, 0);

    const BatchRun run =
        batch(database, db.folder(), {"collocations", "cats.txt", "--top", "3", "--by", "mi"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Empty parts are skipped, so four lines means the header plus the three pairs of --top 3.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << run.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("word1\tword2\tweight\tfxy"));
    // The same pairs as the stored table gives, in its order by MI.
    QSqlQuery q =
        db.store().exec("SELECT word1, word2 FROM collocations_1 ORDER BY mi DESC, id LIMIT 3");
    // Each printed row must begin with the stored pair's words, trimmed and tab-separated, in the
    // table's order by MI, then id.
    for (int i = 1; q.next(); ++i) {
        EXPECT_TRUE(lines[i].startsWith(q.value(0).toString().trimmed() + "\t" +
                                        q.value(1).toString().trimmed() + "\t"))
            << lines[i].toStdString();
    }
    // Exactly one Results row with typeId 11 exists after the command.
    EXPECT_EQ(db.store().queryInt("SELECT count(*) FROM Results WHERE typeId=11"), 1);

    // The network as GraphML and GEXF files (their contents are read back by
    // networkx in the core's tests).
    for (const char* format : {"graphml", "gexf"}) {
        const BatchRun exported =
            batch(database, db.folder(),
                  {"export", "--save", save, "--text", "cats.txt", "--format", format});
        ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        const QString file = db.folder() + "/out." + format;
        // The tool prints the written file's path, placed beside the save path with the format as
        // its extension.
        EXPECT_EQ(exported.out.trimmed(), file);
        EXPECT_TRUE(fileBytes(file).contains(u8("кот").toUtf8())) << format;
    }

    // The strongest pairs, chosen as the picture chooses them: the options
    // not given take the picture's defaults (150 pairs by logDice, f(xy) >= 3).
    const std::vector<std::pair<QStringList, collocations::Choice>> chosen = {
        {{"--top", "3", "--by", "mi", "--min-fxy", "1"}, {"mi", 3, 1, {}}},
        {{"--by", "t"}, {"t", 150, 3, {}}},
        {{"--min-fxy", "1"}, {"logdice", 150, 1, {}}},
        {{"--top", "0", "--by", "weight", "--min-fxy", "2"}, {"weight", 1 << 30, 2, {}}},
    };
    for (const auto& [options, choice] : chosen) {
        for (const graph::Format format : {graph::Format::GraphMl, graph::Format::Gexf}) {
            const QString name = format == graph::Format::GraphMl ? "graphml" : "gexf";
            SCOPED_TRACE((options.join(' ') + " " + name).toStdString());
            const BatchRun exported = batch(
                database, db.folder(),
                QStringList{"export", "--save", save, "--text", "cats.txt", "--format", name} +
                    options);
            ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
            const QByteArray file = fileBytes(db.folder() + "/out." + name);
            // The tool's file must equal the core's serialization of text 1 (the only text in this
            // database) loaded with that Choice.
            EXPECT_EQ(file, graph::serialize(graph::load(db.store(), 1, choice), format));
        }
    }
    // The last export, by weight with f(xy) at least 2, must differ from the default load, so the
    // options do change the file.
    EXPECT_NE(fileBytes(db.folder() + "/out.gexf"),
              graph::serialize(graph::load(db.store(), 1), graph::Format::Gexf));

    // Malformed options exit 2 and an unknown text exits 1, each with a message on stderr. A --by
    // value that is not a measure name, SQL text included, is refused as a usage error.
    const std::vector<std::pair<QStringList, int>> failures = {
        {{"export", "--save", save, "--text", "cats.txt", "--format", "dot"}, 2},
        {{"export", "--save", save, "--text", "cats.txt", "--format", "gexf", "--top", "-1"}, 2},
        {{"export", "--save", save, "--text", "cats.txt", "--format", "gexf", "--by", "id"}, 2},
        {{"export", "--save", save, "--text", "cats.txt", "--format", "gexf", "--min-fxy", "0"}, 2},
        {{"export", "--save", save, "--text", "cats.txt", "--format", "csv", "--top", "5"}, 2},
        {{"collocations", "cats.txt", "--by", "weight; DROP TABLE Results"}, 2},
        {{"collocations", "cats.txt", "--top", "-1"}, 2},
        {{"collocations", "no such text.txt"}, 1},
    };
    for (const auto& [args, code] : failures) {
        const BatchRun bad = batch(database, db.folder(), args);
        EXPECT_EQ(bad.exitCode, code) << args.join(' ').toStdString();
        EXPECT_FALSE(bad.err.isEmpty());
    }
}
