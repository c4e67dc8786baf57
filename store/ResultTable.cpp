#include "store/ResultTable.h"

#include "store/Schema.h"
#include "store/TableSet.h"

namespace quillon::store {
namespace {

Error notReplaced(const QString& table, const Error& cause) {
    return Error(QStringLiteral("Таблица %1 не заменена: %2").arg(table, cause.message()));
}

}  // namespace

QString ResultTable::fillingName(const QString& name) {
    return name + QStringLiteral("__fill");
}

namespace {

// A server writes the rows of a table with an integer key of its own much
// faster without the key's index, and builds the index afterwards in one
// pass: the column list without the key (schema::integerKeyColumn, the
// list's only primary key), or the list as it is when it has no such key.
QString withoutIntegerKey(const QString& columnList) {
    QString without = columnList;
    if (!schema::integerKeyColumn(columnList).isEmpty()) {
        without.replace(QStringLiteral(" INTEGER NOT NULL PRIMARY KEY"),
                        QStringLiteral(" INTEGER NOT NULL"));
    }
    return without;
}

}  // namespace

QString ResultTable::copiedColumns() const {
    return temporary_ ? columnList_ : QString();
}

ResultTable::ResultTable(Store& store, const QString& name, const QString& columnList,
                         Source source)
    : store_(store),
      name_(name),
      filling_(fillingName(name)),
      columnList_(columnList),
      columns_(schema::columnNames(columnList)),
      temporary_(store.dialect().fillsTemporaryTables() && source == Source::Computed),
      server_(!store.dialect().fillsTemporaryTables()) {
    Store::requireIdentifier(name);
    try {
        store_.ensureRegistry();
        if (temporary_) {
            // (a table of this name in the database was left by a run that
            // filled there and died)
            if (store_.tableExists(filling_)) {
                dropFilling(store_, filling_, false);
            }
            Transaction transaction(store_, Transaction::OnFailure::RollBack,
                                    Transaction::Tables::Connection);
            store_.exec(QStringLiteral("DROP TABLE IF EXISTS temp.") + filling_);
            store_.exec(QStringLiteral("CREATE TEMP TABLE ") + filling_ +
                        store_.dialect().columns(columnList_));
            transaction.commit();
            return;
        }
        // On a server, and for rows at hand, the filling is made by the
        // first fill, in the transaction that writes its rows (makeFilling).
        if (server_) {
            keyColumn_ = schema::integerKeyColumn(columnList_);
        }
    } catch (const Error& e) {
        throw notReplaced(name_, e);
    }
}

void ResultTable::makeFilling() {
    // (no other process touches this text's filling: TextLock.h; a table of
    // this name was left by a run that died)
    store_.exec(QStringLiteral("DROP TABLE IF EXISTS ") + store_.quoted(filling_));
    if (!server_) {
        // (a temporary table of the name would hide it from the writes)
        store_.exec(QStringLiteral("DROP TABLE IF EXISTS temp.") + filling_);
        store_.exec(QStringLiteral("CREATE TABLE main.") + filling_ +
                    store_.dialect().columns(columnList_));
        return;
    }
    // A result table is written once and then read: autovacuum has nothing
    // to clean in it, and its automatic analysis, which samples 30,000 rows
    // of every new table, would cost the server about as much as writing
    // the table. putInPlace analyses it once, on a smaller sample.
    QString columns = store_.dialect().columns(withoutIntegerKey(columnList_)).trimmed();
    if (columns.endsWith(QLatin1Char(';'))) {
        columns.chop(1);
    }
    store_.exec(QStringLiteral("CREATE TABLE ") + filling_ + columns +
                QStringLiteral(" WITH (autovacuum_enabled = false)"));
}

ResultTable::~ResultTable() {
    // A temporary filling is dropped once copied in place, unless a set
    // took it over.
    if (placed_ && (!temporary_ || adopted_)) {
        return;
    }
    try {
        dropFilling(store_, filling_, temporary_);
    } catch (...) {
        // The next build of this table drops it (a temporary one goes with
        // the connection).
    }
}

void ResultTable::fill(const Rows& rows) {
    try {
        // Other analyses go on writing their own tables meanwhile.
        Transaction transaction(
            store_, Transaction::OnFailure::RollBack,
            temporary_ ? Transaction::Tables::Connection : Transaction::Tables::Private);
        // A table made in this same transaction takes its rows as they will
        // stay: on a server they are written frozen and need no later pass.
        const bool fresh = !temporary_ && !made_;
        if (fresh) {
            makeFilling();
        }
        if (!lastIdKnown_) {
            lastId_ = store_.nextId(filling_) - 1;
        }
        RowWriter insert(
            store_, filling_, columns_,
            fresh ? RowWriter::Table::MadeInThisTransaction : RowWriter::Table::Existing);
        rows(insert, lastId_);
        insert.finish();
        transaction.commit();
        made_ = true;
        // MAX(id) of the rows is asked only when another fill needs it.
        lastIdKnown_ = false;
    } catch (const Error& e) {
        throw notReplaced(name_, e);
    } catch (const FillStopped& e) {
        throw notReplaced(name_, Error(QString::fromUtf8(e.what())));
    }
}

int ResultTable::putInPlace(const Registration& registration) {
    if (placed_) {
        return registration.kind == Registration::Kind::Union
                   ? store_.registerUnion(name_, registration.typeId, registration.parent1Id,
                                          registration.parent2Id)
                   : store_.registerResult(name_, registration.textId, registration.typeId);
    }
    Finishing finishing;
    if (!temporary_ && !analysed_ && server_ && made_ && store_.tableSet()) {
        // The set builds the key and the statistics with those of the rest
        // of the run, in one transaction.
        finishing.server = true;
        finishing.keyColumn = keyColumn_;
    } else if (!temporary_ && !analysed_ && (server_ || !made_)) {
        // (an SQLite filling in the database, once made, has nothing to
        // finish: no write turn is taken for it)
        try {
            Transaction transaction(store_, Transaction::OnFailure::RollBack,
                                    Transaction::Tables::Private);
            if (!made_) {
                makeFilling();  // never filled: the table is empty
            }
            if (server_) {
                finishServerFilling(store_, filling_, keyColumn_);
            }
            transaction.commit();
            made_ = true;
            analysed_ = true;
            keyColumn_.clear();
        } catch (const Error& e) {
            throw notReplaced(name_, e);
        }
    }
    if (TableSet* set = store_.tableSet()) {
        // Put in place with the rest of the run.
        set->adopt(name_, filling_, registration, copiedColumns(), finishing);
        placed_ = true;
        adopted_ = true;
        return 0;
    }
    try {
        const int id = putTableInPlace(store_, name_, filling_, registration, copiedColumns());
        placed_ = true;
        return id;
    } catch (const Error& e) {
        throw notReplaced(name_, e);
    }
}

int ResultTable::registerFor(int textId, int kind) {
    Registration registration;
    registration.textId = textId;
    registration.typeId = kind;
    return putInPlace(registration);
}

int ResultTable::registerUnion(int kind, int parent1Id, int parent2Id) {
    Registration registration;
    registration.kind = Registration::Kind::Union;
    registration.typeId = kind;
    registration.parent1Id = parent1Id;
    registration.parent2Id = parent2Id;
    return putInPlace(registration);
}

int fillResultTable(Store& store, const QString& name, const QString& columnList, int textId,
                    int kind, const ResultTable::Rows& rows, ResultTable::Source source) {
    ResultTable table(store, name, columnList, source);
    table.fill(rows);
    return table.registerFor(textId, kind);
}

}  // namespace quillon::store
