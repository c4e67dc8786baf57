#pragma once
// A panel of tabs, one plot each (Charts.h), with "Сохранить как…".

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "plots/PlotData.h"

class QTabWidget;
class QPushButton;

namespace quillon {
class Workbench;
}

namespace quillon::plots {

// Tabs of plots ("PlotTabs") and a "Сохранить как…" button ("PlotSave")
// that saves the current tab through the workbench's file dialogs (PNG or
// SVG by the name chosen, PNG for a name without extension; an error is
// shown as a message). The workbench
// must outlive the panel.
class PlotPanel : public QWidget {
    Q_OBJECT

  public:
    explicit PlotPanel(Workbench& workbench, QWidget* parent = nullptr);

    // Replaces the plots (deleting the old ones); the panel owns the new
    // ones. tabTitles[i] names plots[i].
    void setPlots(const std::vector<QWidget*>& plots, const QStringList& tabTitles);
    // The plot in tab i, or null.
    QWidget* plot(int i) const;
    int count() const;

    // Asks for a file name and saves the current plot; throws Error when it
    // cannot be written.
    void saveCurrent();

  private:
    Workbench& workbench_;
    QTabWidget* tabs_;
    QPushButton* save_;
};

// Fills the panel with the plots of a stored result: the rank-frequency
// curve, then the part-of-speech shares for a vocabulary or the spectrum for
// a frequency distribution.
void showResultPlots(PlotPanel& panel, const StoredResult& result);

}  // namespace quillon::plots
