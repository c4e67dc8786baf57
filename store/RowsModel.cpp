/*
 * Fills a Qt table model from the store with statements that are each read to their end. setQuery
 * reads every row of one statement at once. setTable reads one block of kBlockRows rows in id
 * order, and fetchMore reads the next block after the last id held. Both end in reset(), which
 * replaces the columns, the rows and the more flag between beginResetModel and endResetModel. The
 * fill settings kept (sql_ and values_, or table_, requested_ and idColumn_) are what refresh()
 * and deleteRows() replay, and a non-empty table_ marks a table model.
 */
#include "store/RowsModel.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "store/ColumnCaptions.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon::store {
namespace {

// Reads every row of the query; the query is at its end afterwards, which
// ends the statement's read.
QList<QVariantList> readAll(QSqlQuery& query, int columns) {
    QList<QVariantList> rows;
    // Each row holds exactly columns values, taken by position; readBlock passes the size of its
    // SELECT list, so a hidden id is read as well.
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            row << query.value(c);
        }
        rows << std::move(row);
    }
    return rows;
}

}  // namespace

RowsModel::RowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void RowsModel::reset(QStringList columns, QList<QVariantList> rows, bool more) {
    beginResetModel();
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    more_ = more;
    endResetModel();
}

void RowsModel::setQuery(Store& store, const QString& sql, const QVariantList& values) {
    QStringList columns;
    QList<QVariantList> rows;
    {
        QSqlQuery query = store.exec(sql, values);
        const QSqlRecord record = query.record();
        for (int c = 0; c < record.count(); ++c) {
            columns << record.fieldName(c);
        }
        rows = readAll(query, int(columns.size()));
    }
    store_ = &store;
    sql_ = sql;
    values_ = values;
    // An empty table_ marks a statement model: refresh() then replays sql_, and deleteRows() does
    // nothing.
    table_.clear();
    requested_.clear();
    idColumn_ = -1;
    reset(std::move(columns), std::move(rows), false);
}

void RowsModel::setTable(Store& store, const QString& table, const QStringList& columns) {
    Store::requireIdentifier(table);
    QStringList shown = columns;
    if (shown.isEmpty()) {
        const QSqlRecord record = store.database().record(table);
        for (int c = 0; c < record.count(); ++c) {
            shown << record.fieldName(c);
        }
    }
    for (const QString& column : shown) {
        Store::requireIdentifier(column);
    }
    // The last column named id, in any case, wins; e.g. shown = (word, ID) gives idColumn 1.
    int idColumn = -1;
    for (int c = 0; c < shown.size(); ++c) {
        if (shown[c].compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
            idColumn = c;
        }
    }
    // readBlock reads the table settings from the members, so the old ones are saved and put back
    // if it throws; the rows and columns on show are then unchanged.
    Store* previousStore = store_;
    const QString previousTable = table_;
    const QStringList previousRequested = requested_;
    const int previousId = idColumn_;
    store_ = &store;
    table_ = table;
    requested_ = shown;
    // A hidden id gets the index one past the shown columns; readBlock appends it to the SELECT,
    // so shown = (word, type) reads word, type, id with id at index 2.
    idColumn_ = idColumn < 0 ? int(shown.size()) : idColumn;
    QList<QVariantList> rows;
    try {
        rows = readBlock(nullptr);
    } catch (...) {
        store_ = previousStore;
        table_ = previousTable;
        requested_ = previousRequested;
        idColumn_ = previousId;
        throw;
    }
    // sql_ is cleared only after the read succeeded, so a failed setTable leaves what refresh()
    // replays as it was.
    sql_.clear();
    values_.clear();
    // A full block means more may follow; a table of exactly 256 rows costs one more fetchMore,
    // which reads nothing and clears the flag.
    const bool more = rows.size() == kBlockRows;
    reset(shown, std::move(rows), more);
}

QList<QVariantList> RowsModel::readBlock(const QVariant* afterId) const {
    QStringList selected = requested_;
    if (idColumn_ == requested_.size()) {
        selected << QStringLiteral("id");
    }
    QString sql = QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM ") + table_;
    QVariantList values;
    // The next block is the rows whose id is above the last one held, with that id bound rather
    // than written into the statement.
    if (afterId) {
        sql += QStringLiteral(" WHERE id > ?");
        values << *afterId;
    }
    sql += QStringLiteral(" ORDER BY id LIMIT ") + QString::number(kBlockRows);
    QSqlQuery query = store_->exec(sql, values);
    return readAll(query, int(selected.size()));
}

void RowsModel::refresh() {
    if (!store_) {
        return;
    }
    // A table model is replayed through setTable with the same columns, so it goes back to its
    // first block; with neither table_ nor sql_ set nothing happens.
    if (!table_.isEmpty()) {
        setTable(*store_, table_, requested_);
    } else if (!sql_.isEmpty()) {
        setQuery(*store_, sql_, values_);
    }
}

void RowsModel::clear() {
    store_ = nullptr;
    sql_.clear();
    values_.clear();
    table_.clear();
    requested_.clear();
    idColumn_ = -1;
    reset({}, {}, false);
}

void RowsModel::deleteRows(const QList<int>& rows) {
    if (!store_ || table_.isEmpty()) {
        return;
    }
    QVariantList ids;
    // Model rows out of range are skipped; a hidden id is found too, since it was read as the last
    // value of each row.
    for (int row : rows) {
        if (row >= 0 && row < rows_.size()) {
            ids << rows_[row].value(idColumn_);
        }
    }
    {
        // An exec that throws skips commit() and refresh(), so the model's rows stay as they were.
        Transaction tx(*store_);
        for (const QVariant& id : ids) {
            store_->exec(QStringLiteral("DELETE FROM ") + table_ + QStringLiteral(" WHERE id=?;"),
                         {id});
        }
        tx.commit();
    }
    // Reading again drops the deleted rows, and also returns the model to the table's first block.
    refresh();
}

QVariant RowsModel::value(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size()) {
        return {};
    }
    return rows_[row].value(column);
}

QVariant RowsModel::value(int row, const QString& column) const {
    // Names match without regard to case and the first match wins; no match gives an invalid
    // QVariant.
    for (int c = 0; c < columns_.size(); ++c) {
        if (columns_[c].compare(column, Qt::CaseInsensitive) == 0) {
            return value(row, c);
        }
    }
    return {};
}

int RowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int RowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    // EditRole gives the stored value as it is, so codes stay numbers and doubles keep full
    // precision.
    if (role == Qt::EditRole) {
        return value(index.row(), index.column());
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    const QVariant v = value(index.row(), index.column());
    const QString column = index.column() >= 0 && index.column() < columns_.size()
                               ? columns_[index.column()].toLower()
                               : QString();
    // Codes are written out; the code itself is the tooltip.
    if ((column == QLatin1String("type") || column == QLatin1String("typeid")) && !v.isNull()) {
        // A value that does not convert to int is not a code and falls through to be shown as
        // stored.
        bool ok = false;
        const int code = v.toInt(&ok);
        if (ok) {
            if (role == Qt::ToolTipRole) {
                return QStringLiteral("код ") + QString::number(code);
            }
            const QString title =
                column == QLatin1String("type") ? partOfSpeechTitle(code) : kindDisplayName(code);
            // A code with no name, for which the lookup returns an empty string, is shown as its
            // number.
            return title.isEmpty() ? v : QVariant(title);
        }
    }
    // Only DisplayRole goes on from here; tooltips of other columns are empty.
    if (role != Qt::DisplayRole) {
        return {};
    }
    // Fractions as a Russian reader writes them: a decimal comma, six
    // significant digits at most (the full value stays the EditRole).
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        // Built once; e.g. 0.1234567 is shown as 0,123457.
        static const QLocale russian(QLocale::Russian, QLocale::Russia);
        return russian.toString(v.toDouble(), 'g', 6);
    }
    return v;
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columns_.size()) {
            return {};
        }
        // The caption on show, the column's own name (as CSV headers carry
        // it) in the tooltip.
        if (role == Qt::DisplayRole) {
            return columnCaption(columns_[section]);
        }
        if (role == Qt::ToolTipRole) {
            return columns_[section];
        }
        return {};
    }
    // Rows are numbered from 1, so section 0 shows 1.
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
}

bool RowsModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && more_;
}

void RowsModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !more_ || !store_) {
        return;
    }
    QList<QVariantList> rows;
    try {
        // Reading starts after the id of the last row held; with no rows held the first block is
        // read again.
        const QVariant last = rows_.isEmpty() ? QVariant() : rows_.back().value(idColumn_);
        rows = readBlock(rows_.isEmpty() ? nullptr : &last);
    } catch (...) {
        // A view asked; there is no one to tell. The rows read stay.
        more_ = false;
        return;
    }
    // A short block means the table has ended; an empty block inserts nothing and sends no
    // signals.
    more_ = rows.size() == kBlockRows;
    if (rows.isEmpty()) {
        return;
    }
    const int first = int(rows_.size());
    // The new rows go after the current last row, inside beginInsertRows and endInsertRows, so
    // attached views extend their rows rather than reset.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    rows_ += std::move(rows);
    endInsertRows();
}

}  // namespace quillon::store
