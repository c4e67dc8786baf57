#pragma once
// The dictionary engine: the tables read from main.dic, end.mdl and
// types.chn, the stem trie over the dictionary, and the variant list that
// analyses append to.
//
// Layouts of the files (Windows-1251 text, lines end at LF, a CR before the LF
// is dropped, a NUL byte ends a line's content, tokens are separated by single
// blanks):
//   main.dic   "stem paradigm lemmacode" — one dictionary entry per line; the
//              0-based line number is the entry number GetID returns.
//   end.mdl    "ending code number ending code number ... " — one paradigm
//              per line, items as triples each followed by a blank (the blank
//              after the last number may be missing).
//   types.chn  "code description x<15 digits>" — the two-letter code and its
//              attribute string (type code in two digits, then 13 digits).
// Malformed lines keep their number and never match: a main.dic line with
// fewer than three tokens, an end.mdl line that is not a sequence of complete
// triples, a types.chn line without a blank, with a code longer than two
// bytes or an attribute string longer than 19 bytes. A paradigm number outside
// the paradigm table names a paradigm without items. main.dic need not be
// sorted: the engine orders the entries by stem itself.
//
// Words of more than kMaxWord bytes get no variant, and a variant whose
// normal form would be longer than kMaxWord bytes is not made: every variant
// fits the fixed fields of LexavarMorphVariant.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Segmenter.h"

namespace lexavar {

inline constexpr std::size_t kMaxWord = 199;

// FNV-1a over the bytes: the hash of the ending index.
inline std::uint64_t HashBytes(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : s) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}
inline constexpr int kSlots = 14;

// A two-byte code (the bytes before a NUL, at most two) as a 16-bit key;
// kNoCode for a code longer than two bytes, which matches nothing.
using CodeKey = std::uint32_t;
inline constexpr CodeKey kNoCode = 0x10000;
CodeKey MakeCodeKey(std::string_view code);

struct TypeEntry {
    char code[3] = {};
    char attributes[20] = {};  // zero-padded
    CodeKey key = kNoCode;     // kNoCode for a malformed line
};

// A types table. The process-wide one is filled once by the first Start that
// finds it empty; every dictionary copies it when it is made.
class TypesTable {
  public:
    void Clear();
    void Add(const TypeEntry& entry);
    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    const TypeEntry& entry(int k) const { return entries_[k]; }
    // Indexes of the entries with the given key, in table order (-1 ends).
    int First(CodeKey key) const;
    int Next(int k) const { return next_[k]; }

  private:
    std::vector<TypeEntry> entries_;
    std::vector<int> next_;
    std::vector<int> head_ = std::vector<int>(0x10000, -1);
    std::vector<int> tail_ = std::vector<int>(0x10000, -1);
};

TypesTable& ProcessTypes();
// Serialises the filling and copying of the process-wide table.
std::mutex& ProcessTypesMutex();

struct ParadigmItem {
    int formNumber = 0;
    std::string ending;
    char formCode[3] = {};
    CodeKey formKey = 0;
    // A degree form that is a word of its own (see SplitDegreeForms): the
    // item whose ending makes its normal form (-1: the paradigm's normal
    // form), and the lemma code that replaces the entry's (kNoCode: none).
    int normalItem = -1;
    CodeKey lemmaKey = kNoCode;
    char lemmaCode[3] = {};
};

struct Paradigm {
    std::vector<ParadigmItem> items;
    // Ending of the last item with form number 0; empty when there is none.
    std::string normalEnding;
};

class DictEntry {
  public:
    virtual ~DictEntry() = default;
    virtual const char* Text() const { return stem.c_str(); }

    std::string stem;
    int paradigm = 0;
    char lemmaCode[3] = {};
    CodeKey lemmaKey = 0;
    bool wellFormed = false;
};

// One node of the stem trie. Its entries are order[begin .. end); those whose
// stem is exactly the path to this node come first (exactCount of them, in
// line order). Its children are nodes[firstChild .. firstChild + childCount),
// sorted by the byte that leads to them (childByte).
struct StemNode {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t exactCount = 0;
    std::uint32_t firstChild = 0;
    std::uint32_t childCount = 0;
};

// One reading of a word.
class MorphVariant : public TextItem {
  public:
    // The analysed word: case-folded for a dictionary reading, unchanged for
    // a pass-through.
    const char* Text() const override { return word.c_str(); }

    std::string word;
    int unitType = 2;
    int number = 0;
    int unitIndex = 0;
    int entry = -1;
    char formCode[3] = {};
    char lemmaCode[3] = {};
    std::string normalForm;
    int analysed = 1;
    int variantCount = 0;
    std::string_view stem;  // into the engine's dictionary, or empty
    short slots[kSlots] = {};
    // A predicted reading of a word the dictionary lacks: its stem is its
    // own (ownStem), entry names the dictionary entry it was modelled on.
    bool predicted = false;
    std::string ownStem;
    // A reading added in context with the form's own nominative as its
    // normal form (AddContextReadings).
    bool ownNominative = false;

    std::string_view Stem() const { return predicted ? std::string_view(ownStem) : stem; }
};

// Attribute slots of a form code and a lemma code, by one pass over the types
// table: the form code's string is copied, the lemma code's non-"0"
// characters are laid over it when the lemma's line comes later.
void DecodeAttributes(const TypesTable& types, CodeKey formKey, CodeKey lemmaKey,
                      short slots[kSlots]);

// Line readers, exposed for tests.
Paradigm ParseParadigmLine(std::string_view line);
DictEntry ParseDictLine(std::string_view line);
TypeEntry ParseTypeLine(std::string_view line);
// Largest data file read (bytes); larger ones count as missing.
inline constexpr long long kMaxDataFile = 256ll << 20;
// Reads the file's lines; false when it cannot be opened or read, is not a
// regular file or is larger than kMaxDataFile.
bool ReadLines(const char* path, std::vector<std::string>& lines);
// Number token: optionally signed decimal, stops at the first other byte,
// 0 when empty or not numeric (saturates instead of overflowing).
int ParseNumber(std::string_view token);

// Fills the process-wide table; false when the file cannot be read.
bool LoadTypes(const char* path, TypesTable& types);

// A candidate reading of the ending rule of prediction (Prediction.cpp).
struct PredictionCandidate {
    std::uint32_t group;
    int endingLength;
    int endingId;
    std::uint32_t count;
    std::uint32_t entry;
};

// What one analysis changes: the variant list and the caches of the walk.
// Each analyser has its own, so that any number of them share one
// dictionary.
struct AnalysisState {
    struct AttributeCacheLine {
        std::uint64_t key = ~0ull;
        short slots[kSlots] = {};
    };
    AnalysisState() : attributeCache(16384) {}

    std::vector<MorphVariant> variants;
    std::uint64_t generation = 0;
    std::uint32_t cursor = 0;  // the stem-trie node the current analysis is at
    std::vector<AttributeCacheLine> attributeCache;
    std::vector<PredictionCandidate> candidates;  // scratch of PredictByEnding
    std::string_view original;                    // the word being predicted, as written
    // Context readings (see Dictionary::AnalyseWord): on only while the
    // analyser serves context disambiguation.
    bool contextReadings = false;
    // Analyse words as the dictionary lacked them (prediction only): the
    // trainer of the context model uses it to learn how unknown words read.
    bool asUnknown = false;
};

// The dictionary: the tables read from the three files and everything built
// from them. Immutable once constructed: its analysis functions are const
// and write only to the AnalysisState they are given, so threads may share
// one dictionary, each with its own state.
class Dictionary {
  public:
    // Reads the types table (into the process-wide one when that is still
    // empty; the dictionary keeps its own copy), the paradigms and the
    // dictionary. Never fails: missing files leave their tables empty.
    Dictionary(const char* dictionaryPath, const char* paradigmPath, const char* typesPath);
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // 0 when both main.dic and end.mdl could be read.
    int filesMissing() const { return filesMissing_; }

    // Appends the word's variants to st's variant list (see the header). With
    // predict set, a word of Cyrillic letters (and inner hyphens) that gets
    // no dictionary variant gets predicted ones instead (see Prediction.cpp).
    // With st.contextReadings set, the word gets some readings more, for the
    // context model to choose from (they follow all the others):
    //  - a word with a hanging hyphen («воздушно-», as in «воздушно- и
    //    космических») that has no variant gets those of the word before
    //    the hyphen;
    //  - a feminine form of a first name, surname or patronymic whose lemma
    //    is masculine (Астаховой: астахов) also reads with the feminine
    //    nominative as its normal form (астахова), a variant spelling of a
    //    noun (знанья, a form of знание) with the variant's own nominative
    //    (знанье), and a superlative of an adjective (крупнейших, a form of
    //    крупный) with the superlative's own (крупнейший), of its own
    //    series where the lexeme has two (высшей: высший, not высочайший);
    //  - a word with a letter drawn out three times or more (Даааа) also
    //    reads as the word with the run written once, or else twice (да);
    //  - with predict set, a predicted word none of whose predicted readings
    //    has the word itself as its normal form also reads as itself, an
    //    indeclinable noun (type 1, usage mark 3).
    void AnalyseWord(AnalysisState& st, std::string_view word, int unitIndex, int unitType,
                     bool predict = false) const;
    // First item of the paradigm whose ending is x, or -1; the normal-form
    // ending of the paradigm in normalEnding.
    // x is given by its id in the ending index (-1 when no paradigm has it).
    int FindEnding(int paradigm, int endingId, std::string_view& normalEnding) const;

    int entryCount() const { return static_cast<int>(entries_.size()); }
    int paradigmCount() const { return static_cast<int>(paradigms_.size()); }
    int nodeCount() const { return static_cast<int>(nodes_.size()); }
    std::size_t MemoryBytes() const;

  private:
    using Candidate = PredictionCandidate;
    // The dictionary walk over a case-folded word; returns the number of
    // variants appended (their variantCount is left for the caller).
    int AnalyseFolded(AnalysisState& st, std::string_view word, int unitIndex, int unitType,
                      int added) const;
    // The context readings of variants [first, end) of a word (see
    // AnalyseWord); returns how many variants were appended.
    int AddContextReadings(AnalysisState& st, std::size_t first, std::string_view word,
                           bool predicted, int unitIndex, int unitType) const;
    // The normal form that variant v reads with besides its own (see
    // AnalyseWord), or an empty string.
    std::string OwnNominative(AnalysisState& st, const MorphVariant& v) const;

    // Prediction (Prediction.cpp). Candidate readings of a word come from
    // groups of dictionary entries: entries with one paradigm and one lemma
    // code. The tails of their stems (the last 1 to kTail bytes) are
    // counted per group, so that "how many dictionary words of this group
    // end in these letters" is one range of a sorted array.
    static constexpr int kTail = 5;
    struct PredictionGroup {
        std::uint32_t paradigm = 0;
        CodeKey lemmaKey = 0;
        char lemmaCode[3] = {};
        int type = 0;
        std::uint32_t entries = 0;  // number of entries of the group
        std::uint32_t firstEntry = 0;
    };
    struct TailTable {
        // (tail bytes, last byte highest) << 24 | group, sorted, distinct.
        std::vector<std::uint64_t> keys;
        std::vector<std::uint32_t> counts;
        std::vector<std::uint32_t> entries;  // first entry of the group with the tail
    };
    void BuildPrediction();
    int Predict(AnalysisState& st, std::string_view word, bool capital, int unitIndex, int unitType,
                int added, int depth) const;
    int PredictByPrefix(AnalysisState& st, std::string_view word, bool capital, int unitIndex,
                        int unitType, int added, int chain = 0) const;
    int PredictHyphenated(AnalysisState& st, std::string_view word, std::string_view original,
                          int unitIndex, int unitType, int added, int depth) const;
    int PredictByEnding(AnalysisState& st, std::string_view word, bool capital, int unitIndex,
                        int unitType, int added) const;
    bool FindCandidates(std::string_view word, bool capital, std::vector<Candidate>& out) const;
    bool Predictable(AnalysisState& st, std::string_view word, bool capital, int depth) const;
    // The normal-form ending of item j of paradigm p for the predicted word:
    // a superlative of a word with «наи» is its own lemma (наикрутейшего,
    // наикрутейший); otherwise normalEnding.
    std::string_view SuperlativeEnding(AnalysisState& st, std::string_view word, std::uint32_t p,
                                       std::size_t j, std::string_view normalEnding) const;
    std::vector<int> superlativeItem_;  // per paradigm, -1 when it has none
    int adverbEntry_ = -1;              // model of adverbs in «по-», -1: none
    std::size_t adverbItem_ = 0;
    std::vector<PredictionGroup> groups_;
    std::vector<std::uint32_t> paradigmGroupBegin_;  // per paradigm, into groupsByParadigm_
    std::vector<std::uint32_t> groupsByParadigm_;
    TailTable tails_[kTail];

    bool LoadParadigms(const char* path);
    bool LoadDictionary(const char* path);
    // Degree forms left among the forms of another lexeme (see the .cpp).
    void SplitDegreeForms();
    // Verb lexemes whose normal-form item is not the infinitive (see the .cpp).
    void RepairVerbLemmas();
    void ResolveOrdinalCodes();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ordinalItems_;  // (paradigm, item)
    std::unordered_map<std::uint32_t, std::string> ordinalStems_;        // per paradigm copy
    // The normal-form ending of item j of paradigm p.
    std::string_view NormalEnding(const Paradigm& p, std::size_t j) const {
        const int n = p.items[j].normalItem;
        return n < 0 ? std::string_view(p.normalEnding) : std::string_view(p.items[n].ending);
    }
    void BuildStemTrie();
    void BuildEndingIndex();
    void BuildGroupIndex();
    static std::uint64_t GroupKey(std::uint32_t node, int endingId) {
        return (static_cast<std::uint64_t>(node) << 32) | static_cast<std::uint32_t>(endingId);
    }
    static constexpr std::uint32_t kBigGroup = 8;
    int FindChild(std::uint32_t node, unsigned char byte) const;
    // Attribute slots of a form code and a lemma code, through st's cache.
    const short* Attributes(AnalysisState& st, CodeKey formKey, CodeKey lemmaKey) const;

    // Distinct endings of all paradigms, each with an id: an open-addressing
    // table from the ending to its id; per id, a bitmap of the paradigms that
    // have the ending and the sorted (paradigm, first item) pairs.
    struct EndingSlot {
        std::uint32_t hash = 0;    // low bits of the ending's hash
        std::uint32_t offset = 0;  // ending in endingPool_
        std::uint32_t length = 0;
        std::int32_t id = -1;  // -1: empty slot
    };
    struct ParadigmFirst {
        std::uint32_t paradigm;
        std::int32_t item;
    };
    int EndingId(std::string_view x, std::uint64_t hash) const;
    int InsertEnding(std::string_view x, std::uint64_t hash);
    bool HasEnding(int endingId, std::uint32_t paradigm) const {
        return (paradigmBits_[endingId * bitWords_ + paradigm / 64] >> (paradigm % 64)) & 1;
    }

    TypesTable types_;
    std::vector<DictEntry> entries_;
    std::vector<Paradigm> paradigms_;
    std::vector<std::uint32_t> order_;  // well-formed entries sorted by stem, then line
    // Paradigm number of each entry of order_, side by side for the walk
    // (numbers outside the paradigm table as kNoParadigm).
    std::vector<std::uint32_t> orderParadigm_;
    static constexpr std::uint32_t kNoParadigm = 0xFFFFFFFF;
    std::vector<StemNode> nodes_;  // nodes_[0] is the root
    std::vector<unsigned char> childByte_;
    std::uint32_t rootChild_[256] = {};  // 0: no child
    std::string endingPool_;
    std::vector<EndingSlot> endingTable_;
    std::vector<std::uint32_t> endingListBegin_;  // per id, into endingLists_; one more at the end
    std::vector<ParadigmFirst> endingLists_;
    std::vector<std::uint64_t> paradigmBits_;
    // For nodes with at least kBigGroup exact entries: per (node, ending id)
    // the positions in order_ whose paradigm has the ending, in line order.
    std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> groupMatches_;
    std::vector<std::uint32_t> groupPositions_;
    std::size_t bitWords_ = 0;
    std::size_t longestEnding_ = 0;
    int filesMissing_ = 2;
};

// An analyser: a dictionary, shared, and a variant list of its own.
class MorphEngine : public TextProcessor {
  public:
    // Builds a dictionary of its own from the three files.
    MorphEngine(const char* dictionaryPath, const char* paradigmPath, const char* typesPath);
    explicit MorphEngine(std::shared_ptr<const Dictionary> dictionary);

    int filesMissing() const { return dictionary_->filesMissing(); }
    void AnalyseWord(std::string_view word, int unitIndex, int unitType, bool predict = false) {
        dictionary_->AnalyseWord(state_, word, unitIndex, unitType, predict);
    }
    // Whether analyses add the context readings (Dictionary::AnalyseWord).
    void SetContextReadings(bool on) { state_.contextReadings = on; }
    bool contextReadings() const { return state_.contextReadings; }
    void SetAsUnknown(bool on) { state_.asUnknown = on; }
    int FindEnding(int paradigm, int endingId, std::string_view& normalEnding) const {
        return dictionary_->FindEnding(paradigm, endingId, normalEnding);
    }

    std::vector<MorphVariant>& variants() { return state_.variants; }
    const std::vector<MorphVariant>& variants() const { return state_.variants; }
    void ClearVariants();
    // Changes whenever the variant list changes; unique across engines.
    std::uint64_t generation() const { return state_.generation; }

    const std::shared_ptr<const Dictionary>& dictionary() const { return dictionary_; }
    int entryCount() const { return dictionary_->entryCount(); }
    int paradigmCount() const { return dictionary_->paradigmCount(); }
    int nodeCount() const { return dictionary_->nodeCount(); }
    std::size_t MemoryBytes() const;

  private:
    std::shared_ptr<const Dictionary> dictionary_;
    AnalysisState state_;
};

}  // namespace lexavar
