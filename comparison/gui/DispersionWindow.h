#pragma once
// "Распределение по текстам" of a category: how evenly each word of its texts
// spreads over them, and where one word occurs along each text.
//
// open() computes the category's dispersion table (comparison/Dispersion.h)
// as a command of the window's runner and, once it has ended well, shows the
// window. The window shows the table in its grid (DispersionGrid): the word,
// its part of speech, its frequency over the category, range, Juilland's D,
// Gries's DP and DPnorm, then its frequency in each text under the text's
// name. The count is in LabelCount, the texts taken and those left out for
// want of a vocabulary in LabelSummary. "Экспорт в CSV…" (ButtonCsv) writes
// the table as CSV (store/CsvExport.h) to the file chosen in the save dialog,
// by the runner.
//
// The dispersion plot: a click on a row puts its word into EditWord;
// ComboScope chooses the whole category or one of its texts; "Показать
// распределение" (ButtonPlot) reads the occurrences from the texts' token
// indexes by the runner and shows the plot in the window's plot panel
// (plots/gui/PlotPanel.h), whose "Сохранить как…" saves it as PNG or SVG. A
// text without a token index is named in the error message.
//
// While the runner runs a command, the window's commands are off
// (updateActionState). Errors are shown as messages (ErrorDisplay.h). The
// workbench and the runner must outlive the window. GUI thread only.

#include <QDialog>
#include <QStringList>
#include <vector>

#include "comparison/Dispersion.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;

namespace quillon {

class BackgroundRunner;
class Workbench;
namespace plots {
class PlotPanel;
}
namespace store {
class Store;
}

class DispersionModel;

class DispersionWindow : public QDialog {
    Q_OBJECT

  public:
    // Computes the dispersion of the category as a command of runner and then
    // opens a window (deleted on close) for it, a child of parent, in place
    // of one parent still has open on the same table. Returns false when the
    // runner refused to start (another command runs).
    static bool open(Workbench& workbench, BackgroundRunner& runner, int categoryId,
                     const QString& categoryName, QWidget* parent);

    // Shows the stored table of the computation out. Throws Error when it
    // cannot be read.
    DispersionWindow(Workbench& workbench, BackgroundRunner& runner, const QString& categoryName,
                     const dispersion::Outcome& out, QWidget* parent = nullptr);

    void updateActionState();
    const QString& table() const { return table_; }
    plots::PlotPanel& plotPanel() const { return *plotPanel_; }

    void gridClicked(const QModelIndex& index);
    void ButtonCsvClick();
    void ButtonPlotClick();

  private:
    store::Store& store();

    Workbench& workbench_;
    BackgroundRunner& runner_;
    QString table_;
    std::vector<dispersion::TextColumn> texts_;

    QLabel* LabelSummary = nullptr;
    QTableView* DispersionGrid = nullptr;
    QLabel* LabelCount = nullptr;
    QPushButton* ButtonCsv = nullptr;
    QLineEdit* EditWord = nullptr;
    QComboBox* ComboScope = nullptr;
    QPushButton* ButtonPlot = nullptr;
    plots::PlotPanel* plotPanel_ = nullptr;
    DispersionModel* model_ = nullptr;
};

}  // namespace quillon
