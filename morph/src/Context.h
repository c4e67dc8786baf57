#pragma once
// Context disambiguation: the model file, the readings of word forms as the
// chooser sees them, the features of a reading in its sentence and the
// greedy left-to-right choice over a sentence.
//
// A reading is one normal form with one type code; its variants differ only
// in their attributes. The chooser scores every reading of an ambiguous word
// as the sum of the weights of its features: features of the word itself
// (its form, its endings, the reading's normal form and type, how often the
// corpus had the reading, in all and with this form) and features
// of its context (the readings chosen for the words before it, the possible
// types of the words after it, neighbouring forms and punctuation, capitals,
// agreement in case, number and gender with the neighbours). The weights
// come from an averaged perceptron trained on a hand-disambiguated corpus
// (tools/disambgen), which builds its examples with these same classes, so
// that training and use see the same features.
//
// The model file (disamb.bin, beside main.dic), little-endian:
//   "LXCM", version (u32, 1), weight count n (u32), 0 (u32),
//   n times: feature key (u64), weight (f32),
//   FNV-1a 64 of all bytes before it (u64).
// A file of any other size, version or checksum is damaged and not used.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "MorphEngine.h"

namespace lexavar {

// Feature templates. Values up to 9 describe the word, the others its context.
enum ContextTemplate : std::uint64_t {
    kFeatBias = 1,              // type
    kFeatFormType = 2,          // form, type
    kFeatFormReading = 3,       // form, reading
    kFeatReading = 4,           // reading
    kFeatSuffix2 = 5,           // last two letters, type
    kFeatSuffix3 = 6,           // last three letters, type
    kFeatMarks = 7,             // subclass and usage mark of the lexeme, type
    kFeatReadingFreq = 8,       // how often the reading occurred (log bucket), type
    kFeatFormFreq = 9,          // how often the form had the reading (log bucket), type
    kFeatPrev = 10,             // previous token's value, type
    kFeatPrevForm = 11,         // previous form, type
    kFeatNextForm = 12,         // next form, type
    kFeatNextClass = 13,        // next token's class, type
    kFeatPrev2 = 14,            // two previous values, type
    kFeatPrevNext = 15,         // previous value and next class, type
    kFeatCapital = 16,          // capital and sentence start, type
    kFeatAgreeNext = 17,        // agreement with the next word, type
    kFeatAgreePrev = 18,        // agreement with the previous word, its value, type
    kFeatNext2Class = 19,       // class of the token after the next, type
    kFeatPrevFormReading = 20,  // previous form, reading
    kFeatNextFormReading = 21,  // next form, reading
    kFeatGovern = 22,           // preposition before, one case of the reading
    kFeatSuffix2Case = 23,      // last two letters, cases of the reading, type
    kFeatSuffix3Case = 24,      // last three letters, cases of the reading, type
    kCountFormReading = 40,     // frequency: form, reading (not a perceptron weight)
    kCountReading = 41,         // frequency: reading
};

std::uint64_t FeatureKey(std::uint64_t templ, std::uint64_t a, std::uint64_t b = 0,
                         std::uint64_t c = 0);

class ContextModel {
  public:
    // Reads the file; false with a message in error when it is missing,
    // cannot be read or is damaged (the model is then empty).
    bool Load(const char* path, std::string& error);
    static bool Save(const char* path, const std::vector<std::pair<std::uint64_t, float>>& weights,
                     std::string& error);
    float Weight(std::uint64_t key) const {
        if (keys_.empty())
            return 0.0f;
        for (std::size_t s = Slot(key);; s = (s + 1) & mask_) {
            const std::uint64_t k = keys_[s];
            if (k == key)
                return weights_[s];
            if (k == 0)
                return 0.0f;
        }
    }
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }

  private:
    std::size_t Slot(std::uint64_t key) const { return (key ^ (key >> 29)) & mask_; }
    std::vector<std::uint64_t> keys_;
    std::vector<float> weights_;
    std::size_t mask_ = 0;
    int count_ = 0;
};

// Attributes of one variant that agreement looks at.
struct VariantTag {
    std::uint8_t type = 0, kase = 0, number = 0, gender = 0, verbForm = 0;
    bool operator==(const VariantTag&) const = default;
};

struct FormReading {
    std::uint64_t hash = 0;  // normal form and type
    int type = 0;
    std::uint32_t firstTag = 0, tagCount = 0;  // distinct tags, in FormTable::tags()
    std::uint32_t variantCount = 0;
    std::uint32_t caseMask = 0;  // bit per case of its variants
    std::uint32_t marks = 0;     // subclass and usage mark (slots 13 and 14)
    bool predicted = false;      // guessed for a word the dictionary lacks
    bool ownNominative = false;  // the form's own nominative, added in context
    bool ownForm = false;        // its normal form is the word itself
    bool longerForm = false;     // its normal form is longer than the word
    bool shorterForm = false;    // its normal form is shorter than the word
    float prior = 0.0f;          // sum of the word's own feature weights
    float count = 0.0f;          // frequency of the form with this reading
    float readingCount = 0.0f;   // frequency of the reading
};

// One word form (a unit's text as written): its readings in the order of
// their first variant.
struct FormInfo {
    std::uint64_t form = 0;  // lower-case spelling
    std::uint64_t suffix2 = 0, suffix3 = 0;
    std::uint64_t typeMask = 0;  // bit per type code of its readings
    std::uint32_t firstReading = 0, readingCount = 0;
    bool capital = false;
    bool vowelEnd = false;  // ends in и, у, ю, о, е or э
};

// The readings of word forms, each form analysed once.
class FormTable {
  public:
    explicit FormTable(const ContextModel* model) : model_(model) {}
    // Index of the form, analysing it at its first sight with the engine
    // (whose variant list is left as it was).
    int Add(MorphEngine& engine, std::string_view text, bool predict);
    // Summarises a word's variants as a new form (not indexed by its text).
    int SummariseList(const std::vector<MorphVariant>& list, std::string_view text);
    const FormInfo& form(int k) const { return forms_[k]; }
    int size() const { return static_cast<int>(forms_.size()); }
    const FormReading& reading(std::uint32_t r) const { return readings_[r]; }
    // Sets the frequencies of a reading (training sets them from its corpus).
    void SetCounts(std::uint32_t r, float count, float readingCount) {
        readings_[r].count = count;
        readings_[r].readingCount = readingCount;
    }
    const VariantTag* tags(const FormReading& r) const { return tags_.data() + r.firstTag; }
    void Clear();

  private:
    int SummariseRange(const MorphVariant* first, const MorphVariant* last, std::string_view text);
    const ContextModel* model_;
    std::unordered_map<std::string, int> index_;
    std::vector<FormInfo> forms_;
    std::vector<FormReading> readings_;
    std::vector<VariantTag> tags_;
    std::vector<MorphVariant> scratch_;
};

// One token of a sentence as the chooser sees it: a word (form >= 0) or
// another unit, summarised by value.
struct ContextToken {
    int form = -1;
    std::uint64_t value = 0;  // non-words: what kind of token it is
    bool capital = false;
    int chosen = 0;  // reading index within the form, after the choice
};

// Class of a token for the tokens after the one being chosen: the possible
// types of a word, the value of anything else.
std::uint64_t TokenClass(const FormTable& forms, const ContextToken& t);
// Value of a token for the tokens before: the chosen type of a word.
std::uint64_t TokenValue(const FormTable& forms, const ContextToken& t);
// Values of other tokens: punctuation by its first byte, numbers, Latin.
std::uint64_t PunctuationValue(unsigned char first);
std::uint64_t OtherValue(int kind);

// The context features of reading r of token i; calls add(key) for each.
template <typename Add>
void ContextFeatures(const FormTable& forms, const std::vector<ContextToken>& sentence,
                     std::size_t i, const FormReading& r, Add&& add);

// Log-2 bucket of a frequency: 0 for never, then 1, 2-3, 4-7, ...
inline std::uint64_t FrequencyBucket(float count) {
    std::uint64_t b = 0;
    for (float c = count; c >= 1.0f && b < 20; c *= 0.5f)
        ++b;
    return b;
}

// Word-level features of a reading (those summed into its prior). Its
// frequencies come from the model's counts, so that a reading the corpus
// never had weighs less against one it often had.
template <typename Add>
void WordFeatures(const FormInfo& f, const FormReading& r, Add&& add) {
    const std::uint64_t t = static_cast<std::uint64_t>(r.type);
    add(FeatureKey(kFeatBias, t));
    add(FeatureKey(kFeatFormType, f.form, t));
    add(FeatureKey(kFeatFormReading, f.form, r.hash));
    add(FeatureKey(kFeatReading, r.hash));
    add(FeatureKey(kFeatSuffix2, f.suffix2, t));
    add(FeatureKey(kFeatSuffix3, f.suffix3, t));
    add(FeatureKey(kFeatMarks, r.marks, t));
    add(FeatureKey(kFeatReadingFreq, FrequencyBucket(r.readingCount), t));
    add(FeatureKey(kFeatFormFreq, FrequencyBucket(r.count), t));
    add(FeatureKey(kFeatSuffix2Case, f.suffix2, r.caseMask, t));
    add(FeatureKey(kFeatSuffix3Case, f.suffix3, r.caseMask, t));
}

// Whether two variants agree (case, number and gender; a finite verb with a
// nominative).
bool Agree(const VariantTag& a, const VariantTag& b);

// Whether reading r of token i is a full adjective (or pronominal
// adjective) that cannot stand before the next word: that word is a noun
// in every reading, and no case form of r agrees with any of its forms
// («мой» before «руки» is not the possessive); or that word is an
// adjective in every reading that agrees with the noun after it, and r
// agrees with neither («закрытыми специальной шторкой» is the participle).
// Such a reading is not chosen while the word has another one.
bool DisagreesWithNextNoun(const FormTable& forms, const std::vector<ContextToken>& sentence,
                           std::size_t i, const FormReading& r);

// The readings of token i (the first 64) that the rules of context rule
// out, one bit each; the chooser and the trainer leave them out while
// another reading is left (data/README gives the reasons):
// - a full adjective or pronominal adjective that DisagreesWithNextNoun;
// - the adverb, particle and conjunction readings, when a pronominal
//   adjective reading agrees with the noun right after it («тем
//   человеком»), or, at the start of a clause (after punctuation or a
//   conjunction), is a nominative that agrees with the finite verb right
//   after it (its subject: «Все пришли», «Всё прошло»);
// - of его, её, их: the personal pronoun before a word whose commonest
//   reading is a noun or an adjective, the indeclinable possessive
//   elsewhere;
// - the infinitive readings of a word that is also a finite verb (есть),
//   unless the word before is a verb, a predicative or a short adjective;
// - the adverb readings of the instrumental of a noun naming a time of day
//   or a season («зимой», «вечером»);
// - of a word the dictionary lacks that reads as itself, the guessed
//   readings of a longer word that are only genitive or accusative plurals
//   (Крэйг: крэйга), and the reading as itself when a guessed reading is an
//   oblique case of a full adjective (Облонского: облонский);
// - right after a word chosen as a preposition, the conjunction, particle
//   and interjection readings of a word with a case form («через что»),
//   and the readings none of whose cases the preposition governs while
//   another has one («между тем»: not тема);
// - right after a verb, or a verb and a pronoun, or a pronominal adjective
//   that agrees with it, the particle readings of a pronoun's case form
//   («сказал он себе», «самому себе»);
// - right after a verb or a number, the interjection readings («хочу
//   есть», «16 мм»);
// - of a word in lower case, the first-name, surname and place-name
//   readings («котором»: not Котор);
// - of a capitalised word the dictionary lacks, after another word of its
//   sentence, the guessed verb, adverb and short adjective readings
//   (Квочур, Стефен); and of one in
//   и, у, ю, о, е or э that reads as itself, the guessed common nouns of
//   another normal form (Кити: кить), and where it reads as itself in every
//   case, the guessed first names as long as it (Кити: китя);
// - of a word that reads as a short adjective, the noun readings after an
//   adverb of degree or beside a form of быть with its subject before them
//   («очень рада», «она была рада»); of one that reads as a verb in the
//   past, the noun readings right after a subject it agrees with («Анна
//   села»).
std::uint64_t RuledOutReadings(const FormTable& forms, const std::vector<ContextToken>& sentence,
                               std::size_t i);

// Of the readings of form f that the context cannot tell from reading
// chosen (the same type with the same case, number, gender and verb form
// variants: матери as мать or матерь, большую as большой or больший,
// тем as тема or тьма; pronouns also of another gender: него as он or оно) and that are not ruled
// out, the one the corpus had most often: by its count with this form, to which two occurrences are
// added, shared among these readings by how often the corpus had each in
// all (so a form seen once with a rare reading does not outweigh a reading
// six times as common). The chosen reading stays on a tie. Of a woman's
// surname or patronymic (type 3 or 4) the reading with the form's own
// feminine nominative is taken, where the context added one.
int FrequentEquivalent(const FormTable& forms, const FormInfo& f, int chosen,
                       std::uint64_t ruledOut);

// Chooses a reading for every word of the sentence, left to right, among
// the readings agreement leaves.
void ChooseSentence(const ContextModel& model, const FormTable& forms,
                    std::vector<ContextToken>& sentence);

// ---------------------------------------------------------------- inline

inline std::uint64_t Mix64(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

inline std::uint64_t FeatureKey(std::uint64_t templ, std::uint64_t a, std::uint64_t b,
                                std::uint64_t c) {
    std::uint64_t h = Mix64(templ * 0x9E3779B97F4A7C15ull + a);
    h = Mix64(h ^ (b + 0x632BE59BD9B4E019ull));
    h = Mix64(h ^ (c + 0x85EBCA77C2B2AE63ull));
    return h ? h : 1;
}

template <typename Add>
void ContextFeatures(const FormTable& forms, const std::vector<ContextToken>& sentence,
                     std::size_t i, const FormReading& r, Add&& add) {
    constexpr std::uint64_t kBoundary = 0xB0B0;
    const std::uint64_t t = static_cast<std::uint64_t>(r.type);
    const ContextToken& self = sentence[i];
    const ContextToken* prev = i > 0 ? &sentence[i - 1] : nullptr;
    const ContextToken* prev2 = i > 1 ? &sentence[i - 2] : nullptr;
    const ContextToken* next = i + 1 < sentence.size() ? &sentence[i + 1] : nullptr;
    const ContextToken* next2 = i + 2 < sentence.size() ? &sentence[i + 2] : nullptr;
    const std::uint64_t pv = prev ? TokenValue(forms, *prev) : kBoundary;
    const std::uint64_t pv2 = prev2 ? TokenValue(forms, *prev2) : kBoundary;
    const std::uint64_t nc = next ? TokenClass(forms, *next) : kBoundary;
    const std::uint64_t nc2 = next2 ? TokenClass(forms, *next2) : kBoundary;
    const std::uint64_t pf = prev && prev->form >= 0 ? forms.form(prev->form).form : pv;
    const std::uint64_t nf = next && next->form >= 0 ? forms.form(next->form).form : nc;
    add(FeatureKey(kFeatPrev, pv, t));
    add(FeatureKey(kFeatPrevForm, pf, t));
    add(FeatureKey(kFeatNextForm, nf, t));
    add(FeatureKey(kFeatNextClass, nc, t));
    add(FeatureKey(kFeatPrev2, pv2, pv, t));
    add(FeatureKey(kFeatPrevNext, pv, nc, t));
    add(FeatureKey(kFeatNext2Class, nc2, t));
    add(FeatureKey(kFeatCapital, (self.capital ? 2u : 0u) + (prev ? 0u : 1u), t));
    add(FeatureKey(kFeatPrevFormReading, pf, r.hash));
    add(FeatureKey(kFeatNextFormReading, nf, r.hash));
    // Agreement with the next word's possible variants and with the
    // previous word's chosen reading.
    const VariantTag* own = forms.tags(r);
    std::uint64_t agreeNext = 0, agreePrev = 0;
    if (next && next->form >= 0) {
        const FormInfo& nf2 = forms.form(next->form);
        agreeNext = 1;
        for (std::uint32_t k = 0; k < nf2.readingCount && agreeNext == 1; ++k) {
            const FormReading& o = forms.reading(nf2.firstReading + k);
            const VariantTag* ot = forms.tags(o);
            for (std::uint32_t a = 0; a < r.tagCount && agreeNext == 1; ++a)
                for (std::uint32_t b = 0; b < o.tagCount; ++b)
                    if (Agree(own[a], ot[b])) {
                        agreeNext = 2;
                        break;
                    }
        }
    }
    if (prev && prev->form >= 0 && forms.form(prev->form).readingCount > 0) {
        const FormInfo& pf2 = forms.form(prev->form);
        const FormReading& o = forms.reading(pf2.firstReading + prev->chosen);
        const VariantTag* ot = forms.tags(o);
        agreePrev = 1;
        for (std::uint32_t a = 0; a < r.tagCount && agreePrev == 1; ++a)
            for (std::uint32_t b = 0; b < o.tagCount; ++b)
                if (Agree(own[a], ot[b])) {
                    agreePrev = 2;
                    break;
                }
    }
    // The cases a preposition before it governs.
    if (pv == 0x1000 + 2) {
        if (r.caseMask == 0)
            add(FeatureKey(kFeatGovern, pf, 0));
        for (std::uint32_t c = 1; c < 16; ++c)
            if (r.caseMask >> c & 1)
                add(FeatureKey(kFeatGovern, pf, c));
    }
    add(FeatureKey(kFeatAgreeNext, agreeNext, nc & 0xFFFFFFFFFFull, t));
    add(FeatureKey(kFeatAgreePrev, agreePrev, pv, t));
}

}  // namespace lexavar
