/*
 * Runs "Полный анализ" over every *.txt text under a chosen folder and files the results under one
 * category. The dialog does not block the main window. readFolder refreshes files_ and TextsLabel
 * whenever the folder text changes. updateActionState recomputes both buttons from files_, the
 * category text, the window's N44 action and the runner. N44Click reloads the categories from the
 * store before showing the dialog. StartButtonClick re-reads the folder, copies the session and
 * parameters into a FolderRun, and hands it to the window's background runner, whose lambda logs a
 * summary and then throws Cancelled or Error to report a stop or failures.
 */
#include "corpus/gui/FolderAnalysisDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "analysis/gui/TForm8.h"
#include "core/Error.h"
#include "corpus/FolderAnalysis.h"
#include "results/Categories.h"
#include "shell/ErrorDisplay.h"
#include "shell/FileDialogs.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon {

namespace {

// Sets the object name so controls can be looked up by name, as the tests do. It returns the same
// pointer so creation and naming fit in one assignment.
template <typename T>
T* named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

FolderAnalysisDialog::FolderAnalysisDialog(TForm2& form, TForm8& parameters)
    : QDialog(&form), form_(form), parameters_(parameters) {
    setObjectName(QStringLiteral("FolderAnalysisDialog"));
    setWindowTitle(QStringLiteral("Анализ папки"));
    setModal(false);

    FolderEdit = named(new QLineEdit(this), "FolderEdit");
    FolderButton = named(new QPushButton(QStringLiteral("Обзор…"), this), "FolderButton");
    TextsLabel = named(new QLabel(this), "TextsLabel");
    CategoryBox = named(new QComboBox(this), "CategoryBox");
    // The combo is editable so that a category that does not exist yet can be typed in.
    CategoryBox->setEditable(true);
    CategoryBox->setToolTip(
        QStringLiteral("Раздел, к которому подшиваются проанализированные тексты; новое имя "
                       "создает раздел"));
    StartButton = named(new QPushButton(QStringLiteral("Анализировать"), this), "StartButton");
    CloseButton = named(new QPushButton(QStringLiteral("Закрыть"), this), "CloseButton");
    StartButton->setDefault(true);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(FolderEdit, 1);
    folderRow->addWidget(FolderButton);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Папка:"), folderRow);
    fields->addRow(QString(), TextsLabel);
    fields->addRow(QStringLiteral("Раздел:"), CategoryBox);
    auto* note = new QLabel(
        QStringLiteral("Каждый текст (*.txt в папке и вложенных папках) проходит «Полный анализ» "
                       "с параметрами окна «Параметры анализа». «Отмена» останавливает анализ "
                       "после текущего текста; готовые тексты сохраняются."),
        this);
    note->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(StartButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addLayout(buttons);
    resize(520, sizeHint().height());

    connect(form.action("N44"), &QAction::triggered, this, &FolderAnalysisDialog::N44Click);
    connect(FolderButton, &QPushButton::clicked, this, &FolderAnalysisDialog::FolderButtonClick);
    connect(StartButton, &QPushButton::clicked, this, &FolderAnalysisDialog::StartButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::hide);
    connect(FolderEdit, &QLineEdit::textChanged, this, &FolderAnalysisDialog::readFolder);
    connect(CategoryBox, &QComboBox::currentTextChanged, this,
            &FolderAnalysisDialog::updateActionState);
    // Any command starting or ending on the runner refreshes the buttons, so Start and Browse
    // follow the runner even when another window's command is running.
    connect(&form.runner(), &BackgroundRunner::runningChanged, this,
            &FolderAnalysisDialog::updateActionState);
    // With an empty folder edit this shows the choose-a-folder prompt and leaves Start disabled.
    readFolder();
}

void FolderAnalysisDialog::updateActionState() {
    // The window's state of N44 holds the rest: no command runs, logged in,
    // a save path, a dictionary.
    StartButton->setEnabled(form_.action("N44")->isEnabled() && !files_.isEmpty() &&
                            !CategoryBox->currentText().trimmed().isEmpty());
    FolderButton->setEnabled(!form_.runner().running());
}

void FolderAnalysisDialog::N44Click() {
    form_.runGuarded([this] {
        // Clearing the combo and adding items changes its current text (the first item added
        // becomes current), so the typed name is saved here and restored after the list is
        // refilled.
        const QString typed = CategoryBox->currentText();
        CategoryBox->clear();
        store::Store& store = form_.workbench().requireStore();
        // A store without the categories table yields an empty list instead of a query on a
        // missing table.
        if (store.tableExists(store::schema::kCategories)) {
            for (const categories::Category& category : categories::list(store)) {
                CategoryBox->addItem(category.name);
            }
        }
        CategoryBox->setEditText(typed);
    });
    show();
    raise();
    activateWindow();
    updateActionState();
}

void FolderAnalysisDialog::FolderButtonClick() {
    const QString folder = form_.workbench().fileDialogs().chooseFolder(this, FolderEdit->text());
    if (!folder.isEmpty()) {
        FolderEdit->setText(QDir::toNativeSeparators(folder));
    }
}

void FolderAnalysisDialog::readFolder() {
    // Cleared first so that a blank, empty, missing or unreadable folder leaves nothing to start.
    files_.clear();
    const QString folder = FolderEdit->text().trimmed();
    if (folder.isEmpty()) {
        TextsLabel->setText(QStringLiteral("Выберите папку с текстами"));
    } else {
        try {
            files_ = corpus::textFilesUnder(folder);
            TextsLabel->setText(QStringLiteral("Текстов в папке: %1").arg(files_.size()));
            // The folder's name is offered as the category unless the user
            // has named one.
            const QString current = CategoryBox->currentText().trimmed();
            // Example: with the category blank, choosing folder corpus offers "corpus"; choosing
            // folder one next replaces it with "one", since it still equals the offer; once the
            // user has typed "Корпус", later folders leave it alone.
            if (current.isEmpty() || current == offeredCategory_) {
                offeredCategory_ = QDir(folder).dirName();
                CategoryBox->setEditText(offeredCategory_);
            }
        } catch (const Error& e) {
            // textFilesUnder throws for a folder with no texts, a missing one or an unreadable
            // one; the reason replaces the count, and files_ stays empty.
            TextsLabel->setText(e.message());
        }
    }
    updateActionState();
}

void FolderAnalysisDialog::StartButtonClick() {
    // This also recomputes Start's enabled state, which the next check relies on.
    readFolder();  // the folder may have changed since it was chosen
    // Start's enabled state folds in a blank category, a running command and a disabled N44.
    if (files_.isEmpty() || !StartButton->isEnabled()) {
        return;
    }
    const Session& session = form_.workbench().session();
    corpus::FolderRun run;
    run.files = files_;
    run.category = CategoryBox->currentText().trimmed();
    // A user id that is not a number becomes 0.
    run.userId = session.userId.toInt();
    // The run is a snapshot taken on this thread; the worker lambda captures it by value and
    // touches neither the dialog nor the live session.
    run.base = session;
    // The texts' own fields are each text's; the window's vocabularies and
    // results stay the window's.
    run.base.fullVocabulary.clear();
    run.base.networkVocabulary.clear();
    run.base.browsedResults.clear();
    run.parameters = parameters_.parameters();
    hide();
    form_.runInBackground([run](BackgroundRunner::Context& context) {
        context.lexavar.requireUsable();
        const corpus::FolderReport report =
            corpus::analyseFolder(context.lexavar.api(), context.store, run, context.sink);
        // The summary is logged before the outcome is decided, so it appears even for a stopped or
        // partly failed run.
        for (const QString& line : corpus::summaryLines(report)) {
            context.sink.log(line);
        }
        // Texts finished before the stop stay stored; only the outcome is reported as a
        // cancellation.
        if (report.stopped) {
            throw Cancelled();
        }
        context.sink.status(QStringLiteral("Анализ папки завершен: проанализировано %1 из %2")
                                .arg(report.done())
                                .arg(report.texts.size()));
        // Example: 4 texts with 1 failing give the status "3 из 4" and then an error naming "1 из
        // 4".
        if (report.failed() > 0) {
            throw Error(QStringLiteral("Анализ папки: не удалось проанализировать текстов: %1 из "
                                       "%2. Причины названы в журнале анализа.")
                            .arg(report.failed())
                            .arg(report.texts.size()));
        }
    });
}

}  // namespace quillon
