#pragma once
// Reads the rows of one query fast, for cores that scan a million-row table
// and for the exports that write one: the one loop over SQLite's own
// statements on the store's connection.
//
// On the embedded SQLite database the rows come straight through SQLite's own
// statement interface on the store's connection (Qt's QVariant per value
// costs more than the scan itself); on any other database through a
// forward-only QSqlQuery. The statement takes no values: its text must be
// built only from checked identifiers (Store::requireIdentifier).
//
// Errors: construction and next() throw quillon::Error with the database's
// message and the statement. The reader must not outlive its store; not
// thread-safe.

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <string_view>
#include <vector>

#include "store/Store.h"

struct sqlite3_stmt;

namespace quillon::store {

class RowReader {
  public:
    RowReader(Store& store, const QString& sql, const QVariantList& values = {});
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // The kind of a value of the current row. On the embedded database it is
    // the value's own storage class; on others it follows the driver's type.
    enum class Type { Null, Integer, Real, Text, Blob };
    // Runs the statement again with these values, from its first row (a
    // statement made with values only, on a database other than SQLite).
    void rerun(const QVariantList& values);

    // Moves to the next row; false after the last.
    bool next();
    // The statement's columns and their names.
    int columns() const;
    QString columnName(int column) const;
    // A column of the current row as UTF-8 bytes (a blob: its bytes), valid
    // until next().
    std::string_view text(int column);
    qint64 integer(int column) const;
    double real(int column) const;
    bool isNull(int column) const;
    Type type(int column) const;
    // True when the rows come straight from SQLite; otherwise value() gives
    // each value as the Qt driver renders it.
    bool direct() const { return statement_ != nullptr; }
    QVariant value(int column) const;

  private:
    void run(const QVariantList& values);

    QString sql_;
    sqlite3_stmt* statement_ = nullptr;
    QSqlQuery query_;
    bool prepared_ = false;
    std::vector<QByteArray> texts_;  // other databases: the current row's texts
};

}  // namespace quillon::store
