#include "store/ResultTable.h"

#include "store/Schema.h"

namespace quillon::store {

ResultTable::ResultTable(Store& store, const QString& name, const QString& columnList)
    : store_(store), name_(name), columns_(schema::columnNames(columnList)) {
    Store::requireIdentifier(name);
    store_.ensureRegistry();
    store_.ensureTable(name_, columnList);
}

void ResultTable::fill(const Rows& rows) {
    Transaction transaction(store_, Transaction::OnFailure::KeepWritten);
    const int lastId = store_.nextId(name_) - 1;
    RowWriter insert(store_, name_, columns_);
    rows(insert, lastId);
    transaction.commit();
}

int ResultTable::registerFor(int textId, int kind) {
    return store_.registerResult(name_, textId, kind);
}

int ResultTable::registerUnion(int kind, int parent1Id, int parent2Id) {
    return store_.registerUnion(name_, kind, parent1Id, parent2Id);
}

int fillResultTable(Store& store, const QString& name, const QString& columnList, int textId,
                    int kind, const ResultTable::Rows& rows) {
    ResultTable table(store, name, columnList);
    table.fill(rows);
    return table.registerFor(textId, kind);
}

}  // namespace quillon::store
