#pragma once
// The data of a network picture, no widgets: the strongest pairs of a text
// by an association measure, and their graph laid out (Fruchterman-Reingold)
// and split into communities (multilevel modularity), both by igraph.
//
// Errors: database failures and an unknown measure throw quillon::Error (as
// Collocations.h); layOut throws Error when igraph fails. Not thread-safe
// (igraph's random generator is process-wide).

#include <QPointF>
#include <QString>
#include <vector>

#include "browse/Collocations.h"
#include "store/Store.h"

namespace quillon::picture {

struct Choice {
    QString measure = QStringLiteral("logdice");
    int count = 150;  // pairs shown
    int minFxy = 3;   // pairs seen in fewer sentences are left out
};

// The first choice.count pairs with f(xy) >= choice.minFxy by the measure,
// descending (the table is computed first when missing).
std::vector<collocations::Row> strongestPairs(store::Store& store, int textId,
                                              const Choice& choice = {});

struct Picture {
    QStringList words;                       // nodes
    std::vector<int> frequency;              // f(x) of each node
    std::vector<std::pair<int, int>> edges;  // node indexes, one per pair
    std::vector<double> strength;            // the measure of each edge
    std::vector<QPointF> position;           // of each node, in layout units
    std::vector<int> community;              // of each node, from 0
};

// Lays out the pairs; the same pairs and seed give the same picture.
Picture layOut(const std::vector<collocations::Row>& pairs, const QString& measure,
               unsigned seed = 1);

}  // namespace quillon::picture
