#pragma once
// TForm12 "Разделы", the categories dialog: a grid of every category (id,
// name, description), "Новый раздел", "Сохранить" and "ОК", which files the
// text just chosen under the category last clicked, for the logged-in user.
//
// Text selection hands over the user and the text (showFor) and shows the
// dialog without making it modal. Each showing rebuilds the grid and disables
// "ОК"; a name or description typed into the grid is written to the database
// when the cell is left. Database errors are shown as messages
// (ErrorDisplay.h); the store may be null, and then every command says that
// the database is unavailable.

#include <QDialog>
#include <vector>

#include "results/Categories.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QModelIndex;

namespace quillon {
class Workbench;

namespace store {
class Store;
}

class TForm12 : public QDialog {
    Q_OBJECT

  public:
    // Works on the workbench's store (null when the database is unavailable).
    explicit TForm12(Workbench& workbench, QWidget* parent = nullptr);
    explicit TForm12(store::Store* store, QWidget* parent = nullptr);

    // The categories shown, in grid order, extended by "Новый раздел"; the
    // number of rows "Сохранить" writes.
    const std::vector<categories::Category>& categoryList() const { return categoryList_; }
    // The category of the row last clicked: "ОК" files the text under it.
    int selectedCategory() const { return selectedCategory_; }

  public slots:
    // Takes the user and the text, then shows the dialog (rebuilding it when
    // it is already visible).
    void showFor(const QString& user, int text);

    void FormShow();
    void Button2Click();
    void Button3Click();
    void DBGrid1CellClick(const QModelIndex& index);
    void Button1Click();
    // Derives the enabled state of ОК from whether a category is chosen;
    // called on every change of it.
    void updateActionState();

    // Closing without "ОК" (Esc, the close button) while the text handed
    // over is filed under no category asks whether to leave it so; "Нет"
    // keeps the dialog open.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    store::Store& requireStore();
    void loadGrid();
    void writeRow(int row);

    QTableView* DBGrid1 = nullptr;
    QPushButton* Button1 = nullptr;  // ОК
    QPushButton* Button2 = nullptr;  // Новый раздел
    QPushButton* Button3 = nullptr;  // Сохранить
    QLabel* userId = nullptr;        // hidden: the user filing the text
    QLabel* textId = nullptr;        // hidden: the text to file
    std::vector<categories::Category> categoryList_;
    int selectedCategory_ = 0;
    // A category of this opening has been clicked.
    bool categoryChosen_ = false;

    store::Store* store_;
    QStandardItemModel* model_ = nullptr;
    bool loading_ = false;
    bool filed_ = true;  // "ОК" was pressed since the text was handed over
};

}  // namespace quillon
