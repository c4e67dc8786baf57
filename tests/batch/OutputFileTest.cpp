// A file quillon-batch cannot write is refused in the program's own words:
// here each command's output file is an existing folder. The system's own
// English text never reaches the message.

#include <gtest/gtest.h>

#include <QDir>

#include "store/Schema.h"
#include "store/Store.h"
#include "store/TextRegistry.h"
#include "tests/support/BatchRun.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;
using quillon::testing::TempDatabase;

// Two texts are registered, each with its own words table and result. Then, for each command, a
// folder is created at the exact path the command would write, and the test checks how the tool
// refuses it.
TEST(BatchOutputFiles, AFolderInTheWayIsNamedInRussian) {
    TempDatabase db;
    store::Store& store = db.store();
    store.ensureRegistry();
    QList<int> vocabularies;
    // Each text t gets the table words_all_t with two rows. The second row carries t in its third
    // column, so the two vocabularies differ: text 1 has 3 and 1 there, text 2 has 3 and 2.
    for (int text = 1; text <= 2; ++text) {
        store::registerText(store, QStringLiteral("t%1.txt").arg(text));
        const QString table = QStringLiteral("words_all_%1").arg(text);
        store.ensureTable(table, store::schema::kWordsColumns);
        store.exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'мама', 3, 1, 0.5), "
                                  "(2, 'рама', %2, 1, 0.5)")
                       .arg(table)
                       .arg(text));
        // The ids from registerResult become the --result value and the positional arguments;
        // vocabularies[0] belongs to text 1.
        vocabularies << store.registerResult(table, text, store::KindWordsAll);
    }
    const QString a = QString::number(vocabularies[0]), b = QString::number(vocabularies[1]);
    const QDir out(db.folder());
    // For unite and keywords, the --save value is a prefix glued to the generated name with no
    // separator, so the prefix out/u gives out/uunion1_words_all_1_2.unn.
    const struct {
        QStringList args;
        QString inTheWay;  // the file the command writes, made a folder
    } cases[] = {
        {{"export", "--format", "csv", "--result", a, "--save", out.filePath("words.csv")},
         out.filePath("words.csv")},
        {{"unite", "--words", "--save", out.filePath("u"), a, b},
         out.filePath("uunion1_words_all_1_2.unn")},
        {{"keywords", "--save", out.filePath("k"), a, b}, out.filePath("kkeywords_1_2.csv")},
    };
    for (const auto& c : cases) {
        // Creating the folder where the output file belongs makes the write fail; ASSERT stops the
        // test if the folder cannot be made.
        ASSERT_TRUE(QDir().mkpath(c.inTheWay));
        quillon::testing::BatchCall call;
        // The child process gets the temporary database and runs in its folder, so relative paths
        // and results resolve there.
        call.database = db.value();
        call.folder = db.folder();
        const quillon::testing::BatchRun run =
            quillon::testing::runBatch(QStringLiteral(QUILLON_BATCH), c.args, call);
        // On failure, the command line and both captured streams are printed to show what the tool
        // actually did.
        EXPECT_EQ(run.exitCode, 1) << c.args.join(' ').toStdString() << '\n'
                                   << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.inTheWay)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("это папка"))) << run.err.toStdString();
        // A case-insensitive "directory" would only appear if the system's English error text
        // leaked into the message.
        EXPECT_FALSE(run.err.contains(QStringLiteral("directory"), Qt::CaseInsensitive))
            << run.err.toStdString();
    }
}
