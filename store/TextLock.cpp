/*
 * Takes one exclusive lock per text id across processes, chosen by the store's kind: a PostgreSQL
 * session advisory lock keyed by (kTextLockSpace, textId), or flock on a file beside the SQLite
 * database. The constructor first tries without blocking, so waiting is called only when someone
 * else holds the lock, and then blocks until it is free. fd_ stays -1 on the PostgreSQL path,
 * which is how the destructor picks the release.
 */
#include "store/TextLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace quillon::store {
namespace {

// The first key of the two-key advisory locks that stand for texts.
constexpr int kTextLockSpace = 736170522;

}  // namespace

QString TextLock::waitingLine() {
    return QStringLiteral("Ожидание: этот текст сейчас анализирует другой процесс...");
}

TextLock::TextLock(Store& store, int textId, const std::function<void(const QString&)>& waiting)
    : store_(store), textId_(textId) {
    if (store.settings().kind == Settings::Kind::Postgres) {
        const QVariantList key = {kTextLockSpace, textId};
        // CASE turns the boolean into 1 or 0 so queryInt can read it; 1 means the lock is now
        // held.
        if (store.queryInt(
                QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(?, ?) THEN 1 ELSE 0 END"),
                key) == 1) {
            return;
        }
        if (waiting) {
            waiting(waitingLine());
        }
        store.exec(QStringLiteral("SELECT pg_advisory_lock(?, ?)"), key);
        return;
    }
    // For a database at /data/q.db and text 7 this gives /data/q.db.text7.lock.
    const QString path = QFileInfo(store.settings().path).absoluteFilePath() +
                         QStringLiteral(".text%1.lock").arg(textId);
    const QByteArray native = QFile::encodeName(path);
    // O_CLOEXEC keeps a started program from inheriting the descriptor and holding the flock after
    // this object closes it.
    fd_ = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        throw Error(QStringLiteral("Не удалось открыть файл блокировки %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        return;
    }
    if (waiting) {
        waiting(waitingLine());
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            // errno is saved before close can overwrite it; the descriptor is closed here because
            // a throwing constructor runs no destructor.
            const int error = errno;
            ::close(fd_);
            fd_ = -1;
            throw Error(QStringLiteral("Не удалось заблокировать %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(error))));
        }
    }
}

TextLock::~TextLock() {
    if (fd_ >= 0) {
        ::close(fd_);
        return;
    }
    // Errors are swallowed so the destructor never throws.
    try {
        store_.exec(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {kTextLockSpace, textId_});
    } catch (...) {
        // The lock goes with the connection.
    }
}

}  // namespace quillon::store
