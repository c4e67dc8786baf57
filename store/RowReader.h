#pragma once
// Reads the rows of one query fast, for cores that scan a million-row table.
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

    // Runs the statement again with these values, from its first row (a
    // statement made with values only, on a database other than SQLite).
    void rerun(const QVariantList& values);

    // Moves to the next row; false after the last.
    bool next();
    // A column of the current row as UTF-8 bytes, valid until next().
    std::string_view text(int column);
    qint64 integer(int column) const;
    bool isNull(int column) const;

  private:
    void run(const QVariantList& values);

    QString sql_;
    sqlite3_stmt* statement_ = nullptr;
    QSqlQuery query_;
    bool prepared_ = false;
    std::vector<QByteArray> texts_;  // other databases: the current row's texts
};

}  // namespace quillon::store
