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

#include "measures/Collocations.h"
#include "store/Store.h"

namespace quillon::picture {

// The pairs a picture shows (collocations::Choice): the graph exports make
// the same choice.
using Choice = collocations::Choice;

// The measures a picture may be drawn by, in the order they are offered:
// the stored column name (Collocations.h measureNames) and its caption.
struct MeasureCaption {
    QString name;
    QString caption;
};
const std::vector<MeasureCaption>& measureCaptions();

// The pairs of the choice (collocations::strongest).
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

// The strongest pairs of the choice, laid out.
Picture draw(store::Store& store, int textId, const Choice& choice);

}  // namespace quillon::picture
