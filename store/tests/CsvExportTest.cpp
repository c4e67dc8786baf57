// CSV of the result tables: the exact bytes of the quoting rules, and a round
// trip through Python's csv module for every kind of result.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/Error.h"
#include "store/CsvExport.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;
using namespace quillon::store;

namespace {

// Each test gets its own TempDatabase; store must be declared after database, since members
// initialise in declaration order and the reference is taken from it.
class CsvExportTest : public ::testing::Test {
  protected:
    // Creates table with the schema's columns and inserts the rows.
    void fill(const QString& table, const QString& columnList, const QList<QVariantList>& rows) {
        store.ensureTable(table, columnList);
        const QStringList names = schema::columnNames(columnList);
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, names.join(u','),
                                     QStringList(names.size(), QStringLiteral("?")).join(u','));
        for (const QVariantList& row : rows)
            store.exec(sql, row);
    }

    quillon::testing::TempDatabase database;
    Store& store = database.store();
};

}  // namespace

// Expected output: every line ends in CRLF, the word's trailing blanks are cut, a field is quoted
// only when it holds a quote, comma or line break, NULL becomes an empty field and 1e-7 prints as
// 1e-07.
TEST_F(CsvExportTest, QuotesOnlyWhatNeedsItAndTrimsFixedText) {
    fill("words_all_1", schema::kWordsColumns,
         {{1, QStringLiteral("дом   "), 12, 1, 0.1},
          {2, QStringLiteral("\"да\",нет"), 3, 23, QVariant()},
          {3, QStringLiteral("a b"), 0, 0, 1e-7}});
    fill("sentences_1", schema::kSentencesColumns,
         {{1, QStringLiteral(" Он сказал: \"Да, дом.\"\r\nПотом ушёл. ")}});
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The count returned is data rows only, not the header.
    EXPECT_EQ(writeCsv(store, "words_all_1", out), 3);
    // Row 2 holds quotes and a comma, so it is wrapped in quotes and each inner quote doubled.
    EXPECT_EQ(QString::fromUtf8(out.data()), QStringLiteral("id,word,friquency,type,norm_friq\r\n"
                                                            "1,дом,12,1,0.1\r\n"
                                                            "2,\"\"\"да\"\",нет\",3,23,\r\n"
                                                            "3,a b,0,0,1e-07\r\n"));
    QBuffer sentences;
    sentences.open(QIODevice::WriteOnly);
    writeCsv(store, "sentences_1", sentences);
    // Sentences keep their leading and trailing blanks, and the embedded CRLF stays inside the
    // quoted field.
    EXPECT_EQ(QString::fromUtf8(sentences.data()),
              QStringLiteral("id,sentence\r\n"
                             "1,\" Он сказал: \"\"Да, дом.\"\"\r\nПотом ушёл. \"\r\n"));

    // A table name that is not a plain name, a missing table and an unwritable path each throw
    // Error.
    EXPECT_THROW(writeCsv(store, "words_all_1; DROP TABLE x", out), Error);
    EXPECT_THROW(writeCsv(store, "missing_1", out), Error);
    EXPECT_THROW(exportCsv(store, "words_all_1", database.folder() + "/no/such/dir/a.csv"), Error);
}

// Python's csv module reads back exactly the rows of each kind of table.
TEST_F(CsvExportTest, PythonReadsBackEveryKindOfResult) {
    // The rows carry apostrophes, quotes, commas, trailing blanks, NULLs, an empty string,
    // guillemets and a value above 65535, so the checker meets quoting, trimming and NULL cases.
    fill("words_all_7", schema::kWordsColumns,
         {{1, QStringLiteral("мама"), 2, 1, 2.0 / 7},
          {2, QStringLiteral("o'neil\""), 1, 3, 0.5},
          {3, QStringLiteral("ёж  "), 1, 1, QVariant()}});
    fill("sentences_7", schema::kSentencesColumns,
         {{1, QStringLiteral("Мама, мыла \"раму\". ")},
          {2, QStringLiteral(" «Да», — сказал он,\nи ушёл;")},
          {3, QStringLiteral("")}});
    fill("pares_7", schema::kParesColumns,
         {{1, QStringLiteral("мама"), QStringLiteral("рама"), 0, 2, 1},
          {2, QStringLiteral("a,b"), QStringLiteral("\"q\""), 255, 1, 70000}});
    fill("network_7", schema::kNetworkColumns,
         {{0, QStringLiteral("мама"), QStringLiteral("мыть"), 8},
          {1, QStringLiteral("дом "), QStringLiteral("и"), 1}});
    fill("words_friquency_7", schema::kWordsFriquencyColumns, {{1, 2, 4}, {2, 1, 3}});

    // fixed goes to the checker as the third part of each argument, a comma-separated column list,
    // empty for none.
    const struct {
        const char* table;
        const char* fixed;
    } tables[] = {{"words_all_7", "word"},
                  {"sentences_7", ""},
                  {"pares_7", "word1Id,word2Id"},
                  {"network_7", "word1Id,word2Id"},
                  {"words_friquency_7", ""}};
    // The tables as the store reads them back (any database), for the checker.
    QJsonObject stored;
    // The arguments are the checker script, the JSON file, then one table:csv:fixed triple per
    // table, e.g. pares_7:<folder>/pares_7.csv:word1Id,word2Id.
    QStringList args{QStringLiteral(CSV_CHECKER), database.folder() + "/tables.json"};
    for (const auto& t : tables) {
        const QString path = database.folder() + "/" + t.table + ".csv";
        exportCsv(store, t.table, path);
        args << QStringLiteral("%1:%2:%3").arg(t.table, path, t.fixed);
        // SELECT * takes column names and order from the database itself, and a NULL becomes JSON
        // null rather than a converted variant.
        QSqlQuery query = store.exec(QStringLiteral("SELECT * FROM ") + t.table);
        QJsonArray columns, rows;
        for (int i = 0; i < query.record().count(); ++i)
            columns << query.record().fieldName(i);
        while (query.next()) {
            QJsonArray row;
            for (int i = 0; i < columns.size(); ++i)
                row << (query.isNull(i) ? QJsonValue() : QJsonValue::fromVariant(query.value(i)));
            rows << row;
        }
        stored[t.table] = QJsonObject{{"columns", columns}, {"rows", rows}};
    }
    QFile json(args[1]);
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(stored).toJson());
    json.close();
    QProcess python;
    python.start(QStringLiteral("python3"), args);
    // waitForFinished is false both when python3 cannot start and when it runs past 60 seconds.
    ASSERT_TRUE(python.waitForFinished(60000));
    // The checker's exit code decides; its output is printed when it is not 0.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardOutput().toStdString()
                                    << python.readAllStandardError().toStdString();
}

namespace {

// Says "stop" from its first question on.
class StoppedSink : public NullSink {
  public:
    // Answering true from the first call stops the export at its first check.
    bool cancelled() const override { return true; }
};

}  // namespace

// An export that fails or is stopped leaves no half-written file behind.
TEST_F(CsvExportTest, AStoppedOrFailedExportLeavesNoFile) {
    fill(QStringLiteral("sentences_1"), schema::kSentencesColumns,
         {{1, QStringLiteral("Мама мыла раму.")}, {2, QStringLiteral("Кот спал.")}});
    const QString path = database.folder() + QStringLiteral("/out.csv");
    StoppedSink stopped;
    // The path is checked after a cancelled export and after one on a missing table; a normal
    // export then writes both rows and creates the file, so a failed attempt leaves the path
    // usable.
    EXPECT_THROW(exportCsv(store, QStringLiteral("sentences_1"), path, &stopped), Cancelled);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_THROW(exportCsv(store, QStringLiteral("sentences_9"), path), Error);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(exportCsv(store, QStringLiteral("sentences_1"), path), 2);
    EXPECT_TRUE(QFile::exists(path));
}
