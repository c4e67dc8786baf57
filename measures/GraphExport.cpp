/*
 * Builds a word graph of a text and writes it as GraphML or GEXF. One load() takes every edge of
 * the network table and attaches the collocation measures of its pair. The other takes only the
 * pairs strongestPairs chooses and gives each word its frequency and type from the network
 * vocabulary. Both compute the measures table first when it is not stored. Nodes are numbered by
 * their position in Graph::nodes, and edges refer to them as "n<index>". write() runs one of the
 * two XML writers with a Steps counter, and writeFile() sends that output through a QSaveFile.
 */
#include "measures/GraphExport.h"

#include <QBuffer>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>
#include <QXmlStreamWriter>
#include <algorithm>
#include <climits>

#include "store/Schema.h"
#include "store/Store.h"

namespace quillon::graph {

namespace {

// Network tables store words in fixed-width columns padded with blanks.
QString trimmedRight(QString word) {
    while (!word.isEmpty() && word.back() == u' ') {
        word.chop(1);
    }
    return word;
}

// 17 significant digits let the value written read back as the same double.
QString number(double value) {
    return QString::number(value, 'g', 17);
}

// Each attribute is declared in both formats, which spell their type names differently.
struct Attribute {
    const char* name;
    const char* graphMlType;
    const char* gexfType;
};

// nodeValues() and edgeValues() return values in exactly the order of these arrays, and the
// writers pair them by index.
const Attribute kNodeAttributes[] = {{"frequency", "int", "integer"}, {"type", "int", "integer"}};
const Attribute kEdgeAttributes[] = {{"fxy", "int", "integer"},  {"mi", "double", "double"},
                                     {"t", "double", "double"},  {"logdice", "double", "double"},
                                     {"ll", "double", "double"}, {"jaccard", "double", "double"}};

// Values of the edge attributes above, in order; empty without a pair.
QStringList edgeValues(const Edge& e) {
    if (!e.pair) {
        return {};
    }
    const auto& p = *e.pair;
    return {QString::number(p.fxy), number(p.m.mi), number(p.m.t),
            number(p.m.logDice),    number(p.m.ll), number(p.m.jaccard)};
}

// A missing frequency or type becomes an empty string, which both writers skip.
QStringList nodeValues(const Node& n) {
    return {n.frequency ? QString::number(*n.frequency) : QString(),
            n.type ? QString::number(*n.type) : QString()};
}

// Advances the sink's bar once per node and edge written (ProgressRule),
// which also stops the writing at "Отмена".
class Steps {
  public:
    // The total is the number of nodes plus edges, capped at INT_MAX. Without a sink there is no
    // rule, and each call does nothing.
    Steps(CommandSink* sink, const Graph& g) {
        if (sink) {
            rule_.emplace(*sink, static_cast<int>(std::min<std::size_t>(
                                     g.nodes.size() + g.edges.size(), INT_MAX)));
        }
    }
    void operator()() {
        if (rule_) {
            // The count passed is the number of items finished before this one, so the first node
            // reports 0.
            rule_->advance(static_cast<int>(std::min<std::size_t>(done_++, INT_MAX)));
        }
    }

  private:
    std::optional<ProgressRule> rule_;
    std::size_t done_ = 0;
};

// GraphML requires every key to be declared before the graph. Each key's id is the attribute name
// itself, and the data elements refer to it.
void writeGraphMl(const Graph& g, QXmlStreamWriter& x, Steps& step) {
    x.writeStartElement(QStringLiteral("graphml"));
    x.writeDefaultNamespace(QStringLiteral("http://graphml.graphdrawing.org/xmlns"));
    const auto key = [&x](const char* owner, const char* name, const char* type) {
        x.writeStartElement(QStringLiteral("key"));
        x.writeAttribute(QStringLiteral("id"), QString::fromLatin1(name));
        x.writeAttribute(QStringLiteral("for"), QString::fromLatin1(owner));
        x.writeAttribute(QStringLiteral("attr.name"), QString::fromLatin1(name));
        x.writeAttribute(QStringLiteral("attr.type"), QString::fromLatin1(type));
        x.writeEndElement();
    };
    key("node", "label", "string");
    for (const Attribute& a : kNodeAttributes) {
        key("node", a.name, a.graphMlType);
    }
    key("edge", "weight", "int");
    for (const Attribute& a : kEdgeAttributes) {
        key("edge", a.name, a.graphMlType);
    }
    const auto data = [&x](const char* name, const QString& value) {
        // Skipping empty values leaves absent attributes out, instead of writing an empty data
        // element.
        if (value.isEmpty()) {
            return;
        }
        x.writeStartElement(QStringLiteral("data"));
        x.writeAttribute(QStringLiteral("key"), QString::fromLatin1(name));
        x.writeCharacters(value);
        x.writeEndElement();
    };
    x.writeStartElement(QStringLiteral("graph"));
    x.writeAttribute(QStringLiteral("id"), QStringLiteral("network"));
    x.writeAttribute(QStringLiteral("edgedefault"), QStringLiteral("undirected"));
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        step();
        x.writeStartElement(QStringLiteral("node"));
        x.writeAttribute(QStringLiteral("id"), QStringLiteral("n%1").arg(i));
        // The label is written as a key of its own and is not part of kNodeAttributes.
        data("label", g.nodes[i].word);
        const QStringList values = nodeValues(g.nodes[i]);
        for (int k = 0; k < values.size(); ++k) {
            data(kNodeAttributes[k].name, values[k]);
        }
        x.writeEndElement();
    }
    for (std::size_t i = 0; i < g.edges.size(); ++i) {
        step();
        const Edge& e = g.edges[i];
        x.writeStartElement(QStringLiteral("edge"));
        x.writeAttribute(QStringLiteral("id"), QStringLiteral("e%1").arg(i));
        x.writeAttribute(QStringLiteral("source"), QStringLiteral("n%1").arg(e.source));
        x.writeAttribute(QStringLiteral("target"), QStringLiteral("n%1").arg(e.target));
        // Edge weight is optional; the first load() always sets it, while the choice-based one
        // copies the pair's optional weight.
        if (e.weight) {
            data("weight", QString::number(*e.weight));
        }
        const QStringList values = edgeValues(e);
        for (int k = 0; k < values.size(); ++k) {
            data(kEdgeAttributes[k].name, values[k]);
        }
        x.writeEndElement();
    }
    x.writeEndElement();  // graph
    x.writeEndElement();  // graphml
}

void writeGexf(const Graph& g, QXmlStreamWriter& x, Steps& step) {
    x.writeStartElement(QStringLiteral("gexf"));
    x.writeDefaultNamespace(QStringLiteral("http://gexf.net/1.3"));
    x.writeAttribute(QStringLiteral("version"), QStringLiteral("1.3"));
    x.writeStartElement(QStringLiteral("meta"));
    x.writeTextElement(QStringLiteral("creator"), QStringLiteral("Quillon"));
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("graph"));
    x.writeAttribute(QStringLiteral("mode"), QStringLiteral("static"));
    x.writeAttribute(QStringLiteral("defaultedgetype"), QStringLiteral("undirected"));
    // attributes is a plain array here, deduced through auto, so the same lambda declares both the
    // node and the edge attributes.
    const auto declare = [&x](const char* owner, const auto& attributes) {
        x.writeStartElement(QStringLiteral("attributes"));
        x.writeAttribute(QStringLiteral("class"), QString::fromLatin1(owner));
        for (const Attribute& a : attributes) {
            x.writeStartElement(QStringLiteral("attribute"));
            x.writeAttribute(QStringLiteral("id"), QString::fromLatin1(a.name));
            x.writeAttribute(QStringLiteral("title"), QString::fromLatin1(a.name));
            x.writeAttribute(QStringLiteral("type"), QString::fromLatin1(a.gexfType));
            x.writeEndElement();
        }
        x.writeEndElement();
    };
    declare("node", kNodeAttributes);
    declare("edge", kEdgeAttributes);
    const auto values = [&x](const auto& attributes, const QStringList& v) {
        // If every value is empty, no attvalues element is written at all.
        if (v.join(QString()).isEmpty()) {
            return;
        }
        x.writeStartElement(QStringLiteral("attvalues"));
        for (int k = 0; k < v.size(); ++k) {
            if (v[k].isEmpty()) {
                continue;
            }
            x.writeStartElement(QStringLiteral("attvalue"));
            // Index k lines up with the attribute array because the value lists follow its order.
            x.writeAttribute(QStringLiteral("for"), QString::fromLatin1(attributes[k].name));
            x.writeAttribute(QStringLiteral("value"), v[k]);
            x.writeEndElement();
        }
        x.writeEndElement();
    };
    x.writeStartElement(QStringLiteral("nodes"));
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        step();
        x.writeStartElement(QStringLiteral("node"));
        x.writeAttribute(QStringLiteral("id"), QStringLiteral("n%1").arg(i));
        x.writeAttribute(QStringLiteral("label"), g.nodes[i].word);
        values(kNodeAttributes, nodeValues(g.nodes[i]));
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("edges"));
    for (std::size_t i = 0; i < g.edges.size(); ++i) {
        step();
        const Edge& e = g.edges[i];
        x.writeStartElement(QStringLiteral("edge"));
        x.writeAttribute(QStringLiteral("id"), QStringLiteral("e%1").arg(i));
        x.writeAttribute(QStringLiteral("source"), QStringLiteral("n%1").arg(e.source));
        x.writeAttribute(QStringLiteral("target"), QStringLiteral("n%1").arg(e.target));
        if (e.weight) {
            // GEXF keeps weight as an XML attribute of the edge rather than among its attvalues.
            x.writeAttribute(QStringLiteral("weight"), QString::number(*e.weight));
        }
        values(kEdgeAttributes, edgeValues(e));
        x.writeEndElement();
    }
    x.writeEndElement();  // edges
    x.writeEndElement();  // graph
    x.writeEndElement();  // gexf
}

void status(CommandSink* sink, const QString& text) {
    if (sink) {
        sink->status(text);
    }
}

// Every this many rows a long read asks its sink whether to stop.
constexpr std::size_t kStopCheck = 1 << 16;

void checkStop(const CommandSink* sink, std::size_t row) {
    if (sink && row % kStopCheck == 0) {
        throwIfCancelled(*sink);
    }
}

// The network vocabulary of the text in its order, each word once (its
// first row), trailing blanks dropped; empty when the table is missing.
std::vector<Node> vocabulary(store::Store& store, int textId, const CommandSink* sink) {
    // The vocabulary is optional: without its table the nodes get no frequency or type, and a
    // missing table gives no error.
    const QString words = store::schema::kWordsNetworkPrefix + QString::number(textId);
    std::vector<Node> out;
    if (!store.tableExists(words)) {
        return out;
    }
    QSet<QString> seen;
    QSqlQuery q = store.exec(QStringLiteral("SELECT word, friquency, type FROM ") + words +
                             QStringLiteral(" ORDER BY id"));
    for (std::size_t row = 0; q.next(); ++row) {
        checkStop(sink, row);
        QString word = trimmedRight(q.value(0).toString());
        // Only the first row of a repeated word, in id order, is kept.
        if (seen.contains(word)) {
            continue;
        }
        seen.insert(word);
        out.push_back({std::move(word), q.value(1).toInt(), q.value(2).toInt()});
    }
    return out;
}

// The measures are counted once, on the first request that needs them.
void countMeasures(store::Store& store, int textId, CommandSink* sink) {
    // Checking stored() first means the status line appears only when counting actually has to
    // happen.
    if (!collocations::stored(store, textId)) {
        status(sink, QStringLiteral("Подсчет мер связи..."));
        collocations::ensure(store, textId, sink);
    }
}

void write(const Graph& graph, Format format, QIODevice& device, CommandSink* sink) {
    // Steps is built from the whole graph, so the progress total covers every node and edge before
    // writing starts.
    Steps step(sink, graph);
    QXmlStreamWriter x(&device);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    if (format == Format::GraphMl) {
        writeGraphMl(graph, x, step);
    } else {
        writeGexf(graph, x, step);
    }
    x.writeEndDocument();
}

}  // namespace

Graph load(store::Store& store, int textId, CommandSink* sink) {
    // "Отмена" and Ctrl+C stop the long statements too (the measures are
    // counted on first request).
    std::optional<store::CancelWatch> watch;
    if (sink) {
        watch.emplace(store, *sink);
    }
    const QString network = store::schema::kNetworkPrefix + QString::number(textId);
    if (!store.tableExists(network)) {
        throw Error(QStringLiteral("Нет сети слов %1: текст не обработан").arg(network));
    }
    Graph g;
    QHash<QString, int> index;
    // Vocabulary words come first, so their node indexes follow vocabulary order.
    for (Node& node : vocabulary(store, textId, sink)) {
        index.insert(node.word, static_cast<int>(g.nodes.size()));
        g.nodes.push_back(std::move(node));
    }
    // A network word missing from the vocabulary is appended as a node with no frequency or type.
    const auto nodeOf = [&g, &index](const QString& word) {
        auto it = index.constFind(word);
        if (it == index.constEnd()) {
            it = index.insert(word, static_cast<int>(g.nodes.size()));
            g.nodes.push_back({word, std::nullopt, std::nullopt});
        }
        return *it;
    };
    QHash<QPair<QString, QString>, collocations::Row> pairs;
    countMeasures(store, textId, sink);
    status(sink, QStringLiteral("Чтение сети слов..."));
    // top() with n = 0 and its default minFxy of 1 reads every stored pair. Each pair is keyed by
    // word1 then word2, with word1 the smaller word.
    for (collocations::Row& r : collocations::top(store, textId, QStringLiteral("logdice"), 0)) {
        const QPair<QString, QString> key(r.word1, r.word2);
        pairs.insert(key, std::move(r));
    }
    QSqlQuery q = store.exec(QStringLiteral("SELECT word1Id, word2Id, weight FROM ") + network +
                             QStringLiteral(" ORDER BY id"));
    for (std::size_t row = 0; q.next(); ++row) {
        checkStop(sink, row);
        const QString a = trimmedRight(q.value(0).toString());
        const QString b = trimmedRight(q.value(1).toString());
        Edge e;
        e.source = nodeOf(a);
        e.target = nodeOf(b);
        e.weight = q.value(2).toInt();
        // QString's operator< compares UTF-16 code units, which gives the same order as the byte
        // order used for word1 and word2, so either direction of the edge finds its pair.
        const auto it = pairs.constFind(a < b ? qMakePair(a, b) : qMakePair(b, a));
        if (it != pairs.constEnd()) {
            e.pair = *it;
        }
        g.edges.push_back(std::move(e));
    }
    return g;
}

Graph load(store::Store& store, int textId, const collocations::Choice& choice, CommandSink* sink) {
    std::optional<store::CancelWatch> watch;
    if (sink) {
        watch.emplace(store, *sink);
    }
    countMeasures(store, textId, sink);
    status(sink, QStringLiteral("Выбор сильнейших пар..."));
    // The choice is made in strongest(), which also computes the table if needed. The vocabulary
    // here only supplies node attributes.
    std::vector<collocations::Row> chosen = collocations::strongest(store, textId, choice, sink);
    QHash<QString, Node> known;
    for (Node& node : vocabulary(store, textId, sink)) {
        known.insert(node.word, std::move(node));
    }
    Graph g;
    QHash<QString, int> index;
    // Only words that occur in chosen pairs become nodes, numbered in order of first appearance. A
    // word that has a vocabulary entry copies it whole.
    const auto nodeOf = [&g, &index, &known](const QString& word) {
        auto it = index.constFind(word);
        if (it == index.constEnd()) {
            it = index.insert(word, static_cast<int>(g.nodes.size()));
            const auto entry = known.constFind(word);
            g.nodes.push_back(entry != known.constEnd() ? *entry
                                                        : Node{word, std::nullopt, std::nullopt});
        }
        return *it;
    };
    for (collocations::Row& r : chosen) {
        Edge e;
        e.source = nodeOf(r.word1);
        e.target = nodeOf(r.word2);
        e.weight = r.weight;
        e.pair = std::move(r);
        g.edges.push_back(std::move(e));
    }
    return g;
}

Graph load(store::Store& store, int textId, const std::optional<collocations::Choice>& choice,
           CommandSink* sink) {
    // An empty choice selects the full network; a set one selects the strongest pairs.
    return choice ? load(store, textId, *choice, sink) : load(store, textId, sink);
}

QByteArray serialize(const Graph& graph, Format format) {
    QByteArray out;
    // With no sink, no progress is reported and nothing can cancel the write.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    write(graph, format, buffer, nullptr);
    return out;
}

void writeFile(const Graph& graph, Format format, const QString& path, CommandSink* sink) {
    const auto failed = [&path](const QString& reason) {
        return Error(QStringLiteral("Не удалось записать файл %1: %2").arg(path, reason));
    };
    // Stopped or failed before commit(), the temporary file goes and the
    // name keeps what it had.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw failed(file.errorString());
    }
    status(sink, QStringLiteral("Запись файла %1...").arg(path));
    write(graph, format, file, sink);
    // Write errors are checked before commit(), so a file that failed partway through is not
    // committed.
    if (file.error() != QFileDevice::NoError) {
        throw failed(file.errorString());
    }
    if (!file.commit()) {
        throw failed(file.errorString());
    }
}

QString fileSuffix(Format format) {
    return format == Format::GraphMl ? QStringLiteral(".graphml") : QStringLiteral(".gexf");
}

std::optional<Format> formatNamed(const QString& name) {
    // Only these exact lowercase names are recognised; any other name gives nullopt.
    if (name == QLatin1String("graphml")) {
        return Format::GraphMl;
    }
    if (name == QLatin1String("gexf")) {
        return Format::Gexf;
    }
    return std::nullopt;
}

}  // namespace quillon::graph
