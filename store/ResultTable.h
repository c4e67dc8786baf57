#pragma once
// The one way a result table is made: ensure the registry, ensure the table
// (created from its column list, or emptied), write the rows through a
// RowWriter whose columns are the column list's own names (Schema.h), and
// register the table in Results.
//
//   store::ResultTable table(store, name, schema::kSentencesColumns);
//   table.fill([&](store::RowWriter& insert, int lastId) { ... });
//   table.registerFor(textId, store::KindSentences);
//
// or, for a table filled at once, store::fillResultTable(...). A table may be
// registered before it is filled (so an interrupted build leaves it
// registered) and filled in several parts.
//
// Errors: every step throws quillon::Error with the database's message. A
// fill runs in one write transaction with the KeepWritten policy (Store.h):
// the rows written before a failure stay stored. Not thread-safe; the object
// lives for one build and must not outlive its store.

#include <QString>
#include <QStringList>
#include <functional>

#include "store/RowWriter.h"
#include "store/Store.h"

namespace quillon::store {

class ResultTable {
  public:
    // Writes the rows of one fill. insert has the table's columns in the
    // order of the column list; lastId is MAX(id) of the table before this
    // fill (0 when empty): the usual first row takes lastId + 1.
    using Rows = std::function<void(RowWriter& insert, int lastId)>;

    // Ensures the registry and the table; name must be a plain identifier.
    ResultTable(Store& store, const QString& name, const QString& columnList);

    const QString& name() const { return name_; }
    const QStringList& columns() const { return columns_; }

    // Writes rows in one write transaction (rows stored before a failure stay).
    void fill(const Rows& rows);
    // Registers the table as computed from a text; returns its Results id
    // (an existing registration is kept).
    int registerFor(int textId, int kind);
    // Registers the table as the union of two results; returns its Results id.
    int registerUnion(int kind, int parent1Id, int parent2Id);

  private:
    Store& store_;
    QString name_;
    QStringList columns_;
};

// The whole pattern for a table filled at once: ensure, fill, register.
// Returns the Results id.
int fillResultTable(Store& store, const QString& name, const QString& columnList, int textId,
                    int kind, const ResultTable::Rows& rows);

}  // namespace quillon::store
