#include "store/Store.h"

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>
#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include "core/CommandSink.h"
#include "core/VectorState.h"
#include "store/RowWriter.h"
#include "store/Schema.h"

namespace quillon::store {
namespace {

QAtomicInt connectionCounter;

Error statementError(const QSqlQuery& query, const QString& sql) {
    return Error(QStringLiteral("Ошибка базы данных: %1\n%2").arg(query.lastError().text(), sql));
}

}  // namespace

Store::Store(const Settings& settings)
    : settings_(settings),
      connectionName_(QStringLiteral("quillon-%1").arg(connectionCounter.fetchAndAddRelaxed(1))),
      dialect_(Dialect::create(settings.kind)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(dialect_->driver(), connectionName_);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(connectionName_);
        throw Error(QStringLiteral("Драйвер базы данных %1 недоступен").arg(dialect_->driver()));
    }
    if (settings.kind == Settings::Kind::Sqlite) {
        const QFileInfo file(settings.path);
        // The file holds the password hashes: a new one and a new folder are
        // readable by their owner only (SQLite gives its -wal and -shm files
        // the mode of the database file).
        const bool newFolder = !QFileInfo::exists(file.absolutePath());
        if (settings.path.isEmpty() || !QDir().mkpath(file.absolutePath())) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
            throw Error(
                QStringLiteral("Не удалось создать папку базы данных: %1").arg(settings.path));
        }
        if (newFolder) {
            QFile::setPermissions(file.absolutePath(), QFileDevice::ReadOwner |
                                                           QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner);
        }
        if (!file.exists()) {
            const int fd = ::open(QFile::encodeName(file.absoluteFilePath()).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::close(fd);
            }
        }
        db.setDatabaseName(file.absoluteFilePath());
        // Another Quillon process may hold the write lock for a moment.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    } else {
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setDatabaseName(settings.databaseName);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
    }
    if (!db.open()) {
        const QString message = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw Error(QStringLiteral("Не удалось открыть базу данных (%1): %2")
                        .arg(settings.describe(), message));
    }
    if (settings.kind == Settings::Kind::Sqlite) {
        // The write-ahead log lets readers go on while another process writes.
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // Freed pages are reused as they are, not zeroed first (some builds
        // zero them by default): refilling a result table of a million rows
        // frees as many pages as it writes.
        exec(QStringLiteral("PRAGMA secure_delete=OFF"));
    }
}

Store::~Store() {
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) {
            if (depth_ > 0) {
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase Store::database() const {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    // The lookup leaves the AVX upper state behind, which slows the scalar
    // floating point of whatever runs next (core/VectorState.h).
    clearUpperVectorState();
    return db;
}

namespace {

// Runs sql on query: as it stands without values, else prepared with the
// values bound in order. Throws the statement's Error.
void runWithValues(QSqlQuery& query, const QString& sql, const QVariantList& values) {
    if (values.isEmpty()) {
        if (!query.exec(sql)) {
            throw statementError(query, sql);
        }
        return;
    }
    if (!query.prepare(sql)) {
        throw statementError(query, sql);
    }
    for (const QVariant& v : values) {
        query.addBindValue(v);
    }
    if (!query.exec()) {
        throw statementError(query, sql);
    }
}

}  // namespace

QSqlQuery Store::exec(const QString& sql, const QVariantList& values) {
    if (keepWritten_ && depth_ > 0 && settings_.kind == Settings::Kind::Postgres) {
        // A failed statement would abort the whole transaction on the server.
        QSqlQuery mark(database());
        if (!mark.exec(QStringLiteral("SAVEPOINT quillon_statement"))) {
            throw statementError(mark, QStringLiteral("SAVEPOINT"));
        }
        try {
            keepWritten_ = false;
            QSqlQuery query = exec(sql, values);
            keepWritten_ = true;
            mark.exec(QStringLiteral("RELEASE SAVEPOINT quillon_statement"));
            return query;
        } catch (const Error&) {
            keepWritten_ = true;
            mark.exec(QStringLiteral("ROLLBACK TO SAVEPOINT quillon_statement"));
            throw;
        }
    }
    QSqlQuery query(database());
    query.setForwardOnly(true);
    runWithValues(query, sql, values);
    return query;
}

QSqlQuery Store::prepare(const QString& sql) {
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        throw statementError(query, sql);
    }
    return query;
}

void Store::run(QSqlQuery& query) {
    if (!query.exec()) {
        throw statementError(query, query.lastQuery());
    }
}

QSqlQuery Store::scrollable(const QString& sql, const QVariantList& values) {
    QSqlQuery query(database());
    runWithValues(query, sql, values);
    return query;
}

int Store::queryInt(const QString& sql, const QVariantList& values) {
    QSqlQuery query = exec(sql, values);
    if (!query.next() || query.value(0).isNull()) {
        return 0;
    }
    return query.value(0).toInt();
}

QString Store::queryText(const QString& sql, const QVariantList& values) {
    QSqlQuery query = exec(sql, values);
    if (!query.next() || query.value(0).isNull()) {
        return {};
    }
    return query.value(0).toString();
}

bool Store::tableExists(const QString& name) {
    return queryInt(dialect_->tableExistsQuery(), {name}) > 0;
}

bool Store::isPlainIdentifier(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    return re.match(name).hasMatch();
}

void Store::requireIdentifier(const QString& name) {
    if (!isPlainIdentifier(name)) {
        throw Error(QStringLiteral("Недопустимое имя таблицы: \"%1\"").arg(name));
    }
}

void Store::createTableIfMissing(const QString& name, const QString& columnList) {
    requireIdentifier(name);
    // Most calls find the table: they need no write lock, so a reader (the
    // window) never waits for a writer here.
    if (tableExists(name)) {
        return;
    }
    Transaction tx(*this);
    if (!tableExists(name)) {
        exec(QStringLiteral("CREATE TABLE ") + name + dialect_->columns(columnList));
    }
    tx.commit();
}

void Store::ensureRegistry() {
    createTableIfMissing(schema::kResults, schema::kResultsColumns);
}

int Store::ensureTable(const QString& name, const QString& columnList) {
    requireIdentifier(name);
    Transaction tx(*this);
    if (tableExists(name)) {
        QStringList indexes;
        QSqlQuery list = exec(dialect_->secondaryIndexesQuery(), {name});
        while (list.next()) {
            indexes << list.value(0).toString();
        }
        for (const QString& index : indexes) {
            requireIdentifier(index);
            exec(QStringLiteral("DROP INDEX IF EXISTS ") + index);
        }
        exec(QStringLiteral("DELETE FROM ") + name + QLatin1Char(';'));
    } else {
        exec(QStringLiteral("CREATE TABLE ") + name + dialect_->columns(columnList));
    }
    const int maxId = queryInt(QStringLiteral("SELECT MAX(id) FROM ") + name + QLatin1Char(';'));
    tx.commit();
    return maxId;
}

void Store::ensureIndex(const QString& table, const QString& column) {
    requireIdentifier(table);
    requireIdentifier(column);
    const QString index = table + QLatin1Char('_') + column;
    requireIdentifier(index);
    exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + index + QStringLiteral(" ON ") + table +
         QStringLiteral(" (") + column + QStringLiteral(")"));
}

int Store::nextId(const QString& table) {
    requireIdentifier(table);
    return queryInt(QStringLiteral("SELECT MAX(id) FROM ") + table + QLatin1Char(';')) + 1;
}

int Store::registerResult(const QString& table, int textId, int typeId) {
    Transaction tx(*this);
    const QString where = QStringLiteral(" FROM Results WHERE name=? AND textId=?");
    int id = queryInt(QStringLiteral("SELECT id") + where, {table, textId});
    if (queryInt(QStringLiteral("SELECT count(*)") + where, {table, textId}) == 0) {
        id = nextId(schema::kResults);
        exec(QStringLiteral("INSERT INTO Results (id, name, textId, typeId, parent1Id, parent2Id, "
                            "operId) VALUES (?, ?, ?, ?, 0, 0, 0);"),
             {id, table, textId, typeId});
    }
    tx.commit();
    return id;
}

int Store::registerUnion(const QString& table, int typeId, int parent1Id, int parent2Id) {
    Transaction tx(*this);
    const QString where =
        QStringLiteral(" FROM Results WHERE name=? AND parent1Id=? AND parent2Id=?");
    int id = queryInt(QStringLiteral("SELECT id") + where, {table, parent1Id, parent2Id});
    if (queryInt(QStringLiteral("SELECT count(*)") + where, {table, parent1Id, parent2Id}) == 0) {
        id = nextId(schema::kResults);
        exec(QStringLiteral("INSERT INTO Results (id, name, textId, typeId, parent1Id, parent2Id, "
                            "operId) VALUES (?, ?, -1, ?, ?, ?, 1);"),
             {id, table, typeId, parent1Id, parent2Id});
    }
    tx.commit();
    return id;
}

namespace {

// SQLITE_BUSY or SQLITE_LOCKED: another connection holds the write lock.
bool isBusy(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6") ||
           error.text().contains(QLatin1String("database is locked"));
}

// SQLite in WAL mode: the connection holds a read snapshot that is no longer
// the newest (a statement of its own still open while another connection
// wrote), so it can never take the write lock until that read ends.
bool isStaleSnapshot(sqlite3* lite) {
    return lite && sqlite3_extended_errcode(lite) == SQLITE_BUSY_SNAPSHOT;
}

// Ends every read the connection still holds open: an unfinished statement
// is reset (a later step starts it over). Reads on this store finish their
// statements before they return, so this only ever meets a straggler.
void endReads(sqlite3* lite) {
    for (sqlite3_stmt* statement = sqlite3_next_stmt(lite, nullptr); statement;
         statement = sqlite3_next_stmt(lite, statement)) {
        if (sqlite3_stmt_busy(statement)) {
            sqlite3_reset(statement);
        }
    }
}

}  // namespace

void Store::begin(bool keepWritten, bool privateTables) {
    if (depth_ == 0) {
        const QStringList statements =
            privateTables ? dialect_->beginPrivateWrite() : dialect_->beginWrite();
        bool told = false;
        // Short busy waits while taking the lock, so the wait is told soon and
        // a cancel is seen within about a second.
        sqlite3* lite = sqliteHandle(*this);
        if (lite) {
            sqlite3_busy_timeout(lite, 1000);
        }
        struct RestoreTimeout {
            sqlite3* db;
            ~RestoreTimeout() {
                if (db) {
                    sqlite3_busy_timeout(db, 30000);
                }
            }
        } restore{lite};
        for (const QString& statement : statements) {
            // The first statement takes the lock; on SQLite it gives up after
            // the busy time-out and is simply tried again.
            bool snapshotEnded = false;
            for (;;) {
                QSqlQuery query(database());
                if (query.exec(statement)) {
                    break;
                }
                if (isStaleSnapshot(lite) && !snapshotEnded) {
                    // The retry begins on the newest snapshot.
                    snapshotEnded = true;
                    query.finish();
                    endReads(lite);
                    continue;
                }
                if (!isBusy(query.lastError())) {
                    throw statementError(query, statement);
                }
                if (!told && waitNotice_) {
                    waitNotice_(waitText());
                }
                told = true;
                if (waitCancelled_ && waitCancelled_()) {
                    throw Cancelled();
                }
                snapshotEnded = false;
            }
        }
        failed_ = false;
        keepWritten_ = keepWritten;
    }
    ++depth_;
}

void Store::commit() {
    if (depth_ == 0) {
        return;
    }
    if (--depth_ > 0) {
        return;
    }
    keepWritten_ = false;
    if (failed_) {
        failed_ = false;
        exec(QStringLiteral("ROLLBACK"));
        throw Error(QStringLiteral("Ошибка базы данных: изменения отменены"));
    }
    exec(QStringLiteral("COMMIT"));
}

void Store::rollback() {
    if (depth_ == 0) {
        return;
    }
    failed_ = true;
    if (--depth_ == 0) {
        failed_ = false;
        keepWritten_ = false;
        exec(QStringLiteral("ROLLBACK"));
    }
}

}  // namespace quillon::store
