#!/usr/bin/env python3
"""Reads a graph file with networkx and prints it as JSON, for the export tests.

read_graph.py graphml|gexf FILE

Prints {"nodes": {label: {attributes}}, "edges": [[label1, label2, {attributes}]]}
with each edge's labels in byte order. networkx reads GEXF 1.1 and 1.2 only:
a GEXF 1.3 file is checked to declare 1.3 and then read under the 1.2
namespace, the elements used here being the same in both.
"""
import json
import sys

import networkx as nx


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "graphml":
        graph = nx.read_graphml(path)
        label = lambda n: graph.nodes[n]["label"]
    else:
        text = open(path, encoding="utf-8").read()
        if 'xmlns="http://gexf.net/1.3"' not in text or 'version="1.3"' not in text:
            sys.exit("not a GEXF 1.3 file")
        import io
        text = text.replace("http://gexf.net/1.3", "http://www.gexf.net/1.2draft")
        text = text.replace('version="1.3"', 'version="1.2"')
        graph = nx.read_gexf(io.BytesIO(text.encode("utf-8")), version="1.2draft")
        label = lambda n: graph.nodes[n]["label"]
    nodes = {}
    for n, data in graph.nodes(data=True):
        attrs = {k: v for k, v in data.items() if k != "label"}
        nodes[label(n)] = attrs
    edges = []
    for a, b, data in graph.edges(data=True):
        la, lb = sorted([label(a), label(b)], key=lambda s: s.encode("utf-8"))
        edges.append([la, lb, {k: v for k, v in data.items() if k != "id"}])
    edges.sort(key=lambda e: (e[0].encode("utf-8"), e[1].encode("utf-8")))
    json.dump({"nodes": nodes, "edges": edges}, sys.stdout, ensure_ascii=False, sort_keys=True)


if __name__ == "__main__":
    main()
