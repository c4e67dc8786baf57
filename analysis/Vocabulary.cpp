/*
 * Builds the full and the network vocabulary of a text: after segmentation, each unit's
 * normal-form variants are counted either all (collectEvery) or only variant 0 as the library
 * chose it (collectChosen), and a list entry records the unit where its form first appeared. The
 * capital rule and the excluded types decide which readings reach which list. Both lists are then
 * Shell-sorted by descending frequency and numbered by position, with frequencies relative to
 * their own length. BuildVocabulary moves them into the session and writes each to a result table
 * of its own.
 */
#include "analysis/Vocabulary.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/Sorting.h"
#include "analysis/Support.h"
#include "core/Cp1251.h"
#include "store/ResultTable.h"
#include "store/Schema.h"

namespace quillon::analysis {
namespace {

// Word text -> position in its list. Each list holds a word text at most once,
// so the position found is the one a scan from the first entry would find.
struct TextHash {
    using is_transparent = void;
    // A transparent hash lets find take a string_view without building a std::string.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using WordIndex = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;

// Each id is the entry's position after sorting, and norm_friq is its frequency divided by the
// number of entries: friquency 6 in a list of 200 entries gives 0.03. An empty list runs no
// division.
void numberList(WordList& list) {
    const double count = static_cast<double>(list.size());
    for (std::size_t p = 0; p < list.size(); ++p) {
        list[p].id = static_cast<std::int32_t>(p);
        list[p].norm_friq = static_cast<float>(list[p].friquency / count);
    }
}

// The lists from every reading of every unit (the units are segmented
// already).
void collectEvery(const LexavarApi& api, VocabularyLists& lists, CommandSink& sink,
                  bool countPredicted, const ReadingNoted& onReading) {
    WordIndex fullIndex;
    WordIndex networkIndex;
    // The readings of the current unit, to skip repeats of a form and type.
    std::vector<std::pair<std::string, int>> readings;

    ProgressRule progress(sink, lists.units);
    for (int u = 0; u < lists.units; ++u) {
        progress.advance(u);
        const int n = api.NormolWordByNom(u, 1);
        if (n <= 0) {
            continue;
        }
        readings.clear();
        // Without a callback told starts true and nothing is reported; with one, only the first
        // reading of a unit that reaches the full list is reported.
        bool told = !onReading;
        // -1 means the capital test has not been made yet; it runs at most once per unit.
        int capital = -1;  // the capital test of unit u, made when first needed
        for (int k = 0; k < n; ++k) {
            const char* mainForm = api.GetMainForm(k);
            std::string form = mainForm ? mainForm : "";
            const int type = api.GetType(k);
            bool repeated = false;
            // Only a repeat of the same form and type is skipped, so a form given with two types
            // counts twice for one unit.
            for (const auto& [earlierForm, earlierType] : readings) {
                if (earlierType == type && earlierForm == form) {
                    repeated = true;
                    break;
                }
            }
            readings.emplace_back(form, type);
            if (repeated) {
                continue;
            }
            bool capitalOk = true;
            if (isCapitalisedType(type)) {
                if (capital < 0) {
                    capital = startsWithCapital(api.GetWord(u)) ? 1 : 0;
                }
                capitalOk = capital == 1;
            }

            // A form already in the network list that fails the capital test is counted in neither
            // list; a form found only in the full list is counted there whatever the capital test
            // gives.
            bool counted = true;
            if (const auto it = networkIndex.find(std::string_view(form));
                it != networkIndex.end()) {
                if (capitalOk) {
                    ++lists.network[it->second].friquency;
                } else {
                    counted = false;
                }
            }
            if (const auto it = fullIndex.find(std::string_view(form)); it != fullIndex.end()) {
                if (counted) {
                    ++lists.full[it->second].friquency;
                }
                if (capitalOk && !told) {
                    onReading(u, it->second, form, type);
                    told = true;
                }
                continue;
            }
            if (!capitalOk) {
                continue;
            }
            if (!told) {
                // The entry reported is the position the new entry is about to take, before
                // sorting reorders the list.
                onReading(u, lists.full.size(), form, type);
                told = true;
            }
            WORDS entry;
            entry.firstUnit = u;
            entry.word = form;
            entry.friquency = 1;
            entry.type = type;
            // Predicted words are counted only when a new full entry is made, so once per distinct
            // form.
            if (countPredicted && api.IsPredicted(k) == 1) {
                ++lists.predicted;
            }
            fullIndex.emplace(form, lists.full.size());
            lists.full.push_back(entry);
            // Excluded types (0, 2, 17–21) stay out of the network list. The full list keeps a
            // copy and the network list receives the record itself.
            if (!isExcludedType(type)) {
                networkIndex.emplace(std::move(form), lists.network.size());
                lists.network.push_back(std::move(entry));
            }
        }
    }
}

// The key of a normal form and type in the full list of chosen readings.
std::string formAndType(std::string_view form, int type) {
    // The raw bytes of type follow the NUL, so one form with two types gives two keys and two full
    // entries.
    std::string key(form);
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&type), sizeof type);
    return key;
}

// The lists from the reading each word unit's context chose (the units are
// segmented already).
void collectChosen(const LexavarApi& api, VocabularyLists& lists, CommandSink& sink,
                   bool countPredicted) {
    WordIndex fullIndex;
    WordIndex networkIndex;
    ProgressRule progress(sink, lists.units);
    for (int u = 0; u < lists.units; ++u) {
        progress.advance(u);
        const int n = api.NormolWordByNom(u, 1);
        if (n <= 0) {
            continue;
        }
        // Copied: the next GetMainForm reuses the library's buffer.
        const char* mainForm = api.GetMainForm(0);
        const std::string form = mainForm ? mainForm : "";
        const int type = api.GetType(0);
        // The first later variant that differs in form or type marks the unit ambiguous once; it
        // also counts as resolved when the library reports a positive chosen count for the unit.
        for (int k = 1; k < n; ++k) {
            const char* other = api.GetMainForm(k);
            if (api.GetType(k) != type || form != std::string_view(other ? other : "")) {
                ++lists.ambiguous;
                if (api.GetChosenCount(u) > 0) {
                    ++lists.resolved;
                }
                break;
            }
        }
        // Only variant 0 goes through the capital rule here; a unit that fails it is counted in
        // neither list and not in counted.
        const ChosenReading reading =
            chosenReading(type, isCapitalisedType(type) && startsWithCapital(api.GetWord(u)));
        if (!reading.full) {
            continue;
        }
        ++lists.counted;
        std::string key = formAndType(form, type);
        if (const auto it = fullIndex.find(std::string_view(key)); it != fullIndex.end()) {
            ++lists.full[it->second].friquency;
        } else {
            WORDS entry;
            entry.firstUnit = u;
            entry.word = form;
            entry.type = type;
            if (countPredicted && api.IsPredicted(0) == 1) {
                ++lists.predicted;
            }
            fullIndex.emplace(std::move(key), lists.full.size());
            lists.full.push_back(std::move(entry));
        }
        if (!reading.network) {
            continue;
        }
        // The network list is keyed by form alone, so a form seen with two types has two full
        // entries but a single network entry counted for both.
        if (const auto it = networkIndex.find(std::string_view(form)); it != networkIndex.end()) {
            ++lists.network[it->second].friquency;
        } else {
            WORDS entry;
            entry.firstUnit = u;
            entry.word = form;
            entry.type = type;
            networkIndex.emplace(entry.word, lists.network.size());
            lists.network.push_back(std::move(entry));
        }
    }
}

}  // namespace

// The full list needs the capital rule to pass; the network list needs that as well and a type
// that is not excluded.
ChosenReading chosenReading(int type, bool capital) {
    ChosenReading reading;
    reading.full = !isCapitalisedType(type) || capital;
    reading.network = reading.full && !isExcludedType(type);
    return reading;
}

bool isCapitalisedType(int type) {
    return type == 3 || type == 4 || type == 23;
}

bool isExcludedType(int type) {
    return type == 0 || type == 2 || (type >= 17 && type <= 21);
}

// Only the first byte is tested, against the Windows-1251 capitals 0xC0–0xDF: a leading Ё (0xA8)
// or Latin capital does not count, and null gives false.
bool startsWithCapital(const char* unit) {
    if (unit == nullptr) {
        return false;
    }
    const auto first = static_cast<unsigned char>(unit[0]);
    return first >= 0xC0 && first <= 0xDF;
}

VocabularyLists collectVocabulary(const LexavarApi& api, const QString& path, CommandSink& sink,
                                  bool countPredicted, TextEncoding encoding,
                                  bool chosenReadingOnly, const ReadingNoted& onReading) {
    // Features whose library functions are missing are turned off, so neither IsPredicted nor
    // GetChosenCount is called through a null pointer.
    countPredicted = countPredicted && api.IsPredicted != nullptr;
    chosenReadingOnly = chosenReadingOnly && api.GetChosenCount != nullptr;
    VocabularyLists lists;
    lists.units = segmentText(api, path, encoding);
    // A negative unit count is taken as zero, and no unit is visited.
    if (lists.units < 0) {
        lists.units = 0;
    }
    if (chosenReadingOnly) {
        collectChosen(api, lists, sink, countPredicted);
    } else {
        collectEvery(api, lists, sink, countPredicted, onReading);
    }

    // Sorting comes before numbering, so ids and norm_friq follow the sorted order and its exact
    // placing of equal frequencies.
    SortByFrequency(lists.full, static_cast<std::ptrdiff_t>(lists.full.size()));
    SortByFrequency(lists.network, static_cast<std::ptrdiff_t>(lists.network.size()));
    numberList(lists.full);
    numberList(lists.network);
    return lists;
}

void storeWordList(store::Store& store, CommandSink& sink, const QString& table,
                   const WordList& list, int textId, int kind) {
    // Columns: id, word, friquency, type, norm_friq.
    const auto rows = [&sink, &list](store::RowWriter& insert, int id) {
        // Progress runs over the list's entries and cancellation is checked before each row; ids
        // go on from the id handed in.
        sink.progressReset(static_cast<int>(list.size()));
        for (const WORDS& entry : list) {
            throwIfCancelled(sink);
            const store::BoundText word(fromCp1251(entry.word));
            insert.setInt(0, ++id);
            insert.setText(1, word);
            insert.setInt(2, entry.friquency);
            insert.setInt(3, entry.type);
            insert.setDouble(4, static_cast<double>(entry.norm_friq));
            insert.insert();
            sink.progressStep();
        }
    };
    store::fillResultTable(store, table, store::schema::kWordsColumns, textId, kind, rows);
}

void BuildVocabulary(const LexavarApi& api, store::Store& store, Session& session,
                     CommandSink& sink, const QString& path, bool predicted, bool chosenReadingOnly,
                     const ReadingNoted& onReading) {
    // Re-evaluated here because the log below reports the ambiguity counts only when the chosen
    // mode really ran.
    chosenReadingOnly = chosenReadingOnly && api.GetChosenCount != nullptr;
    sink.progressReset(100);
    sink.status(QStringLiteral("Получение словника..."));
    const Stopwatch watch;

    // Cleared first, so the session holds no earlier lists if collectVocabulary throws.
    session.fullVocabulary.clear();
    session.networkVocabulary.clear();
    VocabularyLists lists = collectVocabulary(api, path, sink, predicted, session.textEncoding,
                                              chosenReadingOnly, onReading);
    session.fullVocabulary = std::move(lists.full);
    session.networkVocabulary = std::move(lists.network);

    sink.log(QStringLiteral("Время построение словника: ") + watch.text());
    sink.status(QStringLiteral("Сохранение результата..."));
    store.ensureRegistry();
    const QString suffix = QString::number(session.textId);
    storeWordList(store, sink, store::schema::kWordsAllPrefix + suffix, session.fullVocabulary,
                  session.textId, store::KindWordsAll);
    storeWordList(store, sink, store::schema::kWordsNetworkPrefix + suffix,
                  session.networkVocabulary, session.textId, store::KindWordsNetwork);

    sink.log(QStringLiteral("Построение списков слов завершено"));
    // lists.units and the counters stay readable after full and network were moved out of lists.
    sink.log(
        QStringLiteral("Число 'слов' с учетом пробелов, знаков препинания и чисел в тексте: ") +
        QString::number(lists.units));
    sink.log(QStringLiteral("Всего слов: ") + QString::number(session.fullVocabulary.size()));
    // The caller's flag decides this line, so without IsPredicted it logs 0.
    if (predicted) {
        sink.log(QStringLiteral("Из них угадано: ") + QString::number(lists.predicted));
    }
    if (chosenReadingOnly) {
        sink.log(QStringLiteral("Омонимия снята: %1 слов из %2")
                     .arg(lists.resolved)
                     .arg(lists.ambiguous));
    }
    sink.log(QStringLiteral("Слов для последующего образования пар: ") +
             QString::number(session.networkVocabulary.size()));
    sink.log(QString());
    sink.log(QString());
    sink.status(QStringLiteral("Создание словников завершено"));
    sink.progressReset(100);
}

}  // namespace quillon::analysis
