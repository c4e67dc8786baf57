#pragma once
// The result tables of one run, replaced together. While a TableSet is open on
// a store, every ResultTable registered on that store (registerFor,
// registerUnion) is not put in place at once: its rows stay under the
// temporary name they were filled under (ResultTable::fillingName), and the
// set takes it over. commit() then replaces every table of the set and
// registers it in one write transaction. So a run that fails, is cancelled or
// is killed at any point leaves the tables of the previous run all as they
// were (or none, for a text never analysed), never some new and some old.
//
//   store::TableSet run(store);
//   BuildVocabulary(...);   // each builder fills and registers as usual
//   BuildSentenceList(...);
//   run.commit();           // all of them go in place here
//
// A table built twice in one set is put in place once, with its last rows.
// The destructor of a set not committed drops the temporary tables it holds
// (best effort; the next build of a table drops a temporary table a dead run
// left). Sets do not nest: a set opened while another is open on the same
// store joins the outer one (its commit() does nothing; the outer commit
// places everything).
//
// Errors: commit() throws quillon::Error naming the table that could not be
// replaced; then nothing of the set is replaced. Not thread-safe; the set
// must not outlive its store.

#include <QString>
#include <QStringList>
#include <vector>

#include "store/Store.h"

namespace quillon::store {

// How a table is registered once it is in place.
struct Registration {
    enum class Kind { FromText, Union };
    Kind kind = Kind::FromText;
    int textId = 0;
    int typeId = 0;
    int parent1Id = 0;
    int parent2Id = 0;
};

// Replaces the table name with the table filling (dropping the old one) and
// registers it; returns its Results id. Runs inside whatever transaction the
// caller has open. Replacing a text's pairs or network also drops the
// association measures counted from them (see ResultTable::registerFor).
// With copiedColumns, filling is a temporary table of the store's connection
// with those columns: the table is made with them and the rows copied in (in
// their order, ids and all); the filling stays, for dropFilling.
int putTableInPlace(Store& store, const QString& name, const QString& filling,
                    const Registration& registration, const QString& copiedColumns = {});

// Drops the filling table if it is there: a temporary table of the
// connection, or one in the database.
void dropFilling(Store& store, const QString& filling, bool temporary);

// A server's filling, complete: builds its integer key (keyColumn, when not
// empty) in one pass over its rows and its statistics on a small sample, in
// the caller's transaction. Every later statement of that transaction keeps
// the smaller sample and builds keys without the server's parallel helpers.
void finishServerFilling(Store& store, const QString& filling, const QString& keyColumn);

// What a TableSet does to a filling before it goes in place.
struct Finishing {
    bool server = false;  // finishServerFilling, with keyColumn
    QString keyColumn;
};

class TableSet {
  public:
    explicit TableSet(Store& store);
    ~TableSet();
    TableSet(const TableSet&) = delete;
    TableSet& operator=(const TableSet&) = delete;

    // Takes over the filled table filling, to be put in place as name.
    // copiedColumns as for putTableInPlace.
    void adopt(const QString& name, const QString& filling, const Registration& registration,
               const QString& copiedColumns = {}, const Finishing& finishing = {});
    // Finishes the fillings of a server, all in one transaction of their own
    // (one commit for the keys and statistics of a whole run, and no lock
    // shared with other processes), then puts every table in place and
    // registers it, in one transaction.
    void commit();
    // The tables taken over so far, in order (for tests).
    QStringList names() const;

  private:
    struct Entry {
        QString name;
        QString filling;
        Registration registration;
        QString copiedColumns;
        Finishing finishing;
    };
    // Drops the fillings still there (best effort).
    void dropFillings(bool temporaryOnly);
    Store& store_;
    bool joined_ = false;  // another set was open: that one places the tables
    bool committed_ = false;
    std::vector<Entry> entries_;
};

}  // namespace quillon::store
