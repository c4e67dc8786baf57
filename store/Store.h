#pragma once
// The result store: one database connection and the common patterns every
// producer of a result uses (ensure the registry, ensure a
// result table, number rows with MAX(id)+1, register a result).
//
// Every value goes into SQL as a bound parameter ('?' placeholders, bound in
// order); table names are checked to be plain identifiers before they are put
// into statement text. The few places where SQLite and PostgreSQL differ
// (table exists, current date, column types, identifier quoting) live in
// Dialect.
//
// Errors: every failing statement throws quillon::Error with a Russian
// message naming the cause (store/DatabaseError.h); the statement goes only to
// the error log. What was written before stays written.
//
// A process may hold several stores at once, each with a connection of its
// own, used on one thread: the window's, one per background run, the search
// index preparer's, the batch tool's. They see each other's writes as any two
// connections to the database do.
//
// Concurrency: the test-then-create and MAX(id)+1 steps run inside a write
// transaction (SQLite: BEGIN IMMEDIATE), so two connections sharing one
// database (other processes, or the window and its background worker) never
// hand out the same id or create a table twice. A write transaction waits for
// the write lock as long as other writers hold it (SQLite: retried after every
// busy time-out, asking the cancel question each time); the stores of one
// SQLite file within a process first take turns among themselves, so a
// thread waiting for another thread's write goes on as soon as that one
// commits instead of polling. Any statement that
// waits for a lock (SQLite: any busy wait, from the first statement on;
// PostgreSQL: the write lock of Quillon's processes) tells the wait notice
// within half a second of waiting, once per wait. A read snapshot of its own
// that went stale (a statement left unfinished while another connection
// wrote) is ended and the write retried, so begin() never spins on it. Reads
// here finish their statements before they return; a caller that keeps a
// QSqlQuery should read it to its end.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/CommandSink.h"
#include "core/Error.h"
#include "store/Dialect.h"
#include "store/Settings.h"

struct sqlite3;

namespace quillon::store {

class TableSet;

class Store {
  public:
    // Opens the connection the settings name (creating the SQLite file and its
    // folder when missing). Throws Error when the database cannot be opened.
    explicit Store(const Settings& settings);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const Dialect& dialect() const { return *dialect_; }
    QSqlDatabase database() const;
    const Settings& settings() const { return settings_; }

    // Runs one statement with its values bound in order; returns the query
    // positioned before its first row. Throws Error on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {});
    // A prepared statement for many executions (bind with addBindValue or
    // bindValue, then run with run()). Throws Error when it cannot be prepared.
    QSqlQuery prepare(const QString& sql);
    // Executes a prepared statement; throws Error on failure.
    static void run(QSqlQuery& query);
    // Like exec, but the statement is always prepared and the result can be
    // walked back and forth, as the grid models need. Throws Error on failure.
    QSqlQuery scrollable(const QString& sql, const QVariantList& values = {});

    // First column of the first row as an integer (a missing row or NULL: 0).
    int queryInt(const QString& sql, const QVariantList& values = {});
    // First column of the first row as text (a missing row or NULL: empty).
    QString queryText(const QString& sql, const QVariantList& values = {});

    bool tableExists(const QString& name);
    // The dialect's expression for today's date, for statement text.
    QString currentDate() const { return dialect_->currentDate(); }
    // The name quoted as an identifier of this dialect ([Connect] and the like).
    QString quoted(const QString& name) const { return dialect_->quote(name); }

    // Creates Results when it is missing.
    void ensureRegistry();
    // Creates the table with the given column list (written as in a CREATE
    // TABLE of SQL Server, e.g. "(id INTEGER NOT NULL PRIMARY KEY, ...)") when
    // it is missing, otherwise empties it; an existing table keeps its layout.
    // Its secondary indexes (ensureIndex) are dropped first: a table refilled
    // with a million rows is written far faster without them, and whoever
    // needs them makes them again.
    // Returns MAX(id) of the table afterwards (0 when empty): the first row
    // stored gets this + 1.
    int ensureTable(const QString& name, const QString& columnList);
    // Creates the table when missing; leaves an existing one as it is.
    void createTableIfMissing(const QString& name, const QString& columnList);
    // Makes the lookup index <table>_<column> on one column unless it exists.
    // Both names must be plain identifiers. Building it reads the whole table
    // (about a second for a million rows). With byteOrder the index serves
    // the dialect's byteRange on the column too (Dialect::byteOrderedColumn).
    void ensureIndex(const QString& table, const QString& column, bool byteOrder = false);
    // MAX(id) + 1 of the table (1 for an empty table).
    int nextId(const QString& table);

    // Registers a result table computed from a text (textId, kind, parents 0,
    // operation 0) unless a Results row with this name and textId exists.
    // Returns the Results id of the table's row.
    int registerResult(const QString& table, int textId, int typeId);
    // Registers a union result (textId -1, operation 1) unless a row with this
    // name and these parents exists. Returns its Results id.
    int registerUnion(const QString& table, int typeId, int parent1Id, int parent2Id);

    // True when name is a plain identifier (letters, digits, underscore, not
    // starting with a digit), the only kind of name put into statement text.
    static bool isPlainIdentifier(const QString& name);
    // Throws Error unless isPlainIdentifier(name).
    static void requireIdentifier(const QString& name);

    // Called with waitText() when a statement has to wait for another
    // connection's lock, on the thread that runs the statement. Empty: the
    // process's default notice (setDefaultWaitNotice) is told instead.
    void setWaitNotice(std::function<void(const QString&)> notice) {
        waitNotice_ = std::move(notice);
    }
    const std::function<void(const QString&)>& waitNotice() const { return waitNotice_; }
    // The notice of every store without one of its own (the batch tool's
    // terminal). Set it before any store is opened; not thread-safe.
    static void setDefaultWaitNotice(std::function<void(const QString&)> notice);
    // Asked about once a second while a write transaction waits for the lock
    // on SQLite; when it answers true, begin() gives up with Cancelled (a
    // PostgreSQL server is waited for as it decides). May be empty.
    void setWaitCancelled(std::function<bool()> cancelled) {
        waitCancelled_ = std::move(cancelled);
    }
    // The cancel question of every store without one of its own (a
    // command-line tool's Ctrl+C). Set once, before any store waits.
    static void setDefaultWaitCancelled(std::function<bool()> cancelled);
    static QString waitText() {
        return QStringLiteral("Ожидание: база данных занята записью другого процесса...");
    }

    // The set of result tables open on this store (TableSet.h), null when
    // none is: result tables are then put in place one by one.
    TableSet* tableSet() const { return tableSet_; }
    void setTableSet(TableSet* set) { tableSet_ = set; }

    // Transactions nest: only the outermost begins and commits. A write
    // transaction takes the database's write lock at once. With keepWritten
    // (KeepWritten guards) a failing statement leaves the transaction usable,
    // on PostgreSQL too (each statement runs under a savepoint), so the rows
    // written before it can still be committed.
    // With privateTables the transaction writes only to tables no other
    // process touches and takes no lock of its own (Dialect::beginPrivateWrite);
    // with connectionTables only to the temporary tables of this connection
    // (Dialect::beginConnectionWrite: on SQLite neither the write turn nor the
    // file's lock is taken, and no lock time is counted).
    void begin(bool keepWritten = false, bool privateTables = false, bool connectionTables = false);
    void commit();
    void rollback();

    // Over every store of the process: how long write transactions waited
    // for the database's write lock and how long they held it (from the lock
    // taken to the commit or rollback), in nanoseconds. Private writes count
    // only on SQLite, where they take the one lock too. Shows where the time
    // of analyses run at once goes.
    struct WriteLockTimes {
        qint64 waited = 0;
        qint64 held = 0;
    };
    static WriteLockTimes writeLockTimes();

    // While set, a statement that runs long stops soon after the sink says
    // cancelled() (SQLite: checked every few thousand steps; PostgreSQL: the
    // server is asked to cancel it), and a statement that fails while the
    // sink says so throws Cancelled instead of Error. Set by CancelWatch.
    const CommandSink* cancelSink() const { return cancelSink_; }

    // SQLite: copies the committed pages of the write-ahead log into the
    // database file and empties the log (PRAGMA wal_checkpoint(TRUNCATE)),
    // unless another connection is using it. Done after a write transaction
    // was rolled back and when the store is closed. Nothing on a server.
    void truncateLog();

  private:
    // Throws Cancelled when a failed statement was stopped by the user.
    void throwIfStatementCancelled() const;
    static int busyHandler(void* store, int count);
    // SQLite: notes the pages in the write-ahead log after each commit.
    static int walHook(void* store, sqlite3* db, const char* name, int pages);
    int logPages_ = 0;
    void tellWait();
    // The cancel question of this store, or else the default one.
    bool waitIsCancelled() const;
    // Adds the time since the outermost write took the lock to the totals and
    // gives up the write turn.
    void lockReleased();
    // SQLite: waits for this store's turn to write (writeTurn_), telling the
    // wait and asking the cancel question as a busy wait does.
    void takeWriteTurn();

    Settings settings_;
    QString connectionName_;
    std::unique_ptr<Dialect> dialect_;
    int depth_ = 0;
    qint64 lockTaken_ = -1;  // steady-clock ns when the outermost write took the lock
    // SQLite: this store's turn among the writers of its file in this process,
    // held from the outermost begin() to its commit or rollback, and the
    // turn's record of the thread that holds it. A second store of the
    // holding thread takes no turn (the thread cannot wait for itself): it
    // waits in SQLite's busy handler, as for another process.
    std::unique_lock<std::mutex> writeTurn_;
    std::atomic<std::thread::id>* writeTurnHolder_ = nullptr;
    // Gives up the write turn if this store holds it.
    void releaseWriteTurn();
    bool failed_ = false;
    bool keepWritten_ = false;
    std::function<void(const QString&)> waitNotice_;
    TableSet* tableSet_ = nullptr;
    // SQLite busy waits: when the present one began, whether it was told, and
    // how long a statement waits before it gives up (ms; -1: for ever).
    qint64 waitStarted_ = 0;
    bool waitTold_ = false;
    bool holdTold_ = false;  // one notice for all the retries of one begin()
    qint64 busyLimit_ = 30000;
    std::function<bool()> waitCancelled_;
    const CommandSink* cancelSink_ = nullptr;
    friend class CancelWatch;
};

// Lets the user's "Отмена" or Ctrl+C stop the store's statements while it
// lives (Store::cancelSink): a long CREATE INDEX or SELECT ends within a
// fraction of a second and throws Cancelled. Watches nest; the outermost one
// decides. Not for use from two threads on one store.
class CancelWatch {
  public:
    CancelWatch(Store& store, const CommandSink& sink);
    ~CancelWatch();
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;

  private:
    struct Server;
    Store& store_;
    bool owner_ = false;
    std::unique_ptr<Server> server_;
};

// The one scoped write transaction of the program. commit() ends it normally.
// What happens when it is left without commit() (by an exception) is its
// failure policy, chosen by the caller:
//   RollBack     nothing of it stays (registrations, accounts, categories:
//                steps that must happen whole or not at all);
//   KeepWritten  the rows written before the failing statement are committed
//                all the same, as single statements would have left them
//                (result table fills: a failed build keeps what it stored);
//                should that commit fail, it is rolled back.
// Either way the destructor never throws and the exception goes on unchanged.
// Nested guards join the outermost one (Store::begin), whose policy decides.
class Transaction {
  public:
    enum class OnFailure { RollBack, KeepWritten };
    // Tables: Shared takes the database's write lock; Private (only tables no
    // other process touches are written, such as a result table being
    // filled) lets other processes write meanwhile where the database can;
    // Connection writes only the temporary tables of the store's connection
    // (Dialect::fillsTemporaryTables) and waits for no other writer. A
    // transaction joins the outermost one, whatever its tables.
    enum class Tables { Shared, Private, Connection };

    explicit Transaction(Store& store, OnFailure policy = OnFailure::RollBack,
                         Tables tables = Tables::Shared)
        : store_(store), policy_(policy) {
        store_.begin(policy == OnFailure::KeepWritten, tables == Tables::Private,
                     tables == Tables::Connection);
    }
    ~Transaction() {
        if (done_) {
            return;
        }
        if (policy_ == OnFailure::KeepWritten) {
            try {
                store_.commit();
                return;
            } catch (...) {
            }
        }
        try {
            store_.rollback();
        } catch (...) {
        }
    }
    void commit() {
        done_ = true;
        store_.commit();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

  private:
    Store& store_;
    OnFailure policy_;
    bool done_ = false;
};

}  // namespace quillon::store
