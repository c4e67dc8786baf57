/*
 * Builds the search mode's panel and drives the word search from it. The constructor lays out the
 * text list, a tab widget holding the example area beside the concordance and n-gram tabs, the
 * connections grid and the companions grid, and wires the user's handlers through connectGuarded.
 * A click in the text list hands the text's id to the concordance and n-gram tabs, asks whether
 * the picture is available, and queues prepareIndexes on the runner. "Найти" runs the search, the
 * no-examples reason and the companions on the runner into a shared Found, which showFound puts on
 * screen. showFound also sets searchedText_, searchedWord_ and pictureWord_, which the companion
 * double click and the picture button read later.
 */
#include "search/gui/SearchPanel.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "concordance/Concordance.h"
#include "concordance/gui/ConcordanceTabs.h"
#include "core/Error.h"
#include "measures/Collocations.h"
#include "picture/gui/NetworkWindow.h"
#include "search/WordSearch.h"
#include "shell/Controls.h"
#include "shell/ErrorDisplay.h"
#include "shell/Guarded.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"
#include "store/Store.h"

namespace quillon {

namespace {

QLabel* boldLabel(QWidget* parent, const QString& text, const char* name) {
    return bold(named(new QLabel(text, parent), name));
}

QPushButton* boldButton(QWidget* parent, const QString& text, const char* name) {
    return bold(named(new QPushButton(text, parent), name));
}

// A read-only grid: cells cannot be edited and a click selects one whole row. The column count
// comes from the number of titles, and the last column stretches to the grid's width.
QTableWidget* grid(QWidget* parent, const QStringList& titles, const char* name) {
    auto* table = named(new QTableWidget(0, static_cast<int>(titles.size()), parent), name);
    table->setHorizontalHeaderLabels(titles);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// A column of the panel: its title, its area, and the area's button (if any)
// at the right below it.
QVBoxLayout* column(QLabel* title, QWidget* area, QPushButton* button) {
    // The area gets stretch 1, so it takes the column's spare height while the title and the
    // button row keep their size. The leading stretch in the button row pushes the button to the
    // right edge.
    auto* layout = new QVBoxLayout;
    layout->addWidget(title);
    layout->addWidget(area, 1);
    if (button) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(button);
        layout->addLayout(row);
    }
    return layout;
}

}  // namespace

SearchPanel::SearchPanel(TForm2& form) : form_(form), workbench_(form.workbench()) {
    setObjectName(QStringLiteral("Search"));
    Label9 = boldLabel(this, QStringLiteral(" "), "Label9");
    Label9->setWordWrap(true);  // a long text name does not widen the list
    DBGrid4 = grid(this, {QStringLiteral("№"), QStringLiteral("Текст")}, "DBGrid4");
    Label7 = boldLabel(this, QStringLiteral("Примеры употребления:"), "Label7");
    Button3 = boldButton(this, QStringLiteral("Сохранить в файл"), "Button3");
    RichEdit6 = textArea(this, "RichEdit6", false);
    Label8 = boldLabel(this, QStringLiteral("Связи слова:"), "Label8");
    Button4 = boldButton(this, QStringLiteral("Сохранить в файл"), "Button4");
    DBGrid3 = grid(this, {QStringLiteral("Слово")}, "DBGrid3");
    // The eight titles fix the column indices that showFound fills: 0 the other word, 1 to 5 the
    // measures, 6 f(xy), 7 the weight.
    Companions = grid(this,
                      {QStringLiteral("Слово"), QStringLiteral("logDice"), QStringLiteral("MI"),
                       QStringLiteral("t"), QStringLiteral("G²"), QStringLiteral("Жаккар"),
                       QStringLiteral("f(xy)"), QStringLiteral("Вес")},
                      "Companions");
    Companions->setSortingEnabled(true);
    Companions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* companionsLabel = boldLabel(this, QStringLiteral("Меры связи:"), "LabelCompanions");

    // The text list shows the whole id and as much of the name as fits.
    DBGrid4->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    DBGrid4->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch factors 2 (text list), 5 (tabs), 2 (connections) and 4 (companions) share the width.
    // The tabs join the layout later, at index 1, once the concordance and n-gram tabs exist.
    layout->addLayout(column(Label9, DBGrid4, nullptr), 2);
    // The usage examples share their place with the concordance and the
    // n-grams of the token index.
    Tabs = named(new QTabWidget(this), "Tabs");
    auto* examples = new QWidget(Tabs);
    QVBoxLayout* examplesColumn = column(Label7, RichEdit6, Button3);
    // Inserted at index 1, between the title Label7 and RichEdit6. It stays hidden until showFound
    // has a reason to show.
    ExamplesReason = named(new QLabel(examples), "ExamplesReason");
    ExamplesReason->setWordWrap(true);
    ExamplesReason->hide();
    examplesColumn->insertWidget(1, ExamplesReason);
    examples->setLayout(examplesColumn);
    Tabs->addTab(examples, QStringLiteral("Примеры"));
    QVBoxLayout* connectionsColumn = column(Label8, DBGrid3, Button4);
    // The picture button goes below the connections' save button, right-aligned.
    ButtonPicture = boldButton(this, QStringLiteral("Картина сети"), "ButtonPicture");
    connectionsColumn->addWidget(ButtonPicture, 0, Qt::AlignRight);
    layout->addLayout(connectionsColumn, 2);
    layout->addLayout(column(companionsLabel, Companions, nullptr), 4);

    // The word field and its button stand in the window's left column.
    Edit1 = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    Button6 = form.findChild<QPushButton*>(QStringLiteral("Button6"));
    if (!Edit1 || !Button6) {
        throw Error(QStringLiteral("В главном окне нет поля поиска слова"));
    }
    QFont wordFont(QStringLiteral("Arial"));
    wordFont.setBold(true);
    Edit1->setFont(wordFont);
    Concordance = new ConcordanceTab(form, Edit1, Tabs);
    Tabs->addTab(Concordance, QStringLiteral("Конкорданс"));
    NGrams = new NGramsTab(form, Tabs);
    Tabs->addTab(NGrams, QStringLiteral("N-граммы"));
    layout->insertWidget(1, Tabs, 5);

    form.setModePanel(TForm2::Mode::Search, this);
    // Each handler is wrapped by connectGuarded with the form as the display's parent, so an Error
    // thrown inside a handler reaches the window's error display instead of leaving the slot.
    const auto wire = [this](auto* sender, auto signal, void (SearchPanel::*handler)()) {
        connectGuarded(sender, signal, this, &form_, [this, handler] { (this->*handler)(); });
    };
    wire(DBGrid4, &QTableWidget::cellClicked, &SearchPanel::DBGrid4CellClick);
    wire(Button6, &QPushButton::clicked, &SearchPanel::Button6Click);
    // Return in the word field does the same as the "Найти" button.
    wire(Edit1, &QLineEdit::returnPressed, &SearchPanel::Button6Click);
    wire(Button3, &QPushButton::clicked, &SearchPanel::Button3Click);
    wire(Button4, &QPushButton::clicked, &SearchPanel::Button4Click);
    wire(Companions, &QTableWidget::cellDoubleClicked, &SearchPanel::CompanionsDoubleClick);
    wire(ButtonPicture, &QPushButton::clicked, &SearchPanel::ButtonPictureClick);
    // The list is reloaded on every entry into the search mode, so texts analysed since the last
    // visit appear. listTexts can throw, hence runGuarded.
    connect(&form, &TForm2::modeEntered, this, [this](TForm2::Mode mode) {
        if (mode == TForm2::Mode::Search) {
            runGuarded(&form_, [this] { loadTexts(); });
        }
    });
    // A new save path and a start or end of a runner command both re-derive the buttons' enabled
    // state; the call below sets the initial state.
    connect(&form, &TForm2::savePathChosen, this, &SearchPanel::updateActionState);
    connect(&form.runner(), &BackgroundRunner::runningChanged, this,
            &SearchPanel::updateActionState);
    updateActionState();
}

SearchPanel::~SearchPanel() = default;

void SearchPanel::updateActionState() {
    // While the runner runs a command, all three buttons are disabled. The two save buttons also
    // need a chosen save path; the picture button also needs pictureAvailable_.
    const bool idle = !form_.runner().running();
    const bool saving = idle && workbench_.session().savePathChosen;
    Button3->setEnabled(saving);
    Button4->setEnabled(saving);
    ButtonPicture->setEnabled(idle && pictureAvailable_);
}

void SearchPanel::loadTexts() {
    const std::vector<search::TextEntry> texts = search::listTexts(workbench_.requireStore());
    // Setting the count to 0 first deletes every old item, so no row of the previous list survives
    // the resize.
    DBGrid4->setRowCount(0);
    DBGrid4->setRowCount(static_cast<int>(texts.size()));
    for (int row = 0; row < static_cast<int>(texts.size()); ++row) {
        const search::TextEntry& text = texts[static_cast<size_t>(row)];
        DBGrid4->setItem(row, 0, new QTableWidgetItem(QString::number(text.id)));
        DBGrid4->setItem(row, 1, new QTableWidgetItem(text.name.trimmed()));
    }
    // The concordance and n-gram tabs reload their own text choices each time the list is
    // reloaded.
    Concordance->reloadScopes();
    NGrams->reloadScopes();
}

void SearchPanel::DBGrid4CellClick() {
    // The wrapped handler drops the signal's row and column, so the row is read from currentRow.
    const int row = DBGrid4->currentRow();
    // currentRow is -1 when no row is current; an item can also be missing.
    if (row < 0 || !DBGrid4->item(row, 1)) {
        return;
    }
    Label9->setText(QStringLiteral("Поиск по тексту: ") + DBGrid4->item(row, 1)->text());
    Edit1->show();
    Button6->show();
    if (auto* label = form_.findChild<QLabel*>(QStringLiteral("Edit1Label"))) {
        label->show();
    }
    // Picture state is reset before the new text is checked, so the button cannot open the
    // previous text's word; updateActionState runs again once collocations::available has
    // answered.
    pictureWord_.clear();
    pictureAvailable_ = false;
    updateActionState();
    if (const QTableWidgetItem* id = DBGrid4->item(row, 0)) {
        Concordance->setText(id->text().toInt(), DBGrid4->item(row, 1)->text());
        NGrams->setText(id->text().toInt(), DBGrid4->item(row, 1)->text());
        pictureAvailable_ = collocations::available(workbench_.requireStore(), id->text().toInt());
        updateActionState();
        // The text's lookup indexes are made ahead of its searches, as quiet
        // work of the runner (a search started meanwhile waits for them).
        form_.runner().prepare([textId = id->text().toInt()](BackgroundRunner::Context& context) {
            search::prepareIndexes(context.store, textId);
        });
    }
}

// What a search found on the worker, shown once it has ended.
struct SearchPanel::Found {
    // A copy of the text id, so the worker never reads the grid.
    int textId = 0;
    search::SearchOutcome outcome;
    std::vector<collocations::Row> companions;
    // Empty when the search failed, found examples, or whyNoExamples gave no reason; showFound
    // hides the reason label when it is empty.
    QString noExamples;  // why there are no examples, when there is a reason
};

void SearchPanel::Button6Click() {
    const int row = DBGrid4->currentRow();
    if (row < 0 || !DBGrid4->item(row, 0)) {
        return;  // no text chosen: the button is not shown then
    }
    // Both are required here, before any work is queued; the worker itself uses the context's
    // library and store.
    workbench_.requireDictionary();
    workbench_.requireStore();
    const int textId = DBGrid4->item(row, 0)->text().toInt();
    const QString typed = Edit1->text();
    // Cleared at once, so the previous examples do not linger while the search runs.
    RichEdit6->clear();

    // The search, and the measures table on the first search of the text,
    // run in the background; the areas are filled once they have ended.
    auto found = std::make_shared<Found>();
    found->textId = textId;
    form_.runInBackground(
        [found, typed](BackgroundRunner::Context& context) {
            search::SearchOptions options;
            // Needed for the bold forms: without markForms the FormSpan lists stay empty and
            // showFound prints plain sentences.
            options.markForms = true;
            found->outcome = search::runSearch(context.lexavar.api(), context.store, context.sink,
                                               found->textId, typed, options);
            const search::SearchOutcome& outcome = found->outcome;
            // The reason is only looked up for a search that succeeded with no examples; a failed
            // search shows unavailableMessage instead.
            if (!outcome.failed && outcome.examples.empty()) {
                found->noExamples = concordance::whyNoExamples(
                    context.store, found->textId, typed, outcome.searchWord, outcome.inDictionary);
            }
            if (!outcome.failed && !outcome.searchWord.isEmpty()) {
                // On the text's first search this builds the measures table, reporting through the
                // runner's sink, before the companions are read from it.
                collocations::ensure(context.store, found->textId, &context.sink);
                found->companions =
                    collocations::companions(context.store, found->textId, outcome.searchWord);
            }
        },
        [this, found](bool ok) {
            // When the run does not end ok, nothing is shown and the example area stays cleared.
            if (ok) {
                showFound(*found);
            }
        });
}

void SearchPanel::showFound(const Found& found) {
    const search::SearchOutcome& outcome = found.outcome;
    // Each example is one line followed by an empty one; the forms of the
    // word are bold (the saved file is plain text).
    RichEdit6->clear();
    QTextCursor cursor(RichEdit6->document());
    const QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bool first = true;
    // Spans must be ascending and must not overlap, since at only moves forward. Example: "Мама
    // мыла раму." with the span {0, 4} inserts "" plain, "Мама" bold, then " мыла раму." plain.
    for (const search::Example& example : outcome.examples) {
        if (!first) {
            // Every example after the first opens a block after the previous example's trailing
            // empty block. Two examples give the blocks s1, "", s2, "", which is what exampleLines
            // reads back.
            cursor.insertBlock(QTextBlockFormat(), plain);
        }
        first = false;
        int at = 0;
        for (const search::FormSpan& span : example.forms) {
            cursor.insertText(example.sentence.mid(at, span.start - at), plain);
            cursor.insertText(example.sentence.mid(span.start, span.length), bold);
            at = span.start + span.length;
        }
        cursor.insertText(example.sentence.mid(at), plain);
        cursor.insertBlock(QTextBlockFormat(), plain);
    }
    // Without this, text typed after the last bold form would continue in bold.
    RichEdit6->setCurrentCharFormat(plain);
    RichEdit6->moveCursor(QTextCursor::Start);
    ExamplesReason->setText(found.noExamples);
    ExamplesReason->setVisible(!found.noExamples.isEmpty());

    DBGrid3->setRowCount(0);
    DBGrid3->setRowCount(static_cast<int>(outcome.connections.size()));
    for (int r = 0; r < outcome.connections.size(); ++r) {
        DBGrid3->setItem(r, 0, new QTableWidgetItem(outcome.connections[r]));
    }

    // The companions by their measures, logDice first.
    Companions->setSortingEnabled(false);
    Companions->setRowCount(0);
    // Set even for a failed search. pictureWord_ stays empty when the search failed or the library
    // had no reading, so the picture then opens with no focus word.
    searchedText_ = found.textId;
    searchedWord_ = outcome.searchWord;
    pictureWord_ = !outcome.failed && outcome.inDictionary ? outcome.searchWord : QString();
    Companions->setRowCount(static_cast<int>(found.companions.size()));
    for (int r = 0; r < static_cast<int>(found.companions.size()); ++r) {
        const collocations::Row& c = found.companions[static_cast<std::size_t>(r)];
        // Items carry the value as display data, so sorting compares numbers rather than their
        // text.
        const auto number = [](const QVariant& value) {
            auto* item = new QTableWidgetItem;
            item->setData(Qt::DisplayRole, value);
            return item;
        };
        Companions->setItem(
            r, 0, new QTableWidgetItem(c.word1 == outcome.searchWord ? c.word2 : c.word1));
        const double measures[] = {c.m.logDice, c.m.mi, c.m.t, c.m.ll, c.m.jaccard};
        for (int k = 0; k < 5; ++k) {
            // Rounds to three decimals: 2.34567 gives 2345.67, rounded to 2346, divided back to
            // 2.346.
            Companions->setItem(r, k + 1, number(std::round(measures[k] * 1000) / 1000));
        }
        Companions->setItem(r, 6, number(c.fxy));
        // A missing weight gets an empty item, so the cell still exists.
        Companions->setItem(r, 7, c.weight ? number(*c.weight) : new QTableWidgetItem);
    }
    Companions->setSortingEnabled(true);
    Companions->sortByColumn(1, Qt::DescendingOrder);
    // The message comes after the areas are filled, so what was found before the failure stays
    // visible.
    if (outcome.failed) {
        messages().information(&form_, search::unavailableMessage());
    }
}

void SearchPanel::CompanionsDoubleClick() {
    const int row = Companions->currentRow();
    // Uses the text and word of the last shown search, not the list's current row, so choosing
    // another text does not change what is looked up.
    if (row < 0 || !Companions->item(row, 0) || searchedWord_.isEmpty()) {
        return;
    }
    const QStringList sentences = collocations::sharedSentences(
        workbench_.requireStore(), searchedText_, searchedWord_, Companions->item(row, 0)->text());
    // Written as plain text with blank lines between sentences, so the bold marks are gone and
    // saving writes these lines.
    RichEdit6->setPlainText(sentences.join(QStringLiteral("\n\n")));
    RichEdit6->moveCursor(QTextCursor::Start);
}

void SearchPanel::ButtonPictureClick() {
    const int row = DBGrid4->currentRow();
    if (row < 0 || !DBGrid4->item(row, 0)) {
        return;
    }
    const int textId = DBGrid4->item(row, 0)->text().toInt();
    picture::Choice choice;
    // The focus word is only passed when the chosen text is the one last searched; otherwise the
    // picture opens on a default Choice.
    if (textId == searchedText_) {
        choice.focus = pictureWord_;
    }
    NetworkWindow::open(form_, textId, choice, this);
}

QStringList SearchPanel::exampleLines() const {
    QStringList lines;
    const QTextDocument* document = RichEdit6->document();
    // A cleared document still holds one empty block; returning no lines keeps the saved file
    // empty then.
    if (document->isEmpty()) {
        return lines;
    }
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        lines << block.text();
    }
    return lines;
}

QStringList SearchPanel::connectionWords() const {
    QStringList words;
    for (int r = 0; r < DBGrid3->rowCount(); ++r) {
        const QTableWidgetItem* item = DBGrid3->item(r, 0);
        // A missing item gives an empty word, so the list keeps one entry per grid row.
        words << (item ? item->text() : QString());
    }
    return words;
}

void SearchPanel::Button3Click() {
    // The test expects this file as out_search.sen for the save path out.frq; exampleLines gives
    // it the sentence and empty-line pairs.
    search::writeExamplesFile(workbench_.session().OutputFileForType(8), exampleLines());
    messages().information(&form_, QStringLiteral("Файл успешно создан!"));
}

void SearchPanel::Button4Click() {
    const QString file = workbench_.session().OutputFileForType(9);
    messages().information(&form_, file);
    search::writeConnectionsFile(file, connectionWords());
    messages().information(&form_, QStringLiteral("Файл успешно создан!"));
}

}  // namespace quillon
