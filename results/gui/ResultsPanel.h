#pragma once
// The Results mode's panel: walks from a category to its texts and from a text
// to its registered results, shows one result (a sentence list as lines in
// RichEdit5, any other kind in the grid DBGrid1, with "Всего записей: N" in
// Label10) and writes it to its export file ("Создать файл"), prints it
// ("Печать") or asks for the operations dialog ("Операции"). "Графики"
// (PlotsButton, shown with a vocabulary or a frequency distribution) opens
// the plots of the result in a window of their own.
//
// The panel only wires its controls to ResultsBrowser and exportTable; the
// grids are store::RowsModel, which read a table in blocks as the view
// scrolls (a table of millions of rows shows its first rows at once) and
// never keep a statement open, so the window always reads the database as it
// is: after every background run and every own write the lists and the shown
// table are read again. Every handler runs guarded: an error is shown
// in a message box and the rest of the handler is skipped.
//
// Controls are private; object names are those of the form (ListOfCategories,
// ListOfTexts, ListOfResults, DBGrid1, RichEdit5, Label1, Label3, Label4,
// Label10, Button16, Button23, Button25; ButtonCsv for "Экспорт в CSV…") for
// tests to find them. A result of the pairs or the network also offers
// "Меры связи" (ButtonCollocations), "Картина сети" (ButtonPicture) and
// "Экспорт графа…" (ButtonGraph: the dialog GraphExportDialog, which writes
// the whole network or the picture's choice of pairs as GraphML or GEXF 1.3). "Экспорт в CSV…"
// (results/gui/CsvExportAction.h) is usable while a result is shown. While the window's runner runs
// a command every command button is off (updateActionState decides, in one place).
//
// The files ("Создать файл", "Экспорт в CSV…", the file "Печать" prints) and
// the measures table ("Меры связи") are written by the window's background
// runner (TForm2::runInBackground); the message, the printing and the shown
// table follow once the run has ended well.
//
// The panel puts itself into the main window as its Results panel and lists
// the categories whenever the window enters the Results mode. The window owns
// it. GUI thread only.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "shell/TForm2.h"

class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace quillon {

class Workbench;
namespace store {
class Store;
class RowsModel;
}  // namespace store
namespace browse {
class ResultsBrowser;
}
class GraphExportDialog;

class ResultsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit ResultsPanel(TForm2& form);
    ~ResultsPanel() override;

  signals:
    // "Операции" was pressed: the operations dialog opens for the session's
    // open result (connected where the dialog is made).
    void operationsRequested();

  public slots:
    // Entering the mode: lists every category.
    void modeEntered();
    // Derives every command's enabled state from the session (the save
    // path), whether a result is on show and whether the window's runner runs
    // a command; called on every change of these.
    void updateActionState();
    // Reads the lists and the shown table again (after every background run
    // and every write of the panel's own).
    void readAgain();
    void ListOfCategoriesCellClick(const QModelIndex& index);
    void ListOfTextsCellClick(const QModelIndex& index);
    void ListOfResultsCellClick(const QModelIndex& index);
    void Button23Click();            // Создать файл
    void ButtonCsvClick();           // Экспорт в CSV…
    void Button25Click();            // Печать
    void Button16Click();            // Операции
    void PlotsButtonClick();         // Графики
    void ButtonCollocationsClick();  // Меры связи (pairs or network shown)
    void ButtonPictureClick();       // Картина сети: the picture window of the text
    void ButtonDispersionClick();  // Распределение по текстам of the chosen category
    // Экспорт графа… (ButtonGraph): the graph export dialog of the text
    // (GraphExportDialog, one at a time).
    void ButtonGraphClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void guarded(const std::function<void()>& command);
    browse::ResultsBrowser& browser();
    void deleteSelectedRows();
    // Shows the text's measures table in the grid (it exists).
    void showCollocations(int textId);
    // Runs a command that writes a file in the background and says "Файл
    // успешно создан!" once it has ended well.
    void writeFileInBackground(BackgroundRunner::Command command);

    TForm2& form_;
    Workbench& workbench_;
    std::unique_ptr<browse::ResultsBrowser> browser_;
    store::Store* browserStore_ = nullptr;
    qint64 shownRows_ = 0;
    // The result last chosen is on show (its table could be read).
    bool resultShown_ = false;
    // The category last chosen (none for the row of unfiled texts).
    int categoryId_ = 0;
    QString categoryName_;

    QLabel* Label4 = nullptr;
    QTableView* ListOfCategories = nullptr;
    QLabel* Label1 = nullptr;
    QTableView* ListOfTexts = nullptr;
    QLabel* Label3 = nullptr;
    QTableView* ListOfResults = nullptr;
    QLabel* Label10 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPlainTextEdit* RichEdit5 = nullptr;
    QPushButton* Button16 = nullptr;
    QPushButton* Button23 = nullptr;
    QPushButton* Button25 = nullptr;
    QPushButton* PlotsButton = nullptr;
    QPushButton* ButtonCsv = nullptr;
    QPushButton* ButtonCollocations = nullptr;
    QPushButton* ButtonPicture = nullptr;
    QPushButton* ButtonGraph = nullptr;
    QPushButton* ButtonDispersion = nullptr;

    QPointer<GraphExportDialog> graphDialog_;

    store::RowsModel* categories_ = nullptr;
    store::RowsModel* texts_ = nullptr;
    store::RowsModel* results_ = nullptr;
    store::RowsModel* table_ = nullptr;
};

}  // namespace quillon
