#include "store/Store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <QThread>
#include "core/SystemErrors.h"

#include "core/CommandSink.h"
#include "core/VectorState.h"
#include "store/DatabaseError.h"
#include "store/RowWriter.h"
#include "store/Schema.h"

namespace quillon::store {
namespace {

QAtomicInt connectionCounter;

std::function<void(const QString&)>& defaultWaitNotice() {
    static std::function<void(const QString&)> notice;
    return notice;
}

std::function<bool()>& defaultWaitCancelled() {
    static std::function<bool()> cancelled;
    return cancelled;
}

// How long a connection to a server may take before it is given up.
constexpr int kConnectTimeoutSeconds = 10;

// How long a wait goes untold.
constexpr qint64 kTellWaitAfterMs = 500;

Error statementError(const QSqlQuery& query, const QString& sql) {
    return queryError(query, sql);
}

// Makes the folder and every missing folder above it, each readable by its
// owner only (mode 0700); folders that exist are left as they are. Returns 0
// or the errno of the first folder that could not be made.
int makeOwnFolder(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir()) {
        return 0;
    }
    const QString parent = QFileInfo(clean).path();
    if (parent != clean) {
        if (const int error = makeOwnFolder(parent); error != 0) {
            return error;
        }
    }
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST) {
        return errno;
    }
    return QFileInfo(clean).isDir() ? 0 : ENOTDIR;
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
        const int folderError =
            settings.path.isEmpty() ? ENOENT : makeOwnFolder(file.absolutePath());
        if (folderError != 0) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
            throw Error(QStringLiteral("Не удалось создать папку базы данных %1: %2")
                            .arg(file.absolutePath(), systemErrorText(folderError)));
        }
        if (!file.exists()) {
            const int fd = ::open(QFile::encodeName(file.absoluteFilePath()).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::close(fd);
            }
        }
        db.setDatabaseName(file.absoluteFilePath());
    } else {
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setDatabaseName(settings.databaseName);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        // libpq waits for ever for a server that takes the connection but
        // never answers (or an address whose packets are dropped); the
        // program would hang at its start. PGCONNECT_TIMEOUT overrides.
        if (qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT")) {
            db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds));
        }
    }
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw openError(settings, error);
    }
    QStringList setUp;
    if (sqlite3* lite = sqliteHandle(*this)) {
        // Another Quillon process may hold the write lock for a moment; a
        // wait of more than half a second is told (busyHandler).
        sqlite3_busy_handler(lite, &Store::busyHandler, this);
        // The log is copied into the file after the write turn is given up
        // (lockReleased), not by the commit under it: other writers of the
        // process go on meanwhile.
        sqlite3_wal_hook(lite, &Store::walHook, this);
    }
    if (settings.kind == Settings::Kind::Sqlite) {
        // The write-ahead log lets readers go on while another process writes.
        // SQLite reads the file first here: a damaged file or one it may not
        // read fails now, and is reported as a database that cannot be opened.
        setUp << QStringLiteral("PRAGMA journal_mode=WAL")
              << QStringLiteral("PRAGMA synchronous=NORMAL")
              // Freed pages are reused as they are, not zeroed first (some builds
              // zero them by default): refilling a result table of a million rows
              // frees as many pages as it writes.
              << QStringLiteral("PRAGMA secure_delete=OFF")
              // Result tables are filled as temporary tables of the connection
              // (ResultTable.h): those of a text of ordinary size stay in
              // memory; a larger one goes on in a temporary file.
              << QStringLiteral("PRAGMA temp.cache_size=-65536");
    } else {
        // The server's notices ("relation ... already exists, skipping") are
        // no news for the user.
        setUp << QStringLiteral("SET client_min_messages = warning");
    }
    for (const QString& statement : setUp) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            const QSqlError error = query.lastError();
            query = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
            throw openError(settings, error);
        }
    }
}

Store::~Store() {
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) {
            if (depth_ > 0) {
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            }
            truncateLog();
            db.close();
        }
    }
    releaseWriteTurn();
    QSqlDatabase::removeDatabase(connectionName_);
}

void Store::truncateLog() {
    sqlite3* lite = sqliteHandle(*this);
    if (!lite) {
        return;
    }
    // Copies what was committed into the database file and empties the log;
    // gives up at once (leaving the log as it is) while another process reads
    // or writes, rather than making anyone wait.
    sqlite3_busy_timeout(lite, 0);
    sqlite3_wal_checkpoint_v2(lite, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(lite, 30000);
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

void Store::throwIfStatementCancelled() const {
    if (cancelSink_ && cancelSink_->cancelled()) {
        throw Cancelled();
    }
}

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
    try {
        runWithValues(query, sql, values);
    } catch (const Error&) {
        throwIfStatementCancelled();
        throw;
    }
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
    try {
        runWithValues(query, sql, values);
    } catch (const Error&) {
        throwIfStatementCancelled();
        throw;
    }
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

void Store::ensureIndex(const QString& table, const QString& column, bool byteOrder) {
    requireIdentifier(table);
    requireIdentifier(column);
    const QString index = table + QLatin1Char('_') + column;
    requireIdentifier(index);
    // On SQLite a write like any other: it takes its turn among the writers
    // of the process and is counted in writeLockTimes(). A server builds
    // indexes of different tables at once.
    Transaction tx(*this, Transaction::OnFailure::RollBack, Transaction::Tables::Private);
    exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + index + QStringLiteral(" ON ") + table +
         QStringLiteral(" (") + (byteOrder ? dialect().byteOrderedColumn(column) : column) +
         QStringLiteral(")"));
    tx.commit();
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

void Store::setDefaultWaitNotice(std::function<void(const QString&)> notice) {
    defaultWaitNotice() = std::move(notice);
}

void Store::setDefaultWaitCancelled(std::function<bool()> cancelled) {
    defaultWaitCancelled() = std::move(cancelled);
}

bool Store::waitIsCancelled() const {
    const auto& cancelled = waitCancelled_ ? waitCancelled_ : defaultWaitCancelled();
    return cancelled && cancelled();
}

void Store::tellWait() {
    const auto& notice = waitNotice_ ? waitNotice_ : defaultWaitNotice();
    if (notice) {
        notice(waitText());
    }
}

int Store::busyHandler(void* data, int count) {
    auto* store = static_cast<Store*>(data);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (count == 0) {
        store->waitStarted_ = now;
        if (!store->holdTold_) {
            store->waitTold_ = false;
        }
    }
    const qint64 waited = now - store->waitStarted_;
    if (!store->waitTold_ && waited >= kTellWaitAfterMs) {
        store->waitTold_ = true;
        store->tellWait();
    }
    if (store->busyLimit_ >= 0 && waited >= store->busyLimit_) {
        return 0;
    }
    QThread::msleep(count < 10 ? 5 : 25);
    return 1;
}

namespace {

std::atomic<qint64> lockWaited{0};
std::atomic<qint64> lockHeld{0};

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The writers of one SQLite file within this process take turns here before
// they ask SQLite for its lock: a thread waiting for another thread of the
// process goes on within 2 ms of that one's commit, instead of polling in the
// busy handler, which sleeps up to 25 ms a try. Other processes are waited for by
// the busy handler as before.
struct WriteTurn {
    std::mutex mutex;
    std::atomic<std::thread::id> holder;  // the thread that holds mutex; none when free
};

WriteTurn& writeTurnOf(const QString& path) {
    static std::mutex guard;
    static std::map<QString, std::unique_ptr<WriteTurn>> turns;
    const QFileInfo file(path);
    const QString key = file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    const std::lock_guard lock(guard);
    std::unique_ptr<WriteTurn>& turn = turns[key];
    if (!turn) {
        turn = std::make_unique<WriteTurn>();
    }
    return *turn;
}

}  // namespace

void Store::takeWriteTurn() {
    WriteTurn& shared = writeTurnOf(settings_.path);
    if (shared.holder.load() == std::this_thread::get_id()) {
        return;  // another store of this thread writes: SQLite's busy handler waits
    }
    std::unique_lock turn(shared.mutex, std::try_to_lock);
    if (!turn.owns_lock()) {
        // As a busy wait: told after kTellWaitAfterMs, the cancel question
        // asked after each busy limit. The turn is tried every 2 ms (plain
        // tries: a timed lock is invisible to the thread checker).
        const qint64 since = steadyNs();
        qint64 asked = since;
        while (!turn.try_lock()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const qint64 now = steadyNs();
            if (!waitTold_ && now - since >= qint64(kTellWaitAfterMs) * 1000000) {
                waitTold_ = true;
                tellWait();
            }
            if (now - asked >= busyLimit_ * 1000000) {
                asked = now;
                if (waitIsCancelled()) {
                    throw Cancelled();
                }
            }
        }
    }
    shared.holder.store(std::this_thread::get_id());
    writeTurn_ = std::move(turn);
    writeTurnHolder_ = &shared.holder;
}

void Store::releaseWriteTurn() {
    if (writeTurn_.owns_lock()) {
        writeTurnHolder_->store(std::thread::id());
        writeTurn_.unlock();
    }
}

Store::WriteLockTimes Store::writeLockTimes() {
    return {lockWaited.load(), lockHeld.load()};
}

void Store::begin(bool keepWritten, bool privateTables, bool connectionTables) {
    if (depth_ == 0) {
        const qint64 asked = steadyNs();
        const QStringList statements = connectionTables ? dialect_->beginConnectionWrite()
                                       : privateTables  ? dialect_->beginPrivateWrite()
                                                        : dialect_->beginWrite();
        sqlite3* lite = sqliteHandle(*this);
        // SQLite: the busy handler tells the wait once, however often the
        // first statement gives up after the (here short) busy limit and is
        // tried again; between the tries the cancel question is asked, about
        // once a second.
        waitTold_ = false;
        holdTold_ = true;
        busyLimit_ = 1000;
        struct Release {
            Store& store;
            ~Release() {
                store.holdTold_ = false;
                store.busyLimit_ = 30000;
                if (store.depth_ == 0 && store.lockTaken_ < 0) {
                    store.releaseWriteTurn();  // the lock was not taken after all
                }
            }
        } release{*this};
        if (settings_.kind == Settings::Kind::Sqlite && !connectionTables) {
            takeWriteTurn();
        }
        for (const QString& statement : statements) {
            // Where the lock can be tried first, a lock held elsewhere is told
            // before the statement waits for it.
            if (const QString attempt = dialect_->tryLock(statement); !attempt.isEmpty()) {
                if (queryInt(attempt) == 1) {
                    continue;
                }
                if (!waitTold_) {
                    waitTold_ = true;
                    tellWait();
                }
            }
            // The first statement takes the lock; on SQLite it gives up after
            // the busy limit and is simply tried again.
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
                if (!waitTold_) {
                    waitTold_ = true;
                    tellWait();
                }
                if (waitIsCancelled()) {
                    throw Cancelled();
                }
                snapshotEnded = false;
            }
        }
        // A server's lock is waited for as the server decides. A tool's Ctrl+C
        // during that wait (the default question, which any thread may ask)
        // gives the write up once the lock is taken, instead of going on.
        if (waitTold_ && !waitCancelled_ && settings_.kind == Settings::Kind::Postgres &&
            waitIsCancelled()) {
            QSqlQuery(database()).exec(QStringLiteral("ROLLBACK"));
            throw Cancelled();
        }
        failed_ = false;
        keepWritten_ = keepWritten;
        lockTaken_ = -1;
        if (!connectionTables && (!privateTables || settings_.kind == Settings::Kind::Sqlite)) {
            lockTaken_ = steadyNs();
            lockWaited += lockTaken_ - asked;
        }
    }
    ++depth_;
}

int Store::walHook(void* data, sqlite3*, const char*, int pages) {
    static_cast<Store*>(data)->logPages_ = pages;
    return SQLITE_OK;
}

void Store::lockReleased() {
    if (lockTaken_ >= 0) {
        lockHeld += steadyNs() - lockTaken_;
        lockTaken_ = -1;
    }
    releaseWriteTurn();
    // As SQLite's own automatic checkpoint would (at 1000 pages, without
    // waiting for readers or writers), but outside the turn.
    if (logPages_ >= 1000) {
        logPages_ = 0;
        if (sqlite3* lite = sqliteHandle(*this)) {
            sqlite3_wal_checkpoint_v2(lite, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
    }
}

void Store::commit() {
    if (depth_ == 0) {
        return;
    }
    if (--depth_ > 0) {
        return;
    }
    keepWritten_ = false;
    struct Released {
        Store& store;
        ~Released() { store.lockReleased(); }
    } released{*this};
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
        // A failed write (a full disk above all) leaves its pages in the
        // write-ahead log: give the space back, also when SQLite has ended
        // the transaction itself and ROLLBACK fails.
        struct TruncateAfter {
            Store& store;
            ~TruncateAfter() {
                store.lockReleased();
                store.truncateLog();
            }
        } truncate{*this};
        exec(QStringLiteral("ROLLBACK"));
    }
}

// The server's side of a watch: a thread that asks the server to cancel the
// running statement once the sink says cancelled().
struct CancelWatch::Server {
    PGcancel* cancel = nullptr;
    std::atomic<bool> done{false};
    std::thread thread;

    // The watcher looks every 20 ms; its end waits for at most one look.
    Server(PGconn* conn, const CommandSink& sink) : cancel(PQgetCancel(conn)) {
        if (!cancel) {
            return;
        }
        thread = std::thread([this, &sink] {
            while (!done.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (!done.load() && sink.cancelled()) {
                    char message[256];
                    PQcancel(cancel, message, sizeof message);
                    return;
                }
            }
        });
    }
    ~Server() {
        done.store(true);
        if (thread.joinable()) {
            thread.join();
        }
        if (cancel) {
            PQfreeCancel(cancel);
        }
    }
};

namespace {

extern "C" int cancelProgress(void* sink) {
    return static_cast<const CommandSink*>(sink)->cancelled() ? 1 : 0;
}

}  // namespace

CancelWatch::CancelWatch(Store& store, const CommandSink& sink) : store_(store) {
    if (store_.cancelSink_) {
        return;
    }
    owner_ = true;
    store_.cancelSink_ = &sink;
    if (sqlite3* lite = sqliteHandle(store_)) {
        sqlite3_progress_handler(lite, 10000, cancelProgress,
                                 const_cast<void*>(static_cast<const void*>(&sink)));
    } else if (PGconn* conn = postgresHandle(store_)) {
        server_ = std::make_unique<Server>(conn, sink);
    }
}

CancelWatch::~CancelWatch() {
    if (!owner_) {
        return;
    }
    server_.reset();
    if (sqlite3* lite = sqliteHandle(store_)) {
        sqlite3_progress_handler(lite, 0, nullptr, nullptr);
    }
    store_.cancelSink_ = nullptr;
}

}  // namespace quillon::store
