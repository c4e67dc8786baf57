/*
 * Builds keyword-in-context concordances from the per-text token tables and exports them. search
 * goes text by text: it counts the words, fetches the hits with the statement from hitsStatement,
 * checks them again in code, sorts them by id and cuts them to the limit. It then loads the token
 * rows around the hits as merged id ranges and walks outward from each hit with collectSide,
 * widening the ranges until every context is complete. sortLines reorders the finished lines by
 * folded context words, and writeCsv or writeRows export them. The other helpers find lemmas
 * through LexavarApi, rebuild sentences, check source offsets, map part-of-speech codes and
 * explain why a word has no examples.
 */
#include "concordance/Concordance.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <map>
#include <tuple>

#include "core/Cp1251.h"
#include "core/TextFile.h"
#include "store/CsvExport.h"
#include "store/RowReader.h"
#include "store/Schema.h"

namespace quillon::concordance {
namespace {

// Tokens of this type are kept in the contexts but are not counted as words or as hits.
constexpr int kPunctuation = store::schema::kPunctuation;

// One token row read for the contexts.
struct Row {
    qint64 id = 0;
    int sentence = 0;
    int type = 0;
    QString form;
};

// Copies the column's UTF-8 bytes from the reader's view into a QString.
QString textOf(store::RowReader& reader, int column) {
    const std::string_view v = reader.text(column);
    return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

// Chooses between one statement per range and a single statement that covers every range.
bool isSqlite(store::Store& store) {
    return store.settings().kind == store::Settings::Kind::Sqlite;
}

// The rows of the id ranges (sorted, not overlapping) of one table, in id
// order, appended to rows.
void loadRanges(store::Store& store, const QString& table,
                const std::vector<std::pair<qint64, qint64>>& ranges, std::vector<Row>& rows,
                const CommandSink* stop) {
    // The SQLite branch binds ranges.front(), so an empty list must return before any statement is
    // built.
    if (ranges.empty()) {
        return;
    }
    const QString columns = QStringLiteral("SELECT id, sentId, type, form FROM ") + table;
    const auto take = [&rows](store::RowReader& reader) {
        while (reader.next()) {
            rows.push_back({reader.integer(0), static_cast<int>(reader.integer(1)),
                            static_cast<int>(reader.integer(2)), textOf(reader, 3)});
        }
    };
    if (isSqlite(store)) {
        // One prepared statement run per range: a lookup on the primary key.
        store::RowReader reader(store, columns + QStringLiteral(" WHERE id BETWEEN ? AND ?"),
                                {ranges.front().first, ranges.front().second});
        // The first range is bound when the reader is built; each later range reruns the same
        // statement with new bounds.
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            if (i > 0) {
                reader.rerun({ranges[i].first, ranges[i].second});
            }
            take(reader);
            // Cancellation is checked on ranges 0, 1024, 2048 and so on, not on every range.
            if (stop && (i & 1023) == 0) {
                throwIfCancelled(*stop);
            }
        }
        return;
    }
    // A server: every range in one statement, not one round trip each.
    QString from;
    QString to;
    for (const auto& [a, b] : ranges) {
        from += (from.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(a);
        to += (to.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(b);
    }
    store::RowReader reader(
        store,
        QStringLiteral("SELECT t.id, t.sentId, t.type, t.form FROM ") + table +
            QStringLiteral(" t JOIN unnest(CAST(? AS BIGINT[]), CAST(? AS BIGINT[])) AS r(a, b) "
                           "ON t.id BETWEEN r.a AND r.b ORDER BY t.id"),
        {QStringLiteral("{") + from + QStringLiteral("}"),
         QStringLiteral("{") + to + QStringLiteral("}")});
    take(reader);
}

// Merges the ranges (sorted by start) that overlap or touch.
std::vector<std::pair<qint64, qint64>> merged(std::vector<std::pair<qint64, qint64>> ranges) {
    // Sorts by start, then end. A range that begins at most one id past the previous end joins it,
    // so (1,5), (6,9) and (12,14) become (1,9) and (12,14). No id is then read twice in one load.
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<qint64, qint64>> out;
    for (const auto& r : ranges) {
        if (!out.empty() && r.first <= out.back().second + 1) {
            out.back().second = std::max(out.back().second, r.second);
        } else {
            out.push_back(r);
        }
    }
    return out;
}

// Walks from the hit outwards (step -1 or +1) through the loaded rows and
// collects up to width words of its sentence. Returns false when the walk
// left the loaded rows before it was done (more rows are needed).
// At most maxSteps rows are walked (negative: no limit), as the hit's place
// says how many of its sentence stand before it.
bool collectSide(const std::vector<Row>& rows, std::size_t hit, int step, int width, qint64 lastId,
                 qint64 maxSteps, QStringList& out) {
    out.clear();
    int words = 0;
    // expected is the id that must stand at index p. The token ids of a table are taken as
    // consecutive, so a different id at p means the loaded rows have a gap there.
    const qint64 hitId = rows[hit].id;
    const int sentence = rows[hit].sentence;
    qint64 expected = hitId + step;
    std::ptrdiff_t p = static_cast<std::ptrdiff_t>(hit) + step;
    qint64 steps = 0;
    // steps counts every row walked, punctuation included, while words counts only tokens that are
    // not punctuation. For the left side maxSteps is position - 1, so a hit at position 3 walks at
    // most two rows back and never reads the row before its sentence.
    while (words < width && (maxSteps < 0 || steps < maxSteps)) {
        ++steps;
        // Running past the table's ids or into another sentence ends the side as complete (true);
        // only a gap in the loaded rows returns false.
        if (expected < 1 || expected > lastId) {
            break;  // the table's edge
        }
        if (p < 0 || p >= static_cast<std::ptrdiff_t>(rows.size()) ||
            rows[static_cast<std::size_t>(p)].id != expected) {
            return false;
        }
        const Row& row = rows[static_cast<std::size_t>(p)];
        if (row.sentence != sentence) {
            break;
        }
        out << row.form;
        if (row.type != kPunctuation) {
            ++words;
        }
        p += step;
        expected += step;
    }
    // The left side is gathered nearest-first and reversed into reading order.
    if (step < 0) {
        std::reverse(out.begin(), out.end());
    }
    return true;
}

// A token that starts with one of these marks attaches to the token before it without a space.
bool closing(const QString& token) {
    static const QString marks = QStringLiteral(",.!?:;)]");
    return !token.isEmpty() && marks.contains(token.front());
}

bool opening(const QString& token) {
    return token == QLatin1String("(") || token == QLatin1String("[");
}

// The n-th word (from 1) of a context side, away from the hit; empty when
// there is none.
QString nthWord(const QStringList& tokens, int n, bool fromEnd) {
    int seen = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens[fromEnd ? tokens.size() - 1 - i : i];
        if (t.isEmpty() || !t.front().isLetterOrNumber()) {
            continue;
        }
        if (++seen == n) {
            return t;
        }
    }
    return {};
}

// Position has no text key; sortLines orders by position separately, so the empty string is never
// used for it.
QString sortKeyOf(const Line& line, SortKey key) {
    switch (key) {
        case SortKey::Word:
            return fold(line.word);
        case SortKey::Left1:
            return fold(nthWord(line.left, 1, true));
        case SortKey::Left2:
            return fold(nthWord(line.left, 2, true));
        case SortKey::Right1:
            return fold(nthWord(line.right, 1, false));
        case SortKey::Right2:
            return fold(nthWord(line.right, 2, false));
        case SortKey::Position:
            break;
    }
    return {};
}

// A short write throws Error carrying the device's error text, which stops the export.
void writeAll(QIODevice& out, const QByteArray& bytes) {
    if (out.write(bytes) != bytes.size()) {
        throw Error(QStringLiteral("Ошибка записи: ") + out.errorString());
    }
}

}  // namespace

// The list index is cast to SortKey, so the order of the names must follow the enumerators. " L1"
// is trimmed and lowered to "l1", which gives index 1.
std::optional<SortKey> sortKeyByName(const QString& name) {
    const QStringList names = sortKeyNames();
    const qsizetype i = names.indexOf(name.trimmed().toLower());
    if (i < 0) {
        return std::nullopt;
    }
    return static_cast<SortKey>(i);
}

QStringList sortKeyNames() {
    return {QStringLiteral("word"), QStringLiteral("l1"), QStringLiteral("l2"),
            QStringLiteral("r1"),   QStringLiteral("r2"), QStringLiteral("position")};
}

// Lowercases the word and maps ё to е, so searches and sort keys treat "Ёж" and "еж" alike.
QString fold(const QString& word) {
    QString out = word.toLower();
    out.replace(QChar(0x0451), QChar(0x0435));  // ё -> е
    return out;
}

// ? matches any one character and * any run. On a mismatch after a *, the * swallows one more
// character of form and matching resumes after it. Pattern "к*т" against "кот": 'т' fails on 'о',
// the * takes 'о', then 'т' matches. The match is case-sensitive, so search folds both sides
// first.
bool matchesPattern(const QString& form, const QString& pattern) {
    // Iterative wildcard match with one backtrack point for the last *.
    qsizetype f = 0;
    qsizetype p = 0;
    qsizetype star = -1;
    qsizetype mark = 0;
    while (f < form.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == form[f])) {
            ++f;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = f;
        } else if (star >= 0) {
            p = star + 1;
            f = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

// Puts a space before each token except the first, one that starts with a closing mark and one
// that follows an opening bracket: ["(", "да", ")", ","] gives "(да),".
QString joinTokens(const QStringList& tokens) {
    QString out;
    bool glue = true;
    for (const QString& t : tokens) {
        if (!glue && !closing(t)) {
            out += u' ';
        }
        out += t;
        glue = opening(t);
    }
    return out;
}

QString Line::leftText() const {
    return joinTokens(left);
}

QString Line::rightText() const {
    return joinTokens(right);
}

// Hits per million words, or 0 when no words were counted: 3 hits in 150000 words give 20.
double Concordance::perMillion() const {
    return words > 0 ? static_cast<double>(hits) * 1e6 / static_cast<double>(words) : 0.0;
}

// The folded word is passed to NormolWord in Windows-1251, and each of the n main forms is read
// back. Empty forms, "Error" and duplicates are skipped. When no lemma remains, or NormolWord is
// not set, the folded word stands as its own lemma.
QStringList lemmasOf(const LexavarApi& api, const QString& word) {
    QStringList lemmas;
    const QString folded = fold(word.trimmed());
    if (folded.isEmpty()) {
        return lemmas;
    }
    const int n = api.NormolWord ? api.NormolWord(toCp1251(folded).constData()) : 0;
    for (int k = 0; k < n; ++k) {
        const char* form = api.GetMainForm(k);
        const QString lemma = fromCp1251(QByteArray(form ? form : ""));
        if (!lemma.isEmpty() && lemma != QLatin1String("Error") && !lemmas.contains(lemma)) {
            lemmas << lemma;
        }
    }
    if (lemmas.isEmpty()) {
        lemmas << folded;
    }
    return lemmas;
}

// Pattern searches use no norms. The others take the lemmas plus the folded word itself, so rows
// whose norm is the word as typed also match.
QStringList normsOf(const LexavarApi& api, const Query& query) {
    QStringList norms;
    if (query.match == Match::Pattern) {
        return norms;
    }
    const QString word = fold(query.word.trimmed());
    norms = lemmasOf(api, word);
    if (!norms.contains(word)) {
        norms << word;
    }
    return norms;
}

// Every combination of each letter's case and, for е, also ё and Ё: "ель" has 4·2·2 = 16
// spellings. The running product is checked after each character, and the function returns an
// empty list once it passes limit, before building anything.
QStringList spellingsOf(const QString& folded, int limit) {
    // Each character with its capital and, for е, ё and Ё.
    std::vector<QStringList> choices;
    qint64 count = 1;
    for (const QChar ch : folded) {
        QStringList here{QString(ch)};
        const QString upper = QString(ch).toUpper();
        if (upper != here.front()) {
            here << upper;
        }
        if (ch == QChar(0x0435)) {
            here << QString(QChar(0x0451)) << QString(QChar(0x0401));
        }
        count *= here.size();
        if (count > limit) {
            return {};
        }
        choices.push_back(here);
    }
    // Builds the cartesian product from one empty prefix. An empty input therefore yields a single
    // empty string.
    QStringList out{QString()};
    for (const QStringList& here : choices) {
        QStringList next;
        for (const QString& head : out) {
            for (const QString& c : here) {
                next << head + c;
            }
        }
        out = std::move(next);
    }
    return out;
}

// The values are appended in the same order as their ? placeholders are written into sql.
HitsStatement hitsStatement(const QStringList& norms, const QString& table, const Query& query,
                            const store::Dialect* ranges) {
    HitsStatement s;
    s.sql =
        QStringLiteral("SELECT id, sentId, posInSent, form, norm, type, byteOffset FROM ") + table;
    const QString word = fold(query.word.trimmed());
    const auto inList = [&s](const QString& column, const QStringList& values) {
        QString sql = column + QStringLiteral(" IN (");
        for (qsizetype i = 0; i < values.size(); ++i) {
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            s.values << values[i];
        }
        return sql + u')';
    };
    constexpr int kSpellings = 64;
    if (query.match == Match::Pattern) {
        s.sql += QStringLiteral(" WHERE type <> ?");
        s.values << kPunctuation;
        // A fixed start: ranges of the form index, one for each spelling of
        // the longest part of it that has at most kSpellings.
        qsizetype fixed = 0;
        while (fixed < word.size() && word[fixed] != u'*' && word[fixed] != u'?') {
            ++fixed;
        }
        QStringList starts;
        for (qsizetype n = fixed; ranges && n > 0 && starts.isEmpty(); --n) {
            starts = spellingsOf(word.left(n), kSpellings);
        }
        QStringList terms;
        for (const QString& start : starts) {
            // The start and the start with its last character raised by one bound the forms that
            // begin with it: "ко" gives "ко" and "кп". A last character that cannot be raised
            // drops every term, which leaves a scan of all non-punctuation rows.
            const QChar last = start.back();
            if (last.unicode() == 0xFFFF || last.isSurrogate()) {
                terms.clear();
                break;
            }
            terms << ranges->byteRange(QStringLiteral("form"));
            s.values << start << start.left(start.size() - 1) + QChar(last.unicode() + 1);
        }
        if (!terms.isEmpty()) {
            s.sql += QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + u')';
        }
    } else if (query.match == Match::Form) {
        // Through the form index, each spelling; through the norm index the
        // spellings beyond those (a mixed case) whose reading is one of the
        // form's own.
        QStringList spellings = spellingsOf(word, kSpellings);
        // When there are more than 64 spellings, only the lowercase, capitalised and uppercase
        // forms are used.
        if (spellings.isEmpty()) {
            spellings << word << word.left(1).toUpper() + word.mid(1) << word.toUpper();
        }
        s.sql += QStringLiteral(" WHERE (") + inList(QStringLiteral("form"), spellings) +
                 QStringLiteral(" OR ") + inList(QStringLiteral("norm"), norms) + u')';
    } else {
        // A lemma search goes through the norm column only.
        s.sql += QStringLiteral(" WHERE ") + inList(QStringLiteral("norm"), norms);
    }
    // The type filter is added for all three kinds of match.
    if (query.type) {
        s.sql += QStringLiteral(" AND type = ?");
        s.values << *query.type;
    }
    // No ORDER BY: it would make SQLite read the table in id order rather
    // than the indexes; the caller sorts the hits.
    return s;
}

Concordance search(const LexavarApi& api, store::Store& store, const std::vector<Text>& texts,
                   const Query& query, const CommandSink* stop) {
    // The token index must exist for every text, and an empty word throws, before any counting
    // starts.
    requireTokenIndex(store, texts);
    Concordance c;
    c.texts = texts;
    const QString word = fold(query.word.trimmed());
    if (word.isEmpty()) {
        throw Error(QStringLiteral("Не задано слово для поиска"));
    }
    // A negative width counts as 0, which gives contexts with no words.
    const int width = std::max(0, query.width);

    const QStringList norms = normsOf(api, query);
    if (query.match == Match::Lemma) {
        c.lemmas = lemmasOf(api, word);
    }
    for (int t = 0; t < static_cast<int>(texts.size()); ++t) {
        const QString table = tokensTable(texts[static_cast<std::size_t>(t)].id);
        if (stop) {
            throwIfCancelled(*stop);
        }
        // The word count covers every text searched, even after the limit is reached, so
        // perMillion stays over the whole set.
        c.words += store.queryInt(
            QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE type <> ?"),
            {kPunctuation});
        // lastId bounds the context ranges and marks the table's edge for collectSide.
        const qint64 lastId = store.queryInt(QStringLiteral("SELECT MAX(id) FROM ") + table);

        // The hits.
        std::vector<Line> hits;
        {
            const HitsStatement statement = hitsStatement(norms, table, query, &store.dialect());
            store::RowReader reader(store, statement.sql, statement.values);
            qint64 seen = 0;
            while (reader.next()) {
                // Cancellation is checked every 65536 rows.
                if (stop && (++seen & 0xFFFF) == 0) {
                    throwIfCancelled(*stop);
                }
                const QString form = textOf(reader, 3);
                const QString folded = fold(form);
                // The statement returns a superset: form rows that match through norm, or pattern
                // rows that only share the prefix. Form needs the folded form to equal the word,
                // and Pattern needs the whole pattern to match. Lemma rows are kept as returned.
                if (query.match == Match::Form && folded != word) {
                    continue;
                }
                if (query.match == Match::Pattern && !matchesPattern(folded, word)) {
                    continue;
                }
                Line line;
                line.text = t;
                line.id = reader.integer(0);
                line.sentence = static_cast<int>(reader.integer(1));
                line.position = static_cast<int>(reader.integer(2));
                line.word = form;
                line.norm = textOf(reader, 4);
                line.type = static_cast<int>(reader.integer(5));
                line.offset = reader.integer(6);
                hits.push_back(std::move(line));
            }
        }
        // The statement has no ORDER BY, so hits are sorted here.
        std::sort(hits.begin(), hits.end(),
                  [](const Line& a, const Line& b) { return a.id < b.id; });
        // hits counts every match; lines stop at the limit. With limit 100, 80 lines from the
        // first text and 50 hits in the second, room is 20 and hits is 130.
        c.hits += static_cast<qint64>(hits.size());
        if (query.limit > 0) {
            const auto room = static_cast<std::size_t>(
                std::max<qint64>(0, query.limit - static_cast<qint64>(c.lines.size())));
            if (hits.size() > room) {
                hits.resize(room);
            }
        }
        if (hits.empty()) {
            continue;
        }

        // The contexts: rows around each hit, read by id ranges; a hit whose
        // context runs past them (much punctuation) gets a wider range.
        std::vector<Row> rows;
        std::vector<std::size_t> pending(hits.size());
        for (std::size_t i = 0; i < hits.size(); ++i) {
            pending[i] = i;
        }
        // Reads reach ids on each side of a hit, 14 for width 5. Each round that leaves contexts
        // incomplete multiplies reach by 4: 14, 56, 224. The start never goes further back than
        // the sentence's first token.
        qint64 reach = 2 * width + 4;
        while (!pending.empty()) {
            std::vector<std::pair<qint64, qint64>> ranges;
            ranges.reserve(pending.size());
            for (const std::size_t i : pending) {
                const Line& h = hits[i];
                const qint64 back = std::min<qint64>(h.position - 1, reach);
                ranges.emplace_back(h.id - back, std::min(lastId, h.id + reach));
            }
            const std::size_t before = rows.size();
            loadRanges(store, table, merged(std::move(ranges)), rows, stop);
            // Later rounds add rows that overlap earlier ones. Sorting and removing duplicates
            // restore the strict id order that collectSide's id checks need; the first round
            // already comes in id order from loadRanges.
            if (before > 0) {
                std::sort(rows.begin(), rows.end(),
                          [](const Row& a, const Row& b) { return a.id < b.id; });
                rows.erase(std::unique(rows.begin(), rows.end(),
                                       [](const Row& a, const Row& b) { return a.id == b.id; }),
                           rows.end());
            }
            std::vector<std::size_t> again;
            for (const std::size_t i : pending) {
                Line& h = hits[i];
                // Each hit's own row lies in its range, so lower_bound finds it.
                const auto at = std::lower_bound(rows.begin(), rows.end(), h.id,
                                                 [](const Row& r, qint64 id) { return r.id < id; });
                const auto p = static_cast<std::size_t>(at - rows.begin());
                const bool leftDone =
                    collectSide(rows, p, -1, width, lastId, h.position - 1, h.left);
                const bool rightDone = collectSide(rows, p, +1, width, lastId, -1, h.right);
                // A side that ran off the loaded rows sends the hit to the next round. Both sides
                // are collected again, since collectSide clears out first.
                if (!leftDone || !rightDone) {
                    again.push_back(i);
                }
            }
            pending = std::move(again);
            reach *= 4;
        }
        for (Line& h : hits) {
            c.lines.push_back(std::move(h));
        }
    }
    return c;
}

// Position orders by text index, then id. Every other key is computed once per line, and an index
// vector is sorted by QString::compare on the folded keys, with text and id as the tie-break. The
// lines are then moved into that order.
void sortLines(Concordance& concordance, SortKey key) {
    std::vector<Line>& lines = concordance.lines;
    concordance.sortedBy = key;
    if (key == SortKey::Position) {
        std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
            return std::tie(a.text, a.id) < std::tie(b.text, b.id);
        });
        return;
    }
    std::vector<QString> keys(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        keys[i] = sortKeyOf(lines[i], key);
    }
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byKey = QString::compare(keys[a], keys[b]);
        if (byKey != 0) {
            return byKey < 0;
        }
        return std::tie(lines[a].text, lines[a].id) < std::tie(lines[b].text, lines[b].id);
    });
    std::vector<Line> sorted;
    sorted.reserve(lines.size());
    for (const std::size_t i : order) {
        sorted.push_back(std::move(lines[i]));
    }
    lines = std::move(sorted);
}

// Reading starts at the sentence's first id, id - position + 1, so a hit at id 500 and position 4
// starts at 497. Rows are read in chunks of 2000 by id until sentId changes or a chunk comes back
// short, which means the table has ended.
QString sentenceOf(store::Store& store, const Concordance& concordance, const Line& line) {
    const QString table = tokensTable(concordance.texts.at(static_cast<std::size_t>(line.text)).id);
    QStringList tokens;
    qint64 from = line.id - line.position + 1;
    constexpr int kChunk = 2000;
    for (;;) {
        store::RowReader reader(store,
                                QStringLiteral("SELECT id, sentId, form FROM ") + table +
                                    QStringLiteral(" WHERE id >= ? ORDER BY id LIMIT ") +
                                    QString::number(kChunk),
                                {from});
        int read = 0;
        bool ended = false;
        while (reader.next()) {
            ++read;
            from = reader.integer(0) + 1;
            if (reader.integer(1) != line.sentence) {
                ended = true;
                break;
            }
            tokens << textOf(reader, 2);
        }
        if (ended || read < kChunk) {
            break;
        }
    }
    return joinTokens(tokens);
}

// Failures come back as problem text, not exceptions: both the reader's own report and a thrown
// Error. The bytes read are decoded as Windows-1251.
SourceText readSource(const QString& path, TextEncoding encoding) {
    SourceText source;
    try {
        TextReader reader(path, encoding);
        if (!reader.ok()) {
            source.problem = reader.problem();
            return source;
        }
        source.text = fromCp1251(reader.readAll());
    } catch (const Error& e) {
        source.problem = e.message();
    }
    return source;
}

// A negative offset, or a span that runs past the text, gives false before any comparison. The
// offset counts QString units of the decoded text.
bool standsAt(const QString& text, const Line& line) {
    if (line.offset < 0 || line.offset + line.word.size() > text.size()) {
        return false;
    }
    // The form as the index holds it went through Windows-1251 once.
    return QStringView(text).mid(line.offset, line.word.size()) == fromCp1251(toCp1251(line.word));
}

// With no session path the result is empty. The session's own text gets that path; any other text
// is looked for by name in the same folder, and an empty string comes back when it is not there.
QString sourcePathOf(const Text& text, int sessionTextId, const QString& sessionTextPath) {
    if (sessionTextPath.isEmpty()) {
        return {};
    }
    if (text.id == sessionTextId) {
        return sessionTextPath;
    }
    const QFileInfo session(sessionTextPath);
    const QFileInfo beside(session.dir(), text.name);
    return !text.name.isEmpty() && beside.isFile() ? beside.filePath() : QString();
}

// A registered sentences table is preferred, but only when its name is a plain identifier and the
// table exists, as the name goes straight into SQL. Otherwise the sentences are rebuilt from the
// token index by joining consecutive rows with the same sentId. With neither, the list is empty.
QStringList sentencesOfText(store::Store& store, int textId) {
    QStringList sentences;
    const QString list =
        store
            .queryText(QStringLiteral("SELECT name FROM Results WHERE textId = ? AND typeId = ?"),
                       {textId, static_cast<int>(store::KindSentences)})
            .trimmed();
    if (!list.isEmpty() && store::Store::isPlainIdentifier(list) && store.tableExists(list)) {
        store::RowReader reader(
            store, QStringLiteral("SELECT sentence FROM ") + list + QStringLiteral(" ORDER BY id"));
        while (reader.next()) {
            sentences << textOf(reader, 0).trimmed();
        }
        return sentences;
    }
    if (!hasTokenIndex(store, textId)) {
        return sentences;
    }
    store::RowReader reader(store, QStringLiteral("SELECT sentId, form FROM ") +
                                       tokensTable(textId) + QStringLiteral(" ORDER BY id"));
    QStringList tokens;
    int current = -1;
    while (reader.next()) {
        const int s = static_cast<int>(reader.integer(0));
        if (s != current && !tokens.isEmpty()) {
            sentences << joinTokens(tokens);
            tokens.clear();
        }
        current = s;
        tokens << textOf(reader, 1);
    }
    if (!tokens.isEmpty()) {
        sentences << joinTokens(tokens);
    }
    return sentences;
}

// Returns an empty string when no explanation applies: when either words table is missing, or when
// the word is in the network. A word outside the dictionary gets its own message before any table
// is looked at.
QString whyNoExamples(store::Store& store, int textId, const QString& word,
                      const QString& searchWord, bool inDictionary) {
    const QString shown = word.trimmed();
    const QString concordance =
        QStringLiteral(" Все его употребления показывает вкладка «Конкорданс».");
    if (!inDictionary) {
        return QStringLiteral(
                   "Слова «%1» нет в словаре, поэтому его нет в сети слов и примеров "
                   "здесь нет.")
                   .arg(shown) +
               concordance;
    }
    const auto tableOf = [&](int kind) {
        const QString name =
            store
                .queryText(
                    QStringLiteral("SELECT name FROM Results WHERE textId = ? AND typeId = ?"),
                    {textId, kind})
                .trimmed();
        return store::Store::isPlainIdentifier(name) && store.tableExists(name) ? name : QString();
    };
    const QString network = tableOf(store::KindWordsNetwork);
    const QString all = tableOf(store::KindWordsAll);
    if (network.isEmpty() || all.isEmpty()) {
        return {};
    }
    if (store.queryInt(
            QStringLiteral("SELECT COUNT(*) FROM ") + network + QStringLiteral(" WHERE word = ?"),
            {searchWord}) > 0) {
        return {};
    }
    const int count = store.queryInt(
        QStringLiteral("SELECT SUM(friquency) FROM ") + all + QStringLiteral(" WHERE word = ?"),
        {searchWord});
    // A zero or missing total means the word is absent from the text; a positive one means it is
    // there but was left out of the network.
    if (count <= 0) {
        return QStringLiteral("«%1» в тексте не встречается.").arg(shown);
    }
    return QStringLiteral(
               "«%1» (%2) встречается в тексте %3 раз, но не входит в словник сети: "
               "служебные слова (предлоги, союзы, частицы, междометия, местоимения) "
               "в сеть не входят, поэтому примеров здесь нет.")
               .arg(shown, searchWord)
               .arg(count) +
           concordance;
}

// Code and label pairs, built once. The codes have gaps, such as 6, 11 to 16 and 22.
const std::vector<PartOfSpeech>& partsOfSpeech() {
    static const std::vector<PartOfSpeech> parts = {
        {0, QStringLiteral("проч")},      {1, QStringLiteral("сущ")},
        {2, QStringLiteral("предл")},     {3, QStringLiteral("имя")},
        {4, QStringLiteral("фам")},       {5, QStringLiteral("прил")},
        {7, QStringLiteral("гл")},        {8, QStringLiteral("нар")},
        {9, QStringLiteral("числ")},      {10, QStringLiteral("предик")},
        {17, QStringLiteral("союз")},     {18, QStringLiteral("част")},
        {19, QStringLiteral("межд")},     {20, QStringLiteral("мест")},
        {21, QStringLiteral("местприл")}, {23, QStringLiteral("геогр")},
    };
    return parts;
}

// Any number from 0 to 99 is accepted even when it is not in the table; otherwise only an exact
// label matches. " 7 " gives 7, "гл" gives 7 and "150" gives nothing.
std::optional<int> partOfSpeechCode(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok) {
        return n >= 0 && n <= 99 ? std::optional<int>(n) : std::nullopt;
    }
    for (const PartOfSpeech& p : partsOfSpeech()) {
        if (p.label == t) {
            return p.code;
        }
    }
    return std::nullopt;
}

// Text names, contexts, word and lemma go through appendCsvField, while the numbers are written
// bare. The buffer is written out once it passes 1 MiB, which keeps memory bounded for large
// concordances.
void writeCsv(const Concordance& concordance, QIODevice& out) {
    QByteArray buffer = "text,sentence,position,offset,left,word,right,lemma,type\r\n";
    for (const Line& line : concordance.lines) {
        store::appendCsvField(buffer,
                              concordance.texts[static_cast<std::size_t>(line.text)].name.toUtf8());
        buffer += ',' + QByteArray::number(line.sentence) + ',' +
                  QByteArray::number(line.position) + ',' + QByteArray::number(line.offset) + ',';
        store::appendCsvField(buffer, line.leftText().toUtf8());
        buffer += ',';
        store::appendCsvField(buffer, line.word.toUtf8());
        buffer += ',';
        store::appendCsvField(buffer, line.rightText().toUtf8());
        buffer += ',';
        store::appendCsvField(buffer, line.norm.toUtf8());
        buffer += ',' + QByteArray::number(line.type) + "\r\n";
        if (buffer.size() > (1 << 20)) {
            writeAll(out, buffer);
            buffer.clear();
        }
    }
    writeAll(out, buffer);
}

// The first pass finds the widest left context, so right-justifying every left side to it lines
// the hit words up in one column. Each line is encoded as Windows-1251 and flushed in blocks of
// about 1 MiB.
void writeRows(const Concordance& concordance, QIODevice& out) {
    std::vector<QString> lefts;
    lefts.reserve(concordance.lines.size());
    qsizetype widest = 0;
    for (const Line& line : concordance.lines) {
        lefts.push_back(line.leftText());
        widest = std::max(widest, lefts.back().size());
    }
    QByteArray buffer;
    for (std::size_t i = 0; i < concordance.lines.size(); ++i) {
        const Line& line = concordance.lines[i];
        const QString text = concordance.texts[static_cast<std::size_t>(line.text)].name +
                             QStringLiteral("  ") + QString::number(line.sentence) +
                             QStringLiteral("  ") + lefts[i].rightJustified(widest) +
                             QStringLiteral("  ") + line.word + QStringLiteral("  ") +
                             line.rightText() + QStringLiteral("  \r\n");
        buffer += toCp1251(text);
        if (buffer.size() > (1 << 20)) {
            writeAll(out, buffer);
            buffer.clear();
        }
    }
    writeAll(out, buffer);
}

// writeFile supplies the device, and format picks CSV or the aligned text rows.
void save(const Concordance& concordance, const QString& path, Format format) {
    writeFile(path, [&](QIODevice& out) {
        if (format == Format::Csv) {
            writeCsv(concordance, out);
        } else {
            writeRows(concordance, out);
        }
    });
}

}  // namespace quillon::concordance
