// Ctrl+C to quillon-batch's export and search while they are busy with one
// long table or statement: they stop with exit code 130 and leave no file
// behind. The tables are generated in the test database, big enough that
// the command is still running when the signal comes.

#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <functional>

#include "store/Schema.h"
#include "store/Store.h"
#include "store/TextRegistry.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;
using quillon::testing::TempDatabase;

namespace {

// Fills table (made with columns) with rows 1..n by one statement; select
// gives the values of row x after "SELECT x, ".
void generate(store::Store& store, const QString& table, const QString& columns, int n,
              const QString& select) {
    store.ensureTable(table, columns);
    store.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                              "WHERE x < %1) INSERT INTO %2 SELECT x, %3 FROM c")
                   .arg(n)
                   .arg(table, select));
}

// Starts quillon-batch on the test database.
void start(QProcess& process, const TempDatabase& db, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLON_DATABASE"), db.value());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(db.folder());
    process.start(QStringLiteral(QUILLON_BATCH), args);
    ASSERT_TRUE(process.waitForStarted());
}

// Waits (up to a minute) until ready() or the process ends; true when ready.
template <typename Ready>
bool waitUntil(QProcess& process, Ready ready) {
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (process.state() == QProcess::NotRunning || timer.elapsed() > 60000) {
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

// Sends Ctrl+C's signal and expects exit code 130.
void interrupt(QProcess& process) {
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Прервано пользователем"))) << err.toStdString();
}

// A one-sentence text in Windows-1251 in the database's folder; empty when
// it cannot be written.
QString shortText(const TempDatabase& db) {
    const QString text = db.folder() + QStringLiteral("/short.txt");
    QFile file(text);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("\xcc\xe0\xec\xe0 \xec\xfb\xeb\xe0 \xf0\xe0\xec\xf3.\n") <
            0) {  // Мама мыла раму.
        return QString();
    }
    return text;
}

// Starts the analysis of text, whose log (on standard output) tells a wait
// for the write lock; returns whether the log has told one yet.
std::function<bool()> startAnalysisTellingWaits(QProcess& process, const TempDatabase& db,
                                                const QString& text) {
    const QString log = db.folder() + QStringLiteral("/log.txt");
    process.setStandardOutputFile(log);
    start(process, db, {"analyse", "--jobs", "1", "--save", db.folder() + "/out", text});
    return [log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) &&
               QString::fromUtf8(file.readAll()).contains(QStringLiteral("Ожидание"));
    };
}

}  // namespace

// The CSV export polls Ctrl+C row by row and removes the file it began.
TEST(BatchInterrupt, CsvExportStopsAndRemovesItsFile) {
    TempDatabase db;
    store::Store& store = db.store();
    store.ensureRegistry();
    const int textId = store::registerText(store, QStringLiteral("big.txt"));
    generate(store, QStringLiteral("sentences_1"), store::schema::kSentencesColumns, 1500000,
             QStringLiteral("'Предложение номер ' || x"));
    const int resultId =
        store.registerResult(QStringLiteral("sentences_1"), textId, store::KindSentences);
    const QString csv = db.folder() + QStringLiteral("/sentences.csv");

    QProcess process;
    start(process, db,
          {"export", "--format", "csv", "--result", QString::number(resultId), "--save", csv});
    ASSERT_TRUE(waitUntil(process, [&] { return QFileInfo(csv).size() > 0; }))
        << "the export ended before it was interrupted";
    interrupt(process);
    EXPECT_FALSE(QFileInfo::exists(csv));
}

// The search is stopped inside its statements (here the connections of a
// word with a million of them) and writes neither of its files.
TEST(BatchInterrupt, SearchStopsInsideItsStatements) {
    TempDatabase db;
    store::Store& store = db.store();
    store.ensureRegistry();
    const int textId = store::registerText(store, QStringLiteral("big.txt"));
    const struct {
        QString table;
        const QString& columns;
        int rows;
        QString select;
        store::ResultKind kind;
    } tables[] = {
        {"sentences_1", store::schema::kSentencesColumns, 10, "'s' || x", store::KindSentences},
        {"pares_1", store::schema::kParesColumns, 10, "'a', 'b', 0, 1, x - 1", store::KindPares},
        {"words_network_1", store::schema::kWordsColumns, 1000000, "'w' || x, 1, 1, 0",
         store::KindWordsNetwork},
        {"network_1", store::schema::kNetworkColumns, 1000000, "'мама', 'w' || x, 1",
         store::KindNetwork},
    };
    for (const auto& t : tables) {
        generate(store, t.table, t.columns, t.rows, t.select);
        store.registerResult(t.table, textId, t.kind);
    }
    const QString save = db.folder() + QStringLiteral("/out.frq");

    QProcess process;
    start(process, db, {"search", "--save", save, "big.txt", QStringLiteral("мама")});
    // The search has begun once it made the index of the pairs it reads first.
    const QString indexCount =
        store.settings().kind == store::Settings::Kind::Sqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'pares_1_word2Id'")
            : QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = 'pares_1_word2id'");
    ASSERT_TRUE(waitUntil(process, [&] { return store.queryInt(indexCount) > 0; }))
        << "the search ended before it was interrupted";
    interrupt(process);
    EXPECT_FALSE(QFileInfo::exists(db.folder() + QStringLiteral("/out_search.sen")));
    EXPECT_FALSE(QFileInfo::exists(db.folder() + QStringLiteral("/out_search.wrd")));
}

// Ctrl+C while the command waits for another process's write lock on the
// embedded database gives the wait up at once, instead of waiting for the
// other process to finish; nothing of the text is registered.
TEST(BatchInterrupt, AWaitForAnotherProcesssLockEndsAtCtrlC) {
    TempDatabase db;
    if (db.settings().kind != store::Settings::Kind::Sqlite) {
        GTEST_SKIP() << "the server keeps its own lock queue";
    }
    store::Store& store = db.store();
    store.ensureRegistry();
    const QString text = shortText(db);
    ASSERT_FALSE(text.isEmpty());
    store.begin();  // the lock is held until the end of the test
    QProcess process;
    const auto told = startAnalysisTellingWaits(process, db, text);
    ASSERT_TRUE(waitUntil(process, told)) << "the command did not wait";
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const bool ended = process.waitForFinished(10000);
    store.rollback();
    ASSERT_TRUE(ended) << "Ctrl+C did not end the wait";
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(!store.tableExists(store::schema::kProccessedTexts) ||
                store.queryInt(QStringLiteral("SELECT count(*) FROM ProccessedTexts")) == 0);
}

// On a server the lock is waited for as the server decides; Ctrl+C during the
// wait gives the write up once the lock is free: the text is not registered
// after the command was told to stop.
TEST(BatchInterrupt, CtrlCDuringAServersLockWaitWritesNothing) {
    TempDatabase db;
    if (db.settings().kind != store::Settings::Kind::Postgres) {
        GTEST_SKIP() << "the embedded database gives the wait up at once";
    }
    store::Store& store = db.store();
    store.ensureRegistry();
    const QString text = shortText(db);
    ASSERT_FALSE(text.isEmpty());
    store.begin();  // takes the lock of Quillon's writers
    QProcess process;
    const auto told = startAnalysisTellingWaits(process, db, text);
    const bool waited = waitUntil(process, told);
    if (waited) {
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        QThread::msleep(300);
    }
    store.rollback();
    ASSERT_TRUE(waited) << "the command did not wait";
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(!store.tableExists(store::schema::kProccessedTexts) ||
                store.queryInt(QStringLiteral("SELECT count(*) FROM ProccessedTexts")) == 0);
}
