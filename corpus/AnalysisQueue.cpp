/*
 * Implements the PostgreSQL analysis queue: rows of the AnalysisQueue table move between waiting,
 * running, done and failed, and a worker's claim on a running row is a session-level advisory lock
 * keyed (kQueueLockSpace, row id). take() picks a row with FOR UPDATE SKIP LOCKED, takes the lock
 * and marks the row running in one transaction; finish(), fail() and putBack() update the row and
 * then release the lock through giveUp(). A running row whose lock no session holds is found
 * through pg_locks by unheld(), so take() reclaims it and rows() flags it as abandoned.
 * ensureTable() is expected before add() and take(), and refused() tells callers when the database
 * is SQLite.
 */
#include "corpus/AnalysisQueue.h"

#include <QThread>

namespace quillon::corpus::queue {

using namespace quillon::store;

namespace {

// The first key of the two-key advisory locks that stand for queue rows
// (beside the write lock 736170521 and the text locks 736170522).
constexpr int kQueueLockSpace = 736170523;

// Always passed through store.quoted() where it goes into a statement.
const QString kTable = QStringLiteral("AnalysisQueue");

// True when no session holds the claim of the row aliased q (a condition for
// a statement over the queue table).
QString unheld() {
    // pg_locks lists a two-key advisory lock with the first key in classid, the second in objid
    // and objsubid = 2; the database filter keeps a lock with the same keys in another database on
    // the same server from counting as a claim.
    return QStringLiteral(
               "NOT EXISTS (SELECT 1 FROM pg_locks l WHERE l.locktype = 'advisory' "
               "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
               "AND l.classid = %1::oid AND l.objid = q.id::oid AND l.objsubid = 2 "
               "AND l.granted)")
        .arg(kQueueLockSpace);
}

// Releases this session's claim on row id; callers update the row first and unlock second.
void giveUp(Store& store, int id) {
    try {
        store.exec(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {kQueueLockSpace, id});
    } catch (const Error&) {
        // The claim goes with the connection.
    }
}

// Shared by finish() and fail(). An empty reason is bound as a typed null QString, so the column
// gets SQL NULL rather than an empty text. The row is marked before the claim is released:
// unlocked first, it would briefly be running without a holder, and another worker's take() could
// pick it up again.
void ended(Store& store, const Entry& entry, const QString& state, qint64 words,
           const QString& reason) {
    store.exec(QStringLiteral("UPDATE ") + store.quoted(kTable) +
                   QStringLiteral(" SET state = ?, finished = CURRENT_TIMESTAMP, words = ?, "
                                  "reason = ? WHERE id = ?"),
               {state, words, reason.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : reason,
                entry.id});
    giveUp(store, entry.id);
}

}  // namespace

// An empty result means the database can hold the queue; only the Postgres kind qualifies.
QString refused(const Settings& settings) {
    if (settings.kind == Settings::Kind::Postgres) {
        return {};
    }
    return QStringLiteral(
               "очередь анализа бывает только на сервере PostgreSQL, а база данных программы — "
               "файл SQLite %1; укажите сервер в QUILLON_DATABASE или в настройке database")
        .arg(settings.path);
}

// The tableExists() check is only a quick exit; IF NOT EXISTS covers a process that created the
// table between that check and the transaction.
void ensureTable(Store& store) {
    if (store.tableExists(kTable)) {
        return;
    }
    // Under the write lock of Quillon's processes: two workers starting at
    // once never both create it.
    Transaction tx(store);
    store.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + store.quoted(kTable) +
               QStringLiteral(
                   " (id SERIAL PRIMARY KEY, path TEXT NOT NULL UNIQUE, textId INTEGER NOT NULL, "
                   "state TEXT NOT NULL, worker TEXT, started TIMESTAMP WITH TIME ZONE, "
                   "finished TIMESTAMP WITH TIME ZONE, runs INTEGER NOT NULL DEFAULT 0, "
                   "words BIGINT, reason TEXT)"));
    tx.commit();
}

Added add(Store& store, const QString& path, int textId) {
    // FOR UPDATE makes a concurrent add() of the same existing path wait for this one.
    Transaction tx(store, Transaction::OnFailure::RollBack, Transaction::Tables::Private);
    QSqlQuery found = store.exec(QStringLiteral("SELECT state FROM ") + store.quoted(kTable) +
                                     QStringLiteral(" WHERE path = ? FOR UPDATE"),
                                 {path});
    Added added = Added::New;
    if (!found.next()) {
        found.finish();
        // With no row yet there is nothing to lock, so two adds of a new path can both get here;
        // ON CONFLICT lets the later insert do nothing, and both report New.
        store.exec(QStringLiteral("INSERT INTO ") + store.quoted(kTable) +
                       QStringLiteral(" (path, textId, state) VALUES (?, ?, 'waiting') "
                                      "ON CONFLICT (path) DO NOTHING"),
                   {path, textId});
    } else {
        const QString state = found.value(0).toString();
        found.finish();
        // A finished path is reset and takes the new textId; runs is not reset, so it keeps
        // counting across re-adds.
        if (state == QLatin1String("done") || state == QLatin1String("failed")) {
            store.exec(QStringLiteral("UPDATE ") + store.quoted(kTable) +
                           QStringLiteral(" SET state = 'waiting', textId = ?, worker = NULL, "
                                          "started = NULL, finished = NULL, words = NULL, "
                                          "reason = NULL WHERE path = ?"),
                       {textId, path});
            added = Added::Again;
        } else {
            // A waiting or running row keeps its old textId.
            added = Added::AlreadyQueued;
        }
    }
    tx.commit();
    return added;
}

std::optional<Entry> take(Store& store, const QString& worker) {
    // A row selected here is locked by this transaction alone (SKIP LOCKED);
    // its advisory lock can still be held for a moment by a worker that put
    // it back and has not yet let go: then it is looked at again shortly.
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0) {
            if (attempt > 200) {
                throw Error(QStringLiteral("очередь анализа: запись не освобождается"));
            }
            QThread::msleep(50);
        }
        // A fresh transaction per attempt: leaving the loop body by continue destroys tx and so
        // rolls back, releasing the row lock for others.
        Transaction tx(store, Transaction::OnFailure::RollBack, Transaction::Tables::Private);
        QSqlQuery next = store.exec(
            QStringLiteral("SELECT q.id, q.path, q.textId, q.runs FROM ") + store.quoted(kTable) +
            QStringLiteral(" q WHERE q.state = 'waiting' OR (q.state = 'running' AND ") + unheld() +
            QStringLiteral(") ORDER BY q.id LIMIT 1 FOR UPDATE OF q SKIP LOCKED"));
        if (!next.next()) {
            return std::nullopt;
        }
        Entry entry;
        entry.id = next.value(0).toInt();
        entry.path = next.value(1).toString();
        entry.textId = next.value(2).toInt();
        // Matches the runs = runs + 1 of the update below: a row taken twice before reads 2, and
        // the entry reports 3.
        entry.runs = next.value(3).toInt() + 1;
        next.finish();
        // pg_try_advisory_lock does not wait; the CASE turns its boolean into 1 or 0 for
        // queryInt().
        if (store.queryInt(
                QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(?, ?) THEN 1 ELSE 0 END"),
                {kQueueLockSpace, entry.id}) != 1) {
            continue;  // rolled back; looked at again after a pause
        }
        // A session-level lock outlives a rolled back transaction: it is
        // given up by hand when the row cannot be marked.
        try {
            store.exec(QStringLiteral("UPDATE ") + store.quoted(kTable) +
                           QStringLiteral(" SET state = 'running', worker = ?, started = "
                                          "CURRENT_TIMESTAMP, finished = NULL, words = NULL, "
                                          "reason = NULL, runs = runs + 1 WHERE id = ?"),
                       {worker, entry.id});
            tx.commit();
        } catch (...) {
            giveUp(store, entry.id);
            throw;
        }
        // The commit ends the row lock, but the advisory lock is session-level and stays this
        // connection's claim.
        return entry;
    }
}

void finish(Store& store, const Entry& entry, qint64 words) {
    ended(store, entry, QStringLiteral("done"), words, {});
}

void fail(Store& store, const Entry& entry, const QString& reason) {
    ended(store, entry, QStringLiteral("failed"), 0, reason);
}

void putBack(Store& store, const Entry& entry) {
    // runs, finished and words are left as they are; the stopped run stays counted in runs.
    store.exec(QStringLiteral("UPDATE ") + store.quoted(kTable) +
                   QStringLiteral(" SET state = 'waiting', worker = NULL, started = NULL "
                                  "WHERE id = ?"),
               {entry.id});
    giveUp(store, entry.id);
}

std::vector<Row> rows(Store& store) {
    std::vector<Row> out;
    if (!store.tableExists(kTable)) {
        return out;
    }
    // The abandoned flag is read in the same statement as the state, so both describe one moment.
    QSqlQuery query = store.exec(
        QStringLiteral("SELECT q.id, q.path, q.textId, q.state, CASE WHEN q.state = 'running' "
                       "AND ") +
        unheld() +
        QStringLiteral(" THEN 1 ELSE 0 END, q.worker, q.started, q.finished, q.runs, "
                       "q.words, q.reason FROM ") +
        store.quoted(kTable) + QStringLiteral(" q ORDER BY q.id"));
    while (query.next()) {
        Row row;
        row.id = query.value(0).toInt();
        row.path = query.value(1).toString();
        row.textId = query.value(2).toInt();
        row.state = query.value(3).toString();
        row.abandoned = query.value(4).toInt() == 1;
        row.worker = query.value(5).toString();
        // NULL columns of a row not yet finished come out as empty strings, invalid date-times and
        // 0.
        row.started = query.value(6).toDateTime();
        row.finished = query.value(7).toDateTime();
        row.runs = query.value(8).toInt();
        row.words = query.value(9).toLongLong();
        row.reason = query.value(10).toString();
        out.push_back(std::move(row));
    }
    return out;
}

Counts counts(Store& store) {
    // finished counts done and failed rows together through FILTER.
    QSqlQuery query = store.exec(
        QStringLiteral("SELECT count(*), count(*) FILTER (WHERE state IN ('done', 'failed')) "
                       "FROM ") +
        store.quoted(kTable));
    Counts counts;
    if (query.next()) {
        counts.texts = query.value(0).toInt();
        counts.finished = query.value(1).toInt();
    }
    query.finish();
    return counts;
}

// Unlike unheld(), this excludes locks of this session's own pid, so a worker holding a claim
// itself does not count as another running worker.
bool othersRunning(Store& store) {
    // A claim of this connection's own is in pg_locks too, with its pid.
    return store.queryInt(QStringLiteral("SELECT count(*) FROM ") + store.quoted(kTable) +
                          QStringLiteral(" q WHERE q.state = 'running' AND EXISTS (SELECT 1 "
                                         "FROM pg_locks l WHERE l.locktype = 'advisory' AND "
                                         "l.classid = %1::oid AND l.objid = q.id::oid AND "
                                         "l.objsubid = 2 AND l.granted AND l.pid <> "
                                         "pg_backend_pid() AND l.database = (SELECT oid FROM "
                                         "pg_database WHERE datname = current_database()))")
                              .arg(kQueueLockSpace)) > 0;
}

}  // namespace quillon::corpus::queue
