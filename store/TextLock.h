#pragma once
// One analysis of a text at a time, across processes and machines.
//
// A text is known by its file name, so two runs on texts of the same name
// write the same result tables; each takes this lock on the text id before
// its first builder writes and keeps it to the end. PostgreSQL: a
// session-level advisory lock on the text id (on the store's connection);
// SQLite: flock on a lock file beside the database file
// ("<database>.text<id>.lock", created owner-only). Either is released when
// the object goes or the process dies, whichever comes first.
//
// The constructor blocks until the lock is free; when another process holds
// it, waiting is called once with a status line saying so before the wait.
// Throws quillon::Error when the lock cannot be taken at all. The store must
// outlive the object; one object per text and store at a time.

#include <QString>
#include <functional>

#include "store/Store.h"

namespace quillon::store {

class TextLock {
  public:
    TextLock(Store& store, int textId, const std::function<void(const QString&)>& waiting);
    ~TextLock();
    TextLock(const TextLock&) = delete;
    TextLock& operator=(const TextLock&) = delete;

    // The status line told while waiting.
    static QString waitingLine();

  private:
    Store& store_;
    int textId_;
    int fd_ = -1;  // SQLite: the locked file
};

}  // namespace quillon::store
