#pragma once
// The plots as widgets: Qt Charts views (bars, log-log curve) and a painted
// heat map, each with a Russian title and axis labels and a tooltip giving
// the exact value under the mouse; saving any of them to PNG or SVG; and a
// panel of tabs, one plot each, with "Сохранить как…".
//
// The builders take the plain data of PlotData.h and return a new widget
// without parent unless one is given; the caller owns it. They need a
// QApplication and run on the GUI thread. Object names: "LetterChart",
// "HeatMap", "LengthChart", "ZipfChart", "SpectrumChart",
// "PartOfSpeechChart".

#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

#include "plots/PlotData.h"

class QTabWidget;
class QPushButton;

namespace quillon {
class Workbench;
}

namespace quillon::plots {

QWidget* letterChart(const LetterBars& bars, QWidget* parent = nullptr);
QWidget* heatMapView(const HeatMap& map, QWidget* parent = nullptr);
QWidget* lengthChart(const LengthDistribution& lengths, QWidget* parent = nullptr);
// Log-log axes; the title carries the fitted exponent and R².
QWidget* zipfChart(const RankFrequency& curve, QWidget* parent = nullptr);
QWidget* spectrumChart(const Spectrum& spectrum, QWidget* parent = nullptr);
QWidget* partOfSpeechChart(const PartOfSpeechShares& shares, QWidget* parent = nullptr);

// Writes the plot as it is laid out now to path: SVG for a name ending in
// ".svg", PNG for ".png" (case ignored). Throws quillon::Error for any other
// extension or when the file cannot be written.
void savePlot(QWidget* plot, const QString& path);

// Lays a plot out at size without putting it on screen, so that it can be
// saved from a program without a window.
void layOutOffscreen(QWidget* plot, QSize size = QSize(1000, 650));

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

}  // namespace quillon::plots

namespace quillon::plots {

// Fills the panel with the plots of a stored result: the rank-frequency
// curve, then the part-of-speech shares for a vocabulary or the spectrum for
// a frequency distribution.
void showResultPlots(PlotPanel& panel, const StoredResult& result);

}  // namespace quillon::plots
