#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>

#include "core/CommandSink.h"
#include "store/DatabaseError.h"
#include "store/ResultTable.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;
using namespace quillon::store;

namespace {

class StoreTest : public ::testing::Test {
  protected:
    quillon::testing::TempDatabase database_;
    Store* store_ = &database_.store();
};

TEST_F(StoreTest, EnsureTableCreatesThenEmptiesAndNumbersFromOne) {
    EXPECT_FALSE(store_->tableExists(QStringLiteral("words_all_1")));
    EXPECT_EQ(store_->ensureTable(QStringLiteral("words_all_1"), schema::kWordsColumns), 0);
    EXPECT_TRUE(store_->tableExists(QStringLiteral("WORDS_ALL_1")));  // names ignore case
    for (int i = 0; i < 3; ++i) {
        const int id = store_->nextId(QStringLiteral("words_all_1"));
        EXPECT_EQ(id, i + 1);
        store_->exec(
            QStringLiteral("INSERT INTO words_all_1 (id, word, friquency, type, norm_friq) "
                           "VALUES (?, ?, ?, ?, ?);"),
            {id, QStringLiteral("w"), 1, 300, 0.25});
    }
    // A type above 255 and a word longer than 30 characters are stored as they are.
    const QString longWord(45, QChar(0x0436));
    store_->exec(QStringLiteral("UPDATE words_all_1 SET word=? WHERE id=1"), {longWord});
    EXPECT_EQ(store_->queryText(QStringLiteral("SELECT word FROM words_all_1 WHERE id=1")),
              longWord);
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT type FROM words_all_1 WHERE id=2")), 300);

    // A second run empties the table and numbers from 1 again.
    EXPECT_EQ(store_->ensureTable(QStringLiteral("words_all_1"), schema::kWordsColumns), 0);
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT count(*) FROM words_all_1")), 0);
    EXPECT_EQ(store_->nextId(QStringLiteral("words_all_1")), 1);
}

TEST_F(StoreTest, LookupIndexesLastUntilTheTableIsRefilled) {
    const QString table = QStringLiteral("pares_1");
    const auto indexes = [&] {
        QSqlQuery list = store_->exec(store_->dialect().secondaryIndexesQuery(), {table});
        int n = 0;
        while (list.next()) {
            ++n;
        }
        return n;
    };
    store_->ensureTable(table, schema::kParesColumns);
    store_->ensureIndex(table, QStringLiteral("word1Id"));
    store_->ensureIndex(table, QStringLiteral("word1Id"));  // an existing index is kept
    store_->ensureIndex(table, QStringLiteral("word2Id"));
    EXPECT_EQ(indexes(), 2);
    EXPECT_THROW(store_->ensureIndex(table, QStringLiteral("word1Id); DROP TABLE x;--")), Error);
    store_->ensureTable(table, schema::kParesColumns);
    EXPECT_EQ(indexes(), 0);
}

TEST_F(StoreTest, RegistrationHappensOnce) {
    store_->ensureRegistry();
    store_->ensureRegistry();  // an existing registry is kept
    EXPECT_EQ(store_->registerResult(QStringLiteral("words_all_1"), 1, KindWordsAll), 1);
    EXPECT_EQ(store_->registerResult(QStringLiteral("words_network_1"), 1, KindWordsNetwork), 2);
    EXPECT_EQ(store_->registerResult(QStringLiteral("words_all_1"), 1, KindWordsAll), 1);
    EXPECT_EQ(store_->registerUnion(QStringLiteral("union1_1"), KindUnionWords, 1, 2), 3);
    EXPECT_EQ(store_->registerUnion(QStringLiteral("union1_1"), KindUnionWords, 1, 2), 3);
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT count(*) FROM Results")), 3);
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT textId FROM Results WHERE id=3")), -1);
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT operId FROM Results WHERE id=3")), 1);
}

TEST_F(StoreTest, QuotesInValuesAreData) {
    store_->createTableIfMissing(schema::kProccessedTexts, schema::kProccessedTextsColumns);
    const QStringList names = {QStringLiteral("O'Brien.txt"),
                               QStringLiteral("x'); DROP TABLE Results; --"),
                               QString::fromUtf8("«кавычки» \"двойные\"")};
    int id = 0;
    for (const QString& name : names) {
        ++id;
        store_->exec(QStringLiteral("INSERT INTO ProccessedTexts (id, name, sdate, description) "
                                    "VALUES (?, ?, ") +
                         store_->currentDate() + QStringLiteral(", '')"),
                     {id, name});
        EXPECT_EQ(
            store_->queryInt(QStringLiteral("SELECT id FROM ProccessedTexts WHERE name=?"), {name}),
            id);
    }
    EXPECT_EQ(store_->queryText(QStringLiteral("SELECT sdate FROM ProccessedTexts WHERE id=1")),
              QDate::currentDate().toString(Qt::ISODate));
}

TEST_F(StoreTest, OnlyPlainIdentifiersReachStatementText) {
    for (const char* bad : {"", "1abc", "a b", "x;DROP TABLE Results", "t'", "words-all"}) {
        EXPECT_FALSE(Store::isPlainIdentifier(QString::fromLatin1(bad))) << bad;
        EXPECT_THROW(store_->ensureTable(QString::fromLatin1(bad), schema::kSentencesColumns),
                     Error);
    }
    EXPECT_TRUE(Store::isPlainIdentifier(QStringLiteral("union3_12")));
}

TEST_F(StoreTest, ErrorsCarryTheDriverMessageAndRollBack) {
    store_->ensureRegistry();
    try {
        store_->exec(QStringLiteral("SELECT nosuchcolumn FROM Results"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nosuchcolumn")));
    }
    try {
        Transaction tx(*store_);
        store_->registerResult(QStringLiteral("sentences_1"), 1, KindSentences);
        throw Error(QStringLiteral("stop"));
    } catch (const Error&) {
    }
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT count(*) FROM Results")), 0);
}

// What the error log received while it lived.
class LogCapture {
  public:
    LogCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; });
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }

  private:
    QtMessageHandler previous_;
};

// A full disk (here SQLite's page limit, which fails the same way) is told in
// Russian with the database's folder; the statement goes to the error log
// only, and the write-ahead log is emptied after the failed transaction.
TEST(StoreErrors, FullDiskIsToldInRussianAndLeavesNoLog) {
    QTemporaryDir dir;
    const QString path = dir.filePath("disk/db.sqlite");
    Store store(Settings::sqlite(path));
    store.ensureTable(QStringLiteral("sentences_1"), schema::kSentencesColumns);
    store.exec(QStringLiteral("PRAGMA max_page_count = %1")
                   .arg(store.queryInt(QStringLiteral("PRAGMA page_count")) + 4));
    ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
    LogCapture log;
    try {
        Transaction tx(store);
        for (int id = 1; id <= 200; ++id) {
            store.exec(QStringLiteral("INSERT INTO sentences_1 (id, sentence) VALUES (?, ?)"),
                       {id, QString(2000, QChar(0x0436))});
        }
        tx.commit();
        FAIL() << "the database never filled up";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("нет места"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QFileInfo(path).absolutePath()));
        EXPECT_FALSE(e.message().contains(QStringLiteral("INSERT")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("full")));
    }
    EXPECT_TRUE(log.lines().join('\n').contains(QStringLiteral("INSERT INTO sentences_1")));
    EXPECT_EQ(QFileInfo(path + "-wal").size(), 0);
    EXPECT_EQ(store.queryInt(QStringLiteral("SELECT count(*) FROM sentences_1")), 0);
}

// The causes a user can act on are named in Russian, on both databases; any
// other failure keeps the driver's short text. Never a statement.
TEST(StoreErrors, CausesAreNamedInRussian) {
    const Settings lite = Settings::sqlite(QStringLiteral("/data/q/db.sqlite"));
    Settings server = Settings::parse(QStringLiteral("postgresql://anna@dbhost:5432/texts"));
    const struct {
        DatabaseCause cause;
        const char* words;
    } sqliteCases[] = {
        {sqliteCause(13), "нет места для базы данных (папка /data/q)"},
        {sqliteCause(10 | (3 << 8), ENOSPC), "нет места"},
        {sqliteCause(3), "Нет прав доступа"},
        {sqliteCause(8), "только для чтения"},
        {sqliteCause(11), "повреждена"},
        {sqliteCause(26), "повреждена"},
        {sqliteCause(5), "заблокирована"},
        {sqliteCause(6), "заблокирована"},
    };
    for (const auto& c : sqliteCases) {
        EXPECT_TRUE(databaseMessage(c.cause, lite, "x").contains(QString::fromUtf8(c.words)))
            << databaseMessage(c.cause, lite, "x").toStdString();
    }
    const struct {
        const char* sqlstate;
        const char* driverText;
        const char* words;
    } serverCases[] = {
        {"53100", "could not extend file", "нет места на диске"},
        {"42501", "permission denied for table t", "Нет прав"},
        {"XX001", "invalid page in block", "повреждена"},
        {"55P03", "could not obtain lock", "заблокирована"},
        {"08006", "connection failure", "Сервер базы данных недоступен"},
        {"", "server closed the connection unexpectedly", "Сервер базы данных недоступен"},
        {"42P01", "relation \"x\" does not exist", "relation \"x\" does not exist"},
    };
    for (const auto& c : serverCases) {
        const QString message = databaseMessage(
            postgresCause(QString::fromLatin1(c.sqlstate), QString::fromUtf8(c.driverText)), server,
            QString::fromUtf8(c.driverText));
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.words))) << message.toStdString();
    }
}

// A statement that fails shows its cause, never its text, on both databases;
// the server's notices never reach the terminal.
TEST_F(StoreTest, StatementsGoToTheLogOnlyAndNoticesAreQuiet) {
    store_->ensureRegistry();
    {
        LogCapture log;
        try {
            store_->exec(QStringLiteral("INSERT INTO Results (nosuchcolumn) VALUES (1)"));
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_FALSE(e.message().contains(QStringLiteral("INSERT")))
                << e.message().toStdString();
        }
        EXPECT_TRUE(log.lines().join('\n').contains(QStringLiteral("INSERT INTO Results")));
    }
    QTemporaryDir dir;
    const QString errors = dir.filePath("stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int file = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    for (int i = 0; i < 2; ++i) {
        store_->ensureIndex(QStringLiteral("Results"), QStringLiteral("name"));
    }
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QFile written(errors);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray());
}

// A database that cannot be opened says why, in Russian, with its path.
TEST(StoreErrors, DatabasesThatCannotBeOpenedSayWhy) {
    QTemporaryDir dir;
    const QString loop = dir.filePath("loop.sqlite");
    ASSERT_EQ(::symlink("loop2.sqlite", QFile::encodeName(loop).constData()), 0);
    ASSERT_EQ(::symlink("loop.sqlite", QFile::encodeName(dir.filePath("loop2.sqlite")).constData()),
              0);
    const QString notDatabase = dir.filePath("text.sqlite");
    {
        QFile f(notDatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    const QString folder = dir.filePath("folder.sqlite");
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct {
        QString path;
        const char* words;
    } cases[] = {
        {loop, "символические ссылки образуют цикл"},
        {notDatabase, "поврежден"},
        {folder, "это папка"},
    };
    // A file another process kept locked for longer than the wait.
    {
        const QString locked = dir.filePath("locked.sqlite");
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        LogCapture log;
        const QString message = openError(Settings::sqlite(locked),
                                          QSqlError(QString(), QStringLiteral("database is locked"),
                                                    QSqlError::StatementError, QStringLiteral("5")))
                                    .message();
        EXPECT_TRUE(message.contains(QStringLiteral("заблокирована другим процессом")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(locked)) << message.toStdString();
    }
    // A server that does not answer.
    try {
        Store store(Settings::parse(QStringLiteral("postgresql://anna@127.0.0.1:1/texts")));
        ADD_FAILURE() << "connected";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Сервер базы данных недоступен")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("127.0.0.1:1/texts")));
    }
    for (const auto& c : cases) {
        try {
            Store store(Settings::sqlite(c.path));
            store.ensureRegistry();
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.words)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.path)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("unable")))
                << e.message().toStdString();
        }
    }
}

// A server that refuses the connection says why: a name it does not know is
// not an unreachable server, nor is a refused sign-in; a server gone away
// is unreachable.
TEST(StoreErrors, ServerRefusalsSayWhy) {
    const Settings server = Settings::parse(QStringLiteral("postgresql://anna@dbhost:5432/texts"));
    const struct {
        const char* driverText;
        const char* words;
    } cases[] = {
        {"connection to server at \"dbhost\", port 5432 failed: Connection refused",
         "Сервер базы данных недоступен"},
        {"connection to server at \"dbhost\", port 5432 failed: FATAL:  database \"texts\" "
         "does not exist",
         "нет такой базы данных или пользователя"},
        {"connection to server at \"dbhost\", port 5432 failed: FATAL:  role \"anna\" does "
         "not exist",
         "нет такой базы данных или пользователя"},
        {"connection to server at \"dbhost\", port 5432 failed: FATAL:  password "
         "authentication failed for user \"anna\"",
         "не принял вход"},
    };
    // A statement on a connection the driver closed when the server went
    // away fails without any text.
    {
        LogCapture log;
        const QString message =
            databaseError(server, QSqlError(), QStringLiteral("UPDATE t SET a = 1")).message();
        EXPECT_TRUE(message.contains(QStringLiteral("Сервер базы данных недоступен")))
            << message.toStdString();
    }
    for (const auto& c : cases) {
        const QSqlError error(QStringLiteral("QPSQL: Unable to connect"),
                              QString::fromUtf8(c.driverText), QSqlError::ConnectionError);
        LogCapture log;
        const QString message = openError(server, error).message();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.words))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("dbhost:5432/texts"))) << message.toStdString();
    }
}

// A server that takes the connection and never answers is given up after a
// while, as unreachable, instead of being waited for for ever. The
// connection is tried in a child process, so that a wait that does not end
// fails the test instead of hanging it.
TEST(StoreErrors, AServerThatNeverAnswersIsGivenUp) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);  // connections wait in the backlog, unanswered
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const QString url =
        QStringLiteral("postgresql://anna@127.0.0.1:%1/texts").arg(ntohs(address.sin_port));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::unsetenv("PGCONNECT_TIMEOUT");
        try {
            Store store(Settings::parse(url));
            ::_exit(2);
        } catch (const Error& e) {
            ::_exit(e.message().contains(QStringLiteral("Сервер базы данных недоступен")) ? 0 : 3);
        }
    }
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ::close(listener);
            FAIL() << "still waiting for the server after a minute";
        }
        QThread::msleep(50);
    }
    ::close(listener);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);  // 2: connected; 3: another message
}

// A sink whose user asks to stop a moment after the command began.
class StopSoon : public NullSink {
  public:
    bool cancelled() const override {
        return std::chrono::steady_clock::now() - start_ > std::chrono::milliseconds(200);
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// "Отмена" and Ctrl+C stop a single long statement while a CancelWatch
// lives, on both databases; the store stays usable.
TEST_F(StoreTest, ACancelWatchStopsALongStatement) {
    const QString endless = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
        "SELECT count(*) FROM c");
    const StopSoon sink;
    {
        CancelWatch watch(*store_, sink);
        EXPECT_THROW(store_->exec(endless), Cancelled);
    }
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT 1 + 1")), 2);
}

TEST_F(StoreTest, TwoConnectionsNeverShareAnId) {
    store_->ensureRegistry();
    constexpr int kEach = 40;
    auto worker = [this](int textId) {
        return QThread::create([this, textId] {
            Store other(database_.settings());
            for (int i = 0; i < kEach; ++i) {
                other.registerResult(QStringLiteral("words_all_%1").arg(i), textId, KindWordsAll);
            }
        });
    };
    std::unique_ptr<QThread> a(worker(1)), b(worker(2));
    a->start();
    b->start();
    a->wait();
    b->wait();
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT count(*) FROM Results")), 2 * kEach);
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT count(DISTINCT id) FROM Results")),
              2 * kEach);
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT MAX(id) FROM Results")), 2 * kEach);
}

// A statement left unfinished holds a read snapshot; once another
// connection has written, that snapshot is stale. The write still begins
// (the snapshot is ended and the lock taken again) and sees the other's
// writes, instead of retrying for ever.
TEST_F(StoreTest, AWriteBeginsAfterAReadLeftOpenWhileAnotherConnectionWrote) {
    store_->ensureRegistry();
    store_->ensureTable(QStringLiteral("words_all_1"), schema::kWordsColumns);
    {
        Transaction tx(*store_);
        for (int id = 1; id <= 600; ++id) {
            store_->exec(QStringLiteral("INSERT INTO words_all_1 VALUES (?, 'w', 1, 1, 0.5)"),
                         {id});
        }
        tx.commit();
    }
    QSqlQuery open = store_->exec(QStringLiteral("SELECT id FROM words_all_1 ORDER BY id"));
    ASSERT_TRUE(open.next());
    {
        Store other(database_.settings());
        other.ensureTable(QStringLiteral("union1_words_all_1_1"), schema::kWordsColumns);
        other.registerUnion(QStringLiteral("union1_words_all_1_1"), 8, 1, 1);
    }
    const int id = store_->registerResult(QStringLiteral("words_all_1"), 1, KindWordsAll);
    EXPECT_EQ(id, 2);
    EXPECT_TRUE(store_->tableExists(QStringLiteral("union1_words_all_1_1")));
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT count(*) FROM union1_words_all_1_1")), 0);
}

// Waiting for another connection's write lock is told once and ends with
// Cancelled when the wait is cancelled (SQLite: the server decides on
// PostgreSQL).
TEST_F(StoreTest, AWaitForTheWriteLockIsToldAndCanBeCancelled) {
    if (database_.settings().kind != Settings::Kind::Sqlite) {
        GTEST_SKIP() << "the server keeps its own lock queue";
    }
    store_->ensureRegistry();
    Store other(database_.settings());
    other.begin();
    QStringList told;
    int asked = 0;
    store_->setWaitNotice([&](const QString& text) { told << text; });
    store_->setWaitCancelled([&] { return ++asked == 2; });
    EXPECT_THROW(store_->registerResult(QStringLiteral("words_all_1"), 1, KindWordsAll), Cancelled);
    EXPECT_EQ(told, QStringList{Store::waitText()});
    EXPECT_EQ(asked, 2);
    other.rollback();
    // The store goes on: the next write begins at once.
    EXPECT_EQ(store_->registerResult(QStringLiteral("words_all_1"), 1, KindWordsAll), 1);
}

TEST(Store, CreatesTheFolderOfANewSqliteFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/textprocessing_db.sqlite"));
    Store store(Settings::sqlite(path));
    store.ensureRegistry();
    EXPECT_TRUE(QFileInfo::exists(path));
}

// A guard left by an exception: RollBack keeps nothing, KeepWritten keeps the
// rows written before the failure.
TEST_F(StoreTest, TransactionFailurePolicies) {
    const struct {
        Transaction::OnFailure policy;
        int rowsKept;
    } cases[] = {{Transaction::OnFailure::RollBack, 0}, {Transaction::OnFailure::KeepWritten, 2}};
    for (const auto& c : cases) {
        store_->ensureTable(QStringLiteral("sentences_1"), schema::kSentencesColumns);
        try {
            Transaction tx(*store_, c.policy);
            for (int id : {1, 2}) {
                store_->exec(QStringLiteral("INSERT INTO sentences_1 (id, sentence) VALUES (?, ?)"),
                             {id, QStringLiteral("s")});
            }
            store_->exec(QStringLiteral("INSERT INTO sentences_1 (nosuchcolumn) VALUES (1)"));
            tx.commit();
        } catch (const Error&) {
        }
        EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT count(*) FROM sentences_1")), c.rowsKept);
    }
}

// Every result table is filled through its own column list's names, in order.
TEST_F(StoreTest, ResultTablesTakeTheirColumnsFromTheSchema) {
    const struct {
        const QString& columns;
        QStringList names;
    } cases[] = {
        {schema::kWordsColumns, {"id", "word", "friquency", "type", "norm_friq"}},
        {schema::kSentencesColumns, {"id", "sentence"}},
        {schema::kParesColumns,
         {"id", "word1Id", "word2Id", "word1InSent", "word2InSent", "predlId"}},
        {schema::kNetworkColumns, {"id", "word1Id", "word2Id", "weight"}},
        {schema::kWordsFriquencyColumns, {"id", "friquency", "wordsnumber"}},
        {schema::kUnion2Columns, {"id", "word", "type"}},
        {schema::kResultsColumns,
         {"id", "name", "textId", "typeId", "parent1Id", "parent2Id", "operId"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(schema::columnNames(c.columns), c.names) << c.columns.toStdString();
    }

    // Filled in two parts, numbered on, registered once.
    ResultTable table(*store_, QStringLiteral("sentences_7"), schema::kSentencesColumns);
    for (int part = 0; part < 2; ++part) {
        table.fill([](RowWriter& insert, int lastId) {
            const BoundText text(QStringLiteral("s"));
            insert.setInt(0, lastId + 1);
            insert.setText(1, text);
            insert.insert();
        });
    }
    EXPECT_EQ(table.registerFor(7, KindSentences), table.registerFor(7, KindSentences));
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT MAX(id) FROM sentences_7")), 2);
    EXPECT_EQ(store_->queryInt(QStringLiteral("SELECT count(*) FROM Results")), 1);
}

TEST(Settings, ParsesPathsAndUrls) {
    const Settings s = Settings::parse(QStringLiteral("/tmp/x.sqlite"));
    EXPECT_EQ(s.kind, Settings::Kind::Sqlite);
    const Settings p =
        Settings::parse(QStringLiteral("postgresql://u:p%40ss@db.local:6543/textprocessing_db"));
    EXPECT_EQ(p.kind, Settings::Kind::Postgres);
    EXPECT_EQ(p.host, QStringLiteral("db.local"));
    EXPECT_EQ(p.port, 6543);
    EXPECT_EQ(p.password, QStringLiteral("p@ss"));
    EXPECT_EQ(p.databaseName, QStringLiteral("textprocessing_db"));
    EXPECT_THROW(Settings::parse(QStringLiteral("postgresql://nohost")), Error);

    // The password from a file of its own; the socket folder as the host.
    QTemporaryDir dir;
    QFile secret(dir.filePath(QStringLiteral("pw")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("s3cr:et@\nsecond line\n");
    secret.close();
    const Settings f = Settings::parse(
        QStringLiteral("postgresql://anna@db:5433/q?password_file=") + secret.fileName());
    EXPECT_EQ(f.password, QStringLiteral("s3cr:et@"));
    EXPECT_EQ(f.user, QStringLiteral("anna"));
    const Settings peer =
        Settings::parse(QStringLiteral("postgresql:///quillon?host=%2Frun%2Fpostgresql"));
    EXPECT_EQ(peer.host, QStringLiteral("/run/postgresql"));
    EXPECT_TRUE(peer.user.isEmpty());
    EXPECT_TRUE(peer.password.isEmpty());
    EXPECT_THROW(Settings::parse(QStringLiteral("postgresql://h/q?password_file=/no/such")), Error);
    EXPECT_THROW(Settings::parse(QStringLiteral("postgresql://h/q?pasword=x")), Error);
}

}  // namespace
