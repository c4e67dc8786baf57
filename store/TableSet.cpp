#include "store/TableSet.h"

#include <QStringList>

#include "store/Schema.h"

namespace quillon::store {
namespace {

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

int putTableInPlace(Store& store, const QString& name, const QString& filling,
                    const Registration& registration) {
    Transaction transaction(store);
    if (store.tableExists(name)) {
        store.exec(QStringLiteral("DROP TABLE ") + store.quoted(name));
    }
    for (const QString& statement : store.dialect().renameTable(filling, name)) {
        store.exec(statement);
    }
    int id = 0;
    if (registration.kind == Registration::Kind::Union) {
        id = store.registerUnion(name, registration.typeId, registration.parent1Id,
                                 registration.parent2Id);
    } else {
        if (registration.typeId == KindPares || registration.typeId == KindNetwork) {
            dropMeasuresOf(store, registration.textId);
        }
        id = store.registerResult(name, registration.textId, registration.typeId);
    }
    transaction.commit();
    return id;
}

TableSet::TableSet(Store& store) : store_(store) {
    joined_ = store_.tableSet() != nullptr;
    if (!joined_) {
        store_.setTableSet(this);
    }
}

TableSet::~TableSet() {
    if (joined_) {
        return;
    }
    store_.setTableSet(nullptr);
    if (committed_) {
        return;
    }
    for (const Entry& entry : entries_) {
        try {
            Transaction transaction(store_);
            if (store_.tableExists(entry.filling)) {
                store_.exec(QStringLiteral("DROP TABLE ") + store_.quoted(entry.filling));
            }
            transaction.commit();
        } catch (...) {
            // The next build of this table drops it.
        }
    }
}

void TableSet::adopt(const QString& name, const QString& filling,
                     const Registration& registration) {
    if (joined_) {
        store_.tableSet()->adopt(name, filling, registration);
        return;
    }
    for (Entry& entry : entries_) {
        if (entry.name == name) {
            entry.filling = filling;
            entry.registration = registration;
            return;
        }
    }
    entries_.push_back({name, filling, registration});
}

void TableSet::commit() {
    if (joined_ || committed_) {
        return;
    }
    const Entry* current = nullptr;
    try {
        Transaction transaction(store_);
        for (const Entry& entry : entries_) {
            current = &entry;
            putTableInPlace(store_, entry.name, entry.filling, entry.registration);
        }
        transaction.commit();
    } catch (const Error& e) {
        throw Error(QStringLiteral("Таблица %1 не заменена: %2")
                        .arg(current ? current->name : QString(), e.message()));
    }
    committed_ = true;
}

QStringList TableSet::names() const {
    if (joined_) {
        return store_.tableSet()->names();
    }
    QStringList names;
    for (const Entry& entry : entries_) {
        names << entry.name;
    }
    return names;
}

}  // namespace quillon::store
