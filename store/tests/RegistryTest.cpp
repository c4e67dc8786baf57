// Text registration and accounts, on the test database.
#include <gtest/gtest.h>

#include <QDate>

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
    EXPECT_EQ(store::accounts::create(*store_, "gleb", "three"), 3);  // MAX(id) + 1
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
