/*
 * Builds the tab panel that holds plot widgets and the button that saves the current one, and
 * fills it from a stored result. The constructor wires the button's click to saveCurrent, which
 * asks the workbench's file dialogs for a name, appends ".png" when the name has no suffix, and
 * hands the current widget to savePlot. setPlots is where tabs are replaced: it deletes every old
 * plot before adding the new ones. showResultPlots builds the two plots of a result and passes
 * them to setPlots.
 */
#include "plots/gui/PlotPanel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "plots/Charts.h"
#include "shell/FileDialogs.h"
#include "shell/Guarded.h"
#include "shell/Workbench.h"

namespace quillon::plots {

PlotPanel::PlotPanel(Workbench& workbench, QWidget* parent)
    : QWidget(parent),
      workbench_(workbench),
      tabs_(new QTabWidget(this)),
      save_(new QPushButton(QStringLiteral("Сохранить как…"), this)) {
    setObjectName(QStringLiteral("PlotPanel"));
    tabs_->setObjectName(QStringLiteral("PlotTabs"));
    save_->setObjectName(QStringLiteral("PlotSave"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(save_);
    layout->addLayout(row);
    // A click whose save fails, for example on a ".jpg" name, ends as one error message rather
    // than an exception leaving the slot, as the dialog test checks.
    connectGuarded(save_, &QPushButton::clicked, this, this, [this] { saveCurrent(); });
}

void PlotPanel::setPlots(const std::vector<QWidget*>& plots, const QStringList& tabTitles) {
    // removeTab does not delete the page, so the explicit delete is what frees each old plot;
    // taking it out of the tabs first keeps the tab widget from pointing at a deleted widget.
    while (tabs_->count() > 0) {
        QWidget* old = tabs_->widget(0);
        tabs_->removeTab(0);
        delete old;
    }
    // addTab reparents each plot into the tab widget, which is how the panel comes to own it; a
    // title missing from a shorter list becomes an empty label through QStringList::value.
    for (size_t i = 0; i < plots.size(); ++i)
        tabs_->addTab(plots[i], tabTitles.value(static_cast<qsizetype>(i)));
}

QWidget* PlotPanel::plot(int i) const {
    return tabs_->widget(i);
}

int PlotPanel::count() const {
    return tabs_->count();
}

void PlotPanel::saveCurrent() {
    QWidget* current = tabs_->currentWidget();
    if (!current)
        return;
    QString path = workbench_.fileDialogs().saveFileOfType(
        this, QStringLiteral("график.png"),
        QStringLiteral("Изображение PNG (*.png);;Рисунок SVG (*.svg)"));
    if (path.isEmpty())
        return;
    // A name typed without a suffix, such as "график", becomes "график.png"; any other suffix is
    // left as it is, and savePlot throws unless it is png or svg.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    savePlot(current, path);
}

void showResultPlots(PlotPanel& panel, const StoredResult& result) {
    // The rank-frequency curve always comes first, so it is tab 0 for both kinds of result.
    std::vector<QWidget*> plots{zipfChart(rankFrequency(result))};
    QStringList titles{QStringLiteral("Ранг – частота")};
    if (result.isVocabulary()) {
        plots.push_back(partOfSpeechChart(partOfSpeechShares(result.typeCodes)));
        titles << QStringLiteral("Части речи");
    } else {
        plots.push_back(spectrumChart(result.spectrum));
        titles << QStringLiteral("Частотный спектр");
    }
    panel.setPlots(plots, titles);
}

}  // namespace quillon::plots
