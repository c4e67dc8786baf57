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

    // True when every entry above but the optional four is bound.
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
        return api;
    }
};

}  // namespace quillon
