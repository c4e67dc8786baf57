/*
 * Manages the accounts in a Store's Users table. Logins are trimmed, NFC-normalized and validated;
 * passwords are stored as libsodium crypto_pwhash strings. Creation goes through add: it
 * validates, opens a transaction, makes sure the Users and UsersLastId tables exist, then calls
 * insert. check and logIn verify credentials, and a shared dummy hash gives unknown logins the
 * cost of a full verification. UsersLastId holds the highest id handed out, so new ids stay above
 * it after deletions.
 */
#include "store/Accounts.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "core/Error.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon::store::accounts {

namespace {

using store::Store;
namespace schema = store::schema;

void initSodium() {
    // The static is initialized once per process. A failed sodium_init is remembered, and every
    // later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw Error(QStringLiteral("Не удалось подготовить библиотеку шифрования libsodium."));
    }
}

const QString kLastId = QStringLiteral("UsersLastId");

// Set by dummyHash and read by dummyHashMade. It is atomic so the flag can be written and read on
// different threads without a data race.
std::atomic<bool> dummyMade{false};

// Expects an already normalized login. Callers run it before opening a transaction, so invalid
// input never starts one.
void requireCredentials(const QString& login, const QString& password) {
    if (const QString problem = loginProblem(login); !problem.isEmpty()) {
        throw Error(problem);
    }
    if (password.isEmpty()) {
        throw Error(QStringLiteral("Пароль не может быть пустым."));
    }
}

// Id of the account with this login, 0 when there is none.
int idOf(Store& store, const QString& login) {
    return store.queryInt(QStringLiteral("SELECT id FROM Users WHERE login=?;"), {login});
}

int insert(Store& store, const QString& login, const QString& password) {
    // The hash is computed before the duplicate check, so a duplicate login still pays the full
    // hashing cost before the error.
    const QString hash = hashPassword(password);
    if (idOf(store, login) != 0) {
        throw Error(QStringLiteral("Учетная запись «%1» уже существует.").arg(login));
    }
    // Example: if nextId gives 5 but UsersLastId holds 7 because account 7 was deleted, the id is
    // max(5, 8) = 8. A removed account's id is not handed out again.
    const int id =
        std::max(store.nextId(schema::kUsers),
                 store.queryInt(QStringLiteral("SELECT MAX(lastId) FROM UsersLastId")) + 1);
    store.exec(QStringLiteral("INSERT INTO Users (id, login, pass) VALUES (?, ?, ?);"),
               {id, login, hash});
    // UsersLastId is kept to one row: it is cleared and then rewritten with the new id inside the
    // caller's transaction.
    store.exec(QStringLiteral("DELETE FROM UsersLastId"));
    store.exec(QStringLiteral("INSERT INTO UsersLastId (lastId) VALUES (?)"), {id});
    return id;
}

// A hash no password is checked against for real: an unknown login is
// verified against it, so that it takes as long as a wrong password. Made
// by every check before the login is looked up (and by prepare()), so that
// the first check of a process costs the same whatever its login.
const QString& dummyHash() {
    // Hashed only on the first call. dummyMade is set after it, so dummyHashMade reports whether
    // that one-time cost has been paid.
    static const QString hash = hashPassword(QStringLiteral("quillon-no-such-account"));
    dummyMade = true;
    return hash;
}

}  // namespace

void prepare() {
    dummyHash();
}

bool dummyHashMade() {
    return dummyMade;
}

QString normalLogin(const QString& login) {
    // Trimming and NFC make "é" typed as e plus a combining accent match the precomposed form
    // stored at creation.
    return login.trimmed().normalized(QString::NormalizationForm_C);
}

QString loginProblem(const QString& login) {
    if (login.isEmpty()) {
        return QStringLiteral("Логин не может быть пустым.");
    }
    // Length counts code points, not UTF-16 units: ten emoji make a login of length 10, though the
    // QString size is 20.
    const QList<uint> points = login.toUcs4();
    if (points.size() > kMaxLoginLength) {
        return QStringLiteral("Логин длиннее %1 символов.").arg(kMaxLoginLength);
    }
    for (const uint point : points) {
        const auto c = static_cast<char32_t>(point);
        const QChar::Category category = QChar::category(c);
        if (!QChar::isPrint(c) || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            return QStringLiteral(
                "Логин может состоять только из печатных символов "
                "(без переводов строки, табуляций, управляющих и служебных символов).");
        }
    }
    return {};
}

// Renders a login for error messages. Characters loginProblem accepts pass through, and any other
// becomes U+ with at least four uppercase hex digits, so a tab shows as U+0009.
QString shownLogin(const QString& login) {
    QString shown;
    const QList<uint> points = login.toUcs4();
    for (const uint point : points) {
        const auto c = static_cast<char32_t>(point);
        const QChar::Category category = QChar::category(c);
        if (QChar::isPrint(c) && category != QChar::Separator_Line &&
            category != QChar::Separator_Paragraph) {
            shown += QString::fromUcs4(&c, 1);
        } else {
            shown += QStringLiteral("U+%1").arg(point, 4, 16, QLatin1Char('0')).toUpper();
        }
    }
    return shown;
}

QString hashPassword(const QString& password) {
    initSodium();
    const QByteArray bytes = password.toUtf8();
    // The buffer is sized by crypto_pwhash_STRBYTES, which includes the terminating NUL that
    // fromLatin1 uses to find the end.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw Error(QStringLiteral("Недостаточно памяти для вычисления хеша пароля."));
    }
    return QString::fromLatin1(hash);
}

bool verifyPassword(const QString& hash, const QString& password) {
    initSodium();
    // Fixed-width columns give the hash back padded with blanks.
    const QByteArray stored = hash.trimmed().toLatin1();
    const QByteArray bytes = password.toUtf8();
    // The stored string carries its own salt and limits, so hashes made with other limits still
    // verify.
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

void ensureTable(Store& store) {
    store::Transaction transaction(store);
    store.createTableIfMissing(schema::kUsers, schema::kUsersColumns);
    store.createTableIfMissing(kLastId, QStringLiteral("(lastId INTEGER NOT NULL)"));
    transaction.commit();
}

int count(Store& store) {
    // A store without Users counts as having no accounts instead of failing the query.
    if (!store.tableExists(schema::kUsers)) {
        return 0;
    }
    return store.queryInt(QStringLiteral("SELECT count(*) FROM Users;"));
}

std::optional<int> check(Store& store, const QString& login, const QString& password) {
    // Fetched first, so the first check in a process pays the one-time hashing whatever the login
    // is.
    const QString& dummy = dummyHash();
    const QString name = normalLogin(login);
    std::optional<QSqlQuery> query;
    // An invalid login or a missing table skips the query and falls through to the dummy
    // verification. Those cases then take as long as a wrong password.
    if (loginProblem(name).isEmpty() && store.tableExists(schema::kUsers)) {
        query = store.exec(QStringLiteral("SELECT id, pass FROM Users WHERE login=?;"), {name});
    }
    if (!query || !query->next()) {
        // The result is discarded; the call is there only for the time it takes.
        verifyPassword(dummy, password);
        return std::nullopt;
    }
    const int id = query->value(0).toInt();
    const QString hash = query->value(1).toString();
    if (!verifyPassword(hash, password)) {
        return std::nullopt;
    }
    return id;
}

namespace {

// Checks the credentials and adds the account in one transaction, creating
// Users when missing; with firstOnly, refuses while Users has any account.
int add(Store& store, const QString& login, const QString& password, bool firstOnly) {
    const QString name = normalLogin(login);
    requireCredentials(name, password);
    store::Transaction transaction(store);
    ensureTable(store);
    // The count runs inside the same transaction as the insert, so the emptiness check and the
    // first insert go together.
    if (firstOnly && store.queryInt(QStringLiteral("SELECT count(*) FROM Users;")) != 0) {
        throw Error(QStringLiteral("В базе данных уже есть учетные записи; войдите под своей."));
    }
    const int id = insert(store, name, password);
    transaction.commit();
    return id;
}

}  // namespace

int create(Store& store, const QString& login, const QString& password) {
    return add(store, login, password, false);
}

int createFirst(Store& store, const QString& login, const QString& password) {
    return add(store, login, password, true);
}

std::vector<Account> list(Store& store) {
    std::vector<Account> accounts;
    if (!store.tableExists(schema::kUsers)) {
        return accounts;
    }
    QSqlQuery query = store.exec(QStringLiteral("SELECT id, login FROM Users ORDER BY id;"));
    while (query.next()) {
        // Logins are trimmed here because fixed-width columns return them padded.
        accounts.push_back({query.value(0).toInt(), query.value(1).toString().trimmed()});
    }
    return accounts;
}

void remove(Store& store, const QString& login) {
    const QString name = normalLogin(login);
    store::Transaction transaction(store);
    // count returns 0 when Users is missing, so checking it first keeps idOf from querying a table
    // that does not exist.
    if (count(store) == 0 || idOf(store, name) == 0) {
        throw Error(QStringLiteral("Учетной записи «%1» нет.").arg(shownLogin(name)));
    }
    store.exec(QStringLiteral("DELETE FROM Users WHERE login=?;"), {name});
    transaction.commit();
}

void changePassword(Store& store, const QString& login, const QString& password) {
    const QString name = normalLogin(login);
    requireCredentials(name, password);
    // The slow hash is computed before the transaction opens, keeping it out of the transaction.
    const QString hash = hashPassword(password);
    store::Transaction transaction(store);
    if (count(store) == 0 || idOf(store, name) == 0) {
        throw Error(QStringLiteral("Учетной записи «%1» нет.").arg(shownLogin(name)));
    }
    store.exec(QStringLiteral("UPDATE Users SET pass=? WHERE login=?;"), {hash, name});
    transaction.commit();
}

bool offersFirstAccount(store::Store& store) {
    // Only an SQLite store with no accounts lets the login form create the first account.
    return store.settings().kind == store::Settings::Kind::Sqlite && count(store) == 0;
}

LoginOutcome logIn(store::Store& store, bool firstAccountOffered, const QString& login,
                   const QString& password) {
    if (firstAccountOffered) {
        // Trimming here only catches blank input. createFirst still normalizes and validates the
        // login fully.
        if (login.trimmed().isEmpty() || password.isEmpty()) {
            return {std::nullopt, QStringLiteral("Введите логин и пароль новой учетной записи."),
                    false};
        }
        return {createFirst(store, login, password), QString(), false};
    }
    if (const std::optional<int> found = check(store, login, password)) {
        return {found, QString(), false};
    }
    // This path is the only one that returns true as the outcome's third field.
    QString message = QStringLiteral("Вход не выполнен: неверный логин или пароль.");
    // Accounts are counted again here, so the hint reflects the store at the moment the check
    // failed.
    if (count(store) == 0) {
        message += QStringLiteral(
            " В базе данных нет учетных записей; их создает "
            "администратор программой quillon-users.");
    }
    return {std::nullopt, message, true};
}

}  // namespace quillon::store::accounts
