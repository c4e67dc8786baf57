#pragma once
// The vocabulary builder: every distinct normal form of the text's words with
// its count, the type code of the reading that first produced it and its
// normalised frequency, as two lists: the full vocabulary and the network
// vocabulary (the words that later form pairs).

#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/CommandSink.h"
#include "core/LexavarApi.h"
#include "core/Session.h"
#include "core/Words.h"
#include "store/Store.h"

namespace quillon::analysis {

// Type codes whose readings count only where the unit starts with a capital
// Cyrillic letter.
bool isCapitalisedType(int type);
// Type codes whose entries stay out of the network vocabulary.
bool isExcludedType(int type);
// True when the unit's characters start with a capital Cyrillic letter
// (Windows-1251 0xC0 to 0xDF).
bool startsWithCapital(const char* unit);

struct VocabularyLists {
    WordList full;
    WordList network;
    int units = 0;      // text units the library segmented
    int predicted = 0;  // entries of the full list made by a predicted reading
    // Counted from the reading chosen in context only (chosenReadingOnly):
    int counted = 0;    // word units the full list counts (the sum of its friquencies)
    int ambiguous = 0;  // word units with more than one reading (form and type)
    int resolved = 0;   // of those, the units whose reading the library chose
};

// Where the reading chosen in context of a word unit counts, when each unit
// counts that reading only (the first variant of NormolWordByNom(u, 1), since
// the chosen reading's variants come first): in the full vocabulary unless it
// is of a capitalised type and the unit does not start with a capital; in the
// network vocabulary when it counts in the full one and is not of an excluded
// type. capital: the unit starts with a capital (startsWithCapital).
struct ChosenReading {
    bool full = false;
    bool network = false;
};
ChosenReading chosenReading(int type, bool capital);

// Segments the file at path with the library and builds both lists, sorted
// by descending friquency, with ids and norm_friq set. Reports progress over
// the units. An unreadable file gives 0 units and two empty lists; a file that
// is not text throws Error (segmentText, Support.h). With
// countPredicted (the library predicts), predicted counts the entries of the
// full list whose first reading was predicted (IsPredicted).
//
// Every reading counts by default: each distinct normal form and type of a
// unit adds to the entry of its normal form. With chosenReadingOnly (the
// library's choice of readings in context is switched on for the run), each
// word unit adds its one chosen reading once (chosenReading above): to the
// full list's entry of that normal form and type, and to the network list's
// entry of that normal form; counted, ambiguous and resolved are then set. A
// unit whose reading the library did not choose (GetChosenCount 0 or -1)
// adds its first reading.
//
// onReading, when given and every reading counts, is told for each unit u of
// the first of its readings that counts in the full list (the first whose
// type needs no capital letter or whose unit starts with one), while the
// library still holds u's variants: its normal form and type, and the place
// of that normal form's entry in the full list as collected (one entry for
// each normal form, so equal places mean equal normal forms). Units none of
// whose readings counts are not told. Another result of the same text takes
// its readings from this pass instead of analysing the units again.
using ReadingNoted =
    std::function<void(int unit, std::size_t entry, std::string_view form, int type)>;
VocabularyLists collectVocabulary(const LexavarApi& api, const QString& path, CommandSink& sink,
                                  bool countPredicted = false,
                                  TextEncoding encoding = TextEncoding::Detect,
                                  bool chosenReadingOnly = false,
                                  const ReadingNoted& onReading = {});

// Builds the vocabulary of the text at path, keeps both lists in the session
// (replacing the earlier ones), stores them in words_all_<id> and
// words_network_<id> of the session's current text and registers both (kinds
// 0 and 1). Writes its status texts, progress and log lines to sink. A
// database failure throws Error; the lists are then already in the session
// and the rows stored so far stay stored. With predicted (the library's
// prediction is on for the run), the log line "Из них угадано: N" follows
// "Всего слов:", N the entries of the full vocabulary that a predicted reading
// made. With chosenReadingOnly (collectVocabulary), the log line "Омонимия
// снята: N слов из M" follows them, M the word units with more than one
// reading and N those of them whose reading the library chose.
// onReading: as for collectVocabulary.
void BuildVocabulary(const LexavarApi& api, store::Store& store, Session& session,
                     CommandSink& sink, const QString& path, bool predicted = false,
                     bool chosenReadingOnly = false, const ReadingNoted& onReading = {});

// Stores one vocabulary list as the rows of table (emptied or created first),
// ids from MAX(id) + 1 in list order, and registers it with kind.
void storeWordList(store::Store& store, CommandSink& sink, const QString& table,
                   const WordList& list, int textId, int kind);

}  // namespace quillon::analysis
