/*
 * Turns SQLite and PostgreSQL failures into quillon::Error messages for the user and logs the
 * driver's own text. Each path first finds a DatabaseCause, either from SQLite result codes and
 * the system errno, or from a PostgreSQL SQLSTATE or driver text. databaseMessage then words that
 * cause for the database described by Settings. Qt errors carry no Settings, so driverError and
 * queryError rebuild them from the driver's native handle. Interrupted statements skip both the
 * log and the cause mapping and become one fixed message. Failures to open a database get their
 * own wording in openError.
 */
#include "store/DatabaseError.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <cerrno>

#include "core/SystemErrors.h"

namespace quillon::store {

// The statement text appears only in this category's warnings, never in the message shown to the
// user.
Q_LOGGING_CATEGORY(databaseLog, "quillon.database")

namespace {

// A statement stopped on the user's request (Отмена, Ctrl+C): no news for
// the error log; the command turns it into Cancelled.
Error interruptedError() {
    return Error(QStringLiteral("Команда прервана пользователем."));
}

}  // namespace

// A disk-full errno from the system wins over the result code: ENOSPC or EDQUOT gives DiskFull
// even when SQLite reports, say, SQLITE_IOERR.
DatabaseCause sqliteCause(int code, int systemErrno) {
    if (systemErrno == ENOSPC || systemErrno == EDQUOT) {
        return DatabaseCause::DiskFull;
    }
    // SQLite keeps the primary result code in the low byte of an extended code, so masking with
    // 0xff maps every extended code to its primary one.
    switch (code & 0xff) {
        case SQLITE_FULL:
            return DatabaseCause::DiskFull;
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return DatabaseCause::NoPermission;
        case SQLITE_CANTOPEN:
            // A file that cannot be opened counts as a permission problem only when the system
            // reported EACCES or EPERM. Any other reason, such as a missing folder, stays Other.
            return systemErrno == EACCES || systemErrno == EPERM ? DatabaseCause::NoPermission
                                                                 : DatabaseCause::Other;
        case SQLITE_READONLY:
            return DatabaseCause::ReadOnly;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return DatabaseCause::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DatabaseCause::Locked;
        default:
            return DatabaseCause::Other;
    }
}

DatabaseCause postgresCause(const QString& sqlstate, const QString& driverText) {
    if (sqlstate.isEmpty()) {
        // A connection that failed or broke has no SQLSTATE.
        const QString text = driverText.toLower();
        if (text.contains(QLatin1String("connect")) || text.contains(QLatin1String("connection")) ||
            text.contains(QLatin1String("server closed")) ||
            text.contains(QLatin1String("no connection"))) {
            return DatabaseCause::Unreachable;
        }
        return DatabaseCause::Other;
    }
    // The first two characters of a SQLSTATE name its class. Class 28 and classes 08 and 57 are
    // matched as whole classes; every other code that is mapped is tested exactly.
    const QString group = sqlstate.left(2);
    if (sqlstate == QLatin1String("53100") || sqlstate == QLatin1String("54000")) {
        return DatabaseCause::DiskFull;
    }
    if (sqlstate == QLatin1String("42501") || group == QLatin1String("28")) {
        return DatabaseCause::NoPermission;
    }
    if (sqlstate == QLatin1String("25006")) {
        return DatabaseCause::ReadOnly;
    }
    if (sqlstate == QLatin1String("XX001") || sqlstate == QLatin1String("XX002")) {
        return DatabaseCause::Damaged;
    }
    if (sqlstate == QLatin1String("55P03") || sqlstate == QLatin1String("40P01")) {
        return DatabaseCause::Locked;
    }
    if (group == QLatin1String("08") || group == QLatin1String("57")) {
        return DatabaseCause::Unreachable;
    }
    return DatabaseCause::Other;
}

QString databaseMessage(DatabaseCause cause, const Settings& settings, const QString& driverText) {
    // For SQLite the message names the database file by its absolute native path. For a server it
    // uses the text of settings.describe().
    const bool lite = settings.kind == Settings::Kind::Sqlite;
    const QString file = lite
                             ? QDir::toNativeSeparators(QFileInfo(settings.path).absoluteFilePath())
                             : settings.describe();
    switch (cause) {
        case DatabaseCause::DiskFull:
            // A full disk on SQLite names the folder rather than the file, since that is where
            // space has to be freed.
            if (lite) {
                return QStringLiteral(
                           "На диске нет места для базы данных (папка %1). Освободите место и "
                           "повторите команду.")
                    .arg(QDir::toNativeSeparators(QFileInfo(settings.path).absolutePath()));
            }
            return QStringLiteral("На сервере базы данных (%1) нет места на диске.").arg(file);
        case DatabaseCause::NoPermission:
            return lite ? QStringLiteral("Нет прав доступа к базе данных %1 или к ее папке.")
                              .arg(file)
                        : QStringLiteral("Нет прав на это действие в базе данных (%1).").arg(file);
        case DatabaseCause::ReadOnly:
            return QStringLiteral("База данных %1 доступна только для чтения.").arg(file);
        case DatabaseCause::Damaged:
            return QStringLiteral("База данных %1 повреждена (или это не файл базы данных).")
                .arg(file);
        case DatabaseCause::Locked:
            return QStringLiteral("База данных %1 заблокирована другим процессом; повторите позже.")
                .arg(file);
        case DatabaseCause::Unreachable:
            return QStringLiteral("Сервер базы данных недоступен (%1).").arg(file);
        case DatabaseCause::Other:
            break;
    }
    // The driver's first line only: the server adds the statement's line
    // ("LINE 1: INSERT ...") below it.
    QString first = driverText.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    // Drops a leading severity word. For example, "ERROR:  relation x does not exist" ends up as
    // "Ошибка базы данных: relation x does not exist".
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s*"));
    first.remove(severity);
    return QStringLiteral("Ошибка базы данных: %1").arg(first);
}

Error databaseError(const Settings& settings, DatabaseCause cause, const QString& driverText,
                    const QString& sql) {
    // The trimmed driver text, and the statement when one is given, go to the log. The returned
    // Error carries only databaseMessage's wording.
    if (sql.isEmpty()) {
        qCWarning(databaseLog).noquote() << settings.describe() << driverText.trimmed();
    } else {
        qCWarning(databaseLog).noquote()
            << settings.describe() << driverText.trimmed() << "\n  statement:" << sql;
    }
    return Error(databaseMessage(cause, settings, driverText));
}

Error databaseError(const Settings& settings, const QSqlError& error, const QString& sql) {
    const QString code = error.nativeErrorCode();
    // The database's own text is preferred, trimmed. The driver's error.text() is used only when
    // the database gave none.
    const QString text =
        error.databaseText().isEmpty() ? error.text() : error.databaseText().trimmed();
    DatabaseCause cause = DatabaseCause::Other;
    // The SQLite driver reports the result code as a number in nativeErrorCode; a code that is not
    // a number gives Other. An interrupt code returns the fixed message before anything is logged.
    if (settings.kind == Settings::Kind::Sqlite) {
        bool number = false;
        const int value = code.toInt(&number);
        if (number && (value & 0xff) == SQLITE_INTERRUPT) {
            return interruptedError();
        }
        cause = number ? sqliteCause(value) : DatabaseCause::Other;
    } else if (code == QLatin1String("57014")) {
        return interruptedError();
    } else if (code.isEmpty() && error.text().trimmed().isEmpty()) {
        // A statement on a connection that is no longer open (the server
        // went away and the driver closed it) fails without a word.
        cause = DatabaseCause::Unreachable;
    } else {
        // postgresCause tests the wording of error.text(), while the message and the log use text,
        // which prefers the database's own text.
        cause = postgresCause(code, error.text());
    }
    return databaseError(settings, cause, text, sql);
}

Error sqliteError(sqlite3* db, const QString& sql) {
    // The interrupt test comes first, so a stopped statement is neither logged nor mapped. The
    // file name is that of the main database, and the path is empty when SQLite gives none.
    if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_INTERRUPT) {
        return interruptedError();
    }
    const char* name = sqlite3_db_filename(db, "main");
    const Settings settings = Settings::sqlite(QString::fromUtf8(name ? name : ""));
    return databaseError(settings,
                         sqliteCause(sqlite3_extended_errcode(db), sqlite3_system_errno(db)),
                         QString::fromUtf8(sqlite3_errmsg(db)), sql);
}

namespace {

// The database a driver is connected to, from its native handle.
Settings settingsOf(const QSqlDriver* driver) {
    // A null driver, or a handle of an unknown type, gives default Settings. The handle's type
    // name tells the SQLite and libpq connections apart.
    Settings settings;
    if (!driver) {
        return settings;
    }
    const QVariant handle = driver->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        // The QVariant holds the driver's handle pointer, and constData points at that pointer,
        // hence the cast to a pointer to a pointer.
        sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
        const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
        return Settings::sqlite(QString::fromUtf8(name ? name : ""));
    }
    // Either spelling of the libpq connection type name is accepted. Host, port and database name
    // are read from the live connection. A host starting with / is a Unix socket folder and is
    // cleared, and a port that is not a number becomes 0.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                             qstrcmp(handle.typeName(), "pg_conn*") == 0)) {
        settings.kind = Settings::Kind::Postgres;
        if (PGconn* conn = *static_cast<PGconn* const*>(handle.constData())) {
            settings.host = QString::fromUtf8(PQhost(conn));
            settings.port = QString::fromLatin1(PQport(conn)).toInt();
            settings.databaseName = QString::fromUtf8(PQdb(conn));
            if (settings.host.startsWith(QLatin1Char('/'))) {
                settings.host.clear();  // a socket folder
            }
        }
    } else if (driver->dbmsType() == QSqlDriver::PostgreSQL) {
        // A PostgreSQL driver whose handle could not be read still sets the kind, but leaves host,
        // port and database name empty.
        settings.kind = Settings::Kind::Postgres;
    }
    return settings;
}

}  // namespace

Error openError(const Settings& settings, const QSqlError& error) {
    const QString text = error.text().trimmed();
    qCWarning(databaseLog).noquote() << settings.describe() << text;
    if (settings.kind == Settings::Kind::Sqlite) {
        const QString file = QDir::toNativeSeparators(QFileInfo(settings.path).absoluteFilePath());
        // SQLite says only that it cannot open the file: the system says why.
        QString reason;
        // The file is opened read-write only to learn the system's reason for the failure. If this
        // open fails, errno gives the message, for example a missing file or no permission. If it
        // succeeds, the descriptor is closed at once and the SQLite code picks the wording.
        const int fd = ::open(QFile::encodeName(settings.path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            reason = systemErrorText(errno);
        } else {
            ::close(fd);
            bool number = false;
            const int code = error.nativeErrorCode().toInt(&number);
            const DatabaseCause cause = number ? sqliteCause(code) : DatabaseCause::Other;
            if (cause == DatabaseCause::Damaged) {
                reason = QStringLiteral("файл поврежден или не является базой данных");
            } else if (cause == DatabaseCause::Locked) {
                // Another process kept it locked for longer than a statement waits.
                reason =
                    QStringLiteral("база данных заблокирована другим процессом; повторите позже");
            } else {
                reason = QStringLiteral("SQLite не может открыть этот файл");
            }
        }
        return Error(QStringLiteral("Не удалось открыть базу данных %1: %2.").arg(file, reason));
    }
    // The server's wording overrides the SQLSTATE. Any mention of authentication, permission
    // denied or password becomes NoPermission. Otherwise, "does not exist" becomes Other, whatever
    // the code said.
    DatabaseCause cause = postgresCause(error.nativeErrorCode(), text);
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("authentication")) ||
        lower.contains(QLatin1String("permission denied")) ||
        lower.contains(QLatin1String("password"))) {
        cause = DatabaseCause::NoPermission;
    } else if (lower.contains(QLatin1String("does not exist"))) {
        // The server answered ("connection to server ... failed: FATAL:
        // database "x" does not exist"): it is reachable, the name is wrong.
        cause = DatabaseCause::Other;
    }
    // NoPermission and the does-not-exist case get openError's own wording. Any other Other shows
    // the driver's full text, and every remaining cause is worded by databaseMessage.
    switch (cause) {
        case DatabaseCause::NoPermission:
            return Error(QStringLiteral("Сервер базы данных (%1) не принял вход: неверное имя "
                                        "пользователя или пароль, или нет прав.")
                             .arg(settings.describe()));
        case DatabaseCause::Other:
            if (lower.contains(QLatin1String("does not exist"))) {
                return Error(
                    QStringLiteral("На сервере нет такой базы данных или пользователя (%1).")
                        .arg(settings.describe()));
            }
            return Error(QStringLiteral("Не удалось подключиться к базе данных (%1): %2")
                             .arg(settings.describe(), text));
        default:
            return Error(databaseMessage(cause, settings, text));
    }
}

Error driverError(const QSqlDriver* driver, const QSqlError& error, const QString& sql) {
    // Settings are rebuilt from the driver, so the message names the database that is actually
    // connected.
    return databaseError(settingsOf(driver), error, sql);
}

Error queryError(const QSqlQuery& query, const QString& sql) {
    // The query's driver supplies the Settings; a null driver gives default Settings.
    return databaseError(settingsOf(query.driver()), query.lastError(), sql);
}

Error postgresError(const Settings& settings, const QString& sqlstate, const QString& driverText,
                    const QString& sql) {
    // Used for libpq errors: the SQLSTATE and text go through postgresCause and are logged like
    // any other database error.
    return databaseError(settings, postgresCause(sqlstate, driverText), driverText, sql);
}

}  // namespace quillon::store
