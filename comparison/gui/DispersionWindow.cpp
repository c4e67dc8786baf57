/*
 * Shows a category's stored dispersion table in a non-modal dialog and plots where one word occurs
 * along the category's texts. open runs the computation on the BackgroundRunner and, on success,
 * builds the window on the GUI thread, closing an older sibling for the same table first. The
 * window stacks the grid, the CSV button and the plot controls above a plot panel in a vertical
 * splitter. Export and plotting each go to the runner: the worker captures only values, and the
 * completion callback applies the result. Both buttons are off while the runner is busy.
 */
#include "comparison/gui/DispersionWindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "core/Error.h"
#include "plots/Charts.h"
#include "plots/DispersionPlot.h"
#include "plots/gui/PlotPanel.h"
#include "shell/BackgroundRunner.h"
#include "shell/Controls.h"
#include "shell/ErrorDisplay.h"
#include "shell/FileDialogs.h"
#include "shell/Guarded.h"
#include "shell/Workbench.h"
#include "store/CsvExport.h"
#include "store/RowsModel.h"

namespace quillon {

// The dispersion grid: a text's column is headed by the text's name.
class DispersionModel : public store::RowsModel {
  public:
    using store::RowsModel::RowsModel;
    // Text columns used to rename headers; they are filled before the table is set.
    std::vector<dispersion::TextColumn> texts;

    // The base model's tooltip for a column holds its stored column name. When that name matches a
    // text's column, ignoring case, the header shows the text's name instead; other columns keep
    // the base header.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString column =
                store::RowsModel::headerData(section, orientation, Qt::ToolTipRole).toString();
            for (const dispersion::TextColumn& text : texts) {
                if (text.column.compare(column, Qt::CaseInsensitive) == 0) {
                    return text.name;
                }
            }
        }
        return store::RowsModel::headerData(section, orientation, role);
    }
};

namespace {

// Label of the scope entry whose data is -1, which ButtonPlotClick reads as every text.
const QString kWholeCategory = QStringLiteral("Весь раздел");

}  // namespace

bool DispersionWindow::open(Workbench& workbench, BackgroundRunner& runner, int categoryId,
                            const QString& categoryName, QWidget* parent) {
    // Shared so the worker, which runs off the GUI thread, can fill it and the completion callback
    // can read it after the worker has ended.
    auto out = std::make_shared<dispersion::Outcome>();
    return runner.start(
        [out, categoryId](BackgroundRunner::Context& context) {
            *out = dispersion::compute(context.store, categoryId, context.sink);
        },
        [&workbench, &runner, out, categoryName, parent](bool ok) {
            // A failed or refused computation opens nothing; only ok leads to a window.
            if (!ok) {
                return;
            }
            runGuarded(parent, [&] {
                // A window still open on the table computed again shows what
                // it was: it gives way to the new one.
                if (parent) {
                    // Only direct children of parent are searched, so a window for the same table
                    // under another parent stays open.
                    for (auto* old : parent->findChildren<DispersionWindow*>(
                             QString(), Qt::FindDirectChildrenOnly)) {
                        if (old->table() == out->table) {
                            old->close();
                            old->deleteLater();
                        }
                    }
                }
                // The constructor reads the text columns from the store and can throw; runGuarded
                // reports that instead of letting it escape the callback.
                auto* window = new DispersionWindow(workbench, runner, categoryName, *out, parent);
                window->setAttribute(Qt::WA_DeleteOnClose);
                window->show();
            });
        });
}

DispersionWindow::DispersionWindow(Workbench& workbench, BackgroundRunner& runner,
                                   const QString& categoryName, const dispersion::Outcome& out,
                                   QWidget* parent)
    : QDialog(parent), workbench_(workbench), runner_(runner), table_(out.table) {
    setObjectName(QStringLiteral("DispersionWindow"));
    setWindowTitle(QStringLiteral("Распределение по текстам: ") + categoryName.trimmed());
    setModal(false);
    // An open dispersion window alone does not keep the application running.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Read first because the summary, the header names and the scope list all use it.
    texts_ = dispersion::textColumns(store(), table_);
    QString summary =
        QStringLiteral("Раздел «%1»: текстов %2").arg(categoryName.trimmed()).arg(texts_.size());
    if (!out.skipped.isEmpty()) {
        summary +=
            QStringLiteral("; без словника, не учтены: ") + out.skipped.join(QStringLiteral(", "));
    }
    LabelSummary = bold(named(new QLabel(summary, this), "LabelSummary"));
    LabelSummary->setWordWrap(true);

    model_ = new DispersionModel(this);
    // Set before setTable so the headers already find the text names when the table loads.
    model_->texts = texts_;
    model_->setTable(store(), table_);
    DispersionGrid = named(new QTableView(this), "DispersionGrid");
    DispersionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DispersionGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DispersionGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DispersionGrid->verticalHeader()->setDefaultSectionSize(20);
    DispersionGrid->setModel(model_);
    LabelCount = bold(named(
        new QLabel(QStringLiteral("Количество записей: %1").arg(out.rows), this), "LabelCount"));
    ButtonCsv = bold(named(new QPushButton(QStringLiteral("Экспорт в CSV…"), this), "ButtonCsv"));

    EditWord = named(new QLineEdit(this), "EditWord");
    EditWord->setPlaceholderText(QStringLiteral("слово"));
    ComboScope = named(new QComboBox(this), "ComboScope");
    // The whole category comes first with data -1; each text follows with its id as data.
    ComboScope->addItem(kWholeCategory, -1);
    for (const dispersion::TextColumn& text : texts_) {
        ComboScope->addItem(text.name, text.textId);
    }
    ButtonPlot =
        bold(named(new QPushButton(QStringLiteral("Показать распределение"), this), "ButtonPlot"));
    plotPanel_ = new plots::PlotPanel(workbench_, this);

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(LabelSummary);
    topLayout->addWidget(DispersionGrid, 1);
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(LabelCount, 1);
    tableRow->addWidget(ButtonCsv);
    topLayout->addLayout(tableRow);
    auto* plotRow = new QHBoxLayout;
    plotRow->addWidget(new QLabel(QStringLiteral("Слово:"), this));
    plotRow->addWidget(EditWord, 1);
    plotRow->addWidget(new QLabel(QStringLiteral("Тексты:"), this));
    plotRow->addWidget(ComboScope, 1);
    plotRow->addWidget(ButtonPlot);
    topLayout->addLayout(plotRow);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(top);
    splitter->addWidget(plotPanel_);
    // The table and the plot share the height; neither can be hidden away.
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // These are starting heights only; the equal stretch factors split later resizing evenly.
    splitter->setSizes({400, 360});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    resize(1000, 760);

    connect(DispersionGrid, &QTableView::clicked, this, &DispersionWindow::gridClicked);
    // The buttons and Enter go through connectGuarded, so errors in their handlers are shown as
    // messages.
    connectGuarded(ButtonCsv, &QPushButton::clicked, this, this, [this] { ButtonCsvClick(); });
    connectGuarded(ButtonPlot, &QPushButton::clicked, this, this, [this] { ButtonPlotClick(); });
    connectGuarded(EditWord, &QLineEdit::returnPressed, this, this, [this] { ButtonPlotClick(); });
    // Each change in the runner's state re-evaluates the buttons; the direct call below sets their
    // first state.
    connect(&runner_, &BackgroundRunner::runningChanged, this,
            &DispersionWindow::updateActionState);
    updateActionState();
}

store::Store& DispersionWindow::store() {
    // The workbench's store is fetched on each use rather than kept in the window.
    return workbench_.requireStore();
}

void DispersionWindow::updateActionState() {
    const bool idle = !runner_.running();
    ButtonCsv->setEnabled(idle);
    ButtonPlot->setEnabled(idle);
}

void DispersionWindow::gridClicked(const QModelIndex& index) {
    if (index.isValid()) {
        // Reads the row's word column by name, so a click on any cell of the row picks its word.
        EditWord->setText(model_->value(index.row(), QStringLiteral("word")).toString().trimmed());
    }
}

void DispersionWindow::ButtonCsvClick() {
    QString path = workbench_.fileDialogs().saveFileOfType(this, table_ + QStringLiteral(".csv"),
                                                           QStringLiteral("Таблица CSV (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    // A name without an extension gets .csv: out becomes out.csv, while out.txt is kept as chosen.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".csv");
    }
    runner_.start(
        [table = table_, path](BackgroundRunner::Context& context) {
            context.sink.status(QStringLiteral("Экспорт в CSV: ") + path);
            store::exportCsv(context.store, table, path, &context.sink);
        },
        [this](bool ok) {
            if (ok) {
                // Only a finished export shows the confirmation; a failure adds nothing here.
                messages().information(this, QStringLiteral("Файл успешно создан!"));
            }
        });
}

void DispersionWindow::ButtonPlotClick() {
    const QString word = EditWord->text().trimmed();
    if (word.isEmpty()) {
        messages().information(this, QStringLiteral("Введите слово."));
        return;
    }
    std::vector<int> ids;
    // A negative scope takes every text of the category; otherwise only the text with that id. Ids
    // keep the order of texts_.
    const int chosen = ComboScope->currentData().toInt();
    for (const dispersion::TextColumn& text : texts_) {
        if (chosen < 0 || text.textId == chosen) {
            ids.push_back(text.textId);
        }
    }
    // Filled by the worker and read by the completion callback, like the Outcome in open.
    auto strips = std::make_shared<std::vector<plots::DispersionStrip>>();
    runner_.start(
        [strips, ids, word](BackgroundRunner::Context& context) {
            context.sink.status(QStringLiteral("Распределение слова «%1»").arg(word));
            *strips = plots::dispersionStrips(context.store, ids, word);
        },
        [this, strips, word](bool ok) {
            if (!ok) {
                return;
            }
            runGuarded(this, [&] {
                // One chart, paired with one title that holds the word in guillemets.
                plotPanel_->setPlots({plots::dispersionChart(*strips, word)},
                                     {QStringLiteral("«%1»").arg(word)});
            });
        });
}

}  // namespace quillon
