/*
 * Opens a window for one stored result. The result is loaded first, so a failure throws before the
 * panel is made; then the window is titled with the kind's display name and the table, and
 * showResultPlots fills the panel.
 */
#include "plots/gui/ResultPlotsDialog.h"

#include <QVBoxLayout>

#include "plots/Charts.h"
#include "plots/PlotData.h"
#include "plots/gui/PlotPanel.h"
#include "shell/Workbench.h"
#include "store/Schema.h"

namespace quillon {

ResultPlotsDialog::ResultPlotsDialog(Workbench& workbench, int resultId, QWidget* parent)
    : QDialog(parent) {
    const plots::StoredResult result = plots::loadResult(workbench.requireStore(), resultId);
    setObjectName(QStringLiteral("ResultPlots"));
    setWindowTitle(QStringLiteral("Графики: ") + store::kindDisplayName(result.kind) +
                   QStringLiteral(" ") + result.table);
    panel_ = new plots::PlotPanel(workbench, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel_);
    plots::showResultPlots(*panel_, result);
    resize(900, 640);
}

}  // namespace quillon
