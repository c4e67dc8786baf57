#include "analysis/PairsNetwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/ConnectionWeights.h"
#include "analysis/Records.h"
#include "analysis/Sorting.h"
#include "analysis/Support.h"
#include "analysis/Vocabulary.h"
#include "core/Cp1251.h"
#include "core/OutputNames.h"
#include "store/ResultTable.h"
#include "store/Schema.h"

namespace quillon::analysis {
namespace {

bool isNounLike(int t) {
    return t == 1 || t == 3 || t == 23;
}

// Finds vocabulary indexes by word text. A word text normally stands once in
// the network vocabulary; should it stand more often, the indexes of one text
// are chained in list order, so a lookup sees them as a scan from index 0
// would.
class VocabularyIndex {
  public:
    explicit VocabularyIndex(const WordList& list) : next_(list.size(), -1) {
        first_.reserve(list.size());
        std::unordered_map<std::string_view, std::int32_t> last;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string_view word = list[i].word;
            const auto index = static_cast<std::int32_t>(i);
            if (const auto [it, added] = first_.emplace(word, index); !added) {
                next_[static_cast<std::size_t>(last[word])] = index;
            }
            last[word] = index;
        }
    }
    // The first index of word, -1 when it is not in the list.
    std::int32_t first(std::string_view word) const {
        const auto it = first_.find(word);
        return it == first_.end() ? -1 : it->second;
    }
    // The next index with the same word as index, -1 after the last.
    std::int32_t next(std::int32_t index) const { return next_[static_cast<std::size_t>(index)]; }

  private:
    std::unordered_map<std::string_view, std::int32_t> first_;
    std::vector<std::int32_t> next_;
};

// Sentences longer than this many words are named in the log with the number
// of pairs they add.
constexpr int kLongSentence = 1000;
// Pairs looked at between two looks at Отмена.
constexpr std::int64_t kCancelCheck = 1 << 16;

// The words among the units [first, first + count): units that start with a
// letter or a digit (Windows-1251).
int wordsIn(const LexavarApi& api, int first, int count) {
    int words = 0;
    for (int u = first; u < first + count; ++u) {
        const char* text = api.GetWord(u);
        const auto c = static_cast<unsigned char>(text ? text[0] : 0);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            c >= 0xC0 || c == 0xA8 || c == 0xB8) {
            ++words;
        }
    }
    return words;
}

// The pairs of one sentence's occurrences: for every occurrence o in order,
// every occurrence g in order with a larger vocabulary index at another
// position. Occurrences of o's own word are never looked at one by one: a
// run of them is passed over in one step, so the work is the pairs made plus
// at most twice as many pairs of other words looked at and refused (each
// two occurrences of different words are looked at in both orders, one of
// which pairs them).
class SentencePairs {
  public:
    explicit SentencePairs(std::int32_t words) : perWord_(static_cast<std::size_t>(words), 0) {}

    // Calls onPair(o, g) for every pair, in order; checks sink for Отмена.
    template <typename OnPair>
    void visit(const std::vector<VSE_PARY>& occurrences, OnPair onPair, const CommandSink& sink) {
        const std::size_t m = occurrences.size();
        // runEnd_[j]: the first occurrence after j with another word.
        runEnd_.resize(m);
        for (std::size_t j = m; j-- > 0;) {
            runEnd_[j] = j + 1 < m && occurrences[j + 1].word1 == occurrences[j].word1
                             ? runEnd_[j + 1]
                             : j + 1;
        }
        std::int64_t sinceCheck = 0;
        for (const VSE_PARY& o : occurrences) {
            for (std::size_t j = 0; j < m;) {
                const VSE_PARY& g = occurrences[j];
                if (++sinceCheck >= kCancelCheck) {
                    sinceCheck = 0;
                    throwIfCancelled(sink);
                }
                ++visited_;
                if (g.word1 == o.word1) {
                    j = runEnd_[j];
                    continue;
                }
                if (o.word1 < g.word1 && o.word1InSent != g.word1InSent) {
                    onPair(o, g);
                }
                ++j;
            }
        }
    }

    // The number of pairs visit() makes of these occurrences, counted without
    // making them: the pairs of different words, less those at one position.
    std::int64_t count(const std::vector<VSE_PARY>& occurrences) {
        const auto m = static_cast<std::int64_t>(occurrences.size());
        std::int64_t pairs = (m * m - sumOfSquares(occurrences, 0, occurrences.size())) / 2;
        for (std::size_t a = 0; a < occurrences.size();) {
            std::size_t b = a;
            while (b < occurrences.size() &&
                   occurrences[b].word1InSent == occurrences[a].word1InSent) {
                ++b;
            }
            const auto k = static_cast<std::int64_t>(b - a);
            pairs -= (k * k - sumOfSquares(occurrences, a, b)) / 2;
            a = b;
        }
        return pairs;
    }

    // Occurrence pairs looked at so far.
    std::int64_t visited() const { return visited_; }

  private:
    // The sum over words of the square of their occurrences in [a, b).
    std::int64_t sumOfSquares(const std::vector<VSE_PARY>& occurrences, std::size_t a,
                              std::size_t b) {
        std::int64_t sum = 0;
        for (std::size_t i = a; i < b; ++i) {
            std::int64_t& c = perWord_[static_cast<std::size_t>(occurrences[i].word1)];
            sum += 2 * c + 1;  // (c + 1)^2 - c^2
            ++c;
        }
        for (std::size_t i = a; i < b; ++i) {
            perWord_[static_cast<std::size_t>(occurrences[i].word1)] = 0;
        }
        return sum;
    }

    std::vector<std::int64_t> perWord_;
    std::vector<std::size_t> runEnd_;
    std::int64_t visited_ = 0;
};

// Writes pair records to the pairs table, numbering them on from its MAX(id).
class PairWriter {
  public:
    PairWriter(store::ResultTable& table, const std::vector<store::BoundText>& words)
        : table_(table), words_(words) {}

    // Columns: id, word1Id, word2Id, word1InSent, word2InSent, predlId.
    void write(const std::vector<VSE_PARY>& pairs, CommandSink* progressSink) {
        table_.fill([this, &pairs, progressSink](store::RowWriter& insert, int id) {
            std::optional<ProgressRule> progress;
            if (progressSink) {
                progress.emplace(*progressSink, static_cast<int>(pairs.size()));
            }
            // (the words outlive the fill; no pair row fails on its own)
            insert.batch(256);
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                if (progress) {
                    progress->advance(static_cast<int>(i));
                }
                const VSE_PARY& p = pairs[i];
                insert.setInt(0, ++id);
                insert.setText(1, words_[static_cast<std::size_t>(p.word1)]);
                insert.setText(2, words_[static_cast<std::size_t>(p.word2)]);
                insert.setInt(3, p.word1InSent);
                insert.setInt(4, p.word2InSent);
                insert.setInt(5, p.predlId);
                insert.insert();
            }
        });
    }

  private:
    store::ResultTable& table_;
    const std::vector<store::BoundText>& words_;
};

// The variants of unit u that stand in its sentence when only its reading
// chosen in context does: its first variant (the chosen reading's come
// first) where that reading counts in the network vocabulary, else none.
int chosenNetworkReadings(const LexavarApi& api, int u) {
    if (api.NormolWordByNom(u, 1) <= 0) {
        return 0;
    }
    const int type = api.GetType(0);
    const bool capital = isCapitalisedType(type) && startsWithCapital(api.GetWord(u));
    return chosenReading(type, capital).network ? 1 : 0;
}

}  // namespace

int pairWeight(int t1, int t2) {
    int weight = 1;
    if (t1 == 1 && t2 == 1) {
        weight += 2;
    }
    if ((t1 == 1 && t2 == 7) || (t2 == 1 && t1 != 0)) {
        weight += 3;
    }
    if ((isNounLike(t1) && t2 == 5) || (isNounLike(t2) && t1 == 5)) {
        weight += 3;
    }
    return weight;
}

PairsSummary BuildPairsAndNetwork(const LexavarApi& api, store::Store& store,
                                  const Session& session, CommandSink& sink, const QString& path,
                                  const PairsOptions& options) {
    sink.status(QStringLiteral("Создание списка связей..."));
    const Stopwatch watch;

    // Both tables are filled under temporary names and put in place, pairs
    // first, only once both are complete: an interrupted run leaves the
    // earlier pair of tables as it was.
    const QString suffix = QString::number(session.textId);
    const QString pairsTable = store::schema::kParesPrefix + suffix;
    const QString networkTable = store::schema::kNetworkPrefix + suffix;
    store::ResultTable network(store, networkTable, store::schema::kNetworkColumns);
    store::ResultTable pairsResult(store, pairsTable, store::schema::kParesColumns);
    // Pair phase.
    const WordList& vocabulary = session.networkVocabulary;
    const auto n = static_cast<std::int32_t>(vocabulary.size());
    std::vector<store::BoundText> words;
    words.reserve(vocabulary.size());
    for (const WORDS& entry : vocabulary) {
        words.emplace_back(fromCp1251(entry.word));
    }
    const VocabularyIndex index(vocabulary);
    PairWriter writer(pairsResult, words);

    PairsSummary summary;
    std::vector<VSE_PARY> pairs;
    std::vector<VSE_PARY> occurrences;
    ConnectionWeights weights(n);
    const QString diagnosticsPath =
        options.diagnosticsPath.isEmpty() ? diagnosticsFile(session) : options.diagnosticsPath;
    QDir().mkpath(QFileInfo(diagnosticsPath).path());
    QFile diagnostics(diagnosticsPath);
    const bool haveDiagnostics = diagnostics.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream diagnosticsOut(&diagnostics);

    const bool chosenOnly = options.chosenReadingOnly && api.GetChosenCount != nullptr;
    const int units = segmentText(api, path, session.textEncoding);
    const int sentences = api.GetColSents() > 0 ? api.GetColSents() : 0;
    SentencePairs sentencePairs(n);
    {
        // The bar follows the units, so that it moves inside a long sentence
        // too; Отмена is looked at before every unit and every kCancelCheck
        // pairs.
        ProgressRule progress(sink, units);
        for (int s = 0; s < sentences; ++s) {
            int first = 0;
            const int unitCount = api.GetSent(s, &first);
            if (n > 0) {
                for (int u = first; u < first + unitCount; ++u) {
                    progress.advance(u);
                    const int readings =
                        chosenOnly ? chosenNetworkReadings(api, u) : api.NormolWordByNom(u, 1);
                    const std::int32_t position = u - first;
                    for (int k = 0; k < readings; ++k) {
                        const char* form = api.GetMainForm(k);
                        std::int32_t e = index.first(form ? std::string_view(form) : "");
                        // The entry of the last occurrence at this same position is
                        // passed over.
                        while (e >= 0 && !occurrences.empty() && occurrences.back().word1 == e &&
                               occurrences.back().word1InSent == position) {
                            e = index.next(e);
                        }
                        if (e >= 0) {
                            VSE_PARY occurrence;
                            occurrence.word1 = e;
                            occurrence.word1InSent = position;
                            occurrence.type1 = vocabulary[static_cast<std::size_t>(e)].type;
                            occurrences.push_back(occurrence);
                        }
                    }
                }
            } else if (unitCount > 0) {
                progress.advance(first);
            }
            if (unitCount > kLongSentence) {
                const int length = wordsIn(api, first, unitCount);
                if (length > kLongSentence) {
                    sink.log(
                        QStringLiteral("Длинное предложение %1: слов %2, пар будет добавлено: %3")
                            .arg(s + 1)
                            .arg(length)
                            .arg(sentencePairs.count(occurrences)));
                }
            }
            sentencePairs.visit(
                occurrences,
                [&](const VSE_PARY& o, const VSE_PARY& g) {
                    if (pairs.size() >= options.flushThreshold) {
                        writer.write(pairs, nullptr);
                        pairs.clear();
                    }
                    VSE_PARY pair;
                    pair.word1 = o.word1;
                    pair.word1InSent = o.word1InSent;
                    pair.type1 = o.type1;
                    pair.word2 = g.word1;
                    pair.word2InSent = g.word1InSent;
                    pair.type2 = g.type1;
                    pair.predlId = s;
                    pairs.push_back(pair);
                    ++summary.allConnections;
                    if (!weights.add(pair.word1, pair.word2, pairWeight(pair.type1, pair.type2)) &&
                        haveDiagnostics) {
                        diagnosticsOut << pair.word1 << "  " << pair.word2
                                       << "  ind=" << (pair.word2 - pair.word1 - 1) << "\r\n";
                    }
                },
                sink);
            occurrences.clear();
        }
    }
    summary.visitedPairs = sentencePairs.visited();
    const qint64 pairPhase = watch.elapsed();

    // Saving the pairs.
    sink.status(QStringLiteral("Сохранение результата..."));
    writer.write(pairs, &sink);

    // Network phase.
    sink.status(QStringLiteral("Построение сети..."));
    const Stopwatch networkWatch;
    const std::vector<SVJAZ> cells = weights.connections();
    std::vector<SVJAZ> connections;
    connections.reserve(cells.size());
    {
        ProgressRule progress(sink, n);
        std::size_t next = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            progress.advance(i);
            while (next < cells.size() && cells[next].word1 == i) {
                connections.push_back(cells[next++]);
            }
        }
    }
    sink.log(QStringLiteral("Время построение связей и сети: ") +
             formatElapsed(pairPhase + networkWatch.elapsed()));

    sink.status(QStringLiteral("Сохранение результата CC..."));
    SortConnections(connections);
    // Columns: id, word1Id, word2Id, weight; the ids of the network count
    // from 0 in weight order.
    network.fill([&sink, &connections, &words](store::RowWriter& insert, int) {
        ProgressRule progress(sink, static_cast<int>(connections.size()));
        insert.batch(256);
        for (std::size_t i = 0; i < connections.size(); ++i) {
            progress.advance(static_cast<int>(i));
            const SVJAZ& c = connections[i];
            insert.setInt(0, static_cast<qint64>(i));
            insert.setText(1, words[static_cast<std::size_t>(c.word1)]);
            insert.setText(2, words[static_cast<std::size_t>(c.word2)]);
            insert.setInt(3, c.weight);
            insert.insert();
        }
    });
    summary.connections = static_cast<std::int64_t>(connections.size());
    pairsResult.registerFor(session.textId, store::KindPares);
    network.registerFor(session.textId, store::KindNetwork);

    sink.log(QStringLiteral("Количество всех связей: ") + QString::number(summary.allConnections));
    sink.log(QStringLiteral("Количество различных связей:") + QString::number(summary.connections));
    sink.log(QString());
    sink.log(QString());
    sink.status(QStringLiteral("Создание связей завершено"));
    sink.progressReset(100);
    return summary;
}

}  // namespace quillon::analysis
