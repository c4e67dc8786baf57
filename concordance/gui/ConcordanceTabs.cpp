/*
 * Implements the Search mode's concordance and n-gram tabs: each collects its query from its own
 * controls, runs it as a background job on the form, and hands the finished result to the GUI in
 * the job's completion callback. The concordance lines live in a shared Concordance owned by
 * ConcordanceModel, which the table view, re-sorting, showLine and the saves all read. The n-gram
 * result is kept in grams_ and copied cell by cell into a QTableWidget. Both tabs share the scope
 * box helpers: entry 0 is the chosen text, and the other entries are categories whose item data is
 * the category name.
 */
#include "concordance/gui/ConcordanceTabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "core/NumberFormat.h"
#include "shell/Controls.h"
#include "shell/ErrorDisplay.h"
#include "shell/FileDialogs.h"
#include "shell/Guarded.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"

namespace quillon {
namespace {

using concordance::Concordance;
using concordance::Line;

// The left context: right-aligned, and cut on its far (left) side.
class LeftContextDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // Together with the model's right alignment for this column, this keeps the words nearest the
    // keyword visible and drops the text's far left side with an ellipsis.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideLeft;
    }
};

// Entry 0 carries no item data, so currentData().toString() is empty for it, and textsOf reads
// that as the chosen text.
QComboBox* scopeBox(QWidget* parent) {
    auto* box = named(new QComboBox(parent), "Scope");
    box->addItem(QStringLiteral("Выбранный текст"));
    return box;
}

// Rebuilds the category entries and keeps the fixed first entry. The previous choice is restored
// when a category of that name still exists; otherwise the box falls back to the chosen text.
void fillScopes(QComboBox* box, store::Store& store) {
    // The full display text ("Раздел: name") is remembered, only when a category is selected, so
    // findText can match the re-added entry.
    const QString current = box->currentIndex() > 0 ? box->currentText() : QString();
    while (box->count() > 1) {
        box->removeItem(1);
    }
    for (const QString& name : concordance::categoryNames(store)) {
        // An entry with an empty name would carry empty data, which textsOf would take as the
        // chosen text.
        if (!name.isEmpty()) {
            box->addItem(QStringLiteral("Раздел: ") + name, name);
        }
    }
    const int at = current.isEmpty() ? 0 : box->findText(current);
    box->setCurrentIndex(at < 0 ? 0 : at);
}

// The texts a scope names: the chosen text or the texts of a category.
std::vector<concordance::Text> textsOf(store::Store& store, const QString& category, int textId,
                                       const QString& textName) {
    // A category wins over the chosen text, whatever textId holds.
    if (!category.isEmpty()) {
        return concordance::textsOfCategory(store, category);
    }
    // An id of 0 or less means no text is chosen (setText(0, ...)).
    if (textId <= 0) {
        throw Error(QStringLiteral("Выберите текст в списке или раздел"));
    }
    return {{textId, textName}};
}

// The layout is created without a parent; the caller's addLayout takes ownership of it.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets) {
        layout->addWidget(w);
    }
    return layout;
}

}  // namespace

// --- ConcordanceModel ---------------------------------------------------------

void ConcordanceModel::setConcordance(std::shared_ptr<Concordance> c) {
    // The reset makes attached views drop their indexes into the old lines before the pointer
    // changes.
    beginResetModel();
    concordance_ = std::move(c);
    endResetModel();
}

void ConcordanceModel::sortBy(concordance::SortKey key) {
    if (!concordance_) {
        return;
    }
    // Sorts the shared Concordance in place, so later saves write the lines in this order too; the
    // row order changes, hence the reset.
    beginResetModel();
    concordance::sortLines(*concordance_, key);
    endResetModel();
}

int ConcordanceModel::rowCount(const QModelIndex& parent) const {
    // Flat table: a valid parent has no children.
    return parent.isValid() || !concordance_ ? 0 : static_cast<int>(concordance_->lines.size());
}

int ConcordanceModel::columnCount(const QModelIndex& parent) const {
    // Text name, sentence number, left context, word, right context.
    return parent.isValid() ? 0 : 5;
}

QVariant ConcordanceModel::data(const QModelIndex& index, int role) const {
    // The row check also covers a stale index after the lines have been replaced.
    if (!concordance_ || !index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Line& line = concordance_->lines[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case 0:
                // line.text is a position in concordance_->texts, not a text id.
                return concordance_->texts[static_cast<std::size_t>(line.text)].name;
            case 1:
                return line.sentence;
            case 2:
                return line.leftText();
            case 3:
                return line.word;
            default:
                return line.rightText();
        }
    }
    if (role == Qt::TextAlignmentRole) {
        // The sentence number and the left context are right-aligned, so the left context ends
        // against the keyword column.
        return index.column() == 2 || index.column() == 1
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The whole table already uses the fixed font (see the constructor); this adds bold for the
    // keyword only.
    if (role == Qt::FontRole && index.column() == 3) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setBold(true);
        return font;
    }
    return {};
}

QVariant ConcordanceModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers (hidden anyway) and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    static const char* const titles[] = {"Текст", "Предл.", "Левый контекст", "Слово",
                                         "Правый контекст"};
    // Titles follow the five columns of data().
    return QString::fromUtf8(titles[section]);
}

// --- ConcordanceTab ---------------------------------------------------------

ConcordanceTab::ConcordanceTab(TForm2& form, QLineEdit* searchField, QWidget* parent)
    : QWidget(parent), form_(form), workbench_(form.workbench()), searchField_(searchField) {
    setObjectName(QStringLiteral("ConcordanceTab"));
    Word = named(new QLineEdit(this), "Word");
    Word->setPlaceholderText(QStringLiteral("слово, форма или образец (* ?)"));
    MatchBox = named(new QComboBox(this), "MatchBox");
    // find casts the current index to concordance::Match, so these items must follow that enum's
    // order.
    MatchBox->addItems({QStringLiteral("по лемме"), QStringLiteral("точная форма"),
                        QStringLiteral("образец (* ?)")});
    PartOfSpeech = named(new QComboBox(this), "PartOfSpeech");
    // -1 stands for "any"; find sets query.type only for codes of 0 or more.
    PartOfSpeech->addItem(QStringLiteral("любая часть речи"), -1);
    for (const concordance::PartOfSpeech& p : concordance::partsOfSpeech()) {
        PartOfSpeech->addItem(p.label, p.code);
    }
    Width = named(new QSpinBox(this), "Width");
    // Context width in words, 0 to 50, starting at 5.
    Width->setRange(0, 50);
    Width->setValue(5);
    Width->setPrefix(QStringLiteral("ширина "));
    SortBox = named(new QComboBox(this), "SortBox");
    // resort and find cast the current index to concordance::SortKey, so the item order has to
    // follow the enum.
    SortBox->addItems({QStringLiteral("по слову"), QStringLiteral("1-е слово слева"),
                       QStringLiteral("2-е слово слева"), QStringLiteral("1-е слово справа"),
                       QStringLiteral("2-е слово справа"), QStringLiteral("текст и место")});
    // Starts sorted by text and position. Setting the index here, before the signals are wired,
    // triggers no resort.
    SortBox->setCurrentIndex(static_cast<int>(concordance::SortKey::Position));
    Scope = scopeBox(this);
    FindButton = named(new QPushButton(QStringLiteral("Конкорданс"), this), "FindButton");
    Count = named(new QLabel(this), "Count");
    model_ = new ConcordanceModel(this);
    Lines = named(new QTableView(this), "Lines");
    Lines->setModel(model_);
    Lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lines->setSelectionMode(QAbstractItemView::SingleSelection);
    Lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lines->setWordWrap(false);
    Lines->verticalHeader()->hide();
    Lines->verticalHeader()->setDefaultSectionSize(Lines->fontMetrics().height() + 4);
    // The delegate is parented to the view, which therefore owns it.
    Lines->setItemDelegateForColumn(2, new LeftContextDelegate(Lines));
    // The two context columns share the free width; columns 0, 1 and 3 are sized to contents after
    // each search.
    Lines->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    Lines->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    Sentence = textArea(this, "Sentence", true);
    // About four text lines for the sentence shown by showLine.
    Sentence->setMaximumHeight(Sentence->fontMetrics().height() * 4);
    SourceNote = named(new QLabel(this), "SourceNote");
    SourceNote->setWordWrap(true);
    // Hidden until showLine falls back to the stored sentences.
    SourceNote->hide();
    TextView = named(new QPlainTextEdit(this), "TextView");
    TextView->setReadOnly(true);
    SaveCsv = named(new QPushButton(QStringLiteral("Сохранить CSV"), this), "SaveCsv");
    SaveRows = named(new QPushButton(QStringLiteral("Сохранить текст"), this), "SaveRows");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row({Word, MatchBox, PartOfSpeech, Width, Scope, FindButton}));
    auto* counts = row({Count});
    counts->addStretch(1);
    counts->addWidget(new QLabel(QStringLiteral("Сортировка:"), this));
    counts->addWidget(SortBox);
    counts->addWidget(SaveCsv);
    counts->addWidget(SaveRows);
    layout->addLayout(counts);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(Lines);
    split->addWidget(Sentence);
    auto* source = new QWidget(split);
    auto* sourceLayout = new QVBoxLayout(source);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->addWidget(SourceNote);
    sourceLayout->addWidget(TextView, 1);
    split->addWidget(source);
    // Lines, sentence and source pane; only the lines (3) and the source pane (2) grow, and the
    // sentence pane keeps its capped height.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(2, 2);
    layout->addWidget(split, 1);

    // Every handler takes no arguments, so signal arguments are dropped; for doubleClicked,
    // showLine reads Lines->currentIndex() instead of the clicked index.
    const auto wire = [this](auto* sender, auto signal, void (ConcordanceTab::*handler)()) {
        connectGuarded(sender, signal, this, &form_, [this, handler] { (this->*handler)(); });
    };
    wire(FindButton, &QPushButton::clicked, &ConcordanceTab::find);
    wire(Word, &QLineEdit::returnPressed, &ConcordanceTab::find);
    wire(SortBox, &QComboBox::currentIndexChanged, &ConcordanceTab::resort);
    wire(Lines, &QTableView::doubleClicked, &ConcordanceTab::showLine);
    wire(SaveCsv, &QPushButton::clicked, &ConcordanceTab::saveCsv);
    wire(SaveRows, &QPushButton::clicked, &ConcordanceTab::saveRows);
}

// Only stored; find and the background job use these values at the moment a search starts.
void ConcordanceTab::setText(int id, const QString& name) {
    textId_ = id;
    textName_ = name;
}

void ConcordanceTab::reloadScopes() {
    fillScopes(Scope, workbench_.requireStore());
}

void ConcordanceTab::find() {
    // The search field's word is written into Word, so the saved file's name uses it too.
    if (Word->text().trimmed().isEmpty() && searchField_) {
        Word->setText(searchField_->text().trimmed());
    }
    concordance::Query query;
    query.word = Word->text().trimmed();
    if (query.word.isEmpty()) {
        messages().information(&form_, QStringLiteral("Введите слово"));
        return;
    }
    query.match = static_cast<concordance::Match>(MatchBox->currentIndex());
    // Wildcards force pattern matching even under "по лемме", e.g. "дом*" is searched as a
    // pattern.
    if (query.match == concordance::Match::Lemma &&
        (query.word.contains(u'*') || query.word.contains(u'?'))) {
        query.match = concordance::Match::Pattern;
    }
    if (const int code = PartOfSpeech->currentData().toInt(); code >= 0) {
        query.type = code;
    }
    query.width = Width->value();
    // Only the lemma and exact-form matches ask for the lexavar beforehand; the store is asked for
    // in every case.
    if (query.match != concordance::Match::Pattern) {
        workbench_.requireLexavar();
    }
    workbench_.requireStore();
    const QString category = Scope->currentData().toString();
    const auto key = static_cast<concordance::SortKey>(SortBox->currentIndex());
    // Shared between the job, which fills it, and the completion callback, which hands the same
    // object to the model.
    auto result = std::make_shared<Concordance>();
    // Copies, so that a setText during the run does not change the text the job searches.
    const int textId = textId_;
    const QString textName = textName_;
    form_.runInBackground(
        [=](BackgroundRunner::Context& context) {
            context.sink.status(QStringLiteral("Идет построение конкорданса..."));
            const auto texts = textsOf(context.store, category, textId, textName);
            *result = concordance::search(context.lexavar.api(), context.store, texts, query,
                                          &context.sink);
            // Sorted in the job with the key chosen at the start, so the model receives the lines
            // already in order.
            concordance::sortLines(*result, key);
            context.sink.status(
                QStringLiteral("Конкорданс построен: %1 вхождений").arg(result->lines.size()));
        },
        [this, result](bool ok) {
            // When the job did not succeed, the table keeps its previous lines.
            if (!ok) {
                return;
            }
            model_->setConcordance(result);
            // The per-million figure is shown with one decimal; words is the word count of the
            // searched texts.
            Count->setText(QStringLiteral("Найдено: %1, на миллион словоупотреблений: %2 (слов в "
                                          "текстах: %3)")
                               .arg(result->lines.size())
                               .arg(screenDecimal(result->perMillion(), 1))
                               .arg(result->words));
            // Only the fixed-width columns are fitted; the contexts stretch.
            Lines->resizeColumnToContents(0);
            Lines->resizeColumnToContents(1);
            Lines->resizeColumnToContents(3);
            // The sentence shown may belong to the previous result.
            Sentence->clear();
        });
}

void ConcordanceTab::resort() {
    // Re-sorts the lines already found in memory; no new query runs.
    model_->sortBy(static_cast<concordance::SortKey>(SortBox->currentIndex()));
}

void ConcordanceTab::showLine() {
    const Concordance* c = model_->concordance();
    const int row = Lines->currentIndex().row();
    // No concordance, no current row, or a row past the end: nothing is shown.
    if (!c || row < 0 || row >= static_cast<int>(c->lines.size())) {
        return;
    }
    store::Store& store = workbench_.requireStore();
    const Line& line = c->lines[static_cast<std::size_t>(row)];
    const concordance::Text& text = c->texts[static_cast<std::size_t>(line.text)];
    // Heading "name, предложение N:" followed by the sentence taken from the store.
    Sentence->setPlainText(text.name + QStringLiteral(", предложение ") +
                           QString::number(line.sentence) + QStringLiteral(":\n") +
                           concordance::sentenceOf(store, *c, line));
    const Session& session = workbench_.session();
    const QString path = concordance::sourcePathOf(text, session.textId, session.textPath);
    // Read afresh each time: the file may have changed or gone meanwhile.
    concordance::SourceText source =
        path.isEmpty()
            ? concordance::SourceText{}
            : concordance::readSource(
                  path, text.id == session.textId ? session.textEncoding : TextEncoding::Detect);
    // One character a place: a carriage return would be lost to the view.
    source.text.replace(u'\r', u' ');
    // The file is shown only if it was found and read, and standsAt confirms the line's word at
    // its offset.
    if (!path.isEmpty() && source.problem.isEmpty() && concordance::standsAt(source.text, line)) {
        SourceNote->clear();
        SourceNote->hide();
        // The document is reloaded only for another text, after the stored sentences were shown,
        // or when the file's content changed, so repeated clicks in one text keep the view as it
        // is.
        if (shownText_ != text.id || !shownFile_ || shownSource_ != source.text) {
            TextView->setPlainText(source.text);
            shownSource_ = source.text;
            shownText_ = text.id;
            shownFile_ = true;
        }
        QTextCursor cursor(TextView->document());
        // Offsets map one-to-one because each \r became a blank; e.g. offset 120 with a
        // four-letter word selects positions 120 to 124.
        cursor.setPosition(static_cast<int>(line.offset));
        cursor.setPosition(static_cast<int>(line.offset + line.word.size()),
                           QTextCursor::KeepAnchor);
        TextView->setTextCursor(cursor);
        TextView->centerCursor();
        return;
    }
    QString why;
    // One reason for each of the three failed checks: no path, a read problem, or the word no
    // longer at its offset.
    if (path.isEmpty()) {
        why = QStringLiteral("Файл текста «%1» не найден").arg(text.name);
    } else if (!source.problem.isEmpty()) {
        why = QStringLiteral("Файл текста «%1» не прочитан: %2").arg(text.name, source.problem);
    } else {
        why = QStringLiteral("Файл текста «%1» изменился после построения индекса (%2)")
                  .arg(text.name, path);
    }
    SourceNote->setText(why + QStringLiteral("; показаны предложения текста из базы данных."));
    SourceNote->show();
    // The stored sentences are loaded only when the text changes or the file was shown before.
    if (shownText_ != text.id || shownFile_) {
        TextView->setPlainText(
            concordance::sentencesOfText(store, text.id).join(QLatin1Char('\n')));
        shownText_ = text.id;
        shownFile_ = false;
        shownSource_.clear();
    }
    // The sentences are joined one per block and sentence numbers start at 1, so sentence 3 is
    // block 2; a missing block leaves the view unselected.
    const QTextBlock block = TextView->document()->findBlockByNumber(line.sentence - 1);
    if (block.isValid()) {
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        TextView->setTextCursor(cursor);
        TextView->centerCursor();
    }
}

void ConcordanceTab::save(concordance::Format format, const QString& suffix) {
    const Concordance* c = model_->concordance();
    // Nothing to save before the first successful search.
    if (!c) {
        messages().information(&form_, QStringLiteral("Сначала постройте конкорданс"));
        return;
    }
    // Suggested name "kwic_" plus the word plus the suffix, e.g. "kwic_дом.csv".
    const QString path = workbench_.fileDialogs().saveFile(
        &form_, QStringLiteral("kwic_") + Word->text().trimmed() + suffix);
    // An empty path means the dialog was cancelled; nothing is written.
    if (path.isEmpty()) {
        return;
    }
    concordance::save(*c, path, format);
    messages().information(&form_, QStringLiteral("Файл успешно создан!"));
}

void ConcordanceTab::saveCsv() {
    save(concordance::Format::Csv, QStringLiteral(".csv"));
}

void ConcordanceTab::saveRows() {
    save(concordance::Format::Rows, QStringLiteral(".txt"));
}

// --- NGramsTab --------------------------------------------------------------

NGramsTab::NGramsTab(TForm2& form, QWidget* parent)
    : QWidget(parent), form_(form), workbench_(form.workbench()) {
    setObjectName(QStringLiteral("NGramsTab"));
    N = named(new QSpinBox(this), "N");
    // Matches countNGrams, which accepts only 2 or 3.
    N->setRange(2, 3);
    N->setPrefix(QStringLiteral("n = "));
    MinFrequency = named(new QSpinBox(this), "MinFrequency");
    MinFrequency->setRange(1, 1000000);
    // Starts at 2, not at NGramOptions' default of 1.
    MinFrequency->setValue(2);
    MinFrequency->setPrefix(QStringLiteral("частота от "));
    ServiceWords = named(new QCheckBox(QStringLiteral("Служебные слова"), this), "ServiceWords");
    ServiceWords->setChecked(true);
    Scope = scopeBox(this);
    CountButton = named(new QPushButton(QStringLiteral("N-граммы"), this), "CountButton");
    Total = named(new QLabel(this), "Total");
    Table = named(new QTableWidget(this), "Table");
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->verticalHeader()->hide();
    // Header clicks sort the table's cells only; grams_ keeps the counted order.
    Table->setSortingEnabled(true);
    SaveCsv = named(new QPushButton(QStringLiteral("Сохранить CSV"), this), "SaveCsv");
    SaveRows = named(new QPushButton(QStringLiteral("Сохранить текст"), this), "SaveRows");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row({N, MinFrequency, ServiceWords, Scope, CountButton}));
    auto* totals = row({Total});
    totals->addStretch(1);
    totals->addWidget(SaveCsv);
    totals->addWidget(SaveRows);
    layout->addLayout(totals);
    layout->addWidget(Table, 1);

    const auto wire = [this](auto* sender, auto signal, void (NGramsTab::*handler)()) {
        connectGuarded(sender, signal, this, &form_, [this, handler] { (this->*handler)(); });
    };
    wire(CountButton, &QPushButton::clicked, &NGramsTab::count);
    wire(SaveCsv, &QPushButton::clicked, &NGramsTab::saveCsv);
    wire(SaveRows, &QPushButton::clicked, &NGramsTab::saveRows);
}

void NGramsTab::setText(int id, const QString& name) {
    textId_ = id;
    textName_ = name;
}

void NGramsTab::reloadScopes() {
    fillScopes(Scope, workbench_.requireStore());
}

void NGramsTab::count() {
    workbench_.requireStore();
    concordance::NGramOptions options;
    options.n = N->value();
    options.minFrequency = MinFrequency->value();
    options.serviceWords = ServiceWords->isChecked();
    // Empty for the chosen text, as in the concordance tab.
    const QString category = Scope->currentData().toString();
    const int textId = textId_;
    const QString textName = textName_;
    // Filled by the job and kept by the completion callback as grams_.
    auto result = std::make_shared<concordance::NGrams>();
    form_.runInBackground(
        [=](BackgroundRunner::Context& context) {
            context.sink.status(QStringLiteral("Идет подсчет n-грамм..."));
            const auto texts = textsOf(context.store, category, textId, textName);
            *result = concordance::countNGrams(context.store, texts, options, &context.sink);
            context.sink.status(QStringLiteral("N-граммы подсчитаны"));
        },
        [this, result](bool ok) {
            // grams_ is replaced only on success, so the saves always match the last table shown.
            if (ok) {
                grams_ = result;
                show(*result);
            }
        });
}

void NGramsTab::show(const concordance::NGrams& grams) {
    QStringList titles;
    // Word columns first (n of them), then the frequency, then for bigrams f(x), f(y) and the five
    // measures, in the order the rows below fill them.
    for (int i = 1; i <= grams.n; ++i) {
        titles << QStringLiteral("Слово %1").arg(i);
    }
    titles << QStringLiteral("Частота");
    if (grams.n == 2) {
        titles << QStringLiteral("f(x)") << QStringLiteral("f(y)") << QStringLiteral("MI")
               << QStringLiteral("t") << QStringLiteral("logDice") << QStringLiteral("G²")
               << QStringLiteral("Jaccard");
    }
    // With sorting on, QTableWidget re-sorts while items are set, moving rows under the index r
    // being filled.
    Table->setSortingEnabled(false);
    // Clears the items and the header labels; the new labels are set just below.
    Table->clear();
    Table->setColumnCount(static_cast<int>(titles.size()));
    Table->setHorizontalHeaderLabels(titles);
    Table->setRowCount(static_cast<int>(grams.rows.size()));
    // Stored as a QVariant in the display role, so these columns sort by number, not as text.
    const auto number = [](const QVariant& value) {
        auto* item = new QTableWidgetItem;
        item->setData(Qt::DisplayRole, value);
        return item;
    };
    for (int r = 0; r < static_cast<int>(grams.rows.size()); ++r) {
        const concordance::NGram& g = grams.rows[static_cast<std::size_t>(r)];
        int c = 0;
        for (const QString& w : g.words) {
            Table->setItem(r, c++, new QTableWidgetItem(w));
        }
        Table->setItem(r, c++, number(g.frequency));
        if (grams.n == 2) {
            Table->setItem(r, c++, number(g.fx));
            Table->setItem(r, c++, number(g.fy));
            for (const double v : {g.mi, g.t, g.logDice, g.ll, g.jaccard}) {
                // Rounded to three decimals for display, e.g. 2.71828 → 2718.28 → 2718 → 2.718.
                Table->setItem(r, c++, number(std::round(v * 1000) / 1000));
            }
        }
    }
    Table->setSortingEnabled(true);
    // The total counts every n-gram before the minimum frequency; the second number counts the
    // rows shown.
    Total->setText(QStringLiteral("N-грамм в текстах: %1, показано: %2")
                       .arg(grams.total)
                       .arg(grams.rows.size()));
}

void NGramsTab::save(concordance::Format format, const QString& suffix) {
    // Nothing to save before the first successful count.
    if (!grams_) {
        messages().information(&form_, QStringLiteral("Сначала подсчитайте n-граммы"));
        return;
    }
    const QString path =
        workbench_.fileDialogs().saveFile(&form_, QStringLiteral("ngrams") + suffix);
    if (path.isEmpty()) {
        return;
    }
    // Writes grams_ in its counted order, not in the order the table was sorted by header clicks.
    concordance::save(*grams_, path, format);
    messages().information(&form_, QStringLiteral("Файл успешно создан!"));
}

void NGramsTab::saveCsv() {
    // CSV with the .csv suffix suggested.
    save(concordance::Format::Csv, QStringLiteral(".csv"));
}

void NGramsTab::saveRows() {
    // Row lines with the .txt suffix suggested.
    save(concordance::Format::Rows, QStringLiteral(".txt"));
}

}  // namespace quillon
