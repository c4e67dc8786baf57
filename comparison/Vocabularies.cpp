/*
 * Resolves a registered result to the vocabulary tables behind it and sums their word frequencies.
 * sourcesOf walks unions depth-first through their parents with an explicit stack, keeping each
 * vocabulary table once by name and noting whether all of them are full vocabularies. count then
 * reads every kept table in order and merges rows by word, or by word and type.
 */
#include "comparison/Vocabularies.h"

#include <QSqlQuery>
#include <set>

#include "core/Error.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/TextRegistry.h"

namespace quillon::vocabularies {
namespace {

// Walks at most this many results: a registry that loops ends the walk.
constexpr int kMaxVisits = 100000;

}  // namespace

Sources sourcesOf(store::Store& store, const Result& result) {
    Sources out;
    std::set<QString> seenTables;
    std::set<int> visited;
    std::vector<Result> pending{result};
    int visits = 0;
    // The visited set stops a union from being expanded twice; the visits cap bounds the walk in
    // any case.
    while (!pending.empty() && visits++ < kMaxVisits) {
        const Result r = pending.back();
        pending.pop_back();
        if (r.typeId == store::KindWordsAll || r.typeId == store::KindWordsNetwork) {
            const QString table = r.name.trimmed();
            // The name is checked before it is kept, since count pastes it into the SQL text.
            store::Store::requireIdentifier(table);
            if (seenTables.insert(table).second) {
                out.tables.push_back(table);
                // allFull turns false once a network vocabulary is kept and never turns back.
                out.allFull = out.allFull && r.typeId == store::KindWordsAll;
            }
            continue;
        }
        if (r.typeId != store::KindUnionWords && r.typeId != store::KindUnionWordsTypes) {
            throw Error(QStringLiteral("Результат %1 (%2) не является словником или "
                                       "объединением словников.")
                            .arg(QString::number(r.id), r.name.trimmed()));
        }
        // The kind is checked first, so a repeated id must still be a union. A union reached twice
        // has its parents pushed only once.
        if (!visited.insert(r.id).second) {
            continue;
        }
        // Both parents are followed. A missing parent is an error, not a skip, because the union's
        // counts would be incomplete without it.
        for (const int parent : {r.parent1Id, r.parent2Id}) {
            const auto found = store::findResult(store, parent);
            if (!found) {
                throw Error(QStringLiteral("Объединение %1 ссылается на результат %2, которого "
                                           "нет: его частоты неизвестны.")
                                .arg(r.name.trimmed(), QString::number(parent)));
            }
            pending.push_back(*found);
        }
    }
    return out;
}

Counts count(store::Store& store, const Sources& sources, bool byType) {
    Counts out;
    // Per word counted without type: the frequency of each of its types, to
    // show the type of its largest entry.
    std::map<Key, std::map<int, qint64>> typesOf;
    for (const QString& table : sources.tables) {
        QSqlQuery query =
            store.exec(QStringLiteral("SELECT word, friquency, type FROM ") + table + u';');
        while (query.next()) {
            const QString word = query.value(0).toString().trimmed();
            const qint64 f = query.value(1).toLongLong();
            const int type = query.value(2).toInt();
            // Without type, every row of a word shares the key type -1, so rows of different types
            // add into one entry.
            const Key key{word, byType ? type : -1};
            Word& w = out.words[key];
            w.word = word;
            w.type = type;
            w.frequency += f;
            // size sums every row of every table, so a word present in two tables counts toward
            // size twice, as it does in its frequency.
            out.size += f;
            if (!byType) {
                typesOf[key][type] += f;
            }
        }
    }
    for (auto& [key, types] : typesOf) {
        // Ties keep the smaller type, because the map ascends and only a strictly larger sum
        // replaces best; for example, {1: 5, 2: 5} gives 1.
        int best = 0;
        qint64 bestF = -1;
        for (const auto& [type, f] : types) {
            if (f > bestF) {
                best = type;
                bestF = f;
            }
        }
        out.words[key].type = best;
    }
    return out;
}

}  // namespace quillon::vocabularies
