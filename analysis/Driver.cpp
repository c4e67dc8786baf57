#include "analysis/Driver.h"

#include "analysis/FrequencyDistribution.h"
#include "analysis/SentenceList.h"
#include "analysis/Support.h"
#include "analysis/TokenIndex.h"
#include "analysis/Vocabulary.h"
#include "store/TableSet.h"
#include "store/TextLock.h"

namespace quillon::analysis {
namespace {

// Switches the library's prediction on for its lifetime, when asked and
// available, and puts the previous setting back (also when a builder throws).
class PredictionScope {
  public:
    PredictionScope(const LexavarApi& api, bool on)
        : api_(api), active_(on && api.SetPrediction && api.IsPredicted) {
        if (active_) {
            previous_ = api_.SetPrediction(1);
        }
    }
    ~PredictionScope() {
        if (active_) {
            api_.SetPrediction(previous_);
        }
    }
    PredictionScope(const PredictionScope&) = delete;
    PredictionScope& operator=(const PredictionScope&) = delete;

  private:
    const LexavarApi& api_;
    bool active_;
    int previous_ = 0;
};

// Switches the library's choice of readings in context on for its lifetime,
// when asked and available, and puts the previous setting back (also when a
// builder throws). on() tells whether the choice is in effect; a library
// without its context model is left as it is, and the sink's log says why.
class DisambiguationScope {
  public:
    DisambiguationScope(const LexavarApi& api, bool wanted, CommandSink& sink)
        : api_(api), on_(wanted && api.disambiguationReady()) {
        if (on_) {
            previous_ = api_.SetDisambiguation(1);
        } else if (wanted) {
            sink.log(QStringLiteral("Омонимия не снимается: ") + api_.disambiguationProblem() +
                     QStringLiteral("; учитываются все разборы слов."));
        }
    }
    ~DisambiguationScope() {
        if (on_) {
            api_.SetDisambiguation(previous_);
        }
    }
    DisambiguationScope(const DisambiguationScope&) = delete;
    DisambiguationScope& operator=(const DisambiguationScope&) = delete;

    bool on() const { return on_; }

  private:
    const LexavarApi& api_;
    bool on_;
    int previous_ = 0;
};

// Held by every command for its whole run: no other analysis of the same
// text interleaves with it, and waits for the database tell the user. A
// failed command names in the log what it did not replace.
class CommandScope {
  public:
    CommandScope(store::Store& store, const Session& session, CommandSink& sink)
        : store_(store),
          notice_([&sink](const QString& line) {
              sink.status(line);
              sink.log(line);
          }),
          previous_(store.waitNotice()),
          lock_(store, session.textId, notice_) {
        store_.setWaitNotice(notice_);
    }
    ~CommandScope() { store_.setWaitNotice(previous_); }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

  private:
    store::Store& store_;
    std::function<void(const QString&)> notice_;
    std::function<void(const QString&)> previous_;
    store::TextLock lock_;
};

// Runs a command, logging the message of an Error before passing it on.
template <typename Command>
void logged(CommandSink& sink, Command command) {
    try {
        command();
    } catch (const Error& e) {
        sink.log(e.message());
        throw;
    }
}

}  // namespace

void AnalysisDriver::buildVocabulary(bool chosenReadingOnly, const ReadingNoted& onReading) {
    const bool predicting =
        predictUnknownWords && api_.SetPrediction != nullptr && api_.IsPredicted != nullptr;
    BuildVocabulary(api_, store_, session_, sink_, session_.textPath, predicting, chosenReadingOnly,
                    onReading);
    if (onVocabularyBuilt) {
        onVocabularyBuilt();
    }
}

PairsOptions AnalysisDriver::pairsOptionsFor(bool chosenReadingOnly) const {
    PairsOptions options = pairsOptions;
    options.chosenReadingOnly = chosenReadingOnly;
    return options;
}

void AnalysisDriver::fullAnalysis(const AnalysisParameters& parameters) {
    predictUnknownWords = predictUnknownWords || parameters.predict;
    disambiguate = disambiguate || parameters.disambiguate;
    const PredictionScope prediction(api_, predictUnknownWords);
    const CommandScope scope(store_, session_, sink_);
    logged(sink_, [&] {
        sink_.status(QStringLiteral("Идет анализ текста..."));
        const Stopwatch watch;
        const DisambiguationScope choice(api_, disambiguate, sink_);
        {
            // The text's tables of this run replace the earlier ones together,
            // at the end: a run that stops on the way leaves all the earlier
            // ones.
            store::TableSet run(store_);
            // Out of context the token index takes the readings of the word
            // units from the vocabulary's pass over the same text rather than
            // analysing them again.
            NotedReadings noted(api_);
            const bool noting = parameters.tokens && parameters.fullVocabulary && !choice.on();
            if (parameters.fullVocabulary) {
                buildVocabulary(choice.on(), noting ? noted.noter() : ReadingNoted());
            }
            if (parameters.sentences) {
                BuildSentenceList(api_, store_, session_, sink_, session_.textPath);
            }
            if (parameters.allPairs) {
                BuildPairsAndNetwork(api_, store_, session_, sink_, session_.textPath,
                                     pairsOptionsFor(choice.on()));
            }
            if (parameters.distribution) {
                BuildFrequencyDistribution(store_, session_, sink_);
            }
            if (parameters.tokens) {
                BuildTokenIndex(api_, store_, session_, sink_, session_.textPath,
                                noting ? &noted : nullptr);
            }
            run.commit();
        }
        // The lookup indexes of the token index, once it is in place (a set
        // this one joined places it later, and its owner indexes it).
        if (parameters.tokens && !store_.tableSet()) {
            indexTokenTable(store_, session_.textId);
        }
        sink_.log(QStringLiteral("АНАЛИЗ ЗАВЕРШЕН"));
        sink_.log(QStringLiteral("Общее время анализа: ") + watch.text());
        sink_.status(QStringLiteral("Анализ текста завершен."));
        sink_.progressReset(100);
    });
}

void AnalysisDriver::vocabulary() {
    const PredictionScope prediction(api_, predictUnknownWords);
    const CommandScope scope(store_, session_, sink_);
    logged(sink_, [&] {
        sink_.status(QStringLiteral("Идет создание словника..."));
        const Stopwatch watch;
        const DisambiguationScope choice(api_, disambiguate, sink_);
        buildVocabulary(choice.on());
        sink_.log(QStringLiteral("Общее время построения словника: ") + watch.text());
        sink_.status(QStringLiteral("Создание словника завершено."));
    });
}

void AnalysisDriver::sentenceList() {
    const CommandScope scope(store_, session_, sink_);
    logged(sink_, [&] {
        const Stopwatch watch;
        sink_.status(QStringLiteral("Идет построение списка предложений..."));
        BuildSentenceList(api_, store_, session_, sink_, session_.textPath);
        sink_.log(QStringLiteral("Общее время создания списка предложений: ") + watch.text());
        sink_.status(QStringLiteral("Построение списка предложений завершено."));
    });
}

void AnalysisDriver::network() {
    const PredictionScope prediction(api_, predictUnknownWords);
    const CommandScope scope(store_, session_, sink_);
    logged(sink_, [&] {
        sink_.status(QStringLiteral("Идет построение сети..."));
        const Stopwatch watch;
        const DisambiguationScope choice(api_, disambiguate, sink_);
        BuildPairsAndNetwork(api_, store_, session_, sink_, session_.textPath,
                             pairsOptionsFor(choice.on()));
        sink_.log(QStringLiteral("Общее время посроения сети: ") + watch.text());
        sink_.status(QStringLiteral("Построение сети завершено."));
    });
}

void AnalysisDriver::distribution() {
    const CommandScope scope(store_, session_, sink_);
    logged(sink_, [&] {
        sink_.status(QStringLiteral("Идет получение распределния частот..."));
        const Stopwatch watch;
        BuildFrequencyDistribution(store_, session_, sink_);
        sink_.log(QStringLiteral("Общее время получения распределения частот: ") + watch.text());
        sink_.status(QStringLiteral("Распределение частот получено."));
    });
}

}  // namespace quillon::analysis
