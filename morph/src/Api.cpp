// The C entry points of libLexavar.so: the engines and sessions of the
// handle interface, and the fixed interface over one process-wide engine and
// its default session.
//
// An engine (LexavarEngine) holds what never changes once it is made: the
// dictionary and the context model. A session (LexavarSession) holds
// everything a call changes: the segmented text, the analyser with its
// variant list, the choices of the context, the result record that
// GetMainForm and DivWord fill, the word and sentence buffers, and the
// variant copy that GetMorf reads. The fixed entry points are thin wrappers
// over the default session; Start replaces the engine under it and keeps
// its text and settings.
//
// No exception leaves an entry point: each one catches everything at the
// boundary (memory exhausted by a huge file, for instance) and returns its
// documented error value.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Context.h"
#include "MorphEngine.h"
#include "Segmenter.h"
#include "lexavar.h"

struct LexavarEngine {
    std::shared_ptr<const lexavar::Dictionary> dictionary;
    lexavar::ContextModel model;
};

struct LexavarSession {
    const LexavarEngine* source = nullptr;         // the engine it analyses with
    std::unique_ptr<lexavar::MorphEngine> engine;  // its analyser over source
    std::unique_ptr<lexavar::Segmenter> segmenter;
    // The result record: the fields GetMainForm and DivWord hand out.
    char normalForm[LEXAVAR_FIELD_SIZE] = {};
    char stem[LEXAVAR_FIELD_SIZE] = {};
    std::string word;
    std::string sentence;
    // The variant copy; it owns the words its records point to.
    std::vector<LexavarMorphVariant> copy;
    std::vector<std::string> copyWords;
    const lexavar::MorphEngine* copyEngine = nullptr;
    std::uint64_t copyGeneration = ~0ull;
    bool predict = false;       // SetPrediction; kept across Start
    bool disambiguate = false;  // SetDisambiguation; kept across Start
    // The choices made with the engine's context model for the current
    // text: per unit its form (-1 for blanks) and the index of its chosen
    // reading among the form's readings.
    std::uint64_t starts = 0, segmentations = 0;
    lexavar::FormTable forms{nullptr};
    bool choicesValid = false;
    std::uint64_t choicesStart = 0, choicesSegmentation = 0;
    bool choicesPredict = false;
    std::vector<int> unitForm;
    std::vector<std::uint16_t> unitChosen;
    std::vector<lexavar::ContextToken> tokens;  // scratch of the choice
    std::vector<int> tokenUnits;
    lexavar::FormTable wordForms{nullptr};  // scratch of the context-free order
};

namespace lexavar {
namespace {

// The fixed interface's engine (made by Start) and default session.
struct DefaultState {
    std::unique_ptr<LexavarEngine> engine;
    LexavarSession session;
};

DefaultState& Defaults() {
    static DefaultState state;
    return state;
}

LexavarSession& Default() {
    return Defaults().session;
}

// Points the session at another engine (or none): a new analyser, no
// choices; its text and settings stay.
void Bind(LexavarSession& s, const LexavarEngine* engine) {
    s.engine.reset();
    s.forms = FormTable(engine ? &engine->model : nullptr);
    s.wordForms = FormTable(engine ? &engine->model : nullptr);
    s.choicesValid = false;
    ++s.starts;
    s.source = engine;
    if (engine)
        s.engine = std::make_unique<MorphEngine>(engine->dictionary);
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

const MorphVariant* Variant(LexavarSession& s, int v) {
    if (!s.engine || v < 0)
        return nullptr;
    const auto& list = s.engine->variants();
    return static_cast<std::size_t>(v) < list.size() ? &list[v] : nullptr;
}

const TextUnit* Unit(LexavarSession& s, int u) {
    if (!s.segmenter || u < 0)
        return nullptr;
    const auto& units = s.segmenter->units();
    return static_cast<std::size_t>(u) < units.size() ? &units[u] : nullptr;
}

const SentenceSpan* Span(LexavarSession& s, int sIndex) {
    if (!s.segmenter || sIndex < 0)
        return nullptr;
    const auto& spans = s.segmenter->spans();
    return static_cast<std::size_t>(sIndex) < spans.size() ? &spans[sIndex] : nullptr;
}

int Slot(LexavarSession& s, int v, int slot) {
    const MorphVariant* m = Variant(s, v);
    return m ? m->slots[slot - 1] : 0;
}

int Segmented(LexavarSession& s, std::unique_ptr<Segmenter> segmenter) {
    if (s.segmenter)
        segmenter->Recycle(*s.segmenter);
    int arg = 1;
    s.choicesValid = false;
    ++s.segmentations;
    segmenter->Run(arg);
    s.segmenter = std::move(segmenter);
    return static_cast<int>(s.segmenter->units().size());
}

void RefreshCopy(LexavarSession& s) {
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

const char* SentenceText(LexavarSession& s, int sIndex) {
    const SentenceSpan* span = Span(s, sIndex);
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

bool Disambiguating(LexavarSession& s) {
    return s.disambiguate && s.engine && s.source && !s.source->model.empty();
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

// Reads disamb.bin from the dictionary's folder into the model; false with
// the reason in error when it is missing or damaged (the model stays empty).
bool LoadContextModel(ContextModel& model, const char* dictionaryPath, std::string& error) {
    std::string path = dictionaryPath ? dictionaryPath : "";
    const std::size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    path += "disamb.bin";
    return model.Load(path.c_str(), error);
}

// A file as the dictionary cache tells it apart: its path and, when it
// exists, its device, inode, size and time of change, so that a file
// replaced or rewritten is read again.
std::string FileIdentity(const char* path) {
    std::string identity = path ? path : "";
    struct stat info {};
    if (path && ::stat(path, &info) == 0) {
        identity += '\n' + std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' +
                    std::to_string(info.st_size) + ':' + std::to_string(info.st_mtim.tv_sec) + '.' +
                    std::to_string(info.st_mtim.tv_nsec);
    }
    return identity;
}

// The dictionary of the three files. Engines open at the same time over the
// same files (the default one and those of a program's worker threads) share
// one: it is immutable once read, and reading it takes about a quarter of a
// second and most of an engine's memory. A dictionary with a file missing is
// never shared. Engines opened at once over the same files wait for the one
// read; over different files they read one after the other.
std::shared_ptr<const Dictionary> SharedDictionary(const char* dictionaryPath,
                                                   const char* paradigmPath,
                                                   const char* typesPath) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<const Dictionary>> read;
    const std::string key = FileIdentity(dictionaryPath) + '\t' + FileIdentity(paradigmPath) +
                            '\t' + FileIdentity(typesPath);
    const std::lock_guard lock(mutex);
    for (auto it = read.begin(); it != read.end();) {
        it = it->second.expired() ? read.erase(it) : std::next(it);
    }
    if (auto it = read.find(key); it != read.end()) {
        if (auto dictionary = it->second.lock()) {
            return dictionary;
        }
    }
    auto dictionary = std::make_shared<const Dictionary>(dictionaryPath, paradigmPath, typesPath);
    if (dictionary->filesMissing() == 0) {
        read[key] = dictionary;
    }
    return dictionary;
}

// Builds an engine from the three files and the model beside them.
std::unique_ptr<LexavarEngine> OpenEngine(const char* dictionaryPath, const char* paradigmPath,
                                          const char* typesPath, std::string& modelError) {
    auto engine = std::make_unique<LexavarEngine>();
    engine->dictionary = SharedDictionary(dictionaryPath, paradigmPath, typesPath);
    LoadContextModel(engine->model, dictionaryPath, modelError);
    return engine;
}

// Chooses the readings of every word unit of the current text, once per
// text, engine and prediction setting.
void EnsureChoices(LexavarSession& s) {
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
    s.engine->SetContextReadings(true);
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
        ChooseSentence(s.source->model, s.forms, s.tokens);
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
void OrderReadings(LexavarSession& s, std::size_t first, const std::vector<int>& rankOfReading) {
    auto& list = s.engine->variants();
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
void PutChosenFirst(LexavarSession& s, int u, std::size_t first) {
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
    OrderReadings(s, first, rank);
}

int ChosenCount(LexavarSession& s, int u) {
    if (!Disambiguating(s) || !Unit(s, u))
        return -1;
    EnsureChoices(s);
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
void OrderByFrequency(LexavarSession& s, const char* word) {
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
    // A woman's surname or patronymic leads with its own feminine
    // nominative, as in context (FrequentEquivalent).
    const int own = FrequentEquivalent(s.wordForms, f, byRank[0], 0);
    if (own != byRank[0] && s.wordForms.reading(f.firstReading + own).ownNominative) {
        const auto at = std::find(byRank.begin(), byRank.end(), own);
        std::rotate(byRank.begin(), at, at + 1);
    }
    std::vector<int> rank(f.readingCount);
    for (std::uint32_t k = 0; k < f.readingCount; ++k)
        rank[byRank[k]] = static_cast<int>(k);
    OrderReadings(s, 0, rank);
}

// Empties the variant list and analyses word (unit index 0, unit type 2).
int AnalyseString(LexavarSession& s, const char* word) {
    if (!s.engine)
        return 0;
    s.engine->ClearVariants();
    try {
        if (word) {
            s.engine->SetContextReadings(Disambiguating(s));
            s.engine->AnalyseWord(word, 0, 2, s.predict);
            if (Disambiguating(s))
                OrderByFrequency(s, word);
        }
    } catch (...) {
        s.engine->ClearVariants();
        return 0;
    }
    return static_cast<int>(s.engine->variants().size());
}

}  // namespace
}  // namespace lexavar

// ---------------------------------------------------------------- per session
//
// What each entry point does, on the session given; the fixed interface
// passes its default session, the handle interface the caller's.

namespace lexavar {
namespace {

int SegmentText(LexavarSession& s, const char* text) {
    return Guarded(0, [&] {
        return Segmented(
            s, std::make_unique<Segmenter>(text ? std::string_view(text) : std::string_view()));
    });
}

int SegmentFile(LexavarSession& s, const char* path) {
    return Guarded(0, [&] { return Segmented(s, Segmenter::FromFile(path)); });
}

int SentenceCount(const LexavarSession& s) {
    return s.segmenter ? static_cast<int>(s.segmenter->spans().size()) : 0;
}

int Sentence(LexavarSession& s, int sIndex, int* first) {
    const SentenceSpan* span = Span(s, sIndex);
    if (first)
        *first = span ? span->firstUnit : 0;
    return span ? span->unitCount : 0;
}

const char* SentenceTextOf(LexavarSession& s, int sIndex) {
    return Guarded<const char*>(kEmpty, [&] { return SentenceText(s, sIndex); });
}

const char* WordOf(LexavarSession& s, int u) {
    return Guarded<const char*>(kEmpty, [&] {
        const TextUnit* unit = Unit(s, u);
        if (unit)
            s.word.assign(unit->View());
        else
            s.word.clear();
        return s.word.c_str();
    });
}

int Big(LexavarSession& s, int u) {
    const TextUnit* unit = Unit(s, u);
    if (!unit || unit->length <= 0)
        return 0;
    const unsigned char first = static_cast<unsigned char>(unit->Text()[0]);
    return first >= 0xC0 && first <= 0xDF ? 1 : 0;
}

int AnalyseUnit(LexavarSession& s, int u, int flags) {
    return Guarded(0, [&] {
        if (!s.engine)
            return 0;
        try {
            if (flags & 1)
                s.engine->ClearVariants();
            if (const TextUnit* unit = Unit(s, u)) {
                const std::size_t first = s.engine->variants().size();
                s.engine->SetContextReadings(Disambiguating(s));
                s.engine->AnalyseWord(unit->View(), u, (flags & 2) ? unit->type : 2, s.predict);
                if (Disambiguating(s) && s.engine->variants().size() > first + 1) {
                    EnsureChoices(s);
                    if (s.choicesValid)
                        PutChosenFirst(s, u, first);
                }
            }
        } catch (...) {
            s.engine->ClearVariants();
            return 0;
        }
        return static_cast<int>(s.engine->variants().size());
    });
}

int AnalyseText(LexavarSession& s, const char* word) {
    return Guarded(0, [&] { return AnalyseString(s, word); });
}

int VariantCount(const LexavarSession& s) {
    return s.engine ? static_cast<int>(s.engine->variants().size()) : 0;
}

const char* MainForm(LexavarSession& s, int v) {
    const MorphVariant* m = Variant(s, v);
    if (!m)
        return kError;
    CopyField(s.normalForm, m->normalForm);
    CopyField(s.stem, m->Stem());
    return s.normalForm;
}

int Attribute(LexavarSession& s, int v, int slot) {
    if (slot < 1 || slot > LEXAVAR_SLOTS)
        return slot;
    return Slot(s, v, slot);
}

int Predicted(LexavarSession& s, int v) {
    const MorphVariant* m = Variant(s, v);
    return m ? (m->predicted ? 1 : 0) : -1;
}

int Toggle(bool& setting, int on) {
    const int previous = setting ? 1 : 0;
    setting = on != 0;
    return previous;
}

}  // namespace
}  // namespace lexavar

using namespace lexavar;

extern "C" {

// ---------------------------------------------------------------- fixed API

int Start(const char* dictionaryPath, const char* paradigmPath, const char* typesPath) {
    return Guarded(0, [&] {
        DefaultState& d = Defaults();
        // The old engine goes first, so that the two never take memory together.
        Bind(d.session, nullptr);
        d.engine.reset();
        std::string modelError;
        d.engine = OpenEngine(dictionaryPath, paradigmPath, typesPath, modelError);
        if (!modelError.empty())
            std::fprintf(stderr, "Lexavar: %s; context disambiguation is off\n",
                         modelError.c_str());
        Bind(d.session, d.engine.get());
        return d.engine->dictionary->filesMissing() == 0 ? 1 : 0;
    });
}

int GrafAnalysFile(const char* path) {
    return SegmentFile(Default(), path);
}

int GrafAnalys(const char* text) {
    return SegmentText(Default(), text);
}

int GetColSents(void) {
    return SentenceCount(Default());
}

int GetSent(int sIndex, int* first) {
    return Sentence(Default(), sIndex, first);
}

const char* GetSentText(int sIndex) {
    return SentenceTextOf(Default(), sIndex);
}

const char* GetWord(int u) {
    return WordOf(Default(), u);
}

int GetBig(int u) {
    return Big(Default(), u);
}

int NormolWordByNom(int u, int flags) {
    return AnalyseUnit(Default(), u, flags);
}

int NormolWord(const char* word) {
    return AnalyseText(Default(), word);
}

const char* DivWord(const char* word) {
    return Guarded<const char*>(kEmpty, [&]() -> const char* {
        LexavarSession& s = Default();
        if (!s.engine)
            return nullptr;
        AnalyseString(s, word);
        const MorphVariant* m = Variant(s, 0);
        CopyField(s.normalForm, m ? std::string_view(m->normalForm) : std::string_view());
        CopyField(s.stem, m ? m->Stem() : std::string_view());
        return s.stem;
    });
}

int GetVecLen(void) {
    return Guarded(0, [] {
        LexavarSession& s = Default();
        RefreshCopy(s);
        return static_cast<int>(s.copy.size());
    });
}

const LexavarMorphVariant* GetMorf(int v) {
    return Guarded<const LexavarMorphVariant*>(nullptr, [&]() -> const LexavarMorphVariant* {
        LexavarSession& s = Default();
        RefreshCopy(s);
        if (v < 0 || static_cast<std::size_t>(v) >= s.copy.size())
            return nullptr;
        return &s.copy[v];
    });
}

int SetPrediction(int on) {
    return Toggle(Default().predict, on);
}

int IsPredicted(int v) {
    return Predicted(Default(), v);
}

int SetDisambiguation(int on) {
    return Toggle(Default().disambiguate, on);
}

int GetChosenCount(int u) {
    return Guarded(-1, [&] { return ChosenCount(Default(), u); });
}

int GetContextModel(void) {
    const DefaultState& d = Defaults();
    return d.engine ? d.engine->model.size() : 0;
}

const char* GetMainForm(int v) {
    return MainForm(Default(), v);
}

int GetID(int v) {
    const MorphVariant* m = Variant(Default(), v);
    return m ? m->entry : -1;
}

int GetType(int v) {
    return Slot(Default(), v, 1);
}
int GetRod(int v) {
    return Slot(Default(), v, 2);
}
int GetChislo(int v) {
    return Slot(Default(), v, 3);
}
int GetPadezh(int v) {
    return Slot(Default(), v, 4);
}
int GetOdush(int v) {
    return Slot(Default(), v, 5);
}
int GetPril(int v) {
    return Slot(Default(), v, 6);
}
int GetVrem(int v) {
    return Slot(Default(), v, 7);
}
int GetGlag(int v) {
    return Slot(Default(), v, 8);
}
int GetLico(int v) {
    return Slot(Default(), v, 9);
}
int GetDeist(int v) {
    return Slot(Default(), v, 10);
}
int GetVid(int v) {
    return Slot(Default(), v, 11);
}
int GetPereh(int v) {
    return Slot(Default(), v, 12);
}
int GetProch(int v) {
    return Slot(Default(), v, 13);
}
int GetProch2(int v) {
    return Slot(Default(), v, 14);
}

int GetByNom(int v, int slot) {
    return Attribute(Default(), v, slot);
}

// ---------------------------------------------------------------- handles

LexavarEngine* lexavar_engine_open(const char* dictionaryPath, const char* paradigmPath,
                                   const char* typesPath, char** errmsg) {
    auto fail = [&](const std::string& message) -> LexavarEngine* {
        if (errmsg) {
            std::free(*errmsg);
            *errmsg = static_cast<char*>(std::malloc(message.size() + 1));
            if (*errmsg)
                std::memcpy(*errmsg, message.c_str(), message.size() + 1);
        }
        return nullptr;
    };
    try {
        std::string modelError;
        auto engine = OpenEngine(dictionaryPath, paradigmPath, typesPath, modelError);
        if (engine->dictionary->filesMissing() != 0)
            return fail("cannot read the dictionary or paradigm file");
        return engine.release();
    } catch (...) {
        return fail("out of memory");
    }
}

void lexavar_engine_close(LexavarEngine* engine) {
    delete engine;
}

int lexavar_engine_context_model(const LexavarEngine* engine) {
    return engine ? engine->model.size() : 0;
}

void lexavar_free(void* pointer) {
    std::free(pointer);
}

LexavarSession* lexavar_session_new(const LexavarEngine* engine) {
    if (!engine)
        return nullptr;
    try {
        auto session = std::make_unique<LexavarSession>();
        Bind(*session, engine);
        return session.release();
    } catch (...) {
        return nullptr;
    }
}

void lexavar_session_free(LexavarSession* session) {
    delete session;
}

int lexavar_set_prediction(LexavarSession* s, int on) {
    return s ? Toggle(s->predict, on) : 0;
}

int lexavar_set_disambiguation(LexavarSession* s, int on) {
    return s ? Toggle(s->disambiguate, on) : 0;
}

int lexavar_segment(LexavarSession* s, const char* text) {
    return s ? SegmentText(*s, text) : 0;
}

int lexavar_segment_file(LexavarSession* s, const char* path) {
    return s ? SegmentFile(*s, path) : 0;
}

int lexavar_sentence_count(const LexavarSession* s) {
    return s ? SentenceCount(*s) : 0;
}

int lexavar_sentence(LexavarSession* s, int sIndex, int* first) {
    if (!s) {
        if (first)
            *first = 0;
        return 0;
    }
    return Sentence(*s, sIndex, first);
}

const char* lexavar_sentence_text(LexavarSession* s, int sIndex) {
    return s ? SentenceTextOf(*s, sIndex) : kEmpty;
}

const char* lexavar_word(LexavarSession* s, int u) {
    return s ? WordOf(*s, u) : kEmpty;
}

int lexavar_big(LexavarSession* s, int u) {
    return s ? Big(*s, u) : 0;
}

int lexavar_analyse_unit(LexavarSession* s, int u, int flags) {
    return s ? AnalyseUnit(*s, u, flags) : 0;
}

int lexavar_analyse_word(LexavarSession* s, const char* word) {
    return s ? AnalyseText(*s, word) : 0;
}

int lexavar_variant_count(const LexavarSession* s) {
    return s ? VariantCount(*s) : 0;
}

const char* lexavar_main_form(LexavarSession* s, int v) {
    return s ? MainForm(*s, v) : kError;
}

int lexavar_attribute(LexavarSession* s, int v, int slot) {
    if (!s)
        return slot < 1 || slot > LEXAVAR_SLOTS ? slot : 0;
    return Attribute(*s, v, slot);
}

int lexavar_is_predicted(LexavarSession* s, int v) {
    return s ? Predicted(*s, v) : -1;
}

int lexavar_chosen_count(LexavarSession* s, int u) {
    return s ? Guarded(-1, [&] { return ChosenCount(*s, u); }) : -1;
}

}  // extern "C"
