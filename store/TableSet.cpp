#include "store/TableSet.h"

#include <QStringList>
#include <algorithm>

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

// The statement that copies the rows of a temporary filling into the new,
// empty table of the same columns. When the filling's keys run from 1 to n,
// as the builders number their rows, each row goes in without its key, and
// the table gives it the same one: SQLite then appends the rows one after
// another. Otherwise it moves the records whole, but looks up each key
// before it adds the row, which costs about as much as building the record.
QString rowCopy(Store& store, const QString& name, const QString& filling,
                const QString& columnList) {
    const QString from = QStringLiteral(" FROM temp.") + filling;
    const QString key = schema::integerKeyColumn(columnList);
    // (each part alone, so that SQLite counts the pages and finds the ends
    // rather than reading every row)
    if (!key.isEmpty() &&
        store.queryInt(QStringLiteral("SELECT (SELECT COUNT(*)") + from +
                       QStringLiteral(") = (SELECT MAX(") + key + QLatin1Char(')') + from +
                       QStringLiteral(") AND (SELECT MIN(") + key + QLatin1Char(')') + from +
                       QStringLiteral(") = 1")) == 1) {
        QStringList values = schema::columnNames(columnList);
        values[values.indexOf(key)] = QStringLiteral("NULL");
        return QStringLiteral("INSERT INTO main.") + name + QStringLiteral(" SELECT ") +
               values.join(QStringLiteral(", ")) + from + QStringLiteral(" ORDER BY ") + key;
    }
    return QStringLiteral("INSERT INTO main.") + name + QStringLiteral(" SELECT *") + from;
}

}  // namespace

int putTableInPlace(Store& store, const QString& name, const QString& filling,
                    const Registration& registration, const QString& copiedColumns) {
    Store::requireIdentifier(name);
    Store::requireIdentifier(filling);
    Transaction transaction(store);
    if (store.tableExists(name)) {
        store.exec(QStringLiteral("DROP TABLE ") + store.quoted(name));
    }
    if (copiedColumns.isEmpty()) {
        for (const QString& statement : store.dialect().renameTable(filling, name)) {
            store.exec(statement);
        }
    } else {
        store.exec(QStringLiteral("CREATE TABLE main.") + name +
                   store.dialect().columns(copiedColumns));
        store.exec(rowCopy(store, name, filling, copiedColumns));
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

void dropFilling(Store& store, const QString& filling, bool temporary) {
    Store::requireIdentifier(filling);
    if (temporary) {
        Transaction transaction(store, Transaction::OnFailure::RollBack,
                                Transaction::Tables::Connection);
        store.exec(QStringLiteral("DROP TABLE IF EXISTS temp.") + filling);
        transaction.commit();
        return;
    }
    Transaction transaction(store, Transaction::OnFailure::RollBack, Transaction::Tables::Private);
    if (store.tableExists(filling)) {
        store.exec(QStringLiteral("DROP TABLE ") + store.quoted(filling));
    }
    transaction.commit();
}

void finishServerFilling(Store& store, const QString& filling, const QString& keyColumn) {
    Store::requireIdentifier(filling);
    // Statistics from a sample of 3,000 rows serve the plans of the queries
    // on a result table, at a tenth of the default's cost.
    store.exec(QStringLiteral("SET LOCAL default_statistics_target = 10"));
    if (!keyColumn.isEmpty()) {
        Store::requireIdentifier(keyColumn);
        // By this backend alone: the server's parallel helpers build the key
        // of a result table no sooner (about 60 ms for the 157,000 pairs of a
        // text either way) for a third more processor time, which analyses
        // running at once lack.
        store.exec(QStringLiteral("SET LOCAL max_parallel_maintenance_workers = 0"));
        store.exec(QStringLiteral("ALTER TABLE ") + filling + QStringLiteral(" ADD PRIMARY KEY (") +
                   keyColumn + QLatin1Char(')'));
    }
    store.exec(QStringLiteral("ANALYZE ") + filling);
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
    if (!committed_) {
        dropFillings(false);
    }
}

void TableSet::dropFillings(bool temporaryOnly) {
    for (const Entry& entry : entries_) {
        const bool temporary = !entry.copiedColumns.isEmpty();
        if (temporaryOnly && !temporary) {
            continue;
        }
        try {
            dropFilling(store_, entry.filling, temporary);
        } catch (...) {
            // The next build of this table drops it (a temporary one goes
            // with the connection).
        }
    }
}

void TableSet::adopt(const QString& name, const QString& filling, const Registration& registration,
                     const QString& copiedColumns, const Finishing& finishing) {
    if (joined_) {
        store_.tableSet()->adopt(name, filling, registration, copiedColumns, finishing);
        return;
    }
    for (Entry& entry : entries_) {
        if (entry.name == name) {
            entry.filling = filling;
            entry.registration = registration;
            entry.copiedColumns = copiedColumns;
            entry.finishing = finishing;
            return;
        }
    }
    entries_.push_back({name, filling, registration, copiedColumns, finishing});
}

void TableSet::commit() {
    if (joined_ || committed_) {
        return;
    }
    const Entry* current = nullptr;
    try {
        if (std::any_of(entries_.begin(), entries_.end(),
                        [](const Entry& entry) { return entry.finishing.server; })) {
            Transaction transaction(store_, Transaction::OnFailure::RollBack,
                                    Transaction::Tables::Private);
            for (const Entry& entry : entries_) {
                if (entry.finishing.server) {
                    current = &entry;
                    finishServerFilling(store_, entry.filling, entry.finishing.keyColumn);
                }
            }
            transaction.commit();
            for (Entry& entry : entries_) {
                entry.finishing = Finishing();
            }
        }
        Transaction transaction(store_);
        for (const Entry& entry : entries_) {
            current = &entry;
            putTableInPlace(store_, entry.name, entry.filling, entry.registration,
                            entry.copiedColumns);
        }
        transaction.commit();
    } catch (const Error& e) {
        throw Error(QStringLiteral("Таблица %1 не заменена: %2")
                        .arg(current ? current->name : QString(), e.message()));
    }
    committed_ = true;
    // The temporary tables the rows were copied from, after the turn.
    dropFillings(true);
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
