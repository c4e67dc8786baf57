#pragma once
// The one way a result table is made. The rows go into a table of their own
// under a temporary name (name + "__fill"); only when every part is written
// does registerFor/registerUnion replace the table of that name with it and
// register it, in one write transaction. Where the database has one writer
// at a time (SQLite, Dialect::fillsTemporaryTables) that table is a temporary
// table of the store's connection, filled without waiting for other writers;
// the write transaction makes the table and copies the rows in. On a server
// the filling is made by the transaction of its first fill (its rows go in
// frozen), gets its integer key (an "id INTEGER NOT NULL PRIMARY KEY"
// column) only once its rows are written, is analysed once then instead of
// by autovacuum (with a TableSet open, the set does both for every table of
// the run in one transaction), and is renamed into place. So a result table is replaced
// whole or not at all: a failed or interrupted build (an error, a kill, a full disk) leaves the
// previous table and its Results row exactly as they were, and never registers a partial table. The
// temporary table a dead run left behind is dropped by the next build of the same table.
//
//   store::ResultTable table(store, name, schema::kSentencesColumns);
//   table.fill([&](store::RowWriter& insert, int lastId) { ... });
//   table.registerFor(textId, store::KindSentences);
//
// or, for a table filled at once, store::fillResultTable(...). A table may be
// filled in several parts; lastId numbers on from the rows already written.
// A builder whose rows are all at hand before it writes them (Source::AtHand)
// has them written straight into a table in the database on SQLite too: the
// write transaction then lasts as long as the copy would have, and the table
// is renamed into place instead of copied.
// The completed table has the rows, ids, order and registration a build has
// always given: ids from 1 in the builder's order, one Results row per table,
// kept from an earlier run.
//
// Errors: every step throws quillon::Error with the database's message and
// the name of the table that was not replaced. A row the builder itself
// catches and skips (inside its Rows function) does not fail the table.
// Not thread-safe; the object lives for one build and must not outlive its
// store. Two builds of the same table at once must be kept apart by the
// caller (TextLock.h).

#include <QString>
#include <QStringList>
#include <functional>

#include "store/RowWriter.h"
#include "store/Store.h"
#include "store/TableSet.h"

namespace quillon::store {

class ResultTable {
  public:
    // Writes the rows of one fill. insert has the table's columns in the
    // order of the column list; lastId is MAX(id) of the rows written so far
    // (0 at first): the usual first row takes lastId + 1.
    using Rows = std::function<void(RowWriter& insert, int lastId)>;

    // Whether the rows are computed while they are written (the usual case:
    // other writers must not wait meanwhile) or are all at hand, so that
    // writing them takes no longer than copying them would.
    enum class Source { Computed, AtHand };

    // Ensures the registry and makes a fresh, empty temporary table (dropping
    // one a dead run left; on a server, and for rows at hand, the first fill
    // does that); name must be a plain identifier.
    ResultTable(Store& store, const QString& name, const QString& columnList,
                Source source = Source::Computed);
    // Drops the temporary table when the table was never put in place (best
    // effort; never throws).
    ~ResultTable();
    ResultTable(const ResultTable&) = delete;
    ResultTable& operator=(const ResultTable&) = delete;

    const QString& name() const { return name_; }
    const QStringList& columns() const { return columns_; }
    // The temporary name the rows are written under until the table is put
    // in place.
    static QString fillingName(const QString& name);

    // Writes rows in one write transaction.
    void fill(const Rows& rows);
    // Replaces the table of this name with the rows written and registers it
    // as computed from a text, in one transaction; returns its Results id (an
    // existing registration is kept). Without a fill the table is empty.
    // While a TableSet is open on the store, the table is handed to the set
    // instead, to be put in place with the rest of the run, and 0 is returned.
    // Replacing a text's pairs (KindPares) or network (KindNetwork) drops, in
    // the same transaction, what was computed from them on request: the
    // association measures (schema::kCollocationsPrefix + text id) and their
    // Results row (KindCollocations).
    int registerFor(int textId, int kind);
    // The same, registered as the union of two results.
    int registerUnion(int kind, int parent1Id, int parent2Id);

  private:
    int putInPlace(const Registration& registration);
    // The column list of a temporary filling, empty for one in the database.
    QString copiedColumns() const;

    Store& store_;
    QString name_;
    QString filling_;
    QString columnList_;
    QStringList columns_;
    // A filling in the database: drops one a dead run left and makes the
    // table, in the caller's transaction.
    void makeFilling();

    int lastId_ = 0;
    bool lastIdKnown_ = true;  // lastId_ is MAX(id) of the rows written
    bool made_ = false;        // a filling in the database is made (by a fill)
    bool analysed_ = false;    // a server's filling is keyed and analysed
    bool temporary_ = false;   // filled as a temporary table of the connection
    bool server_ = false;      // the database is a server
    QString keyColumn_;        // a server: the key the filling gets once it is full
    bool placed_ = false;
    bool adopted_ = false;  // taken over by a TableSet, which drops the filling
};

// The whole pattern for a table filled at once: fill, replace, register.
// Returns the Results id.
int fillResultTable(Store& store, const QString& name, const QString& columnList, int textId,
                    int kind, const ResultTable::Rows& rows,
                    ResultTable::Source source = ResultTable::Source::Computed);

}  // namespace quillon::store
