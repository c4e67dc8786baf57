/*
 * Builds the token index: the library segments the text, each unit's byte offset follows from the
 * lengths of the units before it, and each non-blank unit inside a sentence becomes one row
 * holding its form and a reading index. NotedReadings gives those readings, taken from the
 * vocabulary pass's notes when they fit this segmentation or looked up now, and keeps each
 * distinct norm and type once. BuildTokenIndex reads the file, collects the rows, writes them to
 * the tokens table and then, outside a table set, makes the lookup indexes.
 */
#include "analysis/TokenIndex.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "analysis/Support.h"
#include "analysis/Vocabulary.h"
#include "charset/Cp1251.h"
#include "core/Cp1251.h"
#include "core/TextFile.h"
#include "store/ResultTable.h"
#include "store/Schema.h"

namespace quillon::analysis {
namespace {

// ASCII letters and digits, the Windows-1251 letters from 0xC0 up, and 0xA8 and 0xB8 (Ё, ё) count
// as word characters; a unit whose first non-blank byte is none of these is treated as
// punctuation.
bool isLetterOrDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

}  // namespace

// Adds 0x20 to ASCII A–Z and to the Windows-1251 capitals 0xC0–0xDF and maps both Ё and ё to е
// (0xE5); for example "Ёлка" becomes "елка". All other bytes stay as they are.
std::string foldCp1251(std::string_view word) {
    std::string out(word);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0xC0 && c <= 0xDF) {
            ch = static_cast<char>(c + 0x20);
        } else if (c >= 'A' && c <= 'Z') {
            ch = static_cast<char>(c + 0x20);
        } else if (c == 0xA8 || c == 0xB8) {  // Ё, ё
            ch = static_cast<char>(0xE5);
        }
    }
    return out;
}

// Returns the first variant whose type needs no capital or whose unit starts with one; when every
// variant is a capitalised type and the unit does not start with a capital, variant 0 is the
// fallback. With count 0 the result is an empty norm of type 0.
Reading chooseReading(const LexavarApi& api, int count, const char* unit) {
    Reading first;
    for (int k = 0; k < count; ++k) {
        const char* form = api.GetMainForm(k);
        Reading reading{form ? form : "", api.GetType(k)};
        if (!isCapitalisedType(reading.type) || startsWithCapital(unit)) {
            return reading;
        }
        if (k == 0) {
            first = std::move(reading);
        }
    }
    return first;
}

// The NUL keeps norm and type apart in the key: "a" with type 12 and "a1" with type 2 give "a\0"
// "12" and "a1\0" "2", two keys. A new key takes the next reading index (the current size of
// types_) and stores its norm in UTF-8; a repeated key returns the index it already has.
int NotedReadings::addReading(std::string_view normCp1251, int type) {
    std::string key(normCp1251);
    key += '\0';
    key += std::to_string(type);
    const auto [it, added] = readings_.emplace(std::move(key), static_cast<int>(types_.size()));
    if (added) {
        norms_.push_back(charset::cp1251ToUtf8(normCp1251));
        types_.push_back(type);
    }
    return it->second;
}

int NotedReadings::wordReading(int u, const std::string& unit) {
    // Out of context a word's reading depends on its characters alone: each
    // distinct unit is looked up once. With the reading chosen in context
    // (the library's disambiguation, seen by its chosen count) every word
    // unit is looked up on its own, and its chosen variants come first.
    const auto known = contextual_ ? words_.end() : words_.find(unit);
    if (known != words_.end()) {
        return known->second;
    }
    // NormolWordByNom fills the variants that chooseReading then reads through GetMainForm and
    // GetType, so it must come right before that call.
    const int n = api_.NormolWordByNom(u, 1);
    // Without GetChosenCount this is -1. Once any unit reports a count of 0 or more, contextual_
    // stays set for the rest of the run, the cache by unit text is no longer used, and a positive
    // count narrows the variants to that many.
    const int chosen = api_.GetChosenCount ? api_.GetChosenCount(u) : -1;
    contextual_ = contextual_ || chosen >= 0;
    int reading = 0;
    if (n > 0) {
        const Reading r = chooseReading(api_, chosen > 0 ? chosen : n, unit.c_str());
        reading = addReading(r.norm, r.type);
    } else {
        // A word with no variants keeps its folded form as norm, with type kNoReading.
        reading = addReading(foldCp1251(unit), store::schema::kNoReading);
    }
    if (!contextual_) {
        words_.emplace(unit, reading);
    }
    return reading;
}

// Punctuation is cached by its form, which is also its norm, with type kPunctuation: every "," in
// the text maps to one reading.
int NotedReadings::markReading(std::string_view form) {
    const std::string key(form);
    auto it = marks_.find(key);
    if (it == marks_.end()) {
        it = marks_.emplace(key, addReading(form, store::schema::kPunctuation)).first;
    }
    return it->second;
}

ReadingNoted NotedReadings::noter() {
    // The function captures this, so the object must outlive every call the vocabulary pass makes
    // through it.
    return [this](int u, std::size_t entry, std::string_view form, int type) {
        note(u, entry, form, type);
    };
}

// Negative units are ignored. Both tables grow to at least twice their size to spread the cost of
// resizing; units never noted read as -1 through noted().
void NotedReadings::note(int u, std::size_t entry, std::string_view form, int type) {
    if (u < 0) {
        return;
    }
    if (static_cast<std::size_t>(u) >= ofUnit_.size()) {
        ofUnit_.resize(std::max(static_cast<std::size_t>(u) + 1, ofUnit_.size() * 2), -1);
    }
    if (entry >= ofEntry_.size()) {
        ofEntry_.resize(std::max(entry + 1, ofEntry_.size() * 2), {0, -1});
    }
    // An entry is one normal form: its readings differ by type alone, and
    // mostly it has one.
    auto& [entryType, reading] = ofEntry_[entry];
    // A reading is added only the first time an entry is seen or when its type differs from the
    // cached one. For example, entry 5 noted with type 1 twice reuses one reading; then type 7
    // gets a reading of its own and replaces the cache, and a later type 1 finds its earlier index
    // again through addReading.
    if (reading < 0 || entryType != type) {
        entryType = type;
        reading = addReading(form, type);
    }
    ofUnit_[static_cast<std::size_t>(u)] = reading;
    // Records the highest noted unit plus one; fits() compares it with a segmentation's unit
    // count.
    unitsNoted_ = std::max(unitsNoted_, u + 1);
}

// Everything else is cleared as well, so after this call the object holds no readings, caches or
// notes.
void NotedReadings::moveReadingsTo(TokenRows& rows) {
    rows.norms = std::move(norms_);
    rows.types = std::move(types_);
    norms_.clear();
    types_.clear();
    readings_.clear();
    words_.clear();
    marks_.clear();
    ofUnit_.clear();
    ofEntry_.clear();
    unitsNoted_ = 0;
}

TokenRows collectTokens(const LexavarApi& api, const QByteArray& text, CommandSink& sink,
                        NotedReadings* noted) {
    TokenRows out;
    // The given bytes are segmented again here, so GetWord, GetSent and the unit numbers below all
    // belong to this segmentation.
    const int units = api.GrafAnalys(text.constData());
    if (units <= 0) {
        return out;
    }
    // Each unit's place: the units follow one another without gaps, so a
    // unit starts where the ones before it end. The library shows blanks for
    // the characters outside its classes; the unit proper lies between them.
    struct Place {
        qint64 offset = 0;
        std::uint32_t begin = 0;  // blanks before the unit proper
        std::uint32_t size = 0;   // 0: only blanks
        bool word = false;        // starts with a letter or digit
    };
    std::vector<Place> places(static_cast<std::size_t>(units));
    qint64 at = 0;
    // Offsets add up the lengths of the segmented units: units "Мы", " ", "шли" get offsets 0, 2
    // and 3. Trimming gives begin and size: "  да " has begin 2 and size 2.
    for (int u = 0; u < units; ++u) {
        const char* w = api.GetWord(u);
        const std::string_view segmented(w ? w : "");
        Place& place = places[static_cast<std::size_t>(u)];
        place.offset = at;
        at += static_cast<qint64>(segmented.size());
        const std::size_t begin = segmented.find_first_not_of(' ');
        if (begin != std::string_view::npos) {
            place.begin = static_cast<std::uint32_t>(begin);
            place.size = static_cast<std::uint32_t>(segmented.find_last_not_of(' ') + 1 - begin);
            place.word = isLetterOrDigit(static_cast<unsigned char>(segmented[begin]));
        }
    }
    NotedReadings own(api);
    // Notes that reach past this segmentation's unit count come from another one, so they are
    // dropped and the readings are collected in own.
    if (noted && !noted->fits(units)) {
        noted = nullptr;  // another segmentation: analysed here
    }
    NotedReadings& readings = noted ? *noted : own;
    const qint64 size = text.size();
    const int sentences = api.GetColSents() > 0 ? api.GetColSents() : 0;
    out.rows.reserve(static_cast<std::size_t>(units / 2 + 1));
    out.forms.reserve(static_cast<std::size_t>(size) + static_cast<std::size_t>(size) / 2);
    ProgressRule progress(sink, sentences);
    std::string segmented;
    std::string unit;
    for (int s = 0; s < sentences; ++s) {
        progress.advance(s);
        int first = 0;
        // GetSent gives the first unit and the unit count of sentence s; the bound on units keeps
        // a larger count from indexing past places.
        const int count = api.GetSent(s, &first);
        int position = 0;
        for (int u = first; u < first + count && u < units; ++u) {
            const Place& place = places[static_cast<std::size_t>(u)];
            // Blank-only units give no row and do not raise the position, so positions count only
            // words and punctuation.
            if (place.size == 0) {
                continue;
            }
            TokenRows::Row row;
            row.sentence = s + 1;
            row.position = ++position;
            row.offset = place.offset + place.begin;
            // (a unit with blanks before it may differ from the vocabulary's
            // in the capital test)
            const int given = noted && place.begin == 0 ? noted->noted(u) : -1;
            std::string_view form;
            // The form is read straight from the text at the derived offset when it lies within
            // the text; otherwise the trimmed segmented unit stands in for it.
            if (row.offset + place.size <= size) {
                form = std::string_view(text.constData() + row.offset, place.size);
            }
            // GetWord is fetched again only when the form is missing or when a word without a
            // noted reading needs unit for wordReading.
            if (form.empty() || (place.word && given < 0)) {
                // Copied: the library may reuse the buffer of GetWord.
                const char* w = api.GetWord(u);
                segmented.assign(w ? w : "");
                unit.assign(segmented, place.begin, place.size);
                if (form.empty()) {
                    form = unit;
                }
            }
            if (!place.word) {
                row.reading = readings.markReading(form);
            } else if (given >= 0) {
                row.reading = given;
            } else {
                row.reading = readings.wordReading(u, unit);
            }
            // Each row keeps the start and length of its form in the shared UTF-8 buffer instead
            // of a string of its own.
            row.formAt = out.forms.size();
            charset::appendCp1251AsUtf8(form, out.forms);
            row.formSize = out.forms.size() - row.formAt;
            out.rows.push_back(row);
        }
    }
    readings.moveReadingsTo(out);
    return out;
}

void indexTokenTable(store::Store& store, int textId) {
    const QString table = store::schema::kTokensPrefix + QString::number(textId);
    store.ensureIndex(table, QStringLiteral("norm"));
    store.ensureIndex(table, QStringLiteral("form"), true);  // a pattern's start: ranges
}

void BuildTokenIndex(const LexavarApi& api, store::Store& store, const Session& session,
                     CommandSink& sink, const QString& path, NotedReadings* noted) {
    sink.status(QStringLiteral("Построение индекса словоупотреблений..."));
    const Stopwatch watch;
    QByteArray text;
    {
        TextReader reader(path, session.textEncoding);
        // A file that is not text goes through requireText, by which this command reports it; a
        // file that cannot be read leaves text empty, and the table is written with no rows.
        if (reader.status() == TextReader::Status::NotText) {
            reader.requireText();
        }
        if (reader.ok()) {
            text = reader.readAll();
        }
    }
    const TokenRows tokens = collectTokens(api, text, sink, noted);
    sink.status(QStringLiteral("Сохранение результата..."));

    const QString table = store::schema::kTokensPrefix + QString::number(session.textId);
    const int total = static_cast<int>(tokens.rows.size());
    // Columns: id, sentId, posInSent, form, norm, type, byteOffset.
    store::fillResultTable(
        store, table, store::schema::kTokensColumns, session.textId, store::KindTokens,
        [&sink, &tokens, total](store::RowWriter& insert, int id) {
            ProgressRule progress(sink, total);
            insert.batch(256);
            for (int i = 0; i < total; ++i) {
                progress.advance(i);
                const TokenRows::Row& t = tokens.rows[static_cast<std::size_t>(i)];
                // The row's reading indexes the shared norms and types, so each distinct reading
                // is stored once in memory.
                const auto r = static_cast<std::size_t>(t.reading);
                insert.setInt(0, ++id);
                insert.setInt(1, t.sentence);
                insert.setInt(2, t.position);
                insert.setUtf8(3, tokens.form(t));
                insert.setUtf8(4, tokens.norms[r]);
                insert.setInt(5, tokens.types[r]);
                insert.setInt(6, t.offset);
                insert.insert();
            }
        },
        store::ResultTable::Source::AtHand);
    // Inside a table set the table is only put in place when the set commits, so the lookup
    // indexes are left to the caller.
    if (!store.tableSet()) {
        indexTokenTable(store, session.textId);
    }

    sink.log(QStringLiteral("Время построения индекса словоупотреблений: ") + watch.text());
    sink.log(QStringLiteral("Словоупотреблений в индексе: ") + QString::number(total));
    sink.status(QStringLiteral("Индекс словоупотреблений построен"));
    sink.progressReset(100);
}

}  // namespace quillon::analysis
