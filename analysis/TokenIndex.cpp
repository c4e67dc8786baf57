#include "analysis/TokenIndex.h"

#include <cstring>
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

bool isLetterOrDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

}  // namespace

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

TokenRows collectTokens(const LexavarApi& api, const QByteArray& text, CommandSink& sink) {
    TokenRows out;
    const int units = api.GrafAnalys(text.constData());
    if (units <= 0) {
        return out;
    }
    // The units follow one another without gaps, so a unit starts where the
    // ones before it end.
    std::vector<qint64> offsets(static_cast<std::size_t>(units) + 1, 0);
    for (int u = 0; u < units; ++u) {
        const char* w = api.GetWord(u);
        offsets[static_cast<std::size_t>(u) + 1] =
            offsets[static_cast<std::size_t>(u)] + static_cast<qint64>(w ? std::strlen(w) : 0);
    }
    const qint64 size = text.size();
    // Out of context a word's reading depends on its characters alone, and a
    // unit of punctuation is its own norm: each distinct one is looked up
    // once, the words by their unit as segmented, punctuation by its form as
    // written. With the reading chosen in context (the library's
    // disambiguation, seen by its chosen count) every word unit is looked up
    // on its own, and its chosen variants come first.
    std::unordered_map<std::string, int> words;
    std::unordered_map<std::string, int> marks;
    std::unordered_map<std::string, int> readings;  // norm and type -> reading
    bool contextual = false;
    const auto addReading = [&out, &readings](std::string_view normCp1251, int type) {
        std::string key(normCp1251);
        key += '\0';
        key += std::to_string(type);
        const auto [it, added] =
            readings.emplace(std::move(key), static_cast<int>(out.types.size()));
        if (added) {
            out.norms.push_back(charset::cp1251ToUtf8(normCp1251));
            out.types.push_back(type);
        }
        return it->second;
    };
    const int sentences = api.GetColSents() > 0 ? api.GetColSents() : 0;
    out.rows.reserve(static_cast<std::size_t>(units / 2 + 1));
    out.forms.reserve(static_cast<std::size_t>(size) + static_cast<std::size_t>(size) / 2);
    ProgressRule progress(sink, sentences);
    std::string segmented;
    std::string unit;
    for (int s = 0; s < sentences; ++s) {
        progress.advance(s);
        int first = 0;
        const int count = api.GetSent(s, &first);
        int position = 0;
        for (int u = first; u < first + count && u < units; ++u) {
            // Copied: the library may reuse the buffer of GetWord.
            const char* w = api.GetWord(u);
            segmented.assign(w ? w : "");
            // The library shows blanks for the characters outside its classes;
            // the unit proper lies between them.
            const std::size_t begin = segmented.find_first_not_of(' ');
            if (begin == std::string::npos) {
                continue;
            }
            const std::size_t end = segmented.find_last_not_of(' ') + 1;
            TokenRows::Row row;
            row.sentence = s + 1;
            row.position = ++position;
            row.offset = offsets[static_cast<std::size_t>(u)] + static_cast<qint64>(begin);
            std::string_view form = std::string_view(segmented).substr(begin, end - begin);
            if (row.offset + static_cast<qint64>(end - begin) <= size) {
                form = std::string_view(text.constData() + row.offset, end - begin);
            }
            unit.assign(segmented.substr(begin, end - begin));
            if (!isLetterOrDigit(static_cast<unsigned char>(unit.front()))) {
                const std::string key(form);
                auto it = marks.find(key);
                if (it == marks.end()) {
                    it = marks.emplace(key, addReading(form, store::schema::kPunctuation)).first;
                }
                row.reading = it->second;
            } else {
                const auto known = contextual ? words.end() : words.find(unit);
                if (known != words.end()) {
                    row.reading = known->second;
                } else {
                    const int n = api.NormolWordByNom(u, 1);
                    const int chosen = api.GetChosenCount ? api.GetChosenCount(u) : -1;
                    contextual = contextual || chosen >= 0;
                    if (n > 0) {
                        const Reading r = chooseReading(api, chosen > 0 ? chosen : n, unit.c_str());
                        row.reading = addReading(r.norm, r.type);
                    } else {
                        row.reading = addReading(foldCp1251(unit), store::schema::kNoReading);
                    }
                    if (!contextual) {
                        words.emplace(unit, row.reading);
                    }
                }
            }
            row.formAt = out.forms.size();
            charset::appendCp1251AsUtf8(form, out.forms);
            row.formSize = out.forms.size() - row.formAt;
            out.rows.push_back(row);
        }
    }
    return out;
}

void indexTokenTable(store::Store& store, int textId) {
    const QString table = store::schema::kTokensPrefix + QString::number(textId);
    store.ensureIndex(table, QStringLiteral("norm"));
    store.ensureIndex(table, QStringLiteral("form"));
}

void BuildTokenIndex(const LexavarApi& api, store::Store& store, const Session& session,
                     CommandSink& sink, const QString& path) {
    sink.status(QStringLiteral("Построение индекса словоупотреблений..."));
    const Stopwatch watch;
    QByteArray text;
    {
        TextReader reader(path, session.textEncoding);
        if (reader.status() == TextReader::Status::NotText) {
            reader.requireText();
        }
        if (reader.ok()) {
            text = reader.readAll();
        }
    }
    const TokenRows tokens = collectTokens(api, text, sink);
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
        });
    if (!store.tableSet()) {
        indexTokenTable(store, session.textId);
    }

    sink.log(QStringLiteral("Время построения индекса словоупотреблений: ") + watch.text());
    sink.log(QStringLiteral("Словоупотреблений в индексе: ") + QString::number(total));
    sink.status(QStringLiteral("Индекс словоупотреблений построен"));
    sink.progressReset(100);
}

}  // namespace quillon::analysis
