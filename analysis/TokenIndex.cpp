#include "analysis/TokenIndex.h"

#include <cstring>
#include <unordered_map>

#include "analysis/Support.h"
#include "analysis/Vocabulary.h"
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

std::vector<Token> collectTokens(const LexavarApi& api, const QByteArray& text, CommandSink& sink) {
    std::vector<Token> tokens;
    const int units = api.GrafAnalys(text.constData());
    if (units <= 0) {
        return tokens;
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
    // A unit's reading depends on its characters alone: each distinct unit is
    // analysed once.
    std::unordered_map<std::string, Reading> readings;
    const int sentences = api.GetColSents() > 0 ? api.GetColSents() : 0;
    tokens.reserve(static_cast<std::size_t>(units / 2 + 1));
    ProgressRule progress(sink, sentences);
    for (int s = 0; s < sentences; ++s) {
        progress.advance(s);
        int first = 0;
        const int count = api.GetSent(s, &first);
        int position = 0;
        for (int u = first; u < first + count && u < units; ++u) {
            const char* w = api.GetWord(u);
            const std::string segmented = w ? w : "";
            // The library shows blanks for the characters outside its classes;
            // the unit proper lies between them.
            const std::size_t begin = segmented.find_first_not_of(' ');
            if (begin == std::string::npos) {
                continue;
            }
            const std::size_t end = segmented.find_last_not_of(' ') + 1;
            Token token;
            token.sentence = s + 1;
            token.position = ++position;
            token.offset = offsets[static_cast<std::size_t>(u)] + static_cast<qint64>(begin);
            if (token.offset + static_cast<qint64>(end - begin) <= size) {
                token.form.assign(text.constData() + token.offset, end - begin);
            } else {
                token.form = segmented.substr(begin, end - begin);
            }
            if (!isLetterOrDigit(static_cast<unsigned char>(segmented[begin]))) {
                token.norm = token.form;
                token.type = store::schema::kPunctuation;
            } else {
                const std::string unit = segmented.substr(begin, end - begin);
                auto it = readings.find(unit);
                if (it == readings.end()) {
                    Reading reading;
                    const int n = api.NormolWordByNom(u, 1);
                    if (n > 0) {
                        reading = chooseReading(api, n, unit.c_str());
                    } else {
                        reading.norm = foldCp1251(unit);
                        reading.type = store::schema::kNoReading;
                    }
                    it = readings.emplace(unit, std::move(reading)).first;
                }
                token.norm = it->second.norm;
                token.type = it->second.type;
            }
            tokens.push_back(std::move(token));
        }
    }
    return tokens;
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
    const std::vector<Token> tokens = collectTokens(api, text, sink);
    sink.status(QStringLiteral("Сохранение результата..."));

    const QString table = store::schema::kTokensPrefix + QString::number(session.textId);
    const int total = static_cast<int>(tokens.size());
    // Columns: id, sentId, posInSent, form, norm, type, byteOffset.
    store::fillResultTable(store, table, store::schema::kTokensColumns, session.textId,
                           store::KindTokens,
                           [&sink, &tokens, total](store::RowWriter& insert, int id) {
                               ProgressRule progress(sink, total);
                               for (int i = 0; i < total; ++i) {
                                   progress.advance(i);
                                   const Token& t = tokens[static_cast<std::size_t>(i)];
                                   const store::BoundText form(fromCp1251(t.form));
                                   const store::BoundText norm(fromCp1251(t.norm));
                                   insert.setInt(0, ++id);
                                   insert.setInt(1, t.sentence);
                                   insert.setInt(2, t.position);
                                   insert.setText(3, form);
                                   insert.setText(4, norm);
                                   insert.setInt(5, t.type);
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
