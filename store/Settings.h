#pragma once
// Where the program's database is. Read once at start from, in this order:
//   1. the environment variable QUILLON_DATABASE,
//   2. the key "database" of the settings file
//      ~/.config/Quillon/quillon.conf (QSettings, section [General]),
//   3. the embedded default: the SQLite file "textprocessing_db.sqlite" in the
//      user's data folder (~/.local/share/Quillon), created on first start.
// A value is either a path to a SQLite file or a PostgreSQL URL of the form
//   postgresql://user@host:port/dbname[?password_file=PATH][&host=SOCKETDIR]
// The password is best kept out of the URL (which may show on a command
// line): without one, libpq takes it from its password file (~/.pgpass or
// the file PGPASSFILE names); password_file names a file whose first line is
// the password. Without a host in the URL (postgresql:///dbname, or
// host=/run/postgresql for a socket folder) the program signs in over the
// local socket, where the server may know the user by the system account
// (peer sign-in). A password written in the URL is still accepted.

#include <QString>

namespace quillon::store {

struct Settings {
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    QString path;  // SQLite: the database file
    QString host;  // PostgreSQL
    int port = 5432;
    QString databaseName;
    QString user;
    QString password;

    // A SQLite database in the given file.
    static Settings sqlite(const QString& path);
    // Parses a setting value as described above; throws Error on a malformed
    // URL or an unreadable password file.
    static Settings parse(const QString& value);
    // The settings in force for this process (environment, file, default).
    static Settings fromEnvironment();
    // The embedded default file.
    static QString defaultSqlitePath();
    // A short human description ("SQLite: /path" or "PostgreSQL: host:port/db").
    QString describe() const;
};

}  // namespace quillon::store
