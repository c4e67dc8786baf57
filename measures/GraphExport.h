#pragma once
// A text's word network as a graph file for other graph programs: GraphML
// and GEXF 1.3, both undirected.
//
// Two choices of what is written:
// - the whole network: nodes are the words of the network vocabulary
//   (words_network_ + text id) with their frequency and part-of-speech type;
//   a word of the network that is missing from the vocabulary (a vocabulary
//   built after the network) still gets a node, without those two
//   attributes. Edges are the network's connections (network_ + text id)
//   with its weight, and f(xy) and the five association measures of the pair
//   from collocations_ + text id (computed first when missing, see
//   Collocations.h);
// - the strongest pairs, chosen as the network picture chooses them
//   (collocations::strongest): one edge per chosen pair, with f(xy), the
//   measures and the network's weight (none where the network lacks the
//   pair); nodes are the words of those pairs in the order the pairs first
//   name them, with their frequency and type from the network vocabulary.
//
// Attribute names, in both formats: node label, frequency, type; edge
// weight, fxy, mi, t, logdice, ll, jaccard. GEXF carries the weight in the
// edge's own weight field.
//
// Progress and stop: given a sink, loading and writing say what they do in
// its status line, advance its progress bar and stop with Cancelled once it
// says so (reading checks every 65,536 rows, writing at every step of the
// bar). A stopped or failed write leaves no file under the name, and a file
// that was there before stays as it was.
//
// Errors: a database failure or a text without a network throws
// quillon::Error; so does a file that cannot be written (its name and the
// reason in the message; nothing is left half-written under the name).

#include <QString>
#include <optional>
#include <vector>

#include "core/CommandSink.h"
#include "measures/Collocations.h"
#include "store/Store.h"

namespace quillon::graph {

enum class Format { GraphMl, Gexf };

struct Node {
    QString word;
    std::optional<int> frequency;
    std::optional<int> type;
};

struct Edge {
    int source = 0;  // index into nodes
    int target = 0;
    std::optional<int> weight;              // the network's, when it has the pair
    std::optional<collocations::Row> pair;  // fxy and measures, when counted
};

struct Graph {
    std::vector<Node> nodes;
    std::vector<Edge> edges;
};

// The whole network of a text, its measures counted first when they are
// missing. Throws Error when the text has no network table.
Graph load(store::Store& store, int textId, CommandSink* sink = nullptr);

// The strongest pairs of the choice as a graph (its focus word, when set,
// is honoured too). Throws Error when the text has no pairs table, and for
// an unknown measure.
Graph load(store::Store& store, int textId, const collocations::Choice& choice,
           CommandSink* sink = nullptr);

// The whole network (no choice) or the choice's strongest pairs.
Graph load(store::Store& store, int textId, const std::optional<collocations::Choice>& choice,
           CommandSink* sink = nullptr);

// The file text of the graph in the format (UTF-8 XML).
QByteArray serialize(const Graph& graph, Format format);

// Writes the file whole (a temporary file renamed at the end), the same
// bytes serialize() gives.
void writeFile(const Graph& graph, Format format, const QString& path, CommandSink* sink = nullptr);

// The file name suffix of the format: ".graphml" / ".gexf".
QString fileSuffix(Format format);

// "graphml" / "gexf" -> format; nullopt for anything else.
std::optional<Format> formatNamed(const QString& name);

}  // namespace quillon::graph
