#pragma once
// A read-only grid model over the store that never keeps a statement open
// between two reads.
//
// Why: on SQLite in WAL mode an unfinished SELECT holds a read transaction,
// and with it a snapshot of the database as it was when the statement began.
// A lazily fetching Qt SQL model keeps its statement unfinished for as long as
// rows remain unread, so the connection would go on seeing the old database
// (tables another connection created since are "no such table") and could
// never begin a write (the stale snapshot cannot be upgraded). Here every read
// is one statement, stepped to its end and finished before control returns to
// the event loop.
//
// Two ways to fill it:
//   setQuery  every row of a statement, read at once (the short lists: the
//             categories, the texts of a category, the results of a text);
//   setTable  a table's rows in id order, read in blocks of kBlockRows as the
//             view scrolls (canFetchMore/fetchMore); each block is its own
//             statement, continuing after the last id read ("WHERE id > ?").
//             A table of millions of rows shows its first rows at once.
// refresh() reads again from the start what the model shows, so that rows
// written meanwhile (by this or another connection) appear.
//
// Ownership: the model refers to the store it was last filled from, which must
// outlive it or be replaced by filling the model again. One thread (the one
// that owns the store's connection).
//
// Errors: filling, refreshing and fetching throw quillon::Error with the
// driver's message (fetchMore, called by views, keeps what it has and stops
// fetching instead); a model that threw keeps its previous rows.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace quillon::store {

class Store;

class RowsModel : public QAbstractTableModel {
  public:
    static constexpr int kBlockRows = 256;

    explicit RowsModel(QObject* parent = nullptr);

    void setQuery(Store& store, const QString& sql, const QVariantList& values = {});
    // columns: the columns to show, in order (every column of the table when
    // empty). The table must have an integer column id; it is read but not
    // shown unless named. Table and column names must be plain identifiers.
    void setTable(Store& store, const QString& table, const QStringList& columns = {});
    void refresh();
    // No rows, no columns, no statement.
    void clear();

    // Deletes the rows at the given model rows of the table shown (by their
    // ids, bound, in one transaction) and reads the table again. Throws Error
    // (nothing deleted) on a database error; nothing for a statement model.
    void deleteRows(const QList<int>& rows);

    // The value at a row of the named column (an invalid QVariant when either
    // is missing).
    QVariant value(int row, const QString& column) const;
    QVariant value(int row, int column) const;
    const QString& table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

  private:
    // Reads one block of the table: its first rows, or those after the id.
    QList<QVariantList> readBlock(const QVariant* afterId) const;
    void reset(QStringList columns, QList<QVariantList> rows, bool more);

    Store* store_ = nullptr;
    // A statement model.
    QString sql_;
    QVariantList values_;
    // A table model: the columns shown, and where id stands in each row read
    // (the last column when it is not shown).
    QString table_;
    QStringList requested_;
    int idColumn_ = -1;

    QStringList columns_;
    QList<QVariantList> rows_;
    bool more_ = false;
};

}  // namespace quillon::store
