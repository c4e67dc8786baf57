#include <gtest/gtest.h>

#include <QDate>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "store/Schema.h"
#include "store/Store.h"

using namespace quillon;
using namespace quillon::store;

namespace {

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_ = std::make_unique<Store>(Settings::sqlite(path()));
    }
    QString path() const { return dir_.filePath(QStringLiteral("sub/textprocessing_db.sqlite")); }
    QTemporaryDir dir_;
    std::unique_ptr<Store> store_;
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

TEST_F(StoreTest, TwoConnectionsNeverShareAnId) {
    store_->ensureRegistry();
    constexpr int kEach = 40;
    auto worker = [this](int textId) {
        return QThread::create([this, textId] {
            Store other(Settings::sqlite(path()));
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
}

}  // namespace
