#pragma once
// The plots drawn: Qt Charts views (bars, log-log curve) and a painted heat
// map, each with a Russian title and axis labels and a tooltip giving the
// exact value under the mouse; laying any of them out offscreen and saving it
// to PNG or SVG. No window, panel or message box: the batch tool draws with
// these alone (the panel that shows them is gui/PlotPanel.h).
//
// The builders take the plain data of PlotData.h and return a new widget
// without parent unless one is given; the caller owns it. They need a
// QApplication and run on the GUI thread. Object names: "LetterChart",
// "HeatMap", "LengthChart", "ZipfChart", "SpectrumChart",
// "PartOfSpeechChart", "DispersionChart".
//
// No label is ever cut short: the category labels of the bar charts are drawn
// whole (QGraphicsSimpleTextItem children of the chart, marked with
// data(kCategoryLabelKey) = true, one per category in the axis' order), and
// where a category is too narrow for its label the labels alternate between
// two or more lanes, the chart making room for them.

#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "plots/DispersionPlot.h"
#include "plots/PlotData.h"

namespace quillon::plots {

inline constexpr int kCategoryLabelKey = 0x51;

QWidget* letterChart(const LetterBars& bars, QWidget* parent = nullptr);
QWidget* heatMapView(const HeatMap& map, QWidget* parent = nullptr);
QWidget* lengthChart(const LengthDistribution& lengths, QWidget* parent = nullptr);
// Log-log axes; the title carries the fitted exponent and R².
QWidget* zipfChart(const RankFrequency& curve, QWidget* parent = nullptr);
QWidget* spectrumChart(const Spectrum& spectrum, QWidget* parent = nullptr);
// Horizontal bars, the largest share on top, each named in full; the tooltip
// gives the name, the type code, the number of words and the share.
QWidget* partOfSpeechChart(const PartOfSpeechShares& shares, QWidget* parent = nullptr);

// Where the heat map draws its parts at a size, labelling in font (the legend
// in its bold): every label gets a rectangle its text fits, no two overlap
// (where a row or a column is too narrow for its label, the labels alternate
// between lanes), and the legend wraps to the width.
struct HeatMapLayout {
    QString legend;
    QRectF legendRect;
    QRectF axisTitleRect;  // "Позиция в слове", above the grid
    QRectF sideTitleRect;  // "Буква", written upwards
    QRectF grid;
    QStringList letters;                 // the map's letters, one per row
    std::vector<QRectF> letterLabels;    // per letter row
    std::vector<QRectF> positionLabels;  // per position: p + 1
};
HeatMapLayout heatMapLayout(const HeatMap& map, const QSizeF& size, const QFont& font);
// The layout a heat map view (heatMapView) is drawn with now; an empty layout
// for any other widget.
HeatMapLayout shownHeatMapLayout(const QWidget* heatMap);
// The dispersion plot of a word: one strip per text, as long as the text
// relative to the longest, with a mark at each occurrence and the text's name
// and number of occurrences beside it.
QWidget* dispersionChart(const std::vector<DispersionStrip>& strips, const QString& word,
                         QWidget* parent = nullptr);

// Writes the plot as it is laid out now to path: SVG for a name ending in
// ".svg", PNG for ".png" (case ignored). Throws quillon::Error for any other
// extension or when the file cannot be written.
void savePlot(QWidget* plot, const QString& path);

// Lays a plot out at size without putting it on screen, so that it can be
// saved from a program without a window.
void layOutOffscreen(QWidget* plot, QSize size = QSize(1000, 650));

}  // namespace quillon::plots
