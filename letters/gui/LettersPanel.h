#pragma once
// The statistics panel of the main window: the output area RichEdit1, the
// message area RichEdit2, and in the left column the combination field Edit3
// with its button Button12. It puts itself into the window as the panel of
// the statistics mode and wires the Statistics menu items N37, N38, N39 and
// Button12 to the letter commands. Every handler runs through the window's
// error display, so an error is shown as a message and the rest of the
// command is skipped. "Посмотреть" (TForm2::textViewed) shows the text in
// RichEdit1. Enter in Edit3 runs "Найти". "Печать" (N13) is enabled only while
// the letters file it prints exists: file 1 after the counts, file 3 after
// the combination search. The two counts and the combination search run in
// the background (TForm2::runInBackground): their areas fill as they go, in
// order with the status line, and "Печать" is offered once they have ended
// well.
// Beside RichEdit1 the plots of the last command appear ("PlotPanel"): the
// letter frequencies after N37, the heat map of letters by position and the
// word lengths after N38; other commands hide them. RichEdit1 uses a
// monospaced font so that the tables' columns line up.
//
// Create it with new: the window owns it (and its column controls) and it
// lives as long as the window.

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace quillon {
class TForm2;
class Workbench;
namespace plots {
class PlotPanel;
}
namespace letters {
class LettersCommands;
class StatisticsView;
}  // namespace letters

class LettersPanel : public QWidget {
    Q_OBJECT

  public:
    explicit LettersPanel(TForm2& form);
    ~LettersPanel() override;

  public slots:
    void N37Click();  // Расчет частот
    void N38Click();  // Расчет частот букв по позициям
    void N39Click();  // Встречаемость произвольной комбинации
    void Button12Click();  // Найти

  private:
    void hideCombinationField();
    // Runs letterFrequency or positionalFrequency in the background.
    void runCount(void (letters::LettersCommands::*count)(),
                  void (LettersPanel::*showPlots)(const letters::LettersCommands&));
    // Makes "Печать" of the Statistics menu print letters file `file` (1 or
    // 3), enabled only while that file exists.
    void offerPrinting(int file);
    void showText(const QString& text);
    void showFrequencyPlots(const letters::LettersCommands& commands);
    void showPositionPlots(const letters::LettersCommands& commands);

    TForm2& form_;
    Workbench& workbench_;
    QTextEdit* RichEdit1 = nullptr;   // statistics output (read-only)
    QTextEdit* RichEdit2 = nullptr;   // statistics messages (read-only)
    QLabel* Edit3Label = nullptr;     // "Комбинация букв:"
    QLineEdit* Edit3 = nullptr;       // letter combination
    QPushButton* Button12 = nullptr;  // Найти (combination)
    plots::PlotPanel* plots_ = nullptr;
    std::unique_ptr<letters::StatisticsView> view_;
};

}  // namespace quillon
