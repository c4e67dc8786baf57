#pragma once
// Where the program's database is. Read once at start from, in this order:
//   1. the environment variable QUILLON_DATABASE,
//   2. the key "database" of the settings file
//      ~/.config/Quillon/quillon.conf (QSettings, section [General]),
//   3. the embedded default: the SQLite file "textprocessing_db.sqlite" in the
//      user's data folder (~/.local/share/Quillon), created on first start.
// A value is either a path to a SQLite file or a PostgreSQL URL of the form
// postgresql://user:password@host:port/dbname.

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
    // Parses a setting value as described above; throws Error on a malformed URL.
    static Settings parse(const QString& value);
    // The settings in force for this process (environment, file, default).
    static Settings fromEnvironment();
    // The embedded default file.
    static QString defaultSqlitePath();
    // A short human description ("SQLite: /path" or "PostgreSQL: host:port/db").
    QString describe() const;
};

}  // namespace quillon::store
