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

#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

#include "plots/DispersionPlot.h"
#include "plots/PlotData.h"

namespace quillon::plots {

QWidget* letterChart(const LetterBars& bars, QWidget* parent = nullptr);
QWidget* heatMapView(const HeatMap& map, QWidget* parent = nullptr);
QWidget* lengthChart(const LengthDistribution& lengths, QWidget* parent = nullptr);
// Log-log axes; the title carries the fitted exponent and R².
QWidget* zipfChart(const RankFrequency& curve, QWidget* parent = nullptr);
QWidget* spectrumChart(const Spectrum& spectrum, QWidget* parent = nullptr);
QWidget* partOfSpeechChart(const PartOfSpeechShares& shares, QWidget* parent = nullptr);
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
