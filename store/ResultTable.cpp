#include "store/ResultTable.h"

#include "store/Schema.h"

namespace quillon::store {
namespace {

Error notReplaced(const QString& table, const Error& cause) {
    return Error(QStringLiteral("Таблица %1 не заменена: %2").arg(table, cause.message()));
}

// The association measures of a text describe the pairs they were counted
// from; new pairs make them stale, so they go (the next request counts them
// again).
void dropMeasuresOf(Store& store, int textId) {
    const QString table = schema::kCollocationsPrefix + QString::number(textId);
    if (store.tableExists(table)) {
        store.exec(QStringLiteral("DROP TABLE ") + store.quoted(table));
    }
    store.exec(QStringLiteral("DELETE FROM Results WHERE name=? AND textId=? AND typeId=?"),
               {table, textId, static_cast<int>(KindCollocations)});
}

}  // namespace

QString ResultTable::fillingName(const QString& name) {
    return name + QStringLiteral("__fill");
}

ResultTable::ResultTable(Store& store, const QString& name, const QString& columnList)
    : store_(store),
      name_(name),
      filling_(fillingName(name)),
      columnList_(columnList),
      columns_(schema::columnNames(columnList)) {
    Store::requireIdentifier(name);
    try {
        store_.ensureRegistry();
        Transaction transaction(store_);
        if (store_.tableExists(filling_)) {
            store_.exec(QStringLiteral("DROP TABLE ") + store_.quoted(filling_));
        }
        store_.exec(QStringLiteral("CREATE TABLE ") + filling_ +
                    store_.dialect().columns(columnList_));
        transaction.commit();
    } catch (const Error& e) {
        throw notReplaced(name_, e);
    }
}

ResultTable::~ResultTable() {
    if (placed_) {
        return;
    }
    try {
        Transaction transaction(store_);
        if (store_.tableExists(filling_)) {
            store_.exec(QStringLiteral("DROP TABLE ") + store_.quoted(filling_));
        }
        transaction.commit();
    } catch (...) {
        // The next build of this table drops it.
    }
}

void ResultTable::fill(const Rows& rows) {
    try {
        // Other analyses go on writing their own tables meanwhile.
        Transaction transaction(store_, Transaction::OnFailure::RollBack,
                                Transaction::Tables::Private);
        RowWriter insert(store_, filling_, columns_);
        rows(insert, lastId_);
        insert.finish();
        transaction.commit();
        lastId_ = store_.nextId(filling_) - 1;
    } catch (const Error& e) {
        throw notReplaced(name_, e);
    } catch (const FillStopped& e) {
        throw notReplaced(name_, Error(QString::fromUtf8(e.what())));
    }
}

template <typename Register>
int ResultTable::putInPlace(Register registerRow) {
    if (placed_) {
        return registerRow();
    }
    try {
        Transaction transaction(store_);
        if (store_.tableExists(name_)) {
            store_.exec(QStringLiteral("DROP TABLE ") + store_.quoted(name_));
        }
        for (const QString& statement : store_.dialect().renameTable(filling_, name_)) {
            store_.exec(statement);
        }
        const int id = registerRow();
        transaction.commit();
        placed_ = true;
        return id;
    } catch (const Error& e) {
        throw notReplaced(name_, e);
    }
}

int ResultTable::registerFor(int textId, int kind) {
    return putInPlace([&] {
        if (kind == KindPares || kind == KindNetwork) {
            dropMeasuresOf(store_, textId);
        }
        return store_.registerResult(name_, textId, kind);
    });
}

int ResultTable::registerUnion(int kind, int parent1Id, int parent2Id) {
    return putInPlace([&] { return store_.registerUnion(name_, kind, parent1Id, parent2Id); });
}

int fillResultTable(Store& store, const QString& name, const QString& columnList, int textId,
                    int kind, const ResultTable::Rows& rows) {
    ResultTable table(store, name, columnList);
    table.fill(rows);
    return table.registerFor(textId, kind);
}

}  // namespace quillon::store
