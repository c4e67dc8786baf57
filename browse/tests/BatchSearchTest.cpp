// quillon-batch search end to end: a small real text analysed with the
// shipped dictionary and the real library, then searched; the two files are
// checked against the plain form of the search statements run on the same
// database.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include "core/Cp1251.h"
#include "tests/support/BatchRun.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

BatchRun batch(const QString& database, const QString& folder, const QStringList& args) {
    return runBatch(QStringLiteral(QUILLON_BATCH), args, {database, folder});
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

TEST(BatchSearch, WritesBothFilesOfAnAnalysedText) {
    TempDatabase db;
    const QString database = db.value();  // the tool opens the test database itself
    const QString text = db.folder() + "/mama.txt";
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            toCp1251(u8("Мама мыла раму. Папа читал газету, а мама мыла окно.\r\n"
                        "Кот спал на окне. Мама любила кота, а кот любил маму.\r\n")));
    }
    const QString save = db.folder() + "/out.frq";
    ASSERT_EQ(batch(database, db.folder(), {"analyse", "--save", save, text}).exitCode, 0);

    const BatchRun run =
        batch(database, db.folder(), {"search", "--save", save, "mama.txt", u8("мамой")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(u8("Найдено примеров: 3, связей: "))) << run.out.toStdString();

    // The statements as first written, with the word as a literal.
    store::Store& store = db.store();
    QByteArray sen;
    QSqlQuery examples = store.exec(
        u8("SELECT sentence FROM pares_1, sentences_1 WHERE (word1Id='мама' OR word2Id='мама') "
           "AND predlId+1=sentences_1.id GROUP BY sentence ORDER BY sentence;"));
    while (examples.next()) {
        sen += toCp1251(examples.value(0).toString()) + "\r\n\r\n";
    }
    QByteArray wrd;
    int connections = 0;
    QSqlQuery words = store.exec(
        u8("SELECT word FROM network_1, words_network_1 WHERE word1Id='мама' AND "
           "words_network_1.word=word2Id OR word2Id='мама' AND words_network_1.word=word1Id "
           "ORDER BY network_1.id, words_network_1.id;"));
    while (words.next()) {
        wrd += toCp1251(words.value(0).toString()) + "  \r\n";
        ++connections;
    }
    EXPECT_GT(connections, 3);
    EXPECT_EQ(readAll(db.folder() + "/out_search.sen"), sen);
    EXPECT_EQ(readAll(db.folder() + "/out_search.wrd"), wrd);

    // An unknown text name is refused with its name; a missing word is a usage error.
    const BatchRun unknown =
        batch(database, db.folder(), {"search", "--save", save, "other.txt", u8("мама")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("other.txt")) << unknown.err.toStdString();
    EXPECT_EQ(batch(database, db.folder(), {"search", "--save", save, "mama.txt"}).exitCode, 2);
}
