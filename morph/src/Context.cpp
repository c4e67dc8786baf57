#include "Context.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "MorphEngine.h"
#include "Segmenter.h"

namespace lexavar {
namespace {

constexpr char kMagic[4] = {'L', 'X', 'C', 'M'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeader = 16, kRecord = 12, kTrailer = 8;
constexpr std::uint32_t kMaxWeights = 1u << 24;

std::uint32_t ReadU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t ReadU64(const unsigned char* p) {
    return ReadU32(p) | (static_cast<std::uint64_t>(ReadU32(p + 4)) << 32);
}
void PutU32(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}
void PutU64(std::string& out, std::uint64_t v) {
    PutU32(out, static_cast<std::uint32_t>(v));
    PutU32(out, static_cast<std::uint32_t>(v >> 32));
}

unsigned char Lower(unsigned char ch) {
    if (ch >= 0xC0 && ch <= 0xDF)
        return ch + 0x20;
    if (ch == 0xA8 || ch == 0xB8)
        return 0xE5;  // ё is read as е
    return ch;
}

}  // namespace

// ---------------------------------------------------------------- model file

bool ContextModel::Load(const char* path, std::string& error) {
    keys_.clear();
    weights_.clear();
    mask_ = 0;
    count_ = 0;
    const std::string name = path ? path : "";
    const long long size = path ? RegularFileSize(path) : -1;
    if (size < 0) {
        error = "context model " + name + " not found";
        return false;
    }
    if (size < static_cast<long long>(kHeader + kTrailer) ||
        size > static_cast<long long>(kHeader + kTrailer + std::size_t{kMaxWeights} * kRecord)) {
        error = "context model " + name + " is damaged (wrong size)";
        return false;
    }
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        error = "context model " + name + " cannot be read";
        return false;
    }
    const std::size_t got = std::fread(data.data(), 1, data.size(), f);
    std::fclose(f);
    if (got != data.size()) {
        error = "context model " + name + " cannot be read";
        return false;
    }
    const std::uint32_t n = ReadU32(data.data() + 8);
    if (std::memcmp(data.data(), kMagic, 4) != 0 || ReadU32(data.data() + 4) != kVersion ||
        n > kMaxWeights || data.size() != kHeader + std::size_t{n} * kRecord + kTrailer) {
        error = "context model " + name + " is damaged (not a model of this version)";
        return false;
    }
    const std::size_t body = data.size() - kTrailer;
    if (HashBytes(std::string_view(reinterpret_cast<const char*>(data.data()), body)) !=
        ReadU64(data.data() + body)) {
        error = "context model " + name + " is damaged (checksum)";
        return false;
    }
    std::size_t capacity = 16;
    while (capacity < std::size_t{n} * 2)
        capacity <<= 1;
    keys_.assign(capacity, 0);
    weights_.assign(capacity, 0.0f);
    mask_ = capacity - 1;
    for (std::uint32_t k = 0; k < n; ++k) {
        const unsigned char* p = data.data() + kHeader + std::size_t{k} * kRecord;
        const std::uint64_t key = ReadU64(p);
        float w;
        std::uint32_t bits = ReadU32(p + 8);
        std::memcpy(&w, &bits, sizeof w);
        if (key == 0 || w != w)  // not a key, or not a number
            continue;
        for (std::size_t s = Slot(key);; s = (s + 1) & mask_) {
            if (keys_[s] == 0 || keys_[s] == key) {
                count_ += keys_[s] == 0;
                keys_[s] = key;
                weights_[s] = w;
                break;
            }
        }
    }
    return true;
}

bool ContextModel::Save(const char* path,
                        const std::vector<std::pair<std::uint64_t, float>>& weights,
                        std::string& error) {
    if (weights.size() > kMaxWeights) {
        error = "too many weights";
        return false;
    }
    std::string out(kMagic, 4);
    PutU32(out, kVersion);
    PutU32(out, static_cast<std::uint32_t>(weights.size()));
    PutU32(out, 0);
    for (const auto& [key, w] : weights) {
        PutU64(out, key);
        std::uint32_t bits;
        std::memcpy(&bits, &w, sizeof bits);
        PutU32(out, bits);
    }
    PutU64(out, HashBytes(out));
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        error = std::string("cannot write ") + path;
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !ok) {
        error = std::string("cannot write ") + path;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- forms

void FormTable::Clear() {
    index_.clear();
    forms_.clear();
    readings_.clear();
    tags_.clear();
}

int FormTable::Add(MorphEngine& engine, std::string_view text, bool predict) {
    std::string key(text);
    const auto it = index_.find(key);
    if (it != index_.end())
        return it->second;
    scratch_.clear();
    scratch_.swap(engine.variants());
    try {
        engine.AnalyseWord(text, 0, 2, predict);
    } catch (...) {
        scratch_.swap(engine.variants());
        throw;
    }
    scratch_.swap(engine.variants());
    // The engine's list is the caller's again; the analysis is in scratch_.
    std::vector<MorphVariant> analysed;
    analysed.swap(scratch_);
    const int k = SummariseList(analysed, text);
    analysed.swap(scratch_);
    index_.emplace(std::move(key), k);
    return k;
}

int FormTable::SummariseList(const std::vector<MorphVariant>& list, std::string_view text) {
    return SummariseRange(list.data(), list.data() + list.size(), text);
}

int FormTable::SummariseRange(const MorphVariant* first, const MorphVariant* last,
                              std::string_view text) {
    FormInfo f;
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : text) {
        h ^= Lower(ch);
        h *= 1099511628211ull;
    }
    f.form = h;
    auto suffix = [&](std::size_t n) {
        std::uint64_t s = 0x5AFF1 + (text.size() < n ? text.size() : n);
        for (std::size_t k = text.size() > n ? text.size() - n : 0; k < text.size(); ++k)
            s = s * 263 + Lower(static_cast<unsigned char>(text[k]));
        return s;
    };
    f.suffix2 = suffix(2);
    f.suffix3 = suffix(3);
    const unsigned char c0 = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    f.capital = (c0 >= 0xC0 && c0 <= 0xDF) || c0 == 0xA8;
    const unsigned char end = text.empty() ? 0 : Lower(static_cast<unsigned char>(text.back()));
    f.vowelEnd =
        end == 0xE8 || end == 0xF3 || end == 0xFE || end == 0xEE || end == 0xE5 || end == 0xFD;
    f.firstReading = static_cast<std::uint32_t>(readings_.size());
    // Readings in the order of their first variant; tags per reading.
    std::vector<std::vector<VariantTag>> tagLists;
    std::vector<const MorphVariant*> heads;
    std::vector<std::uint32_t> counts;
    for (const MorphVariant* v = first; v != last; ++v) {
        std::size_t r = 0;
        while (r < heads.size() &&
               !(heads[r]->slots[0] == v->slots[0] && heads[r]->normalForm == v->normalForm))
            ++r;
        if (r == heads.size()) {
            heads.push_back(v);
            tagLists.emplace_back();
            counts.push_back(0);
        }
        ++counts[r];
        VariantTag t;
        t.type = static_cast<std::uint8_t>(v->slots[0]);
        t.gender = static_cast<std::uint8_t>(v->slots[1]);
        t.number = static_cast<std::uint8_t>(v->slots[2]);
        t.kase = static_cast<std::uint8_t>(v->slots[3]);
        t.verbForm = static_cast<std::uint8_t>(v->slots[7]);
        auto& tl = tagLists[r];
        bool seen = false;
        for (const VariantTag& o : tl)
            seen = seen || o == t;
        if (!seen)
            tl.push_back(t);
    }
    for (std::size_t r = 0; r < heads.size(); ++r) {
        FormReading reading;
        reading.type = heads[r]->slots[0];
        reading.hash =
            Mix64(HashBytes(heads[r]->normalForm) + static_cast<std::uint64_t>(reading.type));
        reading.firstTag = static_cast<std::uint32_t>(tags_.size());
        reading.tagCount = static_cast<std::uint32_t>(tagLists[r].size());
        reading.variantCount = counts[r];
        for (const VariantTag& t : tagLists[r])
            if (t.kase < 16)
                reading.caseMask |= 1u << t.kase;
        reading.caseMask &= ~1u;
        reading.marks = static_cast<std::uint32_t>(heads[r]->slots[12]) * 10 +
                        static_cast<std::uint32_t>(heads[r]->slots[13]);
        reading.predicted = heads[r]->predicted;
        reading.ownNominative = heads[r]->ownNominative;
        const std::string& nf = heads[r]->normalForm;
        reading.longerForm = nf.size() > text.size();
        reading.shorterForm = nf.size() < text.size();
        reading.ownForm = nf.size() == text.size();
        for (std::size_t k = 0; k < nf.size() && reading.ownForm; ++k)
            reading.ownForm = Lower(static_cast<unsigned char>(nf[k])) ==
                              Lower(static_cast<unsigned char>(text[k]));
        tags_.insert(tags_.end(), tagLists[r].begin(), tagLists[r].end());
        if (reading.type >= 0 && reading.type < 64)
            f.typeMask |= std::uint64_t{1} << reading.type;
        readings_.push_back(reading);
    }
    f.readingCount = static_cast<std::uint32_t>(heads.size());
    if (model_ && !model_->empty()) {
        for (std::uint32_t r = 0; r < f.readingCount; ++r) {
            FormReading& reading = readings_[f.firstReading + r];
            reading.count = model_->Weight(FeatureKey(kCountFormReading, f.form, reading.hash));
            reading.readingCount = model_->Weight(FeatureKey(kCountReading, reading.hash));
            float prior = 0.0f;
            WordFeatures(f, reading, [&](std::uint64_t key) { prior += model_->Weight(key); });
            reading.prior = prior;
        }
    }
    forms_.push_back(f);
    return static_cast<int>(forms_.size()) - 1;
}

// ---------------------------------------------------------------- choice

std::uint64_t PunctuationValue(unsigned char first) {
    return 0x2000 + first;
}

std::uint64_t OtherValue(int kind) {
    return 0x3000 + static_cast<std::uint64_t>(kind);
}

std::uint64_t TokenClass(const FormTable& forms, const ContextToken& t) {
    if (t.form < 0)
        return t.value;
    return forms.form(t.form).typeMask | (std::uint64_t{1} << 40);
}

std::uint64_t TokenValue(const FormTable& forms, const ContextToken& t) {
    if (t.form < 0)
        return t.value;
    const FormInfo& f = forms.form(t.form);
    if (f.readingCount == 0)
        return OtherValue(99);
    return 0x1000 + static_cast<std::uint64_t>(forms.reading(f.firstReading + t.chosen).type);
}

bool Agree(const VariantTag& a, const VariantTag& b) {
    auto genderFits = [&] {
        if (a.number == 2 || b.number == 2 || !a.gender || !b.gender)
            return true;
        return a.gender == b.gender || a.gender == 4 || b.gender == 4;
    };
    if (a.kase && b.kase)
        return a.kase == b.kase && (!a.number || !b.number || a.number == b.number) && genderFits();
    // A finite verb (verb form 1) and a nominative.
    const VariantTag* verb = a.verbForm == 1 ? &a : b.verbForm == 1 ? &b : nullptr;
    const VariantTag* noun = verb == &a ? &b : &a;
    if (!verb || noun->kase != 1)
        return false;
    return (!verb->number || !noun->number || verb->number == noun->number) && genderFits();
}

namespace {

// Whether some variant of a agrees with some variant of b (the second
// genitive and locative of b, году, чаю, taking the adjective of the first).
bool AnyAgree(const FormTable& forms, const FormReading& a, const FormReading& b) {
    const VariantTag* x = forms.tags(a);
    const VariantTag* y = forms.tags(b);
    for (std::uint32_t k = 0; k < b.tagCount; ++k) {
        VariantTag other = y[k];
        if (other.kase == 8 || other.kase == 9)
            other.kase = other.kase == 8 ? 2 : 6;
        for (std::uint32_t i = 0; i < a.tagCount; ++i)
            if (Agree(x[i], other))
                return true;
    }
    return false;
}

// Whether every reading of form f is of one of the types in mask and has a
// case in every variant (with someCase, in some variant: недавней is also
// a comparative).
bool AllDeclined(const FormTable& forms, const FormInfo& f, std::uint64_t mask,
                 bool someCase = false) {
    if (f.readingCount == 0)
        return false;
    for (std::uint32_t k = 0; k < f.readingCount; ++k) {
        const FormReading& o = forms.reading(f.firstReading + k);
        if (o.type < 0 || o.type >= 64 || !(mask >> o.type & 1))
            return false;
        const VariantTag* ot = forms.tags(o);
        bool declined = !someCase;
        for (std::uint32_t b = 0; b < o.tagCount; ++b) {
            if (ot[b].kase == 0 && !someCase)
                return false;
            declined = declined || ot[b].kase != 0;
        }
        if (!declined)
            return false;
    }
    return true;
}

constexpr std::uint64_t kNounTypes = (1u << 1) | (1u << 3) | (1u << 4) | (1u << 23);
constexpr std::uint64_t kAdjectiveTypes = (1u << 5) | (1u << 21);

// Whether no reading of form f agrees with r.
bool AgreesWithNone(const FormTable& forms, const FormInfo& f, const FormReading& r) {
    for (std::uint32_t k = 0; k < f.readingCount; ++k)
        if (AnyAgree(forms, r, forms.reading(f.firstReading + k)))
            return false;
    return true;
}

}  // namespace

bool DisagreesWithNextNoun(const FormTable& forms, const std::vector<ContextToken>& sentence,
                           std::size_t i, const FormReading& r) {
    if ((r.type != 5 && r.type != 21) || r.tagCount == 0 || i + 1 >= sentence.size())
        return false;
    const ContextToken& next = sentence[i + 1];
    if (next.form < 0)
        return false;
    const FormInfo& nf = forms.form(next.form);
    if (nf.readingCount == 0)
        return false;
    // After a number the noun may stand in another case or number than its
    // adjective (три главных вида, 3 боевых похода).
    if (i > 0) {
        const ContextToken& prev = sentence[i - 1];
        if (prev.form < 0 ? prev.value == OtherValue(kUnitNumber)
                          : (forms.form(prev.form).typeMask >> 9 & 1) != 0)
            return false;
    }
    const VariantTag* own = forms.tags(r);
    for (std::uint32_t a = 0; a < r.tagCount; ++a)
        if (own[a].kase == 0)
            return false;  // a short or indeclinable form
    if (AllDeclined(forms, nf, kNounTypes))
        return AgreesWithNone(forms, nf, r);
    // An adjective that agrees with the noun after it: the word agrees with
    // neither («закрытыми специальной шторкой»: a participle, not the
    // adjective «закрытый»).
    if (!AllDeclined(forms, nf, kAdjectiveTypes, true) || i + 2 >= sentence.size() ||
        sentence[i + 2].form < 0)
        return false;
    const FormInfo& noun = forms.form(sentence[i + 2].form);
    if (!AllDeclined(forms, noun, kNounTypes))
        return false;
    bool phrase = false;
    for (std::uint32_t k = 0; k < nf.readingCount && !phrase; ++k)
        phrase = !AgreesWithNone(forms, noun, forms.reading(nf.firstReading + k));
    return phrase && AgreesWithNone(forms, nf, r) && AgreesWithNone(forms, noun, r);
}

namespace {

// Whether r has a nominative that agrees with a finite form of the next word.
bool SubjectOfNextVerb(const FormTable& forms, const std::vector<ContextToken>& sentence,
                       std::size_t i, const FormReading& r) {
    if (i + 1 >= sentence.size() || sentence[i + 1].form < 0)
        return false;
    const FormInfo& nf = forms.form(sentence[i + 1].form);
    const VariantTag* own = forms.tags(r);
    for (std::uint32_t k = 0; k < nf.readingCount; ++k) {
        const FormReading& o = forms.reading(nf.firstReading + k);
        if (o.type != 7)
            continue;
        const VariantTag* ot = forms.tags(o);
        for (std::uint32_t b = 0; b < o.tagCount; ++b) {
            if (ot[b].verbForm != 1)
                continue;
            for (std::uint32_t a = 0; a < r.tagCount; ++a)
                if (own[a].kase == 1 && Agree(own[a], ot[b]))
                    return true;
        }
    }
    return false;
}

// Whether the pronominal adjective r agrees with the next word, a noun in
// every reading («тем человеком», «всё время»).
bool ModifiesNextNoun(const FormTable& forms, const std::vector<ContextToken>& sentence,
                      std::size_t i, const FormReading& r) {
    if (r.type != 21 || r.tagCount == 0 || i + 1 >= sentence.size() || sentence[i + 1].form < 0)
        return false;
    const FormInfo& nf = forms.form(sentence[i + 1].form);
    if (nf.readingCount == 0)
        return false;
    const VariantTag* own = forms.tags(r);
    bool agrees = false;
    for (std::uint32_t k = 0; k < nf.readingCount; ++k) {
        const FormReading& o = forms.reading(nf.firstReading + k);
        if (o.type != 1 && o.type != 3 && o.type != 4 && o.type != 23)
            return false;
        const VariantTag* ot = forms.tags(o);
        for (std::uint32_t b = 0; b < o.tagCount && !agrees; ++b) {
            VariantTag noun = ot[b];
            if (noun.kase == 8 || noun.kase == 9)
                noun.kase = noun.kase == 8 ? 2 : 6;
            for (std::uint32_t a = 0; a < r.tagCount && !agrees; ++a)
                agrees = own[a].kase != 0 && noun.kase != 0 && Agree(own[a], noun);
        }
    }
    return agrees;
}

// The reading chosen for token k of sentence (the chooser goes from left to
// right: for a token before the one in hand), or nullptr for a token out of
// the sentence or without a reading.
const FormReading* ChosenReading(const FormTable& forms, const std::vector<ContextToken>& sentence,
                                 std::size_t k) {
    if (k >= sentence.size() || sentence[k].form < 0)
        return nullptr;
    const FormInfo& f = forms.form(sentence[k].form);
    return f.readingCount > 0 ? &forms.reading(f.firstReading + sentence[k].chosen) : nullptr;
}

// Whether reading r is one of those listed (by hash: normal form and type).
template <std::size_t N>
bool Listed(const FormReading& r, const std::uint64_t (&list)[N]) {
    for (const std::uint64_t h : list)
        if (r.hash == h)
            return true;
    return false;
}

// Whether r, the word before «с», makes it a preposition of the
// instrumental alone: «вместе с», «рядом с», «наряду с», «в связи с», «в
// соответствии с», «по сравнению с», «согласно с».
bool WithInstrumental(const FormReading& r) {
    static const std::uint64_t kWords[] = {
        Mix64(HashBytes("\xE2\xEC\xE5\xF1\xF2\xE5") + 8),                          // вместе
        Mix64(HashBytes("\xF0\xFF\xE4\xEE\xEC") + 8),                              // рядом
        Mix64(HashBytes("\xED\xE0\xF0\xFF\xE4\xF3") + 8),                          // наряду
        Mix64(HashBytes("\xF1\xE2\xFF\xE7\xFC") + 1),                              // связь
        Mix64(HashBytes("\xF1\xEE\xEE\xF2\xE2\xE5\xF2\xF1\xF2\xE2\xE8\xE5") + 1),  // соответствие
        Mix64(HashBytes("\xF1\xF0\xE0\xE2\xED\xE5\xED\xE8\xE5") + 1),  // сравнение
        Mix64(HashBytes("\xF1\xEE\xE3\xEB\xE0\xF1\xED\xEE") + 8),      // согласно
    };
    return Listed(r, kWords);
}

// The cases a preposition governs (bits by case code, as caseMask), 0 for
// a preposition not listed. Only the cases of its usual uses: «между»
// governs the genitive in old turns alone («между двух огней»), where no
// instrumental reading competes. before is the chosen reading of the word
// before the preposition, if any: «с» after «вместе» and the like governs
// the instrumental alone (WithInstrumental).
std::uint32_t GovernedCases(const FormReading& preposition, const FormReading* before) {
    constexpr std::uint32_t kInstrumental = 1u << 5;
    static const std::uint64_t kWith[] = {Mix64(HashBytes("\xF1") + 2),       // с
                                          Mix64(HashBytes("\xF1\xEE") + 2)};  // со
    const bool with = Listed(preposition, kWith);
    static const std::pair<std::uint64_t, std::uint32_t> kPrepositions[] = {
        {Mix64(HashBytes("\xE2") + 2), 0x250},                      // в: вн пр пр2
        {Mix64(HashBytes("\xE2\xEE") + 2), 0x250},                  // во: вн пр пр2
        {Mix64(HashBytes("\xED\xE0") + 2), 0x250},                  // на: вн пр пр2
        {Mix64(HashBytes("\xF1") + 2), 0x134},                      // с: рд рд2 тв вн
        {Mix64(HashBytes("\xF1\xEE") + 2), 0x134},                  // со: рд рд2 тв вн
        {Mix64(HashBytes("\xEA") + 2), 0x008},                      // к: дт
        {Mix64(HashBytes("\xEA\xEE") + 2), 0x008},                  // ко: дт
        {Mix64(HashBytes("\xEE") + 2), 0x050},                      // о: пр вн
        {Mix64(HashBytes("\xEE\xE1") + 2), 0x050},                  // об: пр вн
        {Mix64(HashBytes("\xEE\xE1\xEE") + 2), 0x050},              // обо: пр вн
        {Mix64(HashBytes("\xEF\xEE") + 2), 0x058},                  // по: дт пр вн
        {Mix64(HashBytes("\xE8\xE7") + 2), 0x104},                  // из: рд рд2
        {Mix64(HashBytes("\xE8\xE7\xEE") + 2), 0x104},              // изо: рд рд2
        {Mix64(HashBytes("\xEE\xF2") + 2), 0x104},                  // от: рд рд2
        {Mix64(HashBytes("\xEE\xF2\xEE") + 2), 0x104},              // ото: рд рд2
        {Mix64(HashBytes("\xE4\xEE") + 2), 0x104},                  // до: рд рд2
        {Mix64(HashBytes("\xF3") + 2), 0x004},                      // у: рд
        {Mix64(HashBytes("\xE1\xE5\xE7") + 2), 0x104},              // без: рд рд2
        {Mix64(HashBytes("\xE1\xE5\xE7\xEE") + 2), 0x104},          // безо: рд рд2
        {Mix64(HashBytes("\xE4\xEB\xFF") + 2), 0x004},              // для: рд
        {Mix64(HashBytes("\xE7\xE0") + 2), 0x030},                  // за: вн тв
        {Mix64(HashBytes("\xEF\xEE\xE4") + 2), 0x030},              // под: вн тв
        {Mix64(HashBytes("\xEF\xEE\xE4\xEE") + 2), 0x030},          // подо: вн тв
        {Mix64(HashBytes("\xED\xE0\xE4") + 2), 0x020},              // над: тв
        {Mix64(HashBytes("\xED\xE0\xE4\xEE") + 2), 0x020},          // надо: тв
        {Mix64(HashBytes("\xEF\xE5\xF0\xE5\xE4") + 2), 0x020},      // перед: тв
        {Mix64(HashBytes("\xEF\xE5\xF0\xE5\xE4\xEE") + 2), 0x020},  // передо: тв
        {Mix64(HashBytes("\xEF\xF0\xE5\xE4") + 2), 0x020},          // пред: тв
        {Mix64(HashBytes("\xEF\xF0\xE8") + 2), 0x040},              // при: пр
        {Mix64(HashBytes("\xEF\xF0\xEE") + 2), 0x010},              // про: вн
        {Mix64(HashBytes("\xF7\xE5\xF0\xE5\xE7") + 2), 0x010},      // через: вн
        {Mix64(HashBytes("\xF1\xEA\xE2\xEE\xE7\xFC") + 2), 0x010},  // сквозь: вн
        {Mix64(HashBytes("\xEF\xEE\xF1\xEB\xE5") + 2), 0x004},      // после: рд
        {Mix64(HashBytes("\xEC\xE5\xE6\xE4\xF3") + 2), 0x020},      // между: тв
        {Mix64(HashBytes("\xEC\xE5\xE6") + 2), 0x020},              // меж: тв
        {Mix64(HashBytes("\xF1\xF0\xE5\xE4\xE8") + 2), 0x004},      // среди: рд
        {Mix64(HashBytes("\xEE\xEA\xEE\xEB\xEE") + 2), 0x004},      // около: рд
        {Mix64(HashBytes("\xE2\xEE\xEA\xF0\xF3\xE3") + 2), 0x004},  // вокруг: рд
        {Mix64(HashBytes("\xE2\xEE\xE7\xEB\xE5") + 2), 0x004},      // возле: рд
        {Mix64(HashBytes("\xEA\xF0\xEE\xEC\xE5") + 2), 0x004},      // кроме: рд
        {Mix64(HashBytes("\xEF\xF0\xEE\xF2\xE8\xE2") + 2), 0x004},  // против: рд
        {Mix64(HashBytes("\xF0\xE0\xE4\xE8") + 2), 0x004},          // ради: рд
        {Mix64(HashBytes("\xE2\xEC\xE5\xF1\xF2\xEE") + 2), 0x004},  // вместо: рд
        {Mix64(HashBytes("\xE8\xE7\x2D\xE7\xE0") + 2), 0x004},      // из-за: рд
        {Mix64(HashBytes("\xE8\xE7\x2D\xEF\xEE\xE4") + 2), 0x004},  // из-под: рд
        {Mix64(HashBytes("\xE1\xEB\xE0\xE3\xEE\xE4\xE0\xF0\xFF") + 2), 0x008},  // благодаря: дт
        {Mix64(HashBytes("\xF1\xEE\xE3\xEB\xE0\xF1\xED\xEE") + 2), 0x008},  // согласно: дт
        {Mix64(HashBytes("\xE2\xEE\xEF\xF0\xE5\xEA\xE8") + 2), 0x008},      // вопреки: дт
    };
    if (preposition.type != 2)
        return 0;
    for (const auto& [hash, cases] : kPrepositions)
        if (preposition.hash == hash)
            return with && before && WithInstrumental(*before) ? kInstrumental : cases;
    return 0;
}

// The reading of быть.
const std::uint64_t kBe = Mix64(HashBytes("\xE1\xFB\xF2\xFC") + 7);

// Whether a variant of the short adjective r agrees in number and gender
// with a finite form of быть among the variants of reading b.
bool PredicateOfBe(const FormTable& forms, const FormReading& r, const FormReading& b) {
    if (b.hash != kBe)
        return false;
    const VariantTag* x = forms.tags(r);
    const VariantTag* y = forms.tags(b);
    for (std::uint32_t i = 0; i < r.tagCount; ++i)
        for (std::uint32_t k = 0; k < b.tagCount; ++k)
            if (y[k].verbForm == 1 && x[i].number != 0 && x[i].number == y[k].number &&
                (y[k].gender == 0 || x[i].gender == y[k].gender))
                return true;
    return false;
}

// Whether r is an adverb of degree, which goes with adjectives and adverbs
// («очень рада», «слишком поздно») and not with nouns.
bool DegreeAdverb(const FormReading& r) {
    static const std::uint64_t kAdverbs[] = {
        Mix64(HashBytes("\xEE\xF7\xE5\xED\xFC") + 8),                          // очень
        Mix64(HashBytes("\xF1\xEB\xE8\xF8\xEA\xEE\xEC") + 8),                  // слишком
        Mix64(HashBytes("\xF1\xEE\xE2\xF1\xE5\xEC") + 8),                      // совсем
        Mix64(HashBytes("\xE2\xEF\xEE\xEB\xED\xE5") + 8),                      // вполне
        Mix64(HashBytes("\xE2\xE5\xF1\xFC\xEC\xE0") + 8),                      // весьма
        Mix64(HashBytes("\xEA\xF0\xE0\xE9\xED\xE5") + 8),                      // крайне
        Mix64(HashBytes("\xF7\xF0\xE5\xE7\xE2\xFB\xF7\xE0\xE9\xED\xEE") + 8),  // чрезвычайно
        Mix64(HashBytes("\xF1\xF2\xEE\xEB\xFC") + 8),                          // столь
        Mix64(HashBytes("\xED\xE0\xF1\xF2\xEE\xEB\xFC\xEA\xEE") + 8),          // настолько
    };
    if (r.type != 8)
        return false;
    return Listed(r, kAdverbs);
}

// Whether r is a personal pronoun (я, ты, он, она, оно, мы, вы, они).
bool PersonalPronoun(const FormReading& r) {
    static const std::uint64_t kPronouns[] = {
        Mix64(HashBytes("\xFF") + 20),          // я
        Mix64(HashBytes("\xF2\xFB") + 20),      // ты
        Mix64(HashBytes("\xEE\xED") + 20),      // он
        Mix64(HashBytes("\xEE\xED\xE0") + 20),  // она
        Mix64(HashBytes("\xEE\xED\xEE") + 20),  // оно
        Mix64(HashBytes("\xEC\xFB") + 20),      // мы
        Mix64(HashBytes("\xE2\xFB") + 20),      // вы
        Mix64(HashBytes("\xEE\xED\xE8") + 20),  // они
    };
    if (r.type != 20)
        return false;
    return Listed(r, kPronouns);
}

// Whether r is a noun naming a time of day or a season (утро, день, вечер,
// ночь, весна, лето, осень, зима) with an instrumental form.
bool TimeNounInstrumental(const FormReading& r) {
    static const std::uint64_t kNouns[] = {
        Mix64(HashBytes("\xF3\xF2\xF0\xEE") + 1),      // утро
        Mix64(HashBytes("\xE4\xE5\xED\xFC") + 1),      // день
        Mix64(HashBytes("\xE2\xE5\xF7\xE5\xF0") + 1),  // вечер
        Mix64(HashBytes("\xED\xEE\xF7\xFC") + 1),      // ночь
        Mix64(HashBytes("\xE2\xE5\xF1\xED\xE0") + 1),  // весна
        Mix64(HashBytes("\xEB\xE5\xF2\xEE") + 1),      // лето
        Mix64(HashBytes("\xEE\xF1\xE5\xED\xFC") + 1),  // осень
        Mix64(HashBytes("\xE7\xE8\xEC\xE0") + 1),      // зима
    };
    if (r.type != 1 || !(r.caseMask >> 5 & 1))
        return false;
    return Listed(r, kNouns);
}

}  // namespace

std::uint64_t RuledOutReadings(const FormTable& forms, const std::vector<ContextToken>& sentence,
                               std::size_t i) {
    const FormInfo& f = forms.form(sentence[i].form);
    const std::uint32_t n = f.readingCount < 64 ? f.readingCount : 64;
    std::uint64_t out = 0;
    // Whether a pronominal adjective reading is the subject of the verb
    // after it or agrees with the noun after it.
    bool adjectival = false;
    // A clause starts at the sentence's start, after punctuation and after a
    // word chosen as a conjunction.
    const std::uint64_t before = i > 0 ? TokenValue(forms, sentence[i - 1]) : 0;
    const bool clauseStart = i == 0 ||
                             (before >= PunctuationValue(0) && before <= PunctuationValue(0xFF)) ||
                             (sentence[i - 1].form >= 0 && before == 0x1000 + 17);
    for (std::uint32_t r = 0; r < n; ++r) {
        const FormReading& reading = forms.reading(f.firstReading + r);
        if (DisagreesWithNextNoun(forms, sentence, i, reading))
            out |= std::uint64_t{1} << r;
        else if (reading.type == 21 && !adjectival)
            adjectival = (clauseStart && SubjectOfNextVerb(forms, sentence, i, reading)) ||
                         ModifiesNextNoun(forms, sentence, i, reading);
    }
    // An indeclinable possessive (его, её, их: a pronominal adjective in
    // every case) against the personal pronoun of the same spelling: the
    // possessive before a word that can be a noun or an adjective
    // («его дом», «о её новой книге»), the pronoun elsewhere («вижу его»,
    // «их было много»).
    std::uint64_t possessive = 0, personal = 0;
    for (std::uint32_t r = 0; r < n; ++r) {
        const FormReading& reading = forms.reading(f.firstReading + r);
        if (reading.type == 21 && (reading.caseMask & 0x7E) == 0x7E)
            possessive |= std::uint64_t{1} << r;
        else if (reading.type == 20)
            personal |= std::uint64_t{1} << r;
    }
    if (possessive && personal) {
        bool before = false;
        if (i + 1 < sentence.size() && sentence[i + 1].form >= 0) {
            // The next word's commonest reading, by the frequencies of the
            // model (its first reading when it has none).
            const FormInfo& nf = forms.form(sentence[i + 1].form);
            int likely = -1;
            float most = 0.0f;
            for (std::uint32_t k = 0; k < nf.readingCount; ++k) {
                const FormReading& o = forms.reading(nf.firstReading + k);
                const float c = o.count * 1000.0f + o.readingCount;
                if (likely < 0 || c > most) {
                    most = c;
                    likely = o.type;
                }
            }
            before = likely == 1 || likely == 3 || likely == 4 || likely == 23 || likely == 5 ||
                     likely == 21;
        }
        out |= before ? personal : possessive;
    }
    // A word that reads both as an infinitive and as a finite verb (есть:
    // быть and есть) is the finite verb unless the word before can govern
    // an infinitive: a verb, a predicative or a short adjective («хочу
    // есть», «можно есть», «должен есть»).
    std::uint64_t infinitive = 0, finite = 0;
    for (std::uint32_t r = 0; r < n; ++r) {
        const FormReading& reading = forms.reading(f.firstReading + r);
        if (reading.type != 7 || reading.tagCount == 0)
            continue;
        const VariantTag* tags = forms.tags(reading);
        bool onlyInfinitive = true;
        for (std::uint32_t k = 0; k < reading.tagCount; ++k) {
            onlyInfinitive = onlyInfinitive && tags[k].verbForm == 3;
            if (tags[k].verbForm == 1)
                finite |= std::uint64_t{1} << r;
        }
        if (onlyInfinitive)
            infinitive |= std::uint64_t{1} << r;
    }
    if (infinitive && finite) {
        const std::uint64_t prev = i > 0 ? TokenValue(forms, sentence[i - 1]) : 0;
        const bool governed = i > 0 && sentence[i - 1].form >= 0 &&
                              (prev == 0x1000 + 7 || prev == 0x1000 + 10 || prev == 0x1000 + 5);
        // Ungoverned, it is the finite verb (not «есть» the interjection either).
        if (!governed)
            out |= ~finite & ((n == 64 ? 0 : std::uint64_t{1} << n) - 1);
    }
    // A word the dictionary lacks is far more often the nominative it reads
    // as than the genitive (or animate accusative) plural of a longer word
    // (Крэйг: крэйг, not крэйга; Митчелл): such a guessed reading is not
    // chosen while the word also reads as itself.
    bool own = false;
    for (std::uint32_t r = 0; r < n && !own; ++r)
        own = forms.reading(f.firstReading + r).ownForm;
    for (std::uint32_t r = 0; r < n && own; ++r) {
        const FormReading& reading = forms.reading(f.firstReading + r);
        if (!reading.predicted || !reading.longerForm || reading.tagCount == 0)
            continue;
        const VariantTag* tags = forms.tags(reading);
        bool genitivePlural = true;
        for (std::uint32_t k = 0; k < reading.tagCount && genitivePlural; ++k)
            genitivePlural = (tags[k].kase == 2 || tags[k].kase == 4) && tags[k].number == 2;
        if (genitivePlural)
            out |= std::uint64_t{1} << r;
    }
    // A word the dictionary lacks that reads as an oblique case of a full
    // adjective (Облонского, Свияжскому: a surname like Облонский) is that
    // form, not an indeclinable noun of its own spelling.
    if (own) {
        bool obliqueAdjective = false;
        for (std::uint32_t r = 0; r < n && !obliqueAdjective; ++r) {
            const FormReading& reading = forms.reading(f.firstReading + r);
            obliqueAdjective = reading.predicted && reading.type == 5 && reading.caseMask != 0 &&
                               !(reading.caseMask >> 1 & 1);
        }
        if (obliqueAdjective)
            for (std::uint32_t r = 0; r < n; ++r)
                if (forms.reading(f.firstReading + r).ownForm)
                    out |= std::uint64_t{1} << r;
    }
    // A preposition governs a case form: right after a word chosen as a
    // preposition, a word with a case form is not a conjunction, particle or
    // interjection («к себе», «через что»).
    if (i > 0 && sentence[i - 1].form >= 0 && before == 0x1000 + 2) {
        bool caseForm = false;
        for (std::uint32_t r = 0; r < n && !caseForm; ++r)
            caseForm = forms.reading(f.firstReading + r).caseMask != 0;
        if (caseForm)
            for (std::uint32_t r = 0; r < n; ++r) {
                const int t = forms.reading(f.firstReading + r).type;
                if (t == 17 || t == 18 || t == 19)
                    out |= std::uint64_t{1} << r;
            }
    }
    // It governs its own cases: right after it, a reading with case forms
    // none of which it governs is not chosen while another reading has one
    // («между тем»: тот, not the genitive plural of тема; «к стене»: the
    // dative, not the locative). Readings without a case (an adverb before
    // the noun: «в очень большом доме») are left alone.
    if (i > 0 && sentence[i - 1].form >= 0 && before == 0x1000 + 2) {
        const FormReading* preposition = ChosenReading(forms, sentence, i - 1);
        const std::uint32_t governed =
            preposition ? GovernedCases(*preposition,
                                        i > 1 ? ChosenReading(forms, sentence, i - 2) : nullptr)
                        : 0;
        bool fits = false;
        for (std::uint32_t r = 0; r < n && !fits && governed; ++r)
            fits = (forms.reading(f.firstReading + r).caseMask & governed) != 0;
        if (fits)
            for (std::uint32_t r = 0; r < n; ++r) {
                const std::uint32_t cases = forms.reading(f.firstReading + r).caseMask;
                if (cases != 0 && (cases & governed) == 0)
                    out |= std::uint64_t{1} << r;
            }
    }
    // Right after a verb (or after a verb and a pronoun, its subject), a
    // word that is a pronoun's case form is that pronoun, the verb's object,
    // and not a particle («сказал себе», «сказал он себе», «понял это»); so
    // is one that agrees with the pronominal adjective before it («самому
    // себе»).
    if (i > 0 && sentence[i - 1].form >= 0) {
        const int chosenBefore = static_cast<int>(before) - 0x1000;
        const bool verb2 =
            i > 1 && sentence[i - 2].form >= 0 && TokenValue(forms, sentence[i - 2]) == 0x1000 + 7;
        const FormReading* previous = ChosenReading(forms, sentence, i - 1);
        bool pronoun = false;
        for (std::uint32_t r = 0; r < n && !pronoun; ++r) {
            const FormReading& reading = forms.reading(f.firstReading + r);
            if (reading.type != 20 || reading.caseMask == 0)
                continue;
            pronoun = chosenBefore == 7 || (chosenBefore == 20 && verb2) ||
                      (chosenBefore == 21 && previous && AnyAgree(forms, reading, *previous));
        }
        if (pronoun)
            for (std::uint32_t r = 0; r < n; ++r)
                if (forms.reading(f.firstReading + r).type == 18)
                    out |= std::uint64_t{1} << r;
    }
    // An interjection is neither a verb's complement nor what a number
    // counts: right after a verb or a number a word is not read as one while
    // it reads otherwise («хочу есть», «16 мм»).
    if (i > 0 &&
        (before == OtherValue(kUnitNumber) || (sentence[i - 1].form >= 0 && before == 0x1000 + 7)))
        for (std::uint32_t r = 0; r < n; ++r)
            if (forms.reading(f.firstReading + r).type == 19)
                out |= std::uint64_t{1} << r;
    // A word written in lower case is no name: not a first name, surname or
    // place name while it reads otherwise («в котором»: not Котор).
    if (!f.capital)
        for (std::uint32_t r = 0; r < n; ++r) {
            const int t = forms.reading(f.firstReading + r).type;
            if (t == 3 || t == 4 || t == 23)
                out |= std::uint64_t{1} << r;
        }
    // A word the dictionary lacks, written with a capital inside a sentence
    // (after a word), is a name or a noun, not a guessed verb, adverb or
    // short adjective (Квочур, Боргато, Сосил, Стефен).
    bool afterWord = false;
    for (std::size_t k = 0; k < i && !afterWord; ++k)
        afterWord = sentence[k].form >= 0;
    if (f.capital && afterWord)
        for (std::uint32_t r = 0; r < n; ++r) {
            const FormReading& reading = forms.reading(f.firstReading + r);
            if (reading.predicted && (reading.type == 7 || reading.type == 8 ||
                                      (reading.type == 5 && reading.caseMask == 0)))
                out |= std::uint64_t{1} << r;
        }
    // Such a word that ends in и, у, ю, о, е or э and reads as itself is an
    // indeclinable name (Кити, Сырбу), not an oblique form guessed for a
    // common noun (кить, сырба); and where prediction reads it as itself in
    // every case (Кити: a name that does not decline), not one guessed for
    // a first name of its length either (китя; but «Бараку» may be барак's,
    // and «Вареньку», which reads as itself without a case, варенька's).
    if (f.capital && own && f.vowelEnd) {
        bool indeclinable = false;
        for (std::uint32_t r = 0; r < n && !indeclinable; ++r) {
            const FormReading& reading = forms.reading(f.firstReading + r);
            indeclinable = reading.ownForm && (reading.caseMask & 0x7E) == 0x7E;
        }
        for (std::uint32_t r = 0; r < n; ++r) {
            const FormReading& reading = forms.reading(f.firstReading + r);
            if (reading.predicted && !reading.ownForm &&
                (reading.type == 1 || (indeclinable && reading.type == 3 && !reading.shorterForm &&
                                       !reading.longerForm)))
                out |= std::uint64_t{1} << r;
        }
    }
    // A word that reads as a short adjective and as a noun is the
    // adjective, the predicate, after an adverb of degree («очень рада»),
    // and next to a form of быть it agrees with when the subject stands
    // before them, a personal pronoun or a name («она была рада», «Кити
    // рада была»: not the noun рада; but «были долги», «дорога была»).
    {
        // (a personal pronoun or a name in the nominative that agrees with
        // the verb in number, and in gender where both have one: not «это»
        // in «это были долги», «это дело»)
        auto subjectAt = [&](std::size_t k, const FormReading& be, bool pastOnly = false) {
            const FormReading* s = ChosenReading(forms, sentence, k);
            if (!s || !(PersonalPronoun(*s) || s->type == 3 || s->type == 4 || s->type == 23))
                return false;
            const VariantTag* x = forms.tags(*s);
            const VariantTag* y = forms.tags(be);
            for (std::uint32_t a = 0; a < s->tagCount; ++a)
                for (std::uint32_t b = 0; b < be.tagCount; ++b)
                    if (x[a].kase == 1 && y[b].verbForm == 1 && x[a].number == y[b].number &&
                        (!pastOnly || y[b].gender != 0) &&
                        (x[a].gender == 0 || y[b].gender == 0 || x[a].gender == y[b].gender))
                        return true;
            return false;
        };
        const FormReading* previous = i > 0 ? ChosenReading(forms, sentence, i - 1) : nullptr;
        const bool afterDegree = previous && DegreeAdverb(*previous);
        std::uint64_t nouns = 0;
        bool predicate = false;
        for (std::uint32_t r = 0; r < n; ++r) {
            const FormReading& reading = forms.reading(f.firstReading + r);
            if (reading.type == 1 || reading.type == 3 || reading.type == 4 || reading.type == 23) {
                nouns |= std::uint64_t{1} << r;
                continue;
            }
            if (reading.type != 5 || reading.caseMask != 0 || reading.tagCount == 0 || predicate)
                continue;
            predicate =
                afterDegree || (i > 1 && previous && PredicateOfBe(forms, reading, *previous) &&
                                subjectAt(i - 2, *previous));
            if (!predicate && i > 0 && i + 1 < sentence.size() && sentence[i + 1].form >= 0) {
                const FormInfo& nf = forms.form(sentence[i + 1].form);
                for (std::uint32_t k = 0; k < nf.readingCount && !predicate; ++k) {
                    const FormReading& be = forms.reading(nf.firstReading + k);
                    predicate = PredicateOfBe(forms, reading, be) && subjectAt(i - 1, be);
                }
            }
        }
        // So is a word that reads as a verb in the past and as a noun right
        // after a subject the verb agrees with in number and gender: the
        // verb («Анна села», «Левин слез»: not село, слеза). (The present
        // is left out: the variants do not tell the person.)
        for (std::uint32_t r = 0; r < n && !predicate && i > 0; ++r) {
            const FormReading& reading = forms.reading(f.firstReading + r);
            predicate = reading.type == 7 && subjectAt(i - 1, reading, true);
        }
        if (predicate)
            out |= nouns;
    }
    // A time adverbial («зимой», «летом», «ночью») is the noun's
    // instrumental, not an adverb of its own.
    bool timeNoun = false;
    for (std::uint32_t r = 0; r < n && !timeNoun; ++r)
        timeNoun = TimeNounInstrumental(forms.reading(f.firstReading + r));
    if (timeNoun)
        for (std::uint32_t r = 0; r < n; ++r)
            if (forms.reading(f.firstReading + r).type == 8)
                out |= std::uint64_t{1} << r;
    if (adjectival)
        for (std::uint32_t r = 0; r < n; ++r) {
            const int t = forms.reading(f.firstReading + r).type;
            if (t == 8 || t == 17 || t == 18)
                out |= std::uint64_t{1} << r;
        }
    // A rule never leaves a word without a reading.
    if (n == f.readingCount && out == (n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1))
        return 0;
    return out;
}

namespace {

// Whether a and b are of one type with the same variants; the gender of a
// pronoun's variants is not looked at (него: он or оно, whose antecedent
// the sentence seldom holds).
bool SameTags(const FormTable& forms, const FormReading& a, const FormReading& b) {
    if (a.type != b.type || a.caseMask != b.caseMask)
        return false;
    const bool pronoun = a.type == 20;
    if (!pronoun && a.tagCount != b.tagCount)
        return false;
    auto same = [&](VariantTag x, VariantTag y) {
        if (pronoun)
            x.gender = y.gender = 0;
        return x == y;
    };
    const VariantTag* x = forms.tags(a);
    const VariantTag* y = forms.tags(b);
    auto covers = [&](const VariantTag* p, std::uint32_t np, const VariantTag* q,
                      std::uint32_t nq) {
        for (std::uint32_t i = 0; i < np; ++i) {
            bool found = false;
            for (std::uint32_t k = 0; k < nq && !found; ++k)
                found = same(p[i], q[k]);
            if (!found)
                return false;
        }
        return true;
    };
    return covers(x, a.tagCount, y, b.tagCount) && covers(y, b.tagCount, x, a.tagCount);
}

}  // namespace

int FrequentEquivalent(const FormTable& forms, const FormInfo& f, int chosen,
                       std::uint64_t ruledOut) {
    const FormReading& c = forms.reading(f.firstReading + chosen);
    std::uint64_t group = 0;
    float total = 0.0f;
    for (std::uint32_t r = 0; r < f.readingCount && r < 64; ++r) {
        if (ruledOut >> r & 1)
            continue;
        const FormReading& o = forms.reading(f.firstReading + r);
        if (static_cast<int>(r) == chosen || SameTags(forms, c, o)) {
            group |= std::uint64_t{1} << r;
            total += o.readingCount;
        }
    }
    if ((group & (group - 1)) == 0)
        return chosen;
    // A woman's surname or patronymic reads with its own feminine
    // nominative (Александровне: александровна; Астаховой: астахова), not
    // with the masculine the corpus files the lexeme's forms under.
    if (c.type == 3 || c.type == 4)
        for (std::uint32_t r = 0; r < f.readingCount && r < 64; ++r) {
            const FormReading& o = forms.reading(f.firstReading + r);
            if ((group >> r & 1) && o.ownNominative)
                return static_cast<int>(r);
        }
    if (total <= 0.0f)
        return chosen;
    auto estimate = [&](const FormReading& o) { return o.count + 2.0f * o.readingCount / total; };
    int best = chosen;
    float most = estimate(c);
    for (std::uint32_t r = 0; r < f.readingCount && r < 64; ++r) {
        const FormReading& o = forms.reading(f.firstReading + r);
        if ((group >> r & 1) && estimate(o) > most) {
            most = estimate(o);
            best = static_cast<int>(r);
        }
    }
    return best;
}

void ChooseSentence(const ContextModel& model, const FormTable& forms,
                    std::vector<ContextToken>& sentence) {
    for (std::size_t i = 0; i < sentence.size(); ++i) {
        ContextToken& t = sentence[i];
        t.chosen = 0;
        if (t.form < 0)
            continue;
        const FormInfo& f = forms.form(t.form);
        if (f.readingCount < 2)
            continue;
        const std::uint64_t ruledOut = RuledOutReadings(forms, sentence, i);
        float best = 0.0f;
        bool found = false;
        for (std::uint32_t r = 0; r < f.readingCount; ++r) {
            const FormReading& reading = forms.reading(f.firstReading + r);
            if (r < 64 && (ruledOut >> r & 1))
                continue;
            float score = reading.prior;
            ContextFeatures(forms, sentence, i, reading,
                            [&](std::uint64_t key) { score += model.Weight(key); });
            if (!found || score > best) {
                best = score;
                t.chosen = static_cast<int>(r);
                found = true;
            }
        }
        if (found)
            t.chosen = FrequentEquivalent(forms, f, t.chosen, ruledOut);
    }
}

}  // namespace lexavar
