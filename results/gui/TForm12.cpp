/*
 * Drives the categories dialog. Each showing runs FormShow, either through showEvent or directly
 * from showFor when the dialog is already visible. FormShow makes sure the category tables exist,
 * rebuilds the grid from categories::list and keeps the same list in categoryList_. Grid text
 * reaches the database only through writeRow: one row when a cell edit ends, or every cached row
 * on "Сохранить". Clicking a row records its category and enables "ОК", which files the hidden
 * text for the hidden user and closes. Every handler runs under runGuarded, so an Error thrown
 * here or by the store is shown as a message.
 */
#include "results/gui/TForm12.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "core/Error.h"
#include "shell/Controls.h"
#include "shell/ErrorDisplay.h"
#include "shell/Workbench.h"
#include "store/Store.h"

namespace quillon {

namespace {

// Column indexes of model_, in the order of the header labels set in the constructor.
enum Column { ColumnId = 0, ColumnName = 1, ColumnDate = 2, ColumnDescription = 3 };

}  // namespace

TForm12::TForm12(Workbench& workbench, QWidget* parent) : TForm12(workbench.store(), parent) {}

TForm12::TForm12(store::Store* store, QWidget* parent) : QDialog(parent), store_(store) {
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("Разделы"));
    setModal(false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(515, 246);

    model_ = new QStandardItemModel(0, 4, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Название"),
                                       QStringLiteral("Дата"), QStringLiteral("Описание")});
    DBGrid1 = named(new QTableView(this), "DBGrid1");
    DBGrid1->setModel(model_);
    DBGrid1->setGeometry(8, 8, 499, 190);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    Button1 = named(new QPushButton(QStringLiteral("ОК"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Новый раздел"), this), "Button2");
    Button3 = named(new QPushButton(QStringLiteral("Сохранить"), this), "Button3");
    Button2->setGeometry(8, 208, 130, 28);
    Button3->setGeometry(146, 208, 130, 28);
    Button1->setGeometry(427, 208, 80, 28);
    userId = named(new QLabel(this), "userId");
    textId = named(new QLabel(this), "textId");
    userId->hide();
    textId->hide();

    // Turns a member handler into a slot that calls it under runGuarded, so an Error it throws is
    // shown instead of leaving the slot.
    auto guarded = [this](void (TForm12::*handler)()) {
        return [this, handler] { runGuarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(Button1, &QPushButton::clicked, this, guarded(&TForm12::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&TForm12::Button2Click));
    connect(Button3, &QPushButton::clicked, this, guarded(&TForm12::Button3Click));
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) {
        runGuarded(this, [this, index] { DBGrid1CellClick(index); });
    });
    // What the user types is written back when the edit ends.
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        // loadGrid raises loading_ while it fills the model, so only edits made after a rebuild
        // are written back.
        if (!loading_) {
            runGuarded(this, [this, item] { writeRow(item->row()); });
        }
    });
}

// Every database command goes through here; with a null store the thrown Error becomes the
// "unavailable" message.
store::Store& TForm12::requireStore() {
    if (!store_) {
        throw Error(QStringLiteral("База данных недоступна."));
    }
    return *store_;
}

void TForm12::showFor(const QString& user, int text) {
    // Marks the new text as not yet filed, so closing without "ОК" leads reject to check it.
    filed_ = false;
    userId->setText(user);
    textId->setText(QString::number(text));
    // A visible dialog gets no new showEvent, so FormShow is called directly to rebuild it.
    if (isVisible()) {
        runGuarded(this, [this] { FormShow(); });
        raise();
        activateWindow();
    } else {
        show();
    }
}

void TForm12::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    runGuarded(this, [this] { FormShow(); });
}

void TForm12::loadGrid() {
    const std::vector<categories::Category> rows = categories::list(requireStore());
    loading_ = true;
    // Drops every previous row before refilling from the database.
    model_->setRowCount(0);
    for (const categories::Category& category : rows) {
        auto* id = new QStandardItem(QString::number(category.id));
        id->setEditable(false);
        auto* day = new QStandardItem(category.sdate.toString(QStringLiteral("dd.MM.yyyy")));
        day->setEditable(false);  // set when the category is made, never changed
        model_->appendRow(
            {id, new QStandardItem(category.name), day, new QStandardItem(category.description)});
    }
    loading_ = false;
    DBGrid1->setColumnWidth(ColumnId, 30);
    DBGrid1->setColumnWidth(ColumnName, 200);
    DBGrid1->setColumnWidth(ColumnDate, 80);
}

void TForm12::updateActionState() {
    Button1->setEnabled(categoryChosen_);
}

void TForm12::FormShow() {
    // "ОК" stays off until a row is clicked during this showing.
    categoryChosen_ = false;
    updateActionState();
    store::Store& db = requireStore();
    categories::ensureTables(db);
    loadGrid();
    // The cache is read in a second call after the grid is filled, so both hold the same
    // categories in the same order.
    categoryList_ = categories::list(db);
}

void TForm12::Button2Click() {
    const int id = categories::create(requireStore());
    // The new category is cached with an empty name and description and today's date; the grid is
    // then read again from the database.
    categoryList_.push_back({id, QString(), QString(), QDate::currentDate()});
    loadGrid();
}

void TForm12::Button3Click() {
    // Writes only rows that are in both the cache and the grid, e.g. 3 cached and 4 shown gives
    // rows 0 to 2.
    const int rows = std::min(static_cast<int>(categoryList_.size()), model_->rowCount());
    for (int row = 0; row < rows; ++row) {
        writeRow(row);
    }
    loadGrid();
}

void TForm12::writeRow(int row) {
    const int id = model_->item(row, ColumnId)->text().toInt();
    const QString name = model_->item(row, ColumnName)->text();
    const QString description = model_->item(row, ColumnDescription)->text();
    categories::update(requireStore(), id, name, description);
}

void TForm12::DBGrid1CellClick(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    const int row = index.row();
    // The id comes back from the text of the read-only column 0.
    selectedCategory_ = model_->item(row, ColumnId)->text().toInt();
    // Copies the row's current name and description into the cached entry for that id.
    for (categories::Category& category : categoryList_) {
        if (category.id == selectedCategory_) {
            category.name = model_->item(row, ColumnName)->text();
            category.description = model_->item(row, ColumnDescription)->text();
        }
    }
    categoryChosen_ = true;
    updateActionState();
}

void TForm12::Button1Click() {
    bool userOk = false;
    bool textOk = false;
    const int user = userId->text().toInt(&userOk);
    const int text = textId->text().toInt(&textOk);
    // An empty or non-numeric hidden label fails toInt, so nothing is filed without both a user
    // and a text.
    if (!userOk || !textOk) {
        throw Error(QStringLiteral("Не выбран текст или не выполнен вход в систему."));
    }
    categories::fileText(requireStore(), selectedCategory_, text, user);
    // Set before close(), because QDialog handles the close through reject, and reject must not
    // ask again.
    filed_ = true;
    close();
}

void TForm12::reject() {
    bool textOk = false;
    const int text = textId->text().toInt(&textOk);
    bool unfiled = false;
    // Asks only when the text is unfiled, its id parses and a store exists; if isFiled throws,
    // unfiled stays false and the dialog closes.
    if (!filed_ && textOk && store_) {
        runGuarded(this, [&] { unfiled = !categories::isFiled(*store_, text); });
    }
    if (unfiled &&
        !messages().question(this, QStringLiteral("Текст не отнесён ни к одному разделу. Оставить "
                                                  "его без раздела? В режиме «Результаты» он "
                                                  "будет в списке «Без раздела»."))) {
        return;
    }
    // Set before closing so a further reject for the same text does not ask again.
    filed_ = true;
    QDialog::reject();
}

}  // namespace quillon
