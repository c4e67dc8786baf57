/*
 * Builds and drives the Results mode panel. Three grids walk from categories to texts to
 * registered results, and a fourth grid or a read-only text box shows the chosen result above the
 * action buttons. Clicks reach the database through browser(), which rebuilds the ResultsBrowser
 * and empties all four models whenever the workbench's store has changed. Each handler runs its
 * work through guarded. File writing runs on the form's background runner with the runner's own
 * store. Buttons are disabled while a run is going, and readAgain refreshes the shown lists when
 * it finishes.
 */
#include "results/gui/ResultsPanel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "comparison/gui/DispersionWindow.h"
#include "core/CommandSink.h"
#include "core/Session.h"
#include "measures/Collocations.h"
#include "picture/gui/GraphExportDialog.h"
#include "picture/gui/NetworkWindow.h"
#include "plots/gui/ResultPlotsDialog.h"
#include "results/ResultExport.h"
#include "results/ResultsBrowser.h"
#include "results/gui/CsvExportAction.h"
#include "shell/Controls.h"
#include "shell/ErrorDisplay.h"
#include "shell/FileDialogs.h"
#include "shell/Printing.h"
#include "shell/Workbench.h"
#include "store/RowsModel.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon {

namespace {

QLabel* boldLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = bold(new QLabel(caption, parent));
    label->setObjectName(name);
    return label;
}

QPushButton* boldButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = bold(new QPushButton(caption, parent));
    button->setObjectName(name);
    // Every action button starts hidden; the result grid click shows the general ones and picks
    // the kind-dependent ones.
    button->hide();
    return button;
}

// Read-only grids that select one whole row, so a click stands for the row of the clicked cell.
QTableView* grid(const QString& name, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(20);
    return view;
}

}  // namespace

ResultsPanel::ResultsPanel(TForm2& form) : form_(form), workbench_(form.workbench()) {
    setObjectName(QStringLiteral("Results"));
    // Arial at 13 pixels, which the child widgets inherit.
    QFont panelFont(QStringLiteral("Arial"));
    panelFont.setPixelSize(13);
    setFont(panelFont);

    Label4 = boldLabel(QStringLiteral("Label4"), QStringLiteral("Список разделов"), this);
    ListOfCategories = grid(QStringLiteral("ListOfCategories"), this);
    Label1 =
        boldLabel(QStringLiteral("Label1"), QStringLiteral("Список обработанных текстов"), this);
    ListOfTexts = grid(QStringLiteral("ListOfTexts"), this);
    Label3 =
        boldLabel(QStringLiteral("Label3"), QStringLiteral("Доступные результаты обработки"), this);
    ListOfResults = grid(QStringLiteral("ListOfResults"), this);
    Label10 = boldLabel(QStringLiteral("Label10"), QString(), this);
    DBGrid1 = grid(QStringLiteral("DBGrid1"), this);
    // The result grid alone allows several selected rows, which Ctrl+Del deletes together.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RichEdit5 = new QPlainTextEdit(this);
    RichEdit5->setObjectName(QStringLiteral("RichEdit5"));
    RichEdit5->setReadOnly(true);
    RichEdit5->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button16 = boldButton(QStringLiteral("Button16"), QStringLiteral("Операции"), this);
    Button23 = boldButton(QStringLiteral("Button23"), QStringLiteral("Создать файл"), this);
    Button25 = boldButton(QStringLiteral("Button25"), QStringLiteral("Печать"), this);
    PlotsButton = boldButton(QStringLiteral("PlotsButton"), QStringLiteral("Графики"), this);
    ButtonCsv = boldButton(QStringLiteral("ButtonCsv"), QStringLiteral("Экспорт в CSV…"), this);
    ButtonCollocations =
        boldButton(QStringLiteral("ButtonCollocations"), QStringLiteral("Меры связи"), this);
    ButtonPicture =
        boldButton(QStringLiteral("ButtonPicture"), QStringLiteral("Картина сети"), this);
    ButtonGraph = boldButton(QStringLiteral("ButtonGraph"), QStringLiteral("Экспорт графа…"), this);
    ButtonDispersion = boldButton(QStringLiteral("ButtonDispersion"),
                                  QStringLiteral("Распределение по текстам"), this);

    // The models are children of the panel and live as long as it does; browser() clears them but
    // never replaces them.
    categories_ = new store::RowsModel(this);
    texts_ = new store::RowsModel(this);
    results_ = new store::RowsModel(this);
    table_ = new store::RowsModel(this);
    ListOfCategories->setModel(categories_);
    ListOfTexts->setModel(texts_);
    ListOfResults->setModel(results_);
    DBGrid1->setModel(table_);
    ListOfTexts->horizontalHeader()->setStretchLastSection(true);
    ListOfResults->horizontalHeader()->setStretchLastSection(true);

    // At first only the category list shows; each click reveals the next list.
    Label1->hide();
    ListOfTexts->hide();
    Label3->hide();
    ListOfResults->hide();
    DBGrid1->hide();
    RichEdit5->hide();

    auto* lists = new QVBoxLayout;
    // The dispersion button sits right under the category list it acts on.
    for (QWidget* w : std::initializer_list<QWidget*>{Label4, ListOfCategories, ButtonDispersion,
                                                      Label1, ListOfTexts, Label3, ListOfResults}) {
        lists->addWidget(w);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button23);
    buttons->addWidget(ButtonCsv);
    buttons->addWidget(Button25);
    buttons->addWidget(Button16);
    buttons->addWidget(PlotsButton);
    buttons->addWidget(ButtonCollocations);
    buttons->addWidget(ButtonPicture);
    buttons->addWidget(ButtonGraph);
    buttons->addStretch();
    auto* shown = new QVBoxLayout;
    shown->addWidget(Label10);
    shown->addWidget(DBGrid1, 1);
    shown->addWidget(RichEdit5, 1);
    shown->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(shown, 2);

    connect(ListOfCategories, &QTableView::clicked, this, &ResultsPanel::ListOfCategoriesCellClick);
    connect(ListOfTexts, &QTableView::clicked, this, &ResultsPanel::ListOfTextsCellClick);
    connect(ListOfResults, &QTableView::clicked, this, &ResultsPanel::ListOfResultsCellClick);
    connect(Button23, &QPushButton::clicked, this, &ResultsPanel::Button23Click);
    connect(Button25, &QPushButton::clicked, this, &ResultsPanel::Button25Click);
    connect(Button16, &QPushButton::clicked, this, &ResultsPanel::Button16Click);
    connect(PlotsButton, &QPushButton::clicked, this, &ResultsPanel::PlotsButtonClick);
    connect(ButtonCsv, &QPushButton::clicked, this, &ResultsPanel::ButtonCsvClick);
    connect(ButtonCollocations, &QPushButton::clicked, this,
            &ResultsPanel::ButtonCollocationsClick);
    connect(ButtonPicture, &QPushButton::clicked, this, &ResultsPanel::ButtonPictureClick);
    connect(ButtonDispersion, &QPushButton::clicked, this, &ResultsPanel::ButtonDispersionClick);
    connect(ButtonGraph, &QPushButton::clicked, this, &ResultsPanel::ButtonGraphClick);
    DBGrid1->installEventFilter(this);

    // What a background run wrote (a new analysis, a measures table, a union)
    // shows at once.
    connect(&form.runner(), &BackgroundRunner::finished, this, &ResultsPanel::readAgain);
    connect(&form.runner(), &BackgroundRunner::runningChanged, this,
            &ResultsPanel::updateActionState);
    connect(&form, &TForm2::savePathChosen, this, &ResultsPanel::updateActionState);
    updateActionState();
    form.setModePanel(TForm2::Mode::Results, this);
    // Only the Results mode triggers a reload; each entry reads the categories again.
    connect(&form, &TForm2::modeEntered, this, [this](TForm2::Mode mode) {
        if (mode == TForm2::Mode::Results) {
            modeEntered();
        }
    });
}

ResultsPanel::~ResultsPanel() = default;

void ResultsPanel::guarded(const std::function<void()>& command) {
    runGuarded(this, command);
}

// The store is compared by address on every call. A different store gives a new browser, empties
// every grid and clears resultShown_, so no rows or CSV action of the old database remain.
browse::ResultsBrowser& ResultsPanel::browser() {
    store::Store& store = workbench_.requireStore();
    if (!browser_ || browserStore_ != &store) {
        browser_ = std::make_unique<browse::ResultsBrowser>(store, workbench_.session());
        categories_->clear();
        texts_->clear();
        results_->clear();
        table_->clear();
        resultShown_ = false;
        browserStore_ = &store;
        updateActionState();
    }
    return *browser_;
}

void ResultsPanel::modeEntered() {
    guarded([this] {
        browser().showCategories(*categories_);
        ListOfCategories->setColumnWidth(0, 30);
        ListOfCategories->setColumnWidth(1, 100);
    });
}

void ResultsPanel::updateActionState() {
    // The export button also needs a chosen save path, since it writes to the kind's export file;
    // CSV needs a result on show.
    const bool idle = !form_.runner().running();
    Button23->setEnabled(idle && workbench_.session().savePathChosen);
    ButtonCsv->setEnabled(idle && resultShown_);
    for (QPushButton* button : {Button16, Button25, PlotsButton, ButtonCollocations, ButtonPicture,
                                ButtonGraph, ButtonDispersion}) {
        button->setEnabled(idle);
    }
}

void ResultsPanel::readAgain() {
    // Without a browser, or after the store changed, nothing is read; the next click's call to
    // browser() rebuilds everything.
    if (!browser_ || browserStore_ != workbench_.store()) {
        return;
    }
    guarded([this] {
        categories_->refresh();
        texts_->refresh();
        results_->refresh();
        if (!table_->table().isEmpty()) {
            // A shown table that no longer exists is cleared instead of read again.
            if (workbench_.requireStore().tableExists(table_->table())) {
                table_->refresh();
            } else {
                table_->clear();
            }
        }
    });
}

void ResultsPanel::ListOfCategoriesCellClick(const QModelIndex& index) {
    guarded([this, index] {
        // By the row's id: names may repeat, and the row of the texts filed
        // under no category has none of its own.
        const int id = categories_->value(index.row(), QStringLiteral("id")).toInt();
        // The id and the trimmed name are kept for the dispersion button, which works on the
        // category clicked last.
        categoryId_ = id;
        categoryName_ =
            categories_->value(index.row(), QStringLiteral("name")).toString().trimmed();
        // The unfiled row has no category id of its own, so the button is hidden there.
        ButtonDispersion->setVisible(id != browse::kUnfiled);
        browser().showTexts(*texts_, id);
        ListOfTexts->show();
        Label1->show();
    });
}

void ResultsPanel::ListOfTextsCellClick(const QModelIndex& index) {
    guarded([this, index] {
        // chooseText also sets the session's current text and browsed results, which chooseResult
        // later searches by name.
        const int textId =
            browser().chooseText(texts_->value(index.row(), QStringLiteral("name")).toString());
        browser().showResultNames(*results_, textId);
        ListOfResults->show();
        Label3->show();
    });
}

void ResultsPanel::ListOfResultsCellClick(const QModelIndex& index) {
    guarded([this, index] {
        // The grid shows unless the sentence box is the one on show.
        DBGrid1->setVisible(RichEdit5->isHidden());
        Button16->show();
        Button23->show();
        Button25->show();
        ButtonCsv->show();
        // Usable once the chosen result is on show.
        resultShown_ = false;
        updateActionState();

        // If chooseResult throws, resultShown_ stays false and the CSV button stays disabled.
        const browse::ShownResult shown = browser().chooseResult(
            results_->value(index.row(), QStringLiteral("result_table")).toString());
        // Read after chooseResult, which sets the open result for the clicked name.
        const int kind = workbench_.session().openResult.typeId;
        PlotsButton->setVisible(kind == 0 || kind == 1 || kind == 7);
        if (shown.sentences) {
            RichEdit5->setPlainText(shown.lines.join(QLatin1Char('\n')));
            DBGrid1->hide();
            RichEdit5->show();
        } else {
            browse::showTable(*table_, workbench_.requireStore(), shown.table);
            DBGrid1->show();
            RichEdit5->hide();
        }
        // shownRows_ keeps the count until deleteSelectedRows or showCollocations replaces it.
        shownRows_ = shown.rows;
        Label10->setText(browse::recordCountText(shown.rows));
        resultShown_ = true;
        updateActionState();
        ButtonCollocations->setVisible(kind == store::KindPares || kind == store::KindNetwork);
        ButtonPicture->setVisible(kind == store::KindPares || kind == store::KindNetwork);
        ButtonGraph->setVisible(kind == store::KindPares || kind == store::KindNetwork);
    });
}

void ResultsPanel::ButtonPictureClick() {
    guarded(
        [this] { NetworkWindow::open(form_, workbench_.session().openResult.textId, {}, this); });
}

void ResultsPanel::ButtonDispersionClick() {
    guarded([this] {
        if (categoryId_ != browse::kUnfiled) {
            DispersionWindow::open(workbench_, form_.runner(), categoryId_, categoryName_, this);
        }
    });
}

void ResultsPanel::ButtonGraphClick() {
    guarded([this] {
        // One dialog at a time, for the text of the result on show.
        const int textId = workbench_.session().openResult.textId;
        // A dialog for another text is closed only when it is not writing. One still writing is
        // raised again instead, whatever text is now on show.
        if (graphDialog_ && graphDialog_->textId() != textId && !graphDialog_->writing()) {
            graphDialog_->close();
            graphDialog_ = nullptr;
        }
        if (!graphDialog_) {
            graphDialog_ = new GraphExportDialog(form_, textId, this);
            graphDialog_->setAttribute(Qt::WA_DeleteOnClose);
        }
        // Raising and activating bring an existing dialog to the front as well as a new one.
        graphDialog_->show();
        graphDialog_->raise();
        graphDialog_->activateWindow();
    });
}

void ResultsPanel::ButtonCollocationsClick() {
    // The table is counted in the background the first time; then shown.
    const int textId = workbench_.session().openResult.textId;
    // textId is taken at the click, so the callback shows that text's measures even if another
    // result is opened before the counting ends.
    whenMeasuresStored(form_, textId, this, [this, textId] { showCollocations(textId); });
}

void ResultsPanel::writeFileInBackground(BackgroundRunner::Command command) {
    // The success message appears only when the background command finished without error.
    form_.runInBackground(std::move(command), [this](bool ok) {
        if (ok) {
            messages().information(this, QStringLiteral("Файл успешно создан!"));
        }
    });
}

// Shows the measures table in the result grid without changing shownTable_ or the session's open
// result.
void ResultsPanel::showCollocations(int textId) {
    const QString table = collocations::tableName(textId);
    browse::showTable(*table_, workbench_.requireStore(), table);
    DBGrid1->show();
    RichEdit5->hide();
    shownRows_ =
        workbench_.requireStore().queryInt(QStringLiteral("SELECT count(*) FROM ") + table);
    Label10->setText(browse::recordCountText(shownRows_));
}

void ResultsPanel::Button23Click() {
    guarded([this] {
        const Session& session = workbench_.session();
        // The table is checked on the GUI thread, so a missing table fails at once. Table and path
        // are copied into the command, which runs later with context.store.
        const QString table =
            browse::checkedTable(workbench_.requireStore(), browser().shownTable());
        const QString path = session.OutputFileForType(session.openResult.typeId);
        writeFileInBackground([table, path](BackgroundRunner::Context& context) {
            browse::exportTable(context.store, table, path, context.sink);
        });
    });
}

void ResultsPanel::ButtonCsvClick() {
    guarded([this] {
        const std::optional<CsvExportJob> job =
            chooseResultCsv(this, workbench_, workbench_.session().openResult);
        if (!job) {
            return;
        }
        // The job is copied into the command, so it outlives this handler.
        writeFileInBackground([job = *job](BackgroundRunner::Context& context) {
            writeResultCsv(context.store, job, context.sink);
        });
    });
}

void ResultsPanel::Button25Click() {
    guarded([this] {
        const QString table =
            browse::checkedTable(workbench_.requireStore(), browser().shownTable());
        // Straight to the print dialog: the file written on the way is the
        // export file (or a temporary one), nothing the user has to confirm.
        const QString path = browser().printFile();
        // Printing waits for the file: it runs in the completion, only on success. It goes through
        // guarded again because the outer guarded call has already returned.
        form_.runInBackground(
            [table, path](BackgroundRunner::Context& context) {
                browse::exportTable(context.store, table, path, context.sink);
            },
            [this, path](bool ok) {
                if (ok) {
                    guarded(
                        [this, path] { printTextFile(&form_, workbench_.fileDialogs(), path); });
                }
            });
    });
}

void ResultsPanel::Button16Click() {
    emit operationsRequested();
}

void ResultsPanel::PlotsButtonClick() {
    guarded([this] {
        auto* plots = new ResultPlotsDialog(workbench_, workbench_.session().openResult.id, this);
        // Each click opens a new dialog, which deletes itself when closed.
        plots->setAttribute(Qt::WA_DeleteOnClose);
        plots->show();
    });
}

bool ResultsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl+Del is consumed; every other key reaches the grid.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            guarded([this] { deleteSelectedRows(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A hidden grid may still hold the model of an earlier table, so nothing is deleted from it.
void ResultsPanel::deleteSelectedRows() {
    // The grid only reads while a command runs in the background.
    if (!table_ || DBGrid1->isHidden() || form_.runner().running()) {
        return;
    }
    // Selected rows come first. With no selection the current cell's row is used, and with neither
    // nothing happens.
    QList<int> rows;
    for (const QModelIndex& index : DBGrid1->selectionModel()->selectedRows()) {
        rows << index.row();
    }
    if (rows.isEmpty() && DBGrid1->currentIndex().isValid()) {
        rows << DBGrid1->currentIndex().row();
    }
    if (rows.isEmpty()) {
        return;
    }
    const QString question = rows.size() == 1 ? QStringLiteral("Удалить запись?")
                                              : QStringLiteral("Удалить все выбранные записи?");
    // Nothing is deleted unless the user confirms; a single row gets the singular question.
    if (!messages().question(this, question)) {
        return;
    }
    // After the delete, the shown table is counted again so the record count matches the database.
    table_->deleteRows(rows);
    shownRows_ = workbench_.requireStore().queryInt(QStringLiteral("SELECT COUNT(*) FROM ") +
                                                    browser().shownTable() + QLatin1Char(';'));
    Label10->setText(browse::recordCountText(shownRows_));
}

}  // namespace quillon
