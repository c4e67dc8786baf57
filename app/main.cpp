// Quillon's composition root: the application, the workbench (store, Lexavar
// binding, session, seams), then the windows in their order (the main window
// first, the dialogs after it), then the panels and menus that put themselves
// into the main window; only the main window is shown.

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "analysis/gui/AnalysisMenu.h"
#include "analysis/gui/TForm8.h"
#include "search/gui/SearchPanel.h"

#include "core/Error.h"
#include "core/QtTranslations.h"
#include "corpus/gui/FolderAnalysisDialog.h"
#include "letters/gui/LettersPanel.h"
#include "operations/gui/TForm11.h"
#include "results/gui/ResultsPanel.h"
#include "results/gui/TForm12.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    // Qt's dialogs in Russian whatever the system language (without the
    // translations installed they stay English and everything else works).
    quillon::installQtTranslations(app);
    try {
        quillon::Workbench workbench;
        quillon::TForm2 form2(workbench);
        quillon::TForm8 form8(&form2);
        form8.setDisambiguationProblem(workbench.disambiguationProblem());
        quillon::TForm12 form12(workbench, &form2);
        QObject::connect(&form2, &quillon::TForm2::categoriesRequested, &form12,
                         &quillon::TForm12::showFor);
        // The operations dialog (with its properties dialog) opens for the
        // open result: "Операции" of the results panel calls showForOpenResult.
        quillon::TForm11 form11(workbench, form2.runner(), &form2);

        new quillon::LettersPanel(form2);                       // owned by the window
        new quillon::SearchPanel(form2);                        // owned by the window
        auto* resultsPanel = new quillon::ResultsPanel(form2);  // owned by the window
        QObject::connect(resultsPanel, &quillon::ResultsPanel::operationsRequested, &form11,
                         &quillon::TForm11::showForOpenResult);
        quillon::AnalysisMenu analysisMenu(form2, form8);
        new quillon::FolderAnalysisDialog(form2, form8);  // owned by the window

        form2.show();
        return QApplication::exec();
    } catch (const quillon::Error& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Quillon"), error.message());
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Quillon"),
                              QString::fromLocal8Bit(error.what()));
    }
    return 1;
}
