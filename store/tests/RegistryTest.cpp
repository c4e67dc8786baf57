// Text registration and accounts, on the test database.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "core/Error.h"
#include "store/Accounts.h"
#include "store/Store.h"
#include "store/TextRegistry.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;

namespace {

class StoreFixture : public ::testing::Test {
  protected:
    quillon::testing::TempDatabase database_;
    store::Store* store_ = &database_.store();
};

using TextRegistration = StoreFixture;

TEST_F(TextRegistration, SameNameKeepsItsIdAndRenewsTheDate) {
    EXPECT_EQ(store::registerText(*store_, "first.txt"), 1);  // creates ProccessedTexts
    EXPECT_EQ(store::registerText(*store_, "O'Hara \"x\".txt"), 2);
    store_->exec("UPDATE ProccessedTexts SET sdate='2001-02-03' WHERE id=1");
    EXPECT_EQ(store::registerText(*store_, "first.txt"), 1);
    EXPECT_EQ(store_->queryInt("SELECT count(*) FROM ProccessedTexts"), 2);
    EXPECT_EQ(QDate::fromString(store_->queryText("SELECT sdate FROM ProccessedTexts WHERE id=1"),
                                Qt::ISODate),
              QDate::currentDate());
    EXPECT_EQ(store_->queryText("SELECT name FROM ProccessedTexts WHERE id=2"), "O'Hara \"x\".txt");
    EXPECT_EQ(store_->queryText("SELECT description FROM ProccessedTexts WHERE id=2"), "");
    EXPECT_THROW(store::registerText(*store_, QString()), Error);
}

TEST(TextRegistrationNames, FileNameIsThePartAfterTheLastSeparator) {
    EXPECT_EQ(store::textFileName("/home/u/texts/a.txt"), "a.txt");
    EXPECT_EQ(store::textFileName("C:\\texts\\b.txt"), "b.txt");
    EXPECT_EQ(store::textFileName("c.txt"), "c.txt");
}

using AccountsTest = StoreFixture;

TEST_F(AccountsTest, LoginChecksTheHashedPassword) {
    EXPECT_EQ(store::accounts::count(*store_), 0);
    EXPECT_FALSE(store::accounts::check(*store_, "anna", "x"));  // no Users table yet
    const QString quoted = "O'Neil' OR '1'='1";
    EXPECT_EQ(store::accounts::create(*store_, " anna ", "секрет"), 1);
    EXPECT_EQ(store::accounts::create(*store_, quoted, "pa'ss"), 2);

    EXPECT_EQ(store::accounts::check(*store_, "anna", "секрет"), 1);
    EXPECT_EQ(store::accounts::check(*store_, quoted, "pa'ss"), 2);
    EXPECT_FALSE(store::accounts::check(*store_, "anna", "секрет2"));
    EXPECT_FALSE(store::accounts::check(*store_, "anna", ""));
    EXPECT_FALSE(store::accounts::check(*store_, "nobody", "секрет"));
    EXPECT_FALSE(store::accounts::check(*store_, "' OR 1=1 --", "x"));

    // Only the hash is stored.
    const QString stored = store_->queryText("SELECT pass FROM Users WHERE id=1");
    EXPECT_FALSE(stored.contains("секрет"));
    EXPECT_TRUE(stored.startsWith("$argon2"));
}

TEST_F(AccountsTest, MaintainingAccounts) {
    store::accounts::create(*store_, "anna", "one");
    store::accounts::create(*store_, "boris", "two");
    EXPECT_THROW(store::accounts::create(*store_, "anna", "other"), Error);
    EXPECT_THROW(store::accounts::create(*store_, "  ", "pw"), Error);
    EXPECT_THROW(store::accounts::create(*store_, "vera", ""), Error);
    EXPECT_THROW(store::accounts::createFirst(*store_, "vera", "pw"), Error);

    store::accounts::changePassword(*store_, "anna", "new");
    EXPECT_FALSE(store::accounts::check(*store_, "anna", "one"));
    EXPECT_EQ(store::accounts::check(*store_, "anna", "new"), 1);

    store::accounts::remove(*store_, "anna");
    EXPECT_THROW(store::accounts::remove(*store_, "anna"), Error);
    EXPECT_THROW(store::accounts::changePassword(*store_, "anna", "x"), Error);
    const std::vector<store::accounts::Account> left = store::accounts::list(*store_);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].login, "boris");
    EXPECT_EQ(store::accounts::create(*store_, "gleb", "three"), 3);
    // The id of a removed account is never given again, so a new account
    // cannot inherit its filings.
    store::accounts::remove(*store_, "gleb");
    EXPECT_EQ(store::accounts::create(*store_, "dina", "four"), 4);
}

// One rule for logins in every tool: trimmed, printable, at most 64
// characters; a refusal says why.
TEST_F(AccountsTest, LoginValidation) {
    const struct {
        QString login;
        const char* problem;  // a word of the refusal; nullptr: accepted
    } cases[] = {
        {"anna", nullptr},
        {QString(64, QChar(0x0436)), nullptr},
        {"O'Neil", nullptr},
        {"", "пуст"},
        {QString(65, 'a'), "64"},
        {"eve\nroot\t1", "печатн"},
        {"eve\x1b[31m", "печатн"},
        {"a\tb", "печатн"},
        // Symbols and emoji are printable (an emoji is two UTF-16 units);
        // format characters are not.
        {QString::fromUtf8("анна🙂"), nullptr},
        {QString::fromUtf8("☕ ♞"), nullptr},
        {QString::fromUtf8("a\u200Bb"), "печатн"},
        {QString::fromUtf8("\u202Eanna"), "печатн"},
    };
    for (const auto& c : cases) {
        const QString problem = store::accounts::loginProblem(c.login);
        if (!c.problem) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            continue;
        }
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << c.login.toStdString();
        try {
            store::accounts::create(*store_, c.login, "pw");
            ADD_FAILURE() << c.login.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), problem);
        }
    }
    // Blanks around a login are no part of it, in every tool.
    EXPECT_EQ(store::accounts::normalLogin(" anna \n"), "anna");
    EXPECT_TRUE(store::accounts::list(*store_).empty());
}

// A login is composed to NFC before it is checked or stored: «й» typed as
// one character or as «и» and a combining breve is one account. An emoji
// login is an account like any other.
TEST_F(AccountsTest, LoginsAreComposedAndMayHoldEmoji) {
    const QString composed = QString::fromUtf8("Андрей");
    const QString decomposed = QString::fromUtf8("Андреи\u0306");
    ASSERT_NE(composed, decomposed);
    EXPECT_EQ(store::accounts::create(*store_, decomposed, "pw"), 1);
    EXPECT_THROW(store::accounts::create(*store_, composed, "pw"), Error);
    EXPECT_EQ(store::accounts::check(*store_, composed, "pw"), 1);
    EXPECT_EQ(store::accounts::check(*store_, decomposed, "pw"), 1);
    EXPECT_EQ(store::accounts::list(*store_).at(0).login, composed);

    const QString emoji = QString::fromUtf8("🦊лиса");
    EXPECT_EQ(store::accounts::create(*store_, emoji, "pw2"), 2);
    EXPECT_EQ(store::accounts::check(*store_, emoji, "pw2"), 2);
    store::accounts::changePassword(*store_, decomposed, "pw3");
    store::accounts::remove(*store_, emoji);
    EXPECT_EQ(store::accounts::check(*store_, composed, "pw3"), 1);
    ASSERT_EQ(store::accounts::list(*store_).size(), 1u);

    // A refused login never reaches a message raw.
    try {
        store::accounts::remove(*store_, "eve\x1b[2J");
        ADD_FAILURE() << "removed";
    } catch (const Error& e) {
        EXPECT_FALSE(e.message().contains(QChar(0x1b)));
        EXPECT_TRUE(e.message().contains("eveU+001B[2J")) << e.message().toStdString();
    }
}

// The dummy hash an unknown login is checked against exists before the first
// check of a process looks its login up, so that the first check costs as
// much for a wrong password as for an unknown login. Run in a fresh process
// (the hash is made once per process).
TEST(AccountsFirstCheck, DummyHashIsMadeBeforeTheFirstLookup) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            quillon::testing::TempDatabase database;
            store::accounts::create(database.store(), "anna", "secret");
            const bool before = store::accounts::dummyHashMade();
            store::accounts::check(database.store(), "anna", "wrong");
            std::exit(!before && store::accounts::dummyHashMade() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The embedded database holds the password hashes: a new file and a new
// folder are its owner's only.
TEST(EmbeddedDatabase, NewFileAndFolderAreOwnerOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("new/textprocessing_db.sqlite");
    {
        store::Store store(store::Settings::sqlite(path));
        store::accounts::ensureTable(store);
    }
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & (owner | others), owner);
    EXPECT_EQ(QFile::permissions(dir.filePath("new")) & others, 0);
}

// Every folder made for a new embedded database is its owner's only, the
// intermediate ones too.
TEST(EmbeddedDatabase, EveryNewFolderIsOwnerOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a/b/c/textprocessing_db.sqlite");
    { store::Store store(store::Settings::sqlite(path)); }
    for (const char* folder : {"a", "a/b", "a/b/c"}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(folder)).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
}

TEST_F(AccountsTest, FirstAccountOnlyOnAnEmptyDatabase) {
    EXPECT_EQ(store::accounts::createFirst(*store_, "admin", "pw"), 1);
    EXPECT_THROW(store::accounts::createFirst(*store_, "second", "pw"), Error);
    EXPECT_EQ(store::accounts::count(*store_), 1);
}

// The login rules without a window: the first account only on an empty
// embedded database, refusals as messages.
TEST_F(AccountsTest, LoginRules) {
    // Only an embedded database offers its first account.
    EXPECT_EQ(store::accounts::offersFirstAccount(*store_),
              store_->settings().kind == store::Settings::Kind::Sqlite);
    const store::accounts::LoginOutcome empty = store::accounts::logIn(*store_, true, " ", "pw");
    EXPECT_FALSE(empty.userId);
    EXPECT_EQ(empty.message, "Введите логин и пароль новой учетной записи.");
    EXPECT_FALSE(empty.clearPassword);
    const store::accounts::LoginOutcome noAccounts =
        store::accounts::logIn(*store_, false, "anna", "pw");
    EXPECT_FALSE(noAccounts.userId);
    EXPECT_TRUE(noAccounts.message.contains("quillon-users"));

    EXPECT_EQ(store::accounts::logIn(*store_, true, "anna", "pw").userId, 1);
    EXPECT_FALSE(store::accounts::offersFirstAccount(*store_));
    EXPECT_THROW(store::accounts::logIn(*store_, true, "boris", "pw"), Error);  // made meanwhile
    EXPECT_EQ(store::accounts::logIn(*store_, false, "anna", "pw").userId, 1);
    const store::accounts::LoginOutcome wrong = store::accounts::logIn(*store_, false, "anna", "x");
    EXPECT_FALSE(wrong.userId);
    EXPECT_EQ(wrong.message, "Вход не выполнен: неверный логин или пароль.");
    EXPECT_TRUE(wrong.clearPassword);
}

}  // namespace
