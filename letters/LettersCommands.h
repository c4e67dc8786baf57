#pragma once
// The three letter-statistics commands as the Statistics menu and the
// combination field run them, without widgets: they read the session's text
// path and letters file names, fill the statistics areas, report to the
// status line and write the letters files. The window's handlers and
// quillon-batch both call these, so both write the same bytes.
//
// Errors are thrown as quillon::Error and end the command where they occur;
// whatever was already shown stays: an unreadable text for the positional
// statistics or the search ("Ошибка открытия файла"), a text without letters
// for the positional statistics (NoLettersError, "Ошибка"), a letters file
// that cannot be written (the message names it; the status line keeps its
// "in progress" text).

#include <QLocale>
#include <QString>
#include <optional>

#include "LetterFrequency.h"
#include "PositionalFrequency.h"
#include "StatisticsView.h"
#include "core/CommandSink.h"
#include "core/LexavarApi.h"
#include "core/Session.h"

namespace quillon::letters {

class LettersCommands {
  public:
    // All references must outlive the object.
    LettersCommands(Session& session, const LexavarApi& api, StatisticsView& view,
                    CommandSink& sink, QLocale locale = QLocale::system());

    // Letter frequencies of the text into the areas and letters file 1. A
    // text that cannot be opened is announced ("Ошибка открытия файла!") and
    // counts as empty.
    void letterFrequency();

    // Positional statistics of the text into the areas and letters file 2.
    void positionalFrequency();

    // One search for the text of the combination field. The first search since
    // the text was chosen or viewed clears the areas and writes the header
    // lines. Returns false when the string is empty or holds a character a
    // search may not contain (a line "Ошибка: " and the reason is added,
    // nothing is counted or written).
    bool searchCombination(const QString& combination);

    // The table the last letter frequencies / positional statistics command
    // showed (plots are drawn from it). Each command first drops its table,
    // so one that fails before showing leaves nothing; one that fails only
    // in writing its letters file keeps the table it showed.
    const std::optional<FrequencyTable>& lastFrequencies() const { return lastFrequencies_; }
    const std::optional<PositionalTable>& lastPositions() const { return lastPositions_; }

  private:
    // Shows the screen lines in both areas, writes the saved lines with the
    // saved-to line to the letters file (throws Error naming the file when it
    // cannot be written) and then shows the saved-to line too.
    void showAndSave(const AreaLines& shown, AreaLines saved, const QString& file);

    Session& session_;
    const LexavarApi& api_;
    StatisticsView& view_;
    CommandSink& sink_;
    QLocale locale_;
    std::optional<FrequencyTable> lastFrequencies_;
    std::optional<PositionalTable> lastPositions_;
};

}  // namespace quillon::letters
