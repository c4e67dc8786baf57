#pragma once
// The accounts that may log in (table Users: id, login, pass). A password is
// stored only as a salted slow hash (libsodium crypto_pwhash_str, Argon2id),
// never as text; checking one verifies it against that hash, and an unknown
// login costs the same time (it is checked against a dummy hash, made before
// the first login is looked up). Logins are compared exactly, after trimming
// the blanks around them and composing them to Unicode NFC (a letter typed
// precomposed or as a base and a combining mark is one login), and every tool
// accepts the same logins (loginProblem). Account ids are never reused: the
// highest id ever given stays in the table UsersLastId.
//
// Every function throws quillon::Error with a message for the user on a
// database error or a refused request (empty login, a login already taken,
// no such account). Id allocation and the tests before writing run inside a
// write transaction, so two processes sharing a database stay consistent.

#include <QString>
#include <optional>
#include <vector>

namespace quillon::store {
class Store;
}

namespace quillon::store::accounts {

struct Account {
    int id = 0;
    QString login;
};

// The longest login accepted, in characters.
inline constexpr int kMaxLoginLength = 64;
// Makes the dummy hash an unknown login is checked against (a slow hash
// computation), so that no check has to; check() makes it too when this was
// never called.
void prepare();
// True once the dummy hash exists in this process.
bool dummyHashMade();

// A login as every tool compares it: the blanks around it trimmed, composed
// to Unicode NFC.
QString normalLogin(const QString& login);
// Why a login (already normalised) cannot name an account, or empty when it
// can: it must not be empty, must be at most kMaxLoginLength characters long
// and hold printable characters only (symbols and emoji are printable; line
// breaks, tabs, control and format characters are not).
QString loginProblem(const QString& login);
// The login as it may be shown in a message or on a terminal: every character
// that is not printable written as U+XXXX, never raw.
QString shownLogin(const QString& login);

// Creates Users (and the id high-water mark) when missing.
void ensureTable(store::Store& store);
// Number of accounts (0 when Users does not exist yet).
int count(store::Store& store);
// The id of the account with this login and password; nothing when no
// account matches (unknown login or wrong password).
std::optional<int> check(store::Store& store, const QString& login, const QString& password);
// Adds an account and returns its id: one above every id ever given, also
// those of removed accounts.
int create(store::Store& store, const QString& login, const QString& password);
// Adds the first account of a database; refuses when any account exists.
int createFirst(store::Store& store, const QString& login, const QString& password);
// All accounts, by id.
std::vector<Account> list(store::Store& store);
// Removes the account with this login.
void remove(store::Store& store, const QString& login);
// Replaces the password of the account with this login.
void changePassword(store::Store& store, const QString& login, const QString& password);

// --- The login rules of the main window -----------------------------------

// True when the login area offers to create the first account: only an
// embedded (SQLite) database without any account does; a shared server has
// its accounts made by its administrator (quillon-users).
bool offersFirstAccount(store::Store& store);

// What one press of the login button came to: the id of the account now
// logged in, or nothing and the message to show (and whether the password
// field is to be emptied).
struct LoginOutcome {
    std::optional<int> userId;
    QString message;
    bool clearPassword = false;
};

// Logs in with login and password, or, while the first account is offered,
// creates it from them and logs in. Refusals are outcomes: empty fields for a
// new account, an unknown login or a wrong password (with a note when the
// database has no account at all). Database errors and a first account that
// another program created meanwhile throw Error.
LoginOutcome logIn(store::Store& store, bool firstAccountOffered, const QString& login,
                   const QString& password);

// The hash stored for a password (a new salt every call), and its check.
QString hashPassword(const QString& password);
bool verifyPassword(const QString& hash, const QString& password);

}  // namespace quillon::store::accounts
