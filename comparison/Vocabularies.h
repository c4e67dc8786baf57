#pragma once
// The word frequencies behind a registered vocabulary or union of
// vocabularies, for the comparison of corpora.
//
// A vocabulary (kind 0 or 1) stands for itself. A union (kind 8 or 9) stands
// for the distinct vocabularies it was united from, found through its
// registered parents (a union of unions is followed down; a vocabulary met
// twice counts once; a damaged registry that loops ends the walk).
//
// Errors: Error naming the result when a union leads to a result that is no
// vocabulary or union, or to none; Error with the database's message when a
// table cannot be read.

#include <QString>
#include <map>
#include <utility>
#include <vector>

#include "core/Session.h"

namespace quillon::store {
class Store;
}

namespace quillon::vocabularies {

struct Sources {
    std::vector<QString> tables;  // distinct vocabulary tables, checked identifiers
    bool allFull = true;          // every one is a full vocabulary (kind 0)
};

Sources sourcesOf(store::Store& store, const Result& result);

// The key of a word: its normal form, and its type when counted by type
// (otherwise -1).
using Key = std::pair<QString, int>;

struct Word {
    QString word;
    int type = 0;  // by type: the type; otherwise the type of the largest entry
    qint64 frequency = 0;
};

struct Counts {
    std::map<Key, Word> words;
    qint64 size = 0;  // the sum of all frequencies
};

// Sums the frequencies of the tables' rows by word (and type when byType).
Counts count(store::Store& store, const Sources& sources, bool byType);

}  // namespace quillon::vocabularies
