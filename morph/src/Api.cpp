// The C entry points of libLexavar.so and the process-wide state they share:
// the current engine, the current segmenter, the result record that
// GetMainForm and DivWord fill, the word and sentence buffers, and the
// variant copy that GetMorf reads.
//
// No exception leaves an entry point: each one catches everything at the
// boundary (memory exhausted by a huge file, for instance) and returns its
// documented error value.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Context.h"
#include "MorphEngine.h"
#include "Segmenter.h"
#include "lexavar.h"

namespace lexavar {
namespace {

struct LibraryState {
    std::unique_ptr<MorphEngine> engine;
    std::unique_ptr<Segmenter> segmenter;
    // The result record: the fields GetMainForm and DivWord hand out.
    char normalForm[LEXAVAR_FIELD_SIZE] = {};
    char stem[LEXAVAR_FIELD_SIZE] = {};
    std::string word;
    std::string sentence;
    // The variant copy; it owns the words its records point to.
    std::vector<LexavarMorphVariant> copy;
    std::vector<std::string> copyWords;
    const MorphEngine* copyEngine = nullptr;
    std::uint64_t copyGeneration = ~0ull;
    bool predict = false;       // SetPrediction; kept across Start
    bool disambiguate = false;  // SetDisambiguation; kept across Start
    // The context model read by the last Start, and the choices made with
    // it for the current text: per unit its form (-1 for blanks) and the
    // index of its chosen reading among the form's readings.
    ContextModel model;
    std::uint64_t starts = 0, segmentations = 0;
    FormTable forms{&model};
    bool choicesValid = false;
    std::uint64_t choicesStart = 0, choicesSegmentation = 0;
    bool choicesPredict = false;
    std::vector<int> unitForm;
    std::vector<std::uint16_t> unitChosen;
    std::vector<ContextToken> tokens;  // scratch of the choice
    std::vector<int> tokenUnits;
    FormTable wordForms{&model};  // scratch of the context-free order
};

LibraryState& State() {
    static LibraryState state;
    return state;
}

const char kError[] = "Error";
const char kEmpty[] = "";

// Runs f and returns its result, or fallback when it throws.
template <typename R, typename F>
R Guarded(R fallback, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

void CopyField(char (&out)[LEXAVAR_FIELD_SIZE], std::string_view s) {
    const std::size_t n = s.size() < sizeof out ? s.size() : sizeof out - 1;
    if (n)
        std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

const MorphVariant* Variant(int v) {
    const LibraryState& s = State();
    if (!s.engine || v < 0)
        return nullptr;
    const auto& list = s.engine->variants();
    return static_cast<std::size_t>(v) < list.size() ? &list[v] : nullptr;
}

const TextUnit* Unit(int u) {
    const LibraryState& s = State();
    if (!s.segmenter || u < 0)
        return nullptr;
    const auto& units = s.segmenter->units();
    return static_cast<std::size_t>(u) < units.size() ? &units[u] : nullptr;
}

const SentenceSpan* Span(int sIndex) {
    const LibraryState& s = State();
    if (!s.segmenter || sIndex < 0)
        return nullptr;
    const auto& spans = s.segmenter->spans();
    return static_cast<std::size_t>(sIndex) < spans.size() ? &spans[sIndex] : nullptr;
}

int Slot(int v, int slot) {
    const MorphVariant* m = Variant(v);
    return m ? m->slots[slot - 1] : 0;
}

int Segmented(std::unique_ptr<Segmenter> segmenter) {
    LibraryState& s = State();
    if (s.segmenter)
        segmenter->Recycle(*s.segmenter);
    int arg = 1;
    s.choicesValid = false;
    ++s.segmentations;
    segmenter->Run(arg);
    s.segmenter = std::move(segmenter);
    return static_cast<int>(s.segmenter->units().size());
}

void RefreshCopy() {
    LibraryState& s = State();
    if (s.engine && s.copyEngine == s.engine.get() && s.copyGeneration == s.engine->generation())
        return;
    // Marked stale until complete, so that a copy cut short by an exception
    // is made again by the next call.
    s.copyEngine = nullptr;
    s.copyGeneration = ~0ull;
    s.copy.clear();
    s.copyWords.clear();
    if (!s.engine)
        return;
    const auto& list = s.engine->variants();
    s.copyWords.reserve(list.size());
    s.copy.resize(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
        const MorphVariant& m = list[k];
        s.copyWords.push_back(m.word);
        LexavarMorphVariant& c = s.copy[k];
        std::memset(&c, 0, sizeof c);
        c.unitType = m.unitType;
        c.number = m.number;
        c.unitIndex = m.unitIndex;
        c.entry = m.entry;
        std::memcpy(c.formCode, m.formCode, 3);
        std::memcpy(c.lemmaCode, m.lemmaCode, 3);
        CopyField(c.normalForm, m.normalForm);
        c.analysed = m.analysed;
        c.variantCount = m.variantCount;
        CopyField(c.stem, m.Stem());
        std::memcpy(c.slots, m.slots, sizeof c.slots);
    }
    for (std::size_t k = 0; k < list.size(); ++k)
        s.copy[k].text = s.copyWords[k].c_str();
    s.copyEngine = s.engine.get();
    s.copyGeneration = s.engine->generation();
}

const char* SentenceText(int sIndex) {
    LibraryState& s = State();
    const SentenceSpan* span = Span(sIndex);
    s.sentence.clear();
    if (!span)
        return s.sentence.c_str();
    const auto& units = s.segmenter->units();
    const char* buffer = s.segmenter->buffer();
    const char* end = buffer + s.segmenter->length() + 1;  // the added space included
    const std::size_t last = static_cast<std::size_t>(span->firstUnit) + span->unitCount;
    const bool lastSpan = static_cast<std::size_t>(sIndex) + 1 >= s.segmenter->spans().size();
    if (!lastSpan && last < units.size())
        end = units[last].Text() + units[last].length;
    const char* from = static_cast<std::size_t>(span->firstUnit) < units.size()
                           ? units[span->firstUnit].Text()
                           : span->Text();
    if (from < end)
        s.sentence.assign(from, end);
    return s.sentence.c_str();
}

bool Disambiguating() {
    const LibraryState& s = State();
    return s.disambiguate && s.engine && !s.model.empty();
}

bool IsWordUnit(int type) {
    return type == kUnitSmallCyrillic || type == kUnitCapitalCyrillic ||
           type == kUnitTwoLetterCyrillic || type == kUnitMixedCaseCyrillic;
}

// The context value of a unit that is not a word.
std::uint64_t UnitValue(const TextUnit& unit) {
    switch (unit.type) {
        case kUnitPunctuation:
        case kUnitSentenceEnd:
            return PunctuationValue(unit.length > 0 ? static_cast<unsigned char>(unit.Text()[0])
                                                    : 0);
        case kUnitSmallLatin:
        case kUnitMixedCaseLatin:
            return OtherValue(kUnitSmallLatin);
        case kUnitNumber:
            return OtherValue(kUnitNumber);
        default:
            return OtherValue(kUnitMixed);
    }
}

// Reads disamb.bin from the dictionary's folder; a missing or damaged file
// leaves the model empty with one line on the standard error stream.
void LoadContextModel(const char* dictionaryPath) {
    LibraryState& s = State();
    std::string path = dictionaryPath ? dictionaryPath : "";
    const std::size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    path += "disamb.bin";
    std::string error;
    if (!s.model.Load(path.c_str(), error))
        std::fprintf(stderr, "Lexavar: %s; context disambiguation is off\n", error.c_str());
}

// Chooses the readings of every word unit of the current text, once per
// text, engine and prediction setting.
void EnsureChoices() {
    LibraryState& s = State();
    if (s.choicesValid && s.choicesStart == s.starts && s.choicesSegmentation == s.segmentations &&
        s.choicesPredict == s.predict)
        return;
    s.choicesValid = false;
    s.forms.Clear();
    s.unitForm.clear();
    s.unitChosen.clear();
    if (!s.segmenter || !s.engine)
        return;
    const auto& units = s.segmenter->units();
    s.unitForm.assign(units.size(), -1);
    s.unitChosen.assign(units.size(), 0);
    for (std::size_t u = 0; u < units.size(); ++u)
        if (units[u].type != kUnitBlanks && units[u].type != kUnitEmpty)
            s.unitForm[u] = s.forms.Add(*s.engine, units[u].View(), s.predict);
    for (const SentenceSpan& span : s.segmenter->spans()) {
        s.tokens.clear();
        s.tokenUnits.clear();
        const std::size_t first = static_cast<std::size_t>(span.firstUnit);
        const std::size_t last = std::min(units.size(), first + span.unitCount);
        for (std::size_t u = first; u < last; ++u) {
            if (s.unitForm[u] < 0)
                continue;
            ContextToken t;
            if (IsWordUnit(units[u].type)) {
                t.form = s.unitForm[u];
                t.capital = s.forms.form(t.form).capital;
            } else {
                t.value = UnitValue(units[u]);
            }
            s.tokens.push_back(t);
            s.tokenUnits.push_back(static_cast<int>(u));
        }
        ChooseSentence(s.model, s.forms, s.tokens);
        for (std::size_t k = 0; k < s.tokens.size(); ++k)
            if (s.tokens[k].form >= 0)
                s.unitChosen[s.tokenUnits[k]] = static_cast<std::uint16_t>(s.tokens[k].chosen);
    }
    s.choicesStart = s.starts;
    s.choicesSegmentation = s.segmentations;
    s.choicesPredict = s.predict;
    s.choicesValid = true;
}

// Index of the reading of each variant of [first, last): readings are
// numbered in the order of their first variant.
void ReadingIndexes(const std::vector<MorphVariant>& list, std::size_t first, std::size_t last,
                    std::vector<int>& out) {
    out.assign(last - first, 0);
    std::vector<std::size_t> heads;
    for (std::size_t k = first; k < last; ++k) {
        std::size_t r = 0;
        while (r < heads.size() && !(list[heads[r]].slots[0] == list[k].slots[0] &&
                                     list[heads[r]].normalForm == list[k].normalForm))
            ++r;
        if (r == heads.size())
            heads.push_back(k);
        out[k - first] = static_cast<int>(r);
    }
}

// Moves the variants [first, end) whose reading has the given rank 0 to
// the front, in the order of the ranks, each reading's variants in their
// order.
void OrderReadings(std::size_t first, const std::vector<int>& rankOfReading) {
    auto& list = State().engine->variants();
    std::vector<int> reading;
    ReadingIndexes(list, first, list.size(), reading);
    std::vector<std::size_t> order(list.size() - first);
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return rankOfReading[reading[a]] < rankOfReading[reading[b]];
    });
    std::vector<MorphVariant> sorted;
    sorted.reserve(order.size());
    for (std::size_t k : order)
        sorted.push_back(std::move(list[first + k]));
    std::move(sorted.begin(), sorted.end(), list.begin() + static_cast<std::ptrdiff_t>(first));
}

// Puts the chosen reading of unit u first among the variants from first on.
void PutChosenFirst(int u, std::size_t first) {
    LibraryState& s = State();
    const int form = s.unitForm[u];
    if (form < 0)
        return;
    const FormInfo& f = s.forms.form(form);
    const int chosen = s.unitChosen[u];
    auto& list = s.engine->variants();
    if (chosen == 0 || f.readingCount < 2) {
        // The first reading leads already unless its variants are interleaved
        // with another's; then they are gathered.
        bool interleaved = false;
        const MorphVariant* head = first < list.size() ? &list[first] : nullptr;
        bool left = false;
        for (std::size_t k = first; head && k < list.size() && !interleaved; ++k) {
            const bool same =
                list[k].slots[0] == head->slots[0] && list[k].normalForm == head->normalForm;
            if (!same)
                left = true;
            else if (left)
                interleaved = true;
        }
        if (!interleaved)
            return;
    }
    std::vector<int> rank(f.readingCount, 1);
    if (static_cast<std::uint32_t>(chosen) < f.readingCount)
        rank[chosen] = 0;
    std::vector<int> reading;
    ReadingIndexes(list, first, list.size(), reading);
    for (int r : reading)
        if (static_cast<std::size_t>(r) >= rank.size())
            return;  // not the analysis the choice was made on
    OrderReadings(first, rank);
}

int ChosenCount(int u) {
    LibraryState& s = State();
    if (!Disambiguating() || !Unit(u))
        return -1;
    EnsureChoices();
    if (!s.choicesValid || static_cast<std::size_t>(u) >= s.unitForm.size())
        return -1;
    const int form = s.unitForm[u];
    if (form < 0)
        return 0;
    const FormInfo& f = s.forms.form(form);
    if (f.readingCount == 0)
        return 0;
    return static_cast<int>(s.forms.reading(f.firstReading + s.unitChosen[u]).variantCount);
}

// Orders the readings of a word analysed without context by frequency.
void OrderByFrequency(const char* word) {
    LibraryState& s = State();
    auto& list = s.engine->variants();
    if (list.size() < 2)
        return;
    s.wordForms.Clear();
    const int form = s.wordForms.SummariseList(list, word);
    const FormInfo& f = s.wordForms.form(form);
    if (f.readingCount < 2)
        return;
    std::vector<int> byRank(f.readingCount);
    for (std::uint32_t r = 0; r < f.readingCount; ++r)
        byRank[r] = static_cast<int>(r);
    std::stable_sort(byRank.begin(), byRank.end(), [&](int a, int b) {
        const FormReading& x = s.wordForms.reading(f.firstReading + a);
        const FormReading& y = s.wordForms.reading(f.firstReading + b);
        if (x.count != y.count)
            return x.count > y.count;
        return x.prior > y.prior;
    });
    std::vector<int> rank(f.readingCount);
    for (std::uint32_t k = 0; k < f.readingCount; ++k)
        rank[byRank[k]] = static_cast<int>(k);
    OrderReadings(0, rank);
}

// Empties the variant list and analyses word (unit index 0, unit type 2).
int AnalyseString(const char* word) {
    LibraryState& s = State();
    if (!s.engine)
        return 0;
    s.engine->ClearVariants();
    try {
        if (word) {
            s.engine->AnalyseWord(word, 0, 2, s.predict);
            if (Disambiguating())
                OrderByFrequency(word);
        }
    } catch (...) {
        s.engine->ClearVariants();
        return 0;
    }
    return static_cast<int>(s.engine->variants().size());
}

}  // namespace
}  // namespace lexavar

using namespace lexavar;

extern "C" {

int Start(const char* dictionaryPath, const char* paradigmPath, const char* typesPath) {
    return Guarded(0, [&] {
        LibraryState& s = State();
        // The old engine goes first, so that the two never take memory together.
        s.engine.reset();
        ++s.starts;
        s.choicesValid = false;
        s.forms.Clear();
        s.model = ContextModel();
        s.engine = std::make_unique<MorphEngine>(dictionaryPath, paradigmPath, typesPath);
        LoadContextModel(dictionaryPath);
        return s.engine->filesMissing() == 0 ? 1 : 0;
    });
}

int GrafAnalysFile(const char* path) {
    return Guarded(0, [&] { return Segmented(Segmenter::FromFile(path)); });
}

int GrafAnalys(const char* text) {
    return Guarded(0, [&] {
        return Segmented(
            std::make_unique<Segmenter>(text ? std::string_view(text) : std::string_view()));
    });
}

int GetColSents(void) {
    const LibraryState& s = State();
    return s.segmenter ? static_cast<int>(s.segmenter->spans().size()) : 0;
}

int GetSent(int sIndex, int* first) {
    const SentenceSpan* span = Span(sIndex);
    if (first)
        *first = span ? span->firstUnit : 0;
    return span ? span->unitCount : 0;
}

const char* GetSentText(int sIndex) {
    return Guarded<const char*>(kEmpty, [&] { return SentenceText(sIndex); });
}

const char* GetWord(int u) {
    return Guarded<const char*>(kEmpty, [&] {
        LibraryState& s = State();
        const TextUnit* unit = Unit(u);
        if (unit)
            s.word.assign(unit->View());
        else
            s.word.clear();
        return s.word.c_str();
    });
}

int GetBig(int u) {
    const TextUnit* unit = Unit(u);
    if (!unit || unit->length <= 0)
        return 0;
    const unsigned char first = static_cast<unsigned char>(unit->Text()[0]);
    return first >= 0xC0 && first <= 0xDF ? 1 : 0;
}

int NormolWordByNom(int u, int flags) {
    return Guarded(0, [&] {
        LibraryState& s = State();
        if (!s.engine)
            return 0;
        try {
            if (flags & 1)
                s.engine->ClearVariants();
            if (const TextUnit* unit = Unit(u)) {
                const std::size_t first = s.engine->variants().size();
                s.engine->AnalyseWord(unit->View(), u, (flags & 2) ? unit->type : 2, s.predict);
                if (Disambiguating() && s.engine->variants().size() > first + 1) {
                    EnsureChoices();
                    if (s.choicesValid)
                        PutChosenFirst(u, first);
                }
            }
        } catch (...) {
            s.engine->ClearVariants();
            return 0;
        }
        return static_cast<int>(s.engine->variants().size());
    });
}

int NormolWord(const char* word) {
    return Guarded(0, [&] { return AnalyseString(word); });
}

const char* DivWord(const char* word) {
    return Guarded<const char*>(kEmpty, [&]() -> const char* {
        LibraryState& s = State();
        if (!s.engine)
            return nullptr;
        AnalyseString(word);
        const MorphVariant* m = Variant(0);
        CopyField(s.normalForm, m ? std::string_view(m->normalForm) : std::string_view());
        CopyField(s.stem, m ? m->Stem() : std::string_view());
        return s.stem;
    });
}

int GetVecLen(void) {
    return Guarded(0, [] {
        RefreshCopy();
        return static_cast<int>(State().copy.size());
    });
}

const LexavarMorphVariant* GetMorf(int v) {
    return Guarded<const LexavarMorphVariant*>(nullptr, [&]() -> const LexavarMorphVariant* {
        RefreshCopy();
        const LibraryState& s = State();
        if (v < 0 || static_cast<std::size_t>(v) >= s.copy.size())
            return nullptr;
        return &s.copy[v];
    });
}

int SetPrediction(int on) {
    LibraryState& s = State();
    const int previous = s.predict ? 1 : 0;
    s.predict = on != 0;
    return previous;
}

int IsPredicted(int v) {
    const MorphVariant* m = Variant(v);
    return m ? (m->predicted ? 1 : 0) : -1;
}

int SetDisambiguation(int on) {
    LibraryState& s = State();
    const int previous = s.disambiguate ? 1 : 0;
    s.disambiguate = on != 0;
    return previous;
}

int GetChosenCount(int u) {
    return Guarded(-1, [&] { return ChosenCount(u); });
}

int GetContextModel(void) {
    return State().model.size();
}
const char* GetMainForm(int v) {
    LibraryState& s = State();
    const MorphVariant* m = Variant(v);
    if (!m)
        return kError;
    CopyField(s.normalForm, m->normalForm);
    CopyField(s.stem, m->Stem());
    return s.normalForm;
}

int GetID(int v) {
    const MorphVariant* m = Variant(v);
    return m ? m->entry : -1;
}

int GetType(int v) {
    return Slot(v, 1);
}
int GetRod(int v) {
    return Slot(v, 2);
}
int GetChislo(int v) {
    return Slot(v, 3);
}
int GetPadezh(int v) {
    return Slot(v, 4);
}
int GetOdush(int v) {
    return Slot(v, 5);
}
int GetPril(int v) {
    return Slot(v, 6);
}
int GetVrem(int v) {
    return Slot(v, 7);
}
int GetGlag(int v) {
    return Slot(v, 8);
}
int GetLico(int v) {
    return Slot(v, 9);
}
int GetDeist(int v) {
    return Slot(v, 10);
}
int GetVid(int v) {
    return Slot(v, 11);
}
int GetPereh(int v) {
    return Slot(v, 12);
}
int GetProch(int v) {
    return Slot(v, 13);
}
int GetProch2(int v) {
    return Slot(v, 14);
}

int GetByNom(int v, int slot) {
    if (slot < 1 || slot > LEXAVAR_SLOTS)
        return slot;
    return Slot(v, slot);
}

}  // extern "C"
