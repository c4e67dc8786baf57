/*
 * Counts the bigrams or trigrams of normal forms over the token indexes of a list of texts, and
 * exports them. countNGrams reads each tokens_ table in id order, skips punctuation, and slides a
 * window of the last n words that restarts at each sentence. It tallies keys of interned
 * normal-form numbers, and for bigrams it then adds marginal counts and association measures. The
 * result is sorted by frequency through sortNGrams, which can re-sort it later; writeCsv,
 * writeRows and save turn it into files.
 */
#include "concordance/NGrams.h"

#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "measures/Collocations.h"
#include "core/Cp1251.h"
#include "core/NumberFormat.h"
#include "store/CsvExport.h"
#include "store/RowReader.h"
#include "store/Schema.h"

namespace quillon::concordance {
namespace {

using Key = std::array<int, 3>;

// Combines the three normal-form numbers by multiply-and-xor; a bigram's unused third slot holds
// -1 and hashes like any other value.
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::size_t h = static_cast<std::size_t>(k[0]);
        h = h * 1000003u ^ static_cast<std::size_t>(k[1]);
        h = h * 1000003u ^ static_cast<std::size_t>(k[2]);
        return h;
    }
};

// A short write becomes an Error, which writeFile turns into a message naming the file.
void writeAll(QIODevice& out, const QByteArray& bytes) {
    if (out.write(bytes) != bytes.size()) {
        throw Error(QStringLiteral("Ошибка записи: ") + out.errorString());
    }
}

// The shortest text that reads back as the same double, written without the locale, so CSV numbers
// use a dot.
QByteArray number(double v) {
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

// Type codes 0, 2 and 17 to 21 count as service words; every other code counts as a content word.
bool isServiceType(int type) {
    return type == 0 || type == 2 || (type >= 17 && type <= 21);
}

NGrams countNGrams(store::Store& store, const std::vector<Text>& texts, const NGramOptions& options,
                   const CommandSink* stop) {
    if (options.n != 2 && options.n != 3) {
        throw Error(QStringLiteral("Длина n-граммы должна быть 2 или 3"));
    }
    requireTokenIndex(store, texts);
    const int n = options.n;
    NGrams out;
    out.n = n;

    // Each distinct normal form gets the next number when first seen; names[number] gives it back
    // as a QString for the rows.
    std::unordered_map<std::string, int> ids;  // normal form (UTF-8) -> number
    std::vector<QString> names;
    std::unordered_map<Key, qint64, KeyHash> counts;

    for (const Text& text : texts) {
        store::RowReader reader(store, QStringLiteral("SELECT sentId, norm, type FROM ") +
                                           tokensTable(text.id) + QStringLiteral(" ORDER BY id"));
        // The last n words of the current sentence (-1: none yet) and whether
        // each is a service word.
        std::array<int, 3> window{-1, -1, -1};
        std::array<bool, 3> service{false, false, false};
        int filled = 0;
        int sentence = -1;
        qint64 seen = 0;
        while (reader.next()) {
            // Cancellation is checked once every 65536 rows read, punctuation included.
            if (stop && (++seen & 0xFFFF) == 0) {
                throwIfCancelled(*stop);
            }
            const int type = static_cast<int>(reader.integer(2));
            // Punctuation is dropped before the sentence check, so an n-gram can join the words on
            // either side of a comma.
            if (type == store::schema::kPunctuation) {
                continue;
            }
            const int s = static_cast<int>(reader.integer(0));
            // A new sentence resets filled, so no n-gram crosses a sentence boundary; the old
            // slots are overwritten before they can be counted again.
            if (s != sentence) {
                sentence = s;
                filled = 0;
            }
            const std::string_view norm = reader.text(1);
            auto [it, added] = ids.try_emplace(std::string(norm), static_cast<int>(names.size()));
            if (added) {
                names.push_back(
                    QString::fromUtf8(norm.data(), static_cast<qsizetype>(norm.size())));
            }
            // The window shifts left with the newest word in slot 2; a bigram uses slots 1 and 2,
            // a trigram all three.
            window[0] = window[1];
            window[1] = window[2];
            window[2] = it->second;
            service[0] = service[1];
            service[1] = service[2];
            service[2] = isServiceType(type);
            if (filled < n) {
                ++filled;
            }
            // For n = 3 the first two words of a sentence yield nothing, and the third yields the
            // sentence's first trigram.
            if (filled < n) {
                continue;
            }
            const int first = 3 - n;
            // Without serviceWords, an n-gram containing a service word is neither counted nor
            // added to total.
            if (!options.serviceWords && (service[2] || service[1] || (n == 3 && service[0]))) {
                continue;
            }
            Key key{window[first], window[first + 1], n == 3 ? window[2] : -1};
            ++counts[key];
            ++out.total;
        }
    }

    std::unordered_map<int, qint64> firsts;
    std::unordered_map<int, qint64> seconds;
    // Marginals come from every counted bigram, before the minFrequency cut: fx sums the bigrams
    // that start with a word, fy those that end with it.
    if (n == 2) {
        for (const auto& [key, f] : counts) {
            firsts[key[0]] += f;
            seconds[key[1]] += f;
        }
    }
    for (const auto& [key, f] : counts) {
        // Rows below minFrequency are dropped only here, so they still count in total and in the
        // marginals.
        if (f < options.minFrequency) {
            continue;
        }
        NGram g;
        for (int i = 0; i < n; ++i) {
            g.words << names[static_cast<std::size_t>(key[static_cast<std::size_t>(i)])];
        }
        g.frequency = f;
        if (n == 2) {
            g.fx = firsts[key[0]];
            g.fy = seconds[key[1]];
            const collocations::Measures m = collocations::measure(out.total, g.fx, g.fy, f);
            g.mi = m.mi;
            g.t = m.t;
            g.logDice = m.logDice;
            g.ll = m.ll;
            g.jaccard = m.jaccard;
        }
        out.rows.push_back(std::move(g));
    }
    sortNGrams(out, QStringLiteral("freq"));
    return out;
}

QStringList nGramSortNames() {
    return {QStringLiteral("freq"),    QStringLiteral("mi"), QStringLiteral("t"),
            QStringLiteral("logdice"), QStringLiteral("ll"), QStringLiteral("jaccard"),
            QStringLiteral("words")};
}

void sortNGrams(NGrams& ngrams, const QString& key) {
    // The key's place in nGramSortNames picks the order: 0 is frequency, 1 to 5 a measure, and 6
    // the words alone.
    const qsizetype k = nGramSortNames().indexOf(key.trimmed().toLower());
    if (k < 0) {
        throw Error(QStringLiteral("Неизвестный порядок n-грамм: ") + key);
    }
    if (k >= 1 && k <= 5 && ngrams.n != 2) {
        throw Error(QStringLiteral("Меры связи есть только у биграмм"));
    }
    const auto value = [k](const NGram& g) -> double {
        switch (k) {
            case 1:
                return g.mi;
            case 2:
                return g.t;
            case 3:
                return g.logDice;
            case 4:
                return g.ll;
            case 5:
                return g.jaccard;
            default:
                return static_cast<double>(g.frequency);
        }
    };
    // Compares word by word with QString::compare, which is case-sensitive and orders by code
    // unit.
    const auto byWords = [](const NGram& a, const NGram& b) {
        for (qsizetype i = 0; i < a.words.size() && i < b.words.size(); ++i) {
            const int c = QString::compare(a.words[i], b.words[i]);
            if (c != 0) {
                return c < 0;
            }
        }
        return false;
    };
    // Values sort descending, then frequency descending, then the words ascending.
    std::sort(ngrams.rows.begin(), ngrams.rows.end(), [&](const NGram& a, const NGram& b) {
        if (k != 6) {
            const double va = value(a);
            const double vb = value(b);
            if (va != vb) {
                return va > vb;
            }
            if (a.frequency != b.frequency) {
                return a.frequency > b.frequency;
            }
        }
        return byWords(a, b);
    });
}

void writeCsv(const NGrams& ngrams, QIODevice& out) {
    QByteArray buffer = ngrams.n == 2 ? "w1,w2,frequency,fx,fy,mi,t,logdice,ll,jaccard\r\n"
                                      : "w1,w2,w3,frequency\r\n";
    for (const NGram& g : ngrams.rows) {
        for (const QString& w : g.words) {
            store::appendCsvField(buffer, w.toUtf8());
            buffer += ',';
        }
        buffer += QByteArray::number(g.frequency);
        if (ngrams.n == 2) {
            buffer += ',' + QByteArray::number(g.fx) + ',' + QByteArray::number(g.fy) + ',' +
                      number(g.mi) + ',' + number(g.t) + ',' + number(g.logDice) + ',' +
                      number(g.ll) + ',' + number(g.jaccard);
        }
        buffer += "\r\n";
        // The buffer is flushed whenever it passes 1 MiB and once more at the end, so memory stays
        // bounded for large results.
        if (buffer.size() > (1 << 20)) {
            writeAll(out, buffer);
            buffer.clear();
        }
    }
    writeAll(out, buffer);
}

void writeRows(const NGrams& ngrams, QIODevice& out) {
    QByteArray buffer;
    const QLocale locale = QLocale::system();
    for (const NGram& g : ngrams.rows) {
        QString line;
        for (const QString& w : g.words) {
            line += w + QStringLiteral("  ");
        }
        line += QString::number(g.frequency) + QStringLiteral("  ");
        if (ngrams.n == 2) {
            line += QString::number(g.fx) + QStringLiteral("  ") + QString::number(g.fy) +
                    QStringLiteral("  ");
            // Measures go through formatGeneral in the system locale, unlike the locale-free
            // numbers in the CSV.
            for (const double v : {g.mi, g.t, g.logDice, g.ll, g.jaccard}) {
                line += formatGeneral(v, locale) + QStringLiteral("  ");
            }
        }
        buffer += toCp1251(line) + "\r\n";
        if (buffer.size() > (1 << 20)) {
            writeAll(out, buffer);
            buffer.clear();
        }
    }
    writeAll(out, buffer);
}

void save(const NGrams& ngrams, const QString& path, Format format) {
    // writeFile replaces the target only after the chosen writer finishes without throwing.
    writeFile(path, [&](QIODevice& out) {
        if (format == Format::Csv) {
            writeCsv(ngrams, out);
        } else {
            writeRows(ngrams, out);
        }
    });
}

}  // namespace quillon::concordance
