#pragma once
// The token index: one row per unit of the text that is not a run of blanks
// (words, numbers, punctuation), in text order, with its sentence, its place
// in the sentence, its form as written, the normal form and type of its
// chosen reading and its byte offset, stored in tokens_<id> (kind 12,
// "Индекс словоупотреблений", column list store::schema::kTokensColumns) and
// indexed by normal form and by form. The concordance and the n-grams read
// it. "Полный анализ" builds it when its box is checked (off by default).

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/Vocabulary.h"
#include "core/CommandSink.h"
#include "core/LexavarApi.h"
#include "core/Session.h"
#include "store/Store.h"

namespace quillon::analysis {

// The rows of the index as collected, before they are written: each form in
// UTF-8 within one buffer, each distinct reading once.
struct TokenRows {
    struct Row {
        int sentence = 0;        // from 1
        int position = 0;        // from 1 within the sentence
        int reading = 0;         // index into norms and types
        qint64 offset = 0;       // byte offset of the form in the text
        std::size_t formAt = 0;  // the form as written: forms.substr(formAt, formSize)
        std::size_t formSize = 0;
    };
    std::vector<Row> rows;
    std::string forms;               // UTF-8
    std::vector<std::string> norms;  // UTF-8, by reading
    std::vector<int> types;  // part-of-speech code, store::schema::kNoReading or kPunctuation

    std::string_view form(const Row& row) const {
        return std::string_view(forms).substr(row.formAt, row.formSize);
    }
};

// The reading of unit u stored in the index, chosen among the variants the
// library has just given for it (NormolWordByNom(u, 1) returned count): the
// first whose type needs no capital letter or whose unit starts with one (the
// vocabulary's rule), else the first. This is the one place that chooses;
// a library that picks the reading in context narrows the variants here.
struct Reading {
    std::string norm;
    int type = 0;
};
Reading chooseReading(const LexavarApi& api, int count, const char* unit);

// The small-letter form of a Windows-1251 word with е for ё, as the index
// keeps a word without a reading and as queries compare forms.
std::string foldCp1251(std::string_view word);

// The readings of a text's word units, noted by the vocabulary's pass over
// the same text (collectVocabulary's onReading, which analyses every unit out
// of context): the index then takes them instead of analysing the units once
// more. A unit the pass did not tell of is analysed by the index itself. Also
// the index's own table of readings as it collects them.
class NotedReadings {
  public:
    explicit NotedReadings(const LexavarApi& api) : api_(api) {}

    // The function to hand to collectVocabulary as onReading.
    ReadingNoted noter();
    // Unit u's reading: the normal form (Windows-1251) of the full list's
    // entry, and type.
    void note(int u, std::size_t entry, std::string_view form, int type);

    // The reading of word unit u (its text as segmented, blanks trimmed),
    // analysed now; each distinct unit once out of context, each occurrence
    // in context. Added to the norms and types of the table.
    int wordReading(int u, const std::string& unit);
    // The reading of a unit of punctuation, by its form as written.
    int markReading(std::string_view form);

    // The reading noted for unit u, -1 when none was.
    int noted(int u) const {
        return u >= 0 && static_cast<std::size_t>(u) < ofUnit_.size()
                   ? ofUnit_[static_cast<std::size_t>(u)]
                   : -1;
    }
    // Whether the noted units fit a segmentation of units units.
    bool fits(int units) const { return unitsNoted_ <= units; }
    // Hands the norms and types over to rows.
    void moveReadingsTo(TokenRows& rows);

  private:
    int addReading(std::string_view normCp1251, int type);

    const LexavarApi& api_;
    std::vector<int> ofUnit_;
    int unitsNoted_ = 0;                        // the last unit noted + 1
    std::vector<std::pair<int, int>> ofEntry_;  // type and reading, by entry
    bool contextual_ = false;
    std::vector<std::string> norms_;  // UTF-8
    std::vector<int> types_;
    std::unordered_map<std::string, int> words_;
    std::unordered_map<std::string, int> marks_;
    std::unordered_map<std::string, int> readings_;  // norm and type -> reading
};

// Segments text (Windows-1251 bytes) with the library and reads its tokens.
// Cancellable through sink (progress over the sentences). Each distinct unit
// is analysed once; a unit of punctuation has its form as its norm. With
// noted readings of the same text (NotedReadings), the word units noted take
// those; noted is spent then.
TokenRows collectTokens(const LexavarApi& api, const QByteArray& text, CommandSink& sink,
                        NotedReadings* noted = nullptr);

// Makes the lookup indexes of tokens_<textId> on norm and on form (kept when
// they exist). The table must be in place.
void indexTokenTable(store::Store& store, int textId);

// Builds and stores the index of the text at path for the session's current
// text (tokens_<id>, registered as kind 12, replacing the earlier one whole),
// then makes its lookup indexes (indexTokenTable). Inside a store::TableSet
// the table is put in place only when the set commits: the caller then makes
// the lookup indexes. Writes its status texts, progress
// and log lines to sink. Throws Error for a file that is not text or a
// database failure (the earlier index then stays as it was).
// With noted readings of an earlier pass over the same text
// (NotedReadings), the word units take those.
void BuildTokenIndex(const LexavarApi& api, store::Store& store, const Session& session,
                     CommandSink& sink, const QString& path, NotedReadings* noted = nullptr);

}  // namespace quillon::analysis
