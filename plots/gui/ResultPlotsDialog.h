#pragma once
// "Графики" of a stored result: a window with the plots of a vocabulary
// (kinds 0, 1: rank-frequency with the Zipf fit, parts of speech) or of a
// frequency distribution (kind 7: rank-frequency, spectrum), each of which
// can be saved as PNG or SVG.
//
// The constructor reads the result and throws quillon::Error when it cannot
// (no database, no such result, a kind without plots, a database failure);
// nothing is shown then. The workbench must outlive the window.

#include <QDialog>

namespace quillon {
class Workbench;
namespace plots {
class PlotPanel;
}

class ResultPlotsDialog : public QDialog {
    Q_OBJECT

  public:
    ResultPlotsDialog(Workbench& workbench, int resultId, QWidget* parent = nullptr);

    plots::PlotPanel& panel() const { return *panel_; }

  private:
    plots::PlotPanel* panel_;
};

}  // namespace quillon
