// quillon-batch analyse end to end: a small real text with the shipped
// dictionary and the real library, into a fresh SQLite database.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "core/Cp1251.h"
#include "store/Accounts.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

struct BatchRun {
    int exitCode;
    QString out;
    QString err;
};

BatchRun batch(const QString& database, const QString& folder, const QStringList& args) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_DATABASE", database);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUILLON_BATCH), args);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

}  // namespace

TEST(BatchAnalyse, AnalysesTextsIntoTheDatabase) {
    TempDatabase db;
    const QString database = db.value();  // the tool opens the test database itself
    const QString text = db.folder() + "/mama.txt";
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            toCp1251(u8("Мама мыла раму. Папа читал газету, а мама мыла окно.\r\n"
                        "Кот спал на окне. Мама любила кота.\r\n")));
    }
    store::Store& store = db.store();
    store::accounts::ensureTable(store);
    store::accounts::create(store, "anna", "secret");
    const BatchRun run = batch(database, db.folder(),
                               {"analyse", "--save", db.folder() + "/out", "--user", "anna",
                                "--category", u8("Проза"), text, db.folder() + "/missing.txt"});
    // The second text cannot be read: a clear message, the first one stays stored.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("missing.txt")) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(u8("Количество предложений: 4"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u8("АНАЛИЗ ЗАВЕРШЕН")));
    // The network builder's diagnostics lie beside the output files.
    EXPECT_TRUE(QFileInfo::exists(db.folder() + "/out_errors.txt"));

    EXPECT_EQ(registry(store),
              QStringList({"1|words_all_1|1|0|0|0|0", "2|words_network_1|1|1|0|0|0",
                           "3|sentences_1|1|2|0|0|0", "4|pares_1|1|5|0|0|0",
                           "5|network_1|1|6|0|0|0", "6|words_friquency_1|1|7|0|0|0"}));
    const QStringList words = rows(store, "words_all_1", "word, friquency");
    EXPECT_TRUE(words.contains(u8("мама|3"))) << words.join(' ').toStdString();
    EXPECT_TRUE(words.contains(u8("окно|2")));
    EXPECT_TRUE(words.contains(u8("кот|2")));
    EXPECT_GT(rows(store, "pares_1").size(), 10);
    EXPECT_FALSE(rows(store, "network_1").isEmpty());
    EXPECT_EQ(rows(store, "sentences_1", "sentence").first(), u8("Мама мыла раму. "));
    EXPECT_EQ(rows(store, "ProccessedTexts", "name").first().trimmed(), "mama.txt");
    EXPECT_EQ(rows(store, "Categories", "name").first().trimmed(), u8("Проза"));
    EXPECT_EQ(store.queryInt("SELECT count(*) FROM [Connect] WHERE categoryId=1 AND textId=1"), 1);

    // A file that is not text is refused and not registered.
    const QString pdf = db.folder() + "/paper.txt";
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    }
    const BatchRun refused =
        batch(database, db.folder(), {"analyse", "--save", db.folder() + "/out", pdf});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("PDF")) << refused.err.toStdString();
    EXPECT_EQ(store.queryInt("SELECT count(*) FROM ProccessedTexts"), 1);

    // A result as CSV, named by its Results id or by its table.
    const QString csv = db.folder() + "/sentences.csv";
    const BatchRun exported =
        batch(database, db.folder(), {"export", "--format", "csv", "--result", "3", "--save", csv});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              u8("id,sentence\r\n1,Мама мыла раму. \r\n2,\" Папа читал газету, а мама мыла "
                 "окно.  \"\r\n3,  Кот спал на окне. \r\n4, Мама любила кота.   \r\n"));
    EXPECT_EQ(batch(database, db.folder(),
                    {"export", "--format", "csv", "--table", "network_1", "--save", csv})
                  .exitCode,
              0);
    EXPECT_EQ(
        batch(database, db.folder(), {"export", "--format", "csv", "--result", "99", "--save", csv})
            .exitCode,
        1);
}
