#include "analysis/gui/AnalysisMenu.h"

#include <QAction>
#include <memory>

#include "analysis/Driver.h"
#include "analysis/gui/TForm8.h"
#include "shell/ErrorDisplay.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"

namespace quillon {

AnalysisMenu::AnalysisMenu(TForm2& form, TForm8& parameters)
    : QObject(&form), form_(form), parameters_(parameters) {
    connect(form.action("N12"), &QAction::triggered, this, &AnalysisMenu::N12Click);
    connect(form.action("N15"), &QAction::triggered, this, &AnalysisMenu::N15Click);
    connect(form.action("N5"), &QAction::triggered, this, &AnalysisMenu::N5Click);
    connect(form.action("N41"), &QAction::triggered, this, &AnalysisMenu::N41Click);
    connect(form.action("N42"), &QAction::triggered, this, &AnalysisMenu::N42Click);
    connect(form.action("N43"), &QAction::triggered, this, &AnalysisMenu::N43Click);
}

template <typename Command>
void AnalysisMenu::run(Command command) {
    Workbench& bench = form_.workbench();
    // "Угадывать незнакомые слова" holds for every analysis command, so
    // that the network of a single-step run agrees with its vocabulary.
    // So does "Снимать омонимию по контексту".
    const bool predict = parameters_.parameters().predict;
    const bool disambiguate = parameters_.parameters().disambiguate;
    // The job works on a snapshot of the session; what it builds there (the
    // vocabularies, kept for the next single step) becomes the window's once
    // it has ended, whether it ended well or not.
    auto session = std::make_shared<Session>(bench.session());
    auto vocabularyBuilt = std::make_shared<bool>(false);
    form_.runInBackground(
        [session, predict, disambiguate, command,
         vocabularyBuilt](BackgroundRunner::Context& context) {
            analysis::AnalysisDriver driver(context.lexavar.api(), context.store, *session,
                                            context.sink);
            driver.predictUnknownWords = predict;
            driver.disambiguate = disambiguate;
            driver.onVocabularyBuilt = [vocabularyBuilt] { *vocabularyBuilt = true; };
            command(driver);
        },
        [this, session, vocabularyBuilt](bool) {
            Session& shown = form_.workbench().session();
            shown.fullVocabulary = std::move(session->fullVocabulary);
            shown.networkVocabulary = std::move(session->networkVocabulary);
            if (*vocabularyBuilt) {
                form_.setVocabularyText(session->textId);
            }
        });
}

void AnalysisMenu::N12Click() {
    const analysis::AnalysisParameters parameters = parameters_.parameters();
    run([parameters](analysis::AnalysisDriver& d) { d.fullAnalysis(parameters); });
}

void AnalysisMenu::N15Click() {
    run([](analysis::AnalysisDriver& d) { d.vocabulary(); });
}

void AnalysisMenu::N5Click() {
    parameters_.show();
    parameters_.raise();
    parameters_.activateWindow();
}

void AnalysisMenu::N41Click() {
    run([](analysis::AnalysisDriver& d) { d.sentenceList(); });
}

void AnalysisMenu::N42Click() {
    run([](analysis::AnalysisDriver& d) { d.network(); });
}

void AnalysisMenu::N43Click() {
    run([](analysis::AnalysisDriver& d) { d.distribution(); });
}

}  // namespace quillon
