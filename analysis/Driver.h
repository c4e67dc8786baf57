#pragma once
// The analysis commands: "Полный анализ" with the builders its parameters
// choose, and the four single-step commands. Each sets its status texts, times
// itself and writes its timing line to the log. The forms only wire menu items
// to these; quillon-batch runs the full analysis the same way.

#include <functional>

#include "analysis/PairsNetwork.h"
#include "analysis/Vocabulary.h"
#include "core/CommandSink.h"
#include "core/LexavarApi.h"
#include "core/Session.h"
#include "store/Store.h"

namespace quillon::analysis {

// The check boxes of "Параметры анализа".
struct AnalysisParameters {
    bool fullVocabulary = true;  // "Полный словник": build the vocabulary
    bool networkVocabulary = true;  // "Словник для связей слов": kept, steers nothing
    bool sentences = true;     // "Список предложений": build the sentence list
    bool allPairs = true;      // "Все связи слов": build the pairs and network
    bool pairs = true;         // "Связи слов": only coupled with allPairs
    bool distribution = true;  // "Распределение частот": build the distribution
    // "Угадывать незнакомые слова": the library predicts the readings of
    // words its dictionary lacks for the run (unchecked by default).
    bool predict = false;
    // "Снимать омонимию по контексту": the library chooses each word's
    // reading in context, and each word unit counts with that reading only
    // (unchecked by default).
    bool disambiguate = false;
    // "Индекс словоупотреблений": build the token index (unchecked by
    // default).
    bool tokens = false;

    // Every box unchecked.
    static AnalysisParameters none() {
        return {false, false, false, false, false, false, false, false};
    }
};

// Runs the commands on the session's current text (text path and id). The
// references must outlive the driver. A builder's Error leaves the command at
// once: later builders, the timing line and the final status are skipped.
class AnalysisDriver {
  public:
    AnalysisDriver(const LexavarApi& api, store::Store& store, Session& session, CommandSink& sink)
        : api_(api), store_(store), session_(session), sink_(sink) {}

    // Called at the end of every successful vocabulary build (the main window
    // enables "Построить сеть" and "Получить распределение частот" there).
    std::function<void()> onVocabularyBuilt;
    // Options of the pairs-and-network builder (diagnostics file, flushing).
    PairsOptions pairsOptions;
    // When set, each command runs with the library's prediction of unknown
    // words switched on (and restores the library's setting after it); the
    // vocabulary log then says how many of its words were predicted. Unset,
    // the library is left as it is and every result is as without
    // prediction. Has no effect with a library that cannot predict.
    bool predictUnknownWords = false;
    // When set, each command that segments the text runs with the library's
    // choice of readings in context switched on (and restores the library's
    // setting after it), and each word unit counts with its chosen reading
    // only: once in both vocabularies, with the log line "Омонимия снята: N
    // слов из M", and once among the pairs (collectVocabulary, PairsOptions).
    // Unset, or with a library that cannot choose, every reading counts as
    // before. A library that does not switch the choice on (its model is
    // missing) is told in the log, and the command counts every reading.
    bool disambiguate = false;

    // "Полный анализ"; parameters.predict or predictUnknownWords switch
    // prediction on, parameters.disambiguate or disambiguate the choice of
    // readings in context. Every table it builds replaces the text's earlier one at
    // the end of the run, all of them in one transaction (store/TableSet.h);
    // the single-step commands below each replace their own table.
    void fullAnalysis(const AnalysisParameters& parameters);
    void vocabulary();    // "Получить словник"
    void sentenceList();  // "Получить список предложений"
    void network();       // "Построить сеть"
    void distribution();  // "Получить распределение частот"

  private:
    void buildVocabulary(bool chosenReadingOnly, const ReadingNoted& onReading = {});
    // pairsOptions, with each unit's chosen reading only or every reading.
    PairsOptions pairsOptionsFor(bool chosenReadingOnly) const;

    const LexavarApi& api_;
    store::Store& store_;
    Session& session_;
    CommandSink& sink_;
};

}  // namespace quillon::analysis
