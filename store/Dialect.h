#pragma once
// The points where the supported databases differ: the existence test of a
// table, today's date, column types and identifier quoting. Everything else
// the store says is the same for all of them.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

#include "store/Settings.h"

namespace quillon::store {

class Dialect {
  public:
    virtual ~Dialect() = default;
    static std::unique_ptr<Dialect> create(Settings::Kind kind);

    // The Qt SQL driver name.
    virtual QString driver() const = 0;
    // A statement with one bound value (the table name) whose first column
    // counts the tables of that name.
    virtual QString tableExistsQuery() const = 0;
    // A statement with one bound value (a table name) listing the names of the
    // table's secondary indexes (those made by Store::ensureIndex; neither the
    // primary key nor a unique constraint).
    virtual QString secondaryIndexesQuery() const = 0;
    // Today's date as an SQL expression.
    virtual QString currentDate() const = 0;
    // An identifier quoted for this database.
    virtual QString quote(const QString& name) const = 0;
    // The statements, run in order, that begin a transaction and take the
    // database's write lock at once.
    virtual QStringList beginWrite() const = 0;
    // The statements that begin a transaction writing only to tables no other
    // process touches (a result table being filled): no lock beyond what the
    // database itself needs.
    virtual QStringList beginPrivateWrite() const = 0;
    // True when a result table is best filled as a temporary table of the
    // connection and copied into the database once it is complete (SQLite:
    // the connection writes its temporary tables without the database's one
    // write lock, and the copy appends the rows: putTableInPlace); false
    // when it is filled under a name of its own in the database and renamed
    // (a server, where writers of different tables do not wait for each
    // other).
    virtual bool fillsTemporaryTables() const { return false; }
    // The statements that begin a transaction writing only to the temporary
    // tables of the connection.
    virtual QStringList beginConnectionWrite() const { return beginPrivateWrite(); }
    // For a statement of beginWrite() that waits for a lock: a statement that
    // tries to take the same lock without waiting and whose first column is 1
    // when it did. Empty when the statement takes no lock of its own or the
    // database tells its waits otherwise (SQLite: its busy handler).
    virtual QString tryLock(const QString& statement) const {
        Q_UNUSED(statement);
        return {};
    }
    // The statements that rename a table (with what belongs to it by name,
    // such as the primary key's index) inside the current transaction.
    virtual QStringList renameTable(const QString& from, const QString& to) const = 0;
    // The column of an index (Store::ensureIndex) that serves, besides
    // equality, the byte ranges of byteRange on a text column.
    virtual QString byteOrderedColumn(const QString& column) const { return column; }
    // A condition on a text column with two bound values, from and to: the
    // column's UTF-8 bytes lie in [from, to) in the order of their bytes (so
    // of their code points), read from an index of byteOrderedColumn.
    virtual QString byteRange(const QString& column) const {
        return QStringLiteral("(%1 >= ? AND %1 < ?)").arg(column);
    }
    // A column list written for SQL Server (CHAR(n), TINYINT, FLOAT, TEXT,
    // DATE) turned into this database's types. Columns are made wide enough
    // for every value the program stores: text columns take any length and
    // small integers any int.
    virtual QString columns(const QString& columnList) const = 0;
};

}  // namespace quillon::store
