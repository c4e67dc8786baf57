#pragma once
// The analysis queue on a PostgreSQL server: texts waiting to be analysed by
// any number of `quillon-batch analyse --queue` processes, on any number of
// machines, each text taken by exactly one of them.
//
// The table AnalysisQueue holds one row per text path (the path must name the
// same file on every machine that works the queue): the text id it was
// registered under when it was added, its state and, once it is finished, its
// words or the reason it failed.
//
// Taking a text: in one short transaction a worker selects the first row that
// is waiting, or running without a live holder, with SELECT ... FOR UPDATE
// SKIP LOCKED (two workers never select the same row), takes a session-level
// advisory lock on the row's id on its own connection, marks the row running
// and commits. The lock is the worker's claim for as long as it analyses: it
// is given up when the text is finished, and the server drops it by itself
// when the worker's connection ends, so the text of a worker that died (killed,
// crashed, its machine gone; the server notices a lost machine when its TCP
// keepalive gives up) is running without a holder and is taken again by the
// next worker that looks. No heartbeat and no time-out are involved.
//
// Every function throws quillon::Error on a database error; refused() tells
// why a database cannot hold the queue (SQLite).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "store/Store.h"

namespace quillon::corpus::queue {

using store::Settings;
using store::Store;

// The Russian reason a database cannot hold the queue: empty on a server, a
// message naming the SQLite file otherwise.
QString refused(const Settings& settings);

// Creates the queue table when it is missing.
void ensureTable(Store& store);

// What add() did with one path.
enum class Added { New, Again, AlreadyQueued };

// Puts the text at path (absolute) in the queue as waiting, registered
// under textId. A path finished before (done or failed) is put back to
// waiting (Again); one waiting or running is left as it is (AlreadyQueued).
Added add(Store& store, const QString& path, int textId);

// A text taken by this store's connection.
struct Entry {
    int id = 0;
    QString path;
    int textId = 0;
    int runs = 0;  // how many times it was taken, this time included
};

// Takes the next text for the worker named `worker` (shown by status()), or
// nullopt when no text is waiting or left by a dead worker. The entry stays
// this connection's until finish(), fail() or putBack() is called, or the
// connection ends.
std::optional<Entry> take(Store& store, const QString& worker);
// The text was analysed: its words are kept and the claim given up.
void finish(Store& store, const Entry& entry, qint64 words);
// The text could not be analysed: the reason is kept and the claim given up.
void fail(Store& store, const Entry& entry, const QString& reason);
// The analysis was stopped: the text waits again for any worker.
void putBack(Store& store, const Entry& entry);

// One row as status() reads it.
struct Row {
    int id = 0;
    QString path;
    int textId = 0;
    QString state;           // "waiting", "running", "done", "failed"
    bool abandoned = false;  // running, but its worker is gone: waits again
    QString worker;
    QDateTime started;
    QDateTime finished;
    int runs = 0;
    qint64 words = 0;
    QString reason;
};

// Every row of the queue in the order they were added (empty when there is
// no queue table).
std::vector<Row> rows(Store& store);

// How far the queue is: its texts, and those finished (done or failed).
// A worker's progress line shows them.
struct Counts {
    int texts = 0;
    int finished = 0;
};
Counts counts(Store& store);

// True while some row is running under a live worker other than this
// connection (a worker with nothing to take waits for those: their worker
// may still die and leave the text to it).
bool othersRunning(Store& store);

}  // namespace quillon::corpus::queue
