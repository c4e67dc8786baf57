/*
 * A non-modal dialog for uniting results and computing keywords. `showFor` sets the first operand,
 * and showing the dialog runs `FormShow`, which loads the first operand and the candidate grid. A
 * click on a candidate loads it as the second operand and enables the action buttons. The union or
 * keyword computation runs on the BackgroundRunner, and its finish callback fills the lower area.
 * The state shared across these steps (`first_`, `second_`, `secondChosen_`, `lastUnionTable_`,
 * `lastOperation_`, `keywordsShown_`) decides what the file, print and CSV buttons write.
 * `updateActionState` reapplies the enabled states whenever the runner starts or stops.
 */
#include "operations/gui/TForm11.h"

#include <algorithm>

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>

#include "core/Error.h"
#include "operations/gui/TForm3.h"
#include "shell/Controls.h"
#include "shell/ErrorDisplay.h"
#include "shell/FileDialogs.h"
#include "shell/Guarded.h"
#include "shell/Printing.h"
#include "shell/Workbench.h"
#include "store/ColumnCaptions.h"
#include "store/CsvExport.h"
#include "store/DatabaseError.h"
#include "store/RowsModel.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon {

// The candidate grid: id, name and typeId of Results rows, each row's
// background by its kind and the first operand's kind.
class CandidateModel : public store::RowsModel {
  public:
    using store::RowsModel::RowsModel;
    // `fillCandidates` sets this before each query, so the row colours follow the current first
    // operand.
    int firstType = 0;

    // Only the background role is overridden. The colour is looked up from the row's typeId in
    // column 2, and an empty QVariant leaves the view's default.
    QVariant data(const QModelIndex& item, int role) const override {
        if (role == Qt::BackgroundRole && item.isValid()) {
            const int rowType = value(item.row(), 2).toInt();
            if (const auto rgb = unions::candidateColour(firstType, rowType)) {
                return QColor(rgb->red, rgb->green, rgb->blue);
            }
            return {};
        }
        return store::RowsModel::data(item, role);
    }
};

namespace {

const QString kCount = QStringLiteral("Количество записей: ");

// The view is read-only and selects whole rows, so a click identifies one result.
QTableView* grid(QWidget* parent, const char* name) {
    auto* view = named(new QTableView(parent), name);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    return view;
}

// The view starts hidden. It is shown in place of a grid, at the same geometry, when sentences are
// displayed as lines.
QPlainTextEdit* textView(QWidget* parent, const char* name) {
    auto* view = named(new QPlainTextEdit(parent), name);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->hide();
    return view;
}

void setLines(QPlainTextEdit* view, const QStringList& lines) {
    view->setPlainText(lines.join(QLatin1Char('\n')));
}

}  // namespace

// The fixed size set here is replaced by `showFor` (height 400) and `showUnionArea` (height 734).
TForm11::TForm11(Workbench& workbench, BackgroundRunner& runner, QWidget* parent)
    : QDialog(parent), workbench_(workbench), runner_(runner) {
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(QStringLiteral("Операции над результатами обработки"));
    setModal(false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(919, 705);
    properties_ = new TForm3(this);

    // Upper part: first operand, candidates, second operand.
    textName = bold(named(new QLabel(this), "textName"));
    textName->setGeometry(8, 4, 300, 20);
    textName->hide();
    DBGrid2 = grid(this, "DBGrid2");
    DBGrid2->setGeometry(8, 26, 300, 290);
    RichEdit1 = textView(this, "RichEdit1");
    // RichEdit1 lies exactly over DBGrid2, and `FormShow` keeps only one of the two visible.
    // RichEdit2, RichEdit3 and the two "Объединить" buttons are paired the same way.
    RichEdit1->setGeometry(DBGrid2->geometry());
    Label3 = bold(named(new QLabel(kCount, this), "Label3"));
    Label3->setGeometry(8, 320, 300, 20);

    Label1 = bold(
        named(new QLabel(QStringLiteral("Доступные для объединения результаты:"), this), "Label1"));
    Label1->setGeometry(316, 4, 287, 20);
    DBGrid1 = bold(grid(this, "DBGrid1"));
    DBGrid1->setGeometry(316, 26, 287, 290);
    CheckBox1 = named(new QCheckBox(QStringLiteral("с учетом частей речи"), this), "CheckBox1");
    CheckBox1->setGeometry(316, 320, 287, 20);
    CheckBox1->hide();
    Button4 = bold(named(new QPushButton(QStringLiteral("Объединить"), this), "Button4"));
    Button4->setGeometry(390, 346, 140, 30);
    Button4->hide();
    Button1 = bold(named(new QPushButton(QStringLiteral("Объединить"), this), "Button1"));
    Button1->setGeometry(Button4->geometry());
    Button1->hide();

    Label2 = bold(named(new QLabel(this), "Label2"));
    Label2->setGeometry(611, 4, 300, 20);
    DBGrid3 = grid(this, "DBGrid3");
    DBGrid3->setGeometry(611, 26, 300, 290);
    RichEdit2 = textView(this, "RichEdit2");
    RichEdit2->setGeometry(DBGrid3->geometry());
    Label4 = bold(named(new QLabel(kCount, this), "Label4"));
    Label4->setGeometry(611, 320, 300, 20);

    // Lower part, in view after a union.
    DBGrid4 = grid(this, "DBGrid4");
    DBGrid4->setGeometry(160, 396, 600, 280);
    DBGrid4->hide();
    RichEdit3 = textView(this, "RichEdit3");
    RichEdit3->setGeometry(DBGrid4->geometry());
    Label5 = bold(named(new QLabel(kCount, this), "Label5"));
    Label5->setGeometry(160, 682, 600, 20);
    Button2 = bold(named(new QPushButton(QStringLiteral("Вывод в файл"), this), "Button2"));
    Button2->setGeometry(772, 396, 139, 30);
    Button2->hide();
    Button3 = bold(named(new QPushButton(QStringLiteral("Печать"), this), "Button3"));
    Button3->setGeometry(772, 434, 139, 30);
    Button3->hide();
    ButtonCsv = bold(named(new QPushButton(QStringLiteral("Экспорт в CSV…"), this), "ButtonCsv"));
    ButtonCsv->setGeometry(772, 472, 139, 30);
    ButtonCsv->setToolTip(QStringLiteral("Вся таблица ключевых слов в формате CSV"));
    ButtonCsv->hide();

    // Keywords: the button beside "Объединить", the filters left of the
    // lower grid.
    ButtonKeywords =
        bold(named(new QPushButton(QStringLiteral("Ключевые слова"), this), "ButtonKeywords"));
    ButtonKeywords->setGeometry(538, 346, 140, 30);
    LabelMinFrequency =
        named(new QLabel(QStringLiteral("Частота в A не меньше:"), this), "LabelMinFrequency");
    LabelMinFrequency->setGeometry(8, 396, 148, 20);
    SpinMinFrequency = named(new QSpinBox(this), "SpinMinFrequency");
    SpinMinFrequency->setGeometry(8, 418, 144, 24);
    SpinMinFrequency->setRange(0, 1000000000);
    LabelP = named(new QLabel(QStringLiteral("Порог p:"), this), "LabelP");
    LabelP->setGeometry(8, 448, 148, 20);
    ComboP = named(new QComboBox(this), "ComboP");
    ComboP->setGeometry(8, 470, 144, 24);
    // Threshold labels are written with the Russian locale, so they use a decimal comma.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    ComboP->addItem(QStringLiteral("любой"));
    // The item order is index 0 "любой", then one index per threshold, then Bonferroni last;
    // `keywordFilter` decodes the index by this order.
    for (const double p : keywords::kThresholds) {
        ComboP->addItem(russian.toString(p));
    }
    ComboP->addItem(QStringLiteral("%1 / число слов (Бонферрони)").arg(russian.toString(0.05)));
    LabelType = named(new QLabel(QStringLiteral("Часть речи:"), this), "LabelType");
    LabelType->setGeometry(8, 500, 148, 20);
    ComboType = named(new QComboBox(this), "ComboType");
    ComboType->setGeometry(8, 522, 144, 24);
    showKeywordFilters(false);

    firstModel_ = new store::RowsModel(this);
    candidates_ = new CandidateModel(this);
    secondModel_ = new store::RowsModel(this);
    unionModel_ = new store::RowsModel(this);
    DBGrid2->setModel(firstModel_);
    DBGrid1->setModel(candidates_);
    DBGrid3->setModel(secondModel_);
    DBGrid4->setModel(unionModel_);

    connectGuarded(Button4, &QPushButton::clicked, this, this, [this] { Button4Click(); });
    connectGuarded(Button1, &QPushButton::clicked, this, this, [this] { Button1Click(); });
    connectGuarded(Button2, &QPushButton::clicked, this, this, [this] { Button2Click(); });
    connectGuarded(Button3, &QPushButton::clicked, this, this, [this] { Button3Click(); });
    connectGuarded(ButtonCsv, &QPushButton::clicked, this, this, [this] { ButtonCsvClick(); });
    connectGuarded(ButtonKeywords, &QPushButton::clicked, this, this,
                   [this] { ButtonKeywordsClick(); });
    // Changing any filter reloads the keyword grid, and `loadKeywords` does nothing until keywords
    // are shown.
    connectGuarded(SpinMinFrequency, &QSpinBox::valueChanged, this, this,
                   [this] { loadKeywords(); });
    connectGuarded(ComboP, &QComboBox::currentIndexChanged, this, this, [this] { loadKeywords(); });
    connectGuarded(ComboType, &QComboBox::currentIndexChanged, this, this,
                   [this] { loadKeywords(); });
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) {
        runGuarded(this, [this, index] { DBGrid1CellClick(index); });
    });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        runGuarded(this, [this, index] { DBGrid1DblClick(index); });
    });

    // While the runner is busy, every action and filter is disabled, which blocks a second job
    // from starting over a running one.
    connect(&runner_, &BackgroundRunner::runningChanged, this, &TForm11::updateActionState);
    updateActionState();
}

store::Store& TForm11::store() {
    return workbench_.requireStore();
}

void TForm11::updateActionState() {
    const bool idle = !runner_.running();
    const int type = first_.typeId;
    const bool words = type == store::KindWordsAll || type == store::KindWordsNetwork;
    // The words union needs a first operand of kind 0 or 1 and the sentences union a first operand
    // of kind 2, and both need a chosen second operand. The file button also needs the save-path
    // flag "1".
    Button4->setEnabled(idle && secondChosen_ && words);
    Button1->setEnabled(idle && secondChosen_ && type == store::KindSentences);
    // Any pair may be asked: one that is no pair of vocabularies is refused
    // with the reason.
    ButtonKeywords->setEnabled(idle && secondChosen_);
    for (QWidget* filter : std::initializer_list<QWidget*>{SpinMinFrequency, ComboP, ComboType}) {
        filter->setEnabled(idle);
    }
    CheckBox1->setEnabled(idle);
    DBGrid1->setEnabled(idle);
    Button2->setEnabled(idle && savePathFlag_ == QLatin1String("1"));
    Button3->setEnabled(idle);
    ButtonCsv->setEnabled(idle);
}

// When the dialog is already visible, no show event will follow, so `FormShow` runs here directly.
// Height 400 leaves the lower area outside the dialog until `showUnionArea` grows it.
void TForm11::showFor(int typeId, int id, const QString& name, const QString& savePath,
                      const QString& savePathFlag) {
    givenType_ = typeId;
    givenId_ = id;
    givenName_ = name;
    savePath_ = savePath;
    savePathFlag_ = savePathFlag;
    setFixedHeight(400);
    if (isVisible()) {
        runGuarded(this, [this] { FormShow(); });
        raise();
        activateWindow();
    } else {
        show();
    }
}

void TForm11::showForOpenResult() {
    const Session& session = workbench_.session();
    const Result& open = session.openResult;
    // The flag is passed as the text "1" or "0", which `updateActionState` compares against.
    showFor(open.typeId, open.id, open.name, session.savePath,
            session.savePathChosen ? QStringLiteral("1") : QStringLiteral("0"));
}

void TForm11::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show started by the program reloads the data. A spontaneous show does not.
    if (!event->spontaneous()) {
        runGuarded(this, [this] { FormShow(); });
    }
}

void TForm11::FormShow() {
    // The first operand is rebuilt from the values given to `showFor`, with text id -1.
    first_ = Result{givenId_, givenName_, -1, givenType_, 0, 0};
    textName->setText(first_.name);
    textName->show();
    firstModel_->setTable(store(), unions::checkedTableName(first_.name));
    Label3->setText(kCount + QString::number(unions::rowCount(store(), first_.name)));
    DBGrid2->show();
    RichEdit1->hide();
    // The second choice is cleared, so the union buttons stay disabled until a candidate is
    // clicked again.
    secondChosen_ = false;
    updateActionState();
    const int type = first_.typeId;
    // Sentence lists are shown as "id  sentence" lines instead of the grid. A first kind that is
    // neither a sentence list nor a vocabulary leaves the buttons' visibility as it was.
    if (type == store::KindSentences) {
        setLines(RichEdit1, unions::sentenceTableLines(store(), first_.name));
        DBGrid2->hide();
        RichEdit1->show();
        Button4->hide();
        CheckBox1->hide();
        Button1->show();
    } else if (type == store::KindWordsAll || type == store::KindWordsNetwork) {
        Button4->show();
        CheckBox1->show();
        Button1->hide();
    }
    fillCandidates(unions::candidateStatement(type));
}

void TForm11::fillCandidates(const unions::Statement& statement) {
    candidates_->firstType = first_.typeId;
    candidates_->setQuery(store(), statement.sql, statement.values);
}

// The columns are read by position, in the order of `candidateStatement` (id, name, typeId). The
// text id is set to -1 and the other fields keep their defaults.
Result TForm11::candidateAt(const QModelIndex& index) const {
    const int row = index.row();
    Result r;
    r.id = candidates_->value(row, 0).toInt();
    r.name = candidates_->value(row, 1).toString();
    r.typeId = candidates_->value(row, 2).toInt();
    r.textId = -1;
    return r;
}

// Any failure while loading the table shows "Таблица недоступна!", and `secondChosen_` is then not
// set by this click.
void TForm11::DBGrid1CellClick(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    second_ = candidateAt(index);
    try {
        secondModel_->clear();
        secondModel_->setTable(store(), unions::checkedTableName(second_.name));
        Label4->setText(kCount + QString::number(unions::rowCount(store(), second_.name)));
        DBGrid3->show();
        RichEdit2->hide();
        // For sentence lists the grid is still loaded, but it is hidden behind the line view.
        if (first_.typeId == store::KindSentences) {
            setLines(RichEdit2, unions::sentenceTableLines(store(), second_.name));
            DBGrid3->hide();
            RichEdit2->show();
        }
        Label2->setText(second_.name);
        secondChosen_ = true;
        updateActionState();
    } catch (const std::exception&) {
        messages().information(this, unions::kTableUnavailable);
    }
}

// A double click opens the properties dialog for that candidate, showing it as the candidate's own
// kind.
void TForm11::DBGrid1DblClick(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    second_ = candidateAt(index);
    try {
        properties_->showFor(store(), second_.id, second_.typeId);
    } catch (const std::exception&) {
        messages().information(this, unions::kTableUnavailable);
    }
}

void TForm11::Button4Click() {
    unite(CheckBox1->isChecked() ? unions::Operation::WordsWithTypes : unions::Operation::Words);
}

void TForm11::Button1Click() {
    unite(unions::Operation::Sentences);
}

// The pair is checked here as well, so a refusal is shown without starting a background job.
void TForm11::unite(unions::Operation op) {
    if (!unions::admissible(op, first_.typeId, second_.typeId)) {
        messages().information(this, unions::kRefusal);
        showUnionArea(false);
        return;
    }
    // The work and finish callbacks share the outcome through a shared pointer. Both operands are
    // copied into the work, so clicks made while it runs do not change what is united.
    auto out = std::make_shared<unions::UnionOutcome>();
    runner_.start(
        [out, op, first = first_, second = second_](BackgroundRunner::Context& context) {
            *out = unions::unite(context.store, op, first, second, context.sink);
        },
        [this, out, op](bool ok) {
            runGuarded(this, [&] {
                if (ok) {
                    showUnion(op, *out);
                } else {
                    // After a failed union the candidate grid is reloaded for the first operand's
                    // kind.
                    fillCandidates(unions::candidateStatement(first_.typeId));
                }
            });
        });
}

// A refusal can come before the run (kinds) or after it (`out->refused`); both show
// `keywords::kRefusal`.
void TForm11::ButtonKeywordsClick() {
    if (!keywords::admissible(first_.typeId, second_.typeId)) {
        messages().information(this, keywords::kRefusal);
        return;
    }
    auto out = std::make_shared<keywords::Outcome>();
    runner_.start(
        [out, first = first_, second = second_](BackgroundRunner::Context& context) {
            *out = keywords::compute(context.store, first, second, context.sink);
        },
        [this, out](bool ok) {
            runGuarded(this, [&] {
                fillCandidates(unions::candidateStatement(first_.typeId));
                if (ok && !out->refused) {
                    showKeywords(out->table);
                } else if (ok) {
                    messages().information(this, keywords::kRefusal);
                }
            });
        });
}

// The keyword table becomes `lastUnionTable_`, so the filters, file, print and CSV actions all
// work on it.
void TForm11::showKeywords(const QString& table) {
    lastUnionTable_ = table;
    keywordsShown_ = true;
    {
        // The parts of speech of these keywords; the one chosen stays when
        // it is among them.
        const QVariant chosen = ComboType->currentData();
        // The blocker stops the refill from calling `loadKeywords` for each change. It runs once
        // after the filters are shown.
        const QSignalBlocker block(ComboType);
        ComboType->clear();
        ComboType->addItem(QStringLiteral("любая"));
        for (const int type : keywords::types(store(), table)) {
            ComboType->addItem(store::partOfSpeechTitle(type), type);
        }
        // A part of speech that is no longer listed gives -1 from `findData`, and `max` turns that
        // into index 0, "любая".
        ComboType->setCurrentIndex(std::max(0, ComboType->findData(chosen)));
    }
    showKeywordFilters(true);
    ButtonCsv->show();
    loadKeywords();
    showUnionArea(false);
}

void TForm11::showKeywordFilters(bool shown) {
    for (QWidget* w : std::initializer_list<QWidget*>{LabelMinFrequency, SpinMinFrequency, LabelP,
                                                      ComboP, LabelType, ComboType}) {
        w->setVisible(shown);
    }
}

// With n thresholds, index p from 1 to n takes `kThresholds[p-1]`, and index n+1 means 0.05 with
// Bonferroni. For example, with n = 3, index 2 gives `kThresholds[1]` and index 4 gives
// Bonferroni. Index 0 leaves p unset.
keywords::Filter TForm11::keywordFilter() const {
    keywords::Filter filter;
    filter.minStudy = SpinMinFrequency->value();
    const int p = ComboP->currentIndex();
    const int thresholds = static_cast<int>(std::size(keywords::kThresholds));
    if (p >= 1 && p <= thresholds) {
        filter.p = keywords::kThresholds[p - 1];
    } else if (p == thresholds + 1) {
        filter.p = 0.05;
        filter.bonferroni = true;
    }
    // Index 0, "любая", leaves the part of speech unset.
    if (ComboType->currentIndex() > 0) {
        filter.type = ComboType->currentData().toInt();
    }
    return filter;
}

void TForm11::loadKeywords() {
    if (!keywordsShown_ || lastUnionTable_.isEmpty()) {
        return;
    }
    const keywords::Statement st = keywords::filtered(store(), lastUnionTable_, keywordFilter());
    unionModel_->setQuery(store(), st.sql, st.values);
    // The count shown is the filtered row count, not the size of the table.
    Label5->setText(kCount + QString::number(unionModel_->rowCount()));
}

void TForm11::showUnion(unions::Operation op, const unions::UnionOutcome& out) {
    // A union leaves keyword mode, so the file and print buttons write the union again.
    keywordsShown_ = false;
    showKeywordFilters(false);
    ButtonCsv->hide();
    lastUnionTable_ = out.table;
    lastOperation_ = op;
    unionModel_->setTable(store(), unions::checkedTableName(out.table), unions::unitedColumns(op));
    Label5->setText(kCount + QString::number(out.rows));
    const bool sentences = op == unions::Operation::Sentences;
    if (sentences) {
        setLines(RichEdit3, unions::sentenceLines(store(), out.table));
    }
    // After a union with parts of speech, only network vocabularies are offered as the next second
    // operand.
    fillCandidates(unions::candidateStatementAfter(op));
    showUnionArea(sentences);
}

// The lower area is shown as a grid or as sentence lines, the dialog grows to 734 pixels and is
// centred again on its current screen.
void TForm11::showUnionArea(bool sentences) {
    DBGrid4->setVisible(!sentences);
    RichEdit3->setVisible(sentences);
    Button2->show();
    Button3->show();
    setFixedHeight(734);
    if (QScreen* s = screen()) {
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    updateActionState();
}

// In keyword mode the file takes the current filter and the keywords path. Otherwise it is the
// numbered union file next to the save path.
void TForm11::Button2Click() {
    if (lastUnionTable_.isEmpty()) {
        return;
    }
    if (keywordsShown_) {
        const QString path = keywords::filePath(savePath_, lastUnionTable_);
        runner_.start(
            [table = lastUnionTable_, filter = keywordFilter(),
             path](BackgroundRunner::Context& context) {
                keywords::writeRows(context.store, table, filter, path, context.sink);
            },
            [this](bool ok) {
                if (ok) {
                    messages().information(this, unions::kFileCreated);
                }
            });
        return;
    }
    const QString path = unions::unionFilePath(savePath_, lastUnionTable_);
    runner_.start(
        [op = lastOperation_, table = lastUnionTable_, path](BackgroundRunner::Context& context) {
            unions::writeUnion(context.store, op, table, path, unions::LineStyle::Numbered,
                               context.sink);
        },
        [this](bool ok) {
            if (ok) {
                messages().information(this, unions::kFileCreated);
            }
        });
}

// The rows are first written to the temporary file in RowLine style, or as filtered keyword rows;
// only a successful write is sent to printing.
void TForm11::Button3Click() {
    if (lastUnionTable_.isEmpty()) {
        return;
    }
    const QString path = unions::printFilePath();
    runner_.start(
        [op = lastOperation_, table = lastUnionTable_, path, keywordsShown = keywordsShown_,
         filter = keywordFilter()](BackgroundRunner::Context& context) {
            if (keywordsShown) {
                keywords::writeRows(context.store, table, filter, path, context.sink);
                return;
            }
            unions::writeUnion(context.store, op, table, path, unions::LineStyle::RowLine,
                               context.sink);
        },
        [this, path](bool ok) {
            if (ok) {
                runGuarded(this,
                           [this, path] { printTextFile(this, workbench_.fileDialogs(), path); });
            }
        });
}

// A cancelled dialog returns an empty path. A name typed without a suffix gets ".csv".
void TForm11::ButtonCsvClick() {
    if (!keywordsShown_ || lastUnionTable_.isEmpty()) {
        return;
    }
    QString path = workbench_.fileDialogs().saveFileOfType(
        this, lastUnionTable_ + QStringLiteral(".csv"), QStringLiteral("Таблица CSV (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".csv");
    }
    runner_.start(
        [table = lastUnionTable_, path](BackgroundRunner::Context& context) {
            store::exportCsv(context.store, table, path, &context.sink);
        },
        [this](bool ok) {
            if (ok) {
                messages().information(this, unions::kFileCreated);
            }
        });
}

// Only the operand grids are cleared. The union grid and `lastUnionTable_` stay until the next
// union or keyword run.
void TForm11::FormClose() {
    firstModel_->clear();
    secondModel_->clear();
}

void TForm11::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Only a hide started by the program clears the operand grids. A spontaneous hide, such as
    // minimising, keeps them.
    if (!event->spontaneous()) {
        FormClose();
    }
}

}  // namespace quillon
