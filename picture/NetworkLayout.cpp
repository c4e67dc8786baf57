/*
 * Turns a list of collocation rows into a drawable graph. layOut makes each distinct word a node
 * in first-seen order and records one edge and one measure value per row. It then passes the graph
 * to igraph for a seeded Fruchterman-Reingold layout and multilevel community detection. draw
 * chains strongestPairs and layOut, and measureCaptions supplies the measure names and captions
 * that the pickers offer. igraph failures become Error through check, raised only after every
 * igraph object has been released.
 */
#include "picture/NetworkLayout.h"

#include <igraph/igraph.h>

#include <QHash>
#include <algorithm>
#include <cmath>

namespace quillon::picture {

namespace {

// Turns any non-success igraph code into Error, naming the step (what) and adding igraph's own
// message for that code.
void check(igraph_error_t code, const char* what) {
    if (code != IGRAPH_SUCCESS) {
        throw Error(QStringLiteral("Ошибка построения картины сети (%1): %2")
                        .arg(QString::fromLatin1(what), QString::fromUtf8(igraph_strerror(code))));
    }
}

}  // namespace

const std::vector<MeasureCaption>& measureCaptions() {
    // A function-local static, built on the first call and returned unchanged after that; its
    // order is the order the combo boxes list the measures.
    static const std::vector<MeasureCaption> captions = {
        {QStringLiteral("logdice"), QStringLiteral("logDice")},
        {QStringLiteral("mi"), QStringLiteral("MI")},
        {QStringLiteral("t"), QStringLiteral("t")},
        {QStringLiteral("ll"), QStringLiteral("G²")},
        {QStringLiteral("jaccard"), QStringLiteral("Jaccard")},
        {QStringLiteral("weight"), QStringLiteral("Вес (weight)")},
        {QStringLiteral("fxy"), QStringLiteral("f(xy)")},
    };
    return captions;
}

std::vector<collocations::Row> strongestPairs(store::Store& store, int textId,
                                              const Choice& choice) {
    return collocations::strongest(store, textId, choice);
}

Picture draw(store::Store& store, int textId, const Choice& choice) {
    return layOut(strongestPairs(store, textId, choice), choice.measure);
}

Picture layOut(const std::vector<collocations::Row>& pairs, const QString& measure, unsigned seed) {
    Picture p;
    QHash<QString, int> index;
    // Returns the node index of word, appending it to words with its frequency when first seen; a
    // later row with the same word keeps the first frequency. E.g. rows (a,b), (b,c) give words a,
    // b, c and edges (0,1), (1,2).
    const auto node = [&](const QString& word, int frequency) {
        auto it = index.constFind(word);
        if (it == index.constEnd()) {
            it = index.insert(word, static_cast<int>(p.words.size()));
            p.words << word;
            p.frequency.push_back(frequency);
        }
        return *it;
    };
    for (const collocations::Row& r : pairs) {
        p.edges.emplace_back(node(r.word1, r.fx), node(r.word2, r.fy));
        // strength stays parallel to edges: index i of both describes row i.
        p.strength.push_back(collocations::valueOf(r, measure));
    }
    const auto n = static_cast<igraph_integer_t>(p.words.size());
    p.position.assign(p.words.size(), QPointF());
    p.community.assign(p.words.size(), 0);
    // No pairs means no nodes: igraph is not called and the empty picture is returned.
    if (n == 0) {
        return p;
    }
    // Seeds igraph's process-wide generator, so the same pairs and seed give the same positions
    // and communities.
    igraph_rng_seed(igraph_rng_default(), seed);
    igraph_vector_int_t edges;
    // igraph takes the edge list flat: the two node indexes of edge i sit at 2i and 2i+1.
    check(igraph_vector_int_init(&edges, static_cast<igraph_integer_t>(2 * p.edges.size())),
          "edges");
    for (std::size_t i = 0; i < p.edges.size(); ++i) {
        VECTOR(edges)[2 * i] = p.edges[i].first;
        VECTOR(edges)[2 * i + 1] = p.edges[i].second;
    }
    // Layout weights must be positive: the measure shifted above zero.
    const double low =
        p.strength.empty() ? 0.0 : *std::min_element(p.strength.begin(), p.strength.end());
    igraph_vector_t weights;
    igraph_vector_init(&weights, static_cast<igraph_integer_t>(p.strength.size()));
    for (std::size_t i = 0; i < p.strength.size(); ++i) {
        // E.g. strengths -2, 0, 3 give low -2 and weights 1, 3, 6: the weakest edge weighs exactly
        // 1, and the order of the edges is kept.
        VECTOR(weights)[i] = p.strength[i] - low + 1.0;
    }
    igraph_t graph;
    igraph_matrix_t positions;
    igraph_vector_int_t membership;
    // Initialised before igraph_create, so the destroy calls below are valid on every path,
    // including a failed creation.
    igraph_matrix_init(&positions, 0, 0);
    igraph_vector_int_init(&membership, 0);
    igraph_error_t code = igraph_create(&graph, &edges, n, IGRAPH_UNDIRECTED);
    if (code == IGRAPH_SUCCESS) {
        // 500 iterations, no starting positions given (false), and sqrt(n) as the start
        // temperature: e.g. 16 nodes give 4.
        code = igraph_layout_fruchterman_reingold(
            &graph, &positions, false, 500, std::sqrt(static_cast<double>(n)),
            IGRAPH_LAYOUT_AUTOGRID, &weights, nullptr, nullptr, nullptr, nullptr);
        if (code == IGRAPH_SUCCESS) {
            code =
                igraph_community_multilevel(&graph, &weights, 1.0, &membership, nullptr, nullptr);
        }
        igraph_destroy(&graph);
    }
    // On failure the positions and communities stay at the origin and 0, but check below throws
    // anyway.
    if (code == IGRAPH_SUCCESS) {
        for (igraph_integer_t i = 0; i < n; ++i) {
            p.position[static_cast<std::size_t>(i)] =
                QPointF(MATRIX(positions, i, 0), MATRIX(positions, i, 1));
            p.community[static_cast<std::size_t>(i)] = static_cast<int>(VECTOR(membership)[i]);
        }
    }
    igraph_vector_int_destroy(&membership);
    igraph_matrix_destroy(&positions);
    igraph_vector_destroy(&weights);
    igraph_vector_int_destroy(&edges);
    // Throws only after every igraph object is destroyed, so the error path releases them too.
    check(code, "layout");
    return p;
}

}  // namespace quillon::picture
