#pragma once
// Database failures in the user's words. The message names the cause in
// Russian where it is one a user can act on (the disk is full, and which
// folder; no permission; the database is damaged or locked; the server is
// unreachable) and never holds the statement: the statement and the driver's
// own text go to the error log (logging category "quillon.database", standard
// error by default). A failure of another kind keeps the driver's short text.
//
// Pure functions apart from the log line; any thread.

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include "core/Error.h"
#include "store/Settings.h"

class QSqlDriver;
struct sqlite3;

namespace quillon::store {

Q_DECLARE_LOGGING_CATEGORY(databaseLog)

// What went wrong, as far as the user can act on it.
enum class DatabaseCause { DiskFull, NoPermission, ReadOnly, Damaged, Locked, Unreachable, Other };

// The cause of an SQLite result code (primary or extended); systemErrno the
// error number of the failing system call, when known (0 otherwise).
DatabaseCause sqliteCause(int code, int systemErrno = 0);
// The cause of a PostgreSQL SQLSTATE (empty for a connection failure, which
// has none: then the driver's text decides).
DatabaseCause postgresCause(const QString& sqlstate, const QString& driverText);

// The message for the user. where: the database file (SQLite; its folder is
// named for a full disk) or the server (PostgreSQL), as Settings::describe()
// writes it. driverText is used only for DatabaseCause::Other.
QString databaseMessage(DatabaseCause cause, const Settings& settings, const QString& driverText);

// The Error of a failed statement (sql may be empty): logs the driver's text
// and the statement, returns the user's message.
Error databaseError(const Settings& settings, DatabaseCause cause, const QString& driverText,
                    const QString& sql);
// The same for a statement Qt's driver ran (its native code is SQLite's
// result code or PostgreSQL's SQLSTATE).
Error databaseError(const Settings& settings, const QSqlError& error, const QString& sql);
// The Error of a connection that could not be opened: why, in Russian, with
// the file's path (SQLite) or the server's address.
Error openError(const Settings& settings, const QSqlError& error);
// The same for a statement run by a model or a query on that driver.
Error driverError(const QSqlDriver* driver, const QSqlError& error, const QString& sql);
// The same for a query that failed (the database found from its driver).
Error queryError(const QSqlQuery& query, const QString& sql);
// The same for a statement run through SQLite's own interface on db.
Error sqliteError(sqlite3* db, const QString& sql);
// The same for libpq's COPY: sqlstate of the failed result (may be empty).
Error postgresError(const Settings& settings, const QString& sqlstate, const QString& driverText,
                    const QString& sql);

}  // namespace quillon::store
