#pragma once
// The table of Lexavar entry points the program calls. It is filled once at
// start-up by binding libLexavar.so by name (LibraryBinding.h); every command
// calls the library only through it. Cores receive it by reference and never
// own the library.
//
// All strings crossing it are Windows-1251 bytes; a returned pointer stays
// valid only until the next call of the same entry, so callers copy it at once.

#include <QString>
#include <QStringList>

#include <cstring>
#include <type_traits>

// Qt defines "slots" as a keyword macro, which would clash with the field of
// that name in LexavarMorphVariant.
#pragma push_macro("slots")
#undef slots
#include "lexavar.h"
#pragma pop_macro("slots")

namespace quillon {

struct LexavarApi {
    using StartFn = int (*)(const char*, const char*, const char*);
    using GrafAnalysFileFn = int (*)(const char*);
    using GrafAnalysFn = int (*)(const char*);
    using GetColSentsFn = int (*)();
    using GetSentFn = int (*)(int, int*);
    using GetSentTextFn = const char* (*)(int);
    using GetWordFn = const char* (*)(int);
    using NormolWordByNomFn = int (*)(int, int);
    using NormolWordFn = int (*)(const char*);
    using GetMainFormFn = const char* (*)(int);
    using GetTypeFn = int (*)(int);
    using SetPredictionFn = int (*)(int);
    using IsPredictedFn = int (*)(int);
    using SetDisambiguationFn = int (*)(int);
    using GetChosenCountFn = int (*)(int);
    using GetContextModelFn = int (*)();

    StartFn Start = nullptr;
    GrafAnalysFileFn GrafAnalysFile = nullptr;
    GrafAnalysFn GrafAnalys = nullptr;  // segments text given as bytes
    GetColSentsFn GetColSents = nullptr;
    GetSentFn GetSent = nullptr;
    GetSentTextFn GetSentText = nullptr;
    GetWordFn GetWord = nullptr;
    NormolWordByNomFn NormolWordByNom = nullptr;
    NormolWordFn NormolWord = nullptr;
    GetMainFormFn GetMainForm = nullptr;
    GetTypeFn GetType = nullptr;
    // Prediction of unknown words: optional, null when the library has none
    // (then prediction is simply not available).
    SetPredictionFn SetPrediction = nullptr;
    IsPredictedFn IsPredicted = nullptr;
    // Choosing each word's reading by its context: optional too, null when the
    // library cannot (then the analysis counts every reading, as without it).
    SetDisambiguationFn SetDisambiguation = nullptr;
    GetChosenCountFn GetChosenCount = nullptr;
    // The size of the context model Start loaded (0: none); optional as well.
    GetContextModelFn GetContextModel = nullptr;

    // True when the library has the entries to choose readings in context.
    bool canDisambiguate() const { return SetDisambiguation && GetChosenCount; }
    // True when the library can choose and has a context model (a library
    // that cannot tell is taken at its word).
    bool disambiguationReady() const {
        return canDisambiguate() && (!GetContextModel || GetContextModel() > 0);
    }
    // Why the library cannot choose readings in context, in words for the
    // user; empty when it can.
    QString disambiguationProblem() const {
        if (!canDisambiguate()) {
            return QStringLiteral(
                "библиотека Lexavar не умеет снимать омонимию по контексту (в ней нет функций "
                "SetDisambiguation и GetChosenCount)");
        }
        if (!disambiguationReady()) {
            return QStringLiteral(
                "библиотека Lexavar не загрузила модель контекста (файл disamb.bin рядом со "
                "словарем отсутствует или поврежден)");
        }
        return {};
    }

    // Engines and sessions, for analysing on several threads at once:
    // optional, all bound or all null (a library without them). An engine
    // is shared by the threads, each of which opens a session of its own;
    // lexavar.h states the rules.
    struct Handles {
        LexavarEngine* (*engineOpen)(const char*, const char*, const char*, char**) = nullptr;
        void (*engineClose)(LexavarEngine*) = nullptr;
        int (*engineContextModel)(const LexavarEngine*) = nullptr;
        void (*free)(void*) = nullptr;
        LexavarSession* (*sessionNew)(const LexavarEngine*) = nullptr;
        void (*sessionFree)(LexavarSession*) = nullptr;
        int (*setPrediction)(LexavarSession*, int) = nullptr;
        int (*setDisambiguation)(LexavarSession*, int) = nullptr;
        int (*segment)(LexavarSession*, const char*) = nullptr;
        int (*segmentFile)(LexavarSession*, const char*) = nullptr;
        int (*sentenceCount)(const LexavarSession*) = nullptr;
        int (*sentence)(LexavarSession*, int, int*) = nullptr;
        const char* (*sentenceText)(LexavarSession*, int) = nullptr;
        const char* (*word)(LexavarSession*, int) = nullptr;
        int (*big)(LexavarSession*, int) = nullptr;
        int (*analyseUnit)(LexavarSession*, int, int) = nullptr;
        int (*analyseWord)(LexavarSession*, const char*) = nullptr;
        int (*variantCount)(const LexavarSession*) = nullptr;
        const char* (*mainForm)(LexavarSession*, int) = nullptr;
        int (*attribute)(LexavarSession*, int, int) = nullptr;
        int (*isPredicted)(LexavarSession*, int) = nullptr;
        int (*chosenCount)(LexavarSession*, int) = nullptr;

        // True when every entry is bound.
        bool complete() const {
            return engineOpen && engineClose && engineContextModel && free && sessionNew &&
                   sessionFree && setPrediction && setDisambiguation && segment && segmentFile &&
                   sentenceCount && sentence && sentenceText && word && big && analyseUnit &&
                   analyseWord && variantCount && mainForm && attribute && isPredicted &&
                   chosenCount;
        }

        // Binds every entry through resolve(name) (a function returning the
        // entry's address or null); all null unless every one is found.
        template <typename Resolve>
        static Handles bind(Resolve&& resolve) {
            Handles h;
            auto get = [&](auto& slot, const char* name) {
                slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(resolve(name));
            };
            get(h.engineOpen, "lexavar_engine_open");
            get(h.engineClose, "lexavar_engine_close");
            get(h.engineContextModel, "lexavar_engine_context_model");
            get(h.free, "lexavar_free");
            get(h.sessionNew, "lexavar_session_new");
            get(h.sessionFree, "lexavar_session_free");
            get(h.setPrediction, "lexavar_set_prediction");
            get(h.setDisambiguation, "lexavar_set_disambiguation");
            get(h.segment, "lexavar_segment");
            get(h.segmentFile, "lexavar_segment_file");
            get(h.sentenceCount, "lexavar_sentence_count");
            get(h.sentence, "lexavar_sentence");
            get(h.sentenceText, "lexavar_sentence_text");
            get(h.word, "lexavar_word");
            get(h.big, "lexavar_big");
            get(h.analyseUnit, "lexavar_analyse_unit");
            get(h.analyseWord, "lexavar_analyse_word");
            get(h.variantCount, "lexavar_variant_count");
            get(h.mainForm, "lexavar_main_form");
            get(h.attribute, "lexavar_attribute");
            get(h.isPredicted, "lexavar_is_predicted");
            get(h.chosenCount, "lexavar_chosen_count");
            return h.complete() ? h : Handles{};
        }
    };
    Handles handles;

    // True when every entry above but the optional ones is bound.
    bool complete() const {
        return Start && GrafAnalysFile && GrafAnalys && GetColSents && GetSent && GetSentText &&
               GetWord && NormolWordByNom && NormolWord && GetMainForm && GetType;
    }

    // The table filled from a library linked into this program (tests and
    // tools that link Lexavar directly instead of loading it).
    static LexavarApi linked() {
        LexavarApi api;
        api.Start = &::Start;
        api.GrafAnalysFile = &::GrafAnalysFile;
        api.GrafAnalys = &::GrafAnalys;
        api.GetColSents = &::GetColSents;
        api.GetSent = &::GetSent;
        api.GetSentText = &::GetSentText;
        api.GetWord = &::GetWord;
        api.NormolWordByNom = &::NormolWordByNom;
        api.NormolWord = &::NormolWord;
        api.GetMainForm = &::GetMainForm;
        api.GetType = &::GetType;
        api.SetPrediction = &::SetPrediction;
        api.IsPredicted = &::IsPredicted;
        api.SetDisambiguation = &::SetDisambiguation;
        api.GetChosenCount = &::GetChosenCount;
        api.GetContextModel = &::GetContextModel;
        api.handles = Handles::bind([](const char* name) -> void* {
#define QUILLON_LEXAVAR_ENTRY(f)    \
    if (std::strcmp(name, #f) == 0) \
        return reinterpret_cast<void*>(&::f);
            QUILLON_LEXAVAR_ENTRY(lexavar_engine_open)
            QUILLON_LEXAVAR_ENTRY(lexavar_engine_close)
            QUILLON_LEXAVAR_ENTRY(lexavar_engine_context_model)
            QUILLON_LEXAVAR_ENTRY(lexavar_free)
            QUILLON_LEXAVAR_ENTRY(lexavar_session_new)
            QUILLON_LEXAVAR_ENTRY(lexavar_session_free)
            QUILLON_LEXAVAR_ENTRY(lexavar_set_prediction)
            QUILLON_LEXAVAR_ENTRY(lexavar_set_disambiguation)
            QUILLON_LEXAVAR_ENTRY(lexavar_segment)
            QUILLON_LEXAVAR_ENTRY(lexavar_segment_file)
            QUILLON_LEXAVAR_ENTRY(lexavar_sentence_count)
            QUILLON_LEXAVAR_ENTRY(lexavar_sentence)
            QUILLON_LEXAVAR_ENTRY(lexavar_sentence_text)
            QUILLON_LEXAVAR_ENTRY(lexavar_word)
            QUILLON_LEXAVAR_ENTRY(lexavar_big)
            QUILLON_LEXAVAR_ENTRY(lexavar_analyse_unit)
            QUILLON_LEXAVAR_ENTRY(lexavar_analyse_word)
            QUILLON_LEXAVAR_ENTRY(lexavar_variant_count)
            QUILLON_LEXAVAR_ENTRY(lexavar_main_form)
            QUILLON_LEXAVAR_ENTRY(lexavar_attribute)
            QUILLON_LEXAVAR_ENTRY(lexavar_is_predicted)
            QUILLON_LEXAVAR_ENTRY(lexavar_chosen_count)
#undef QUILLON_LEXAVAR_ENTRY
            return nullptr;
        });
        return api;
    }
};

}  // namespace quillon
