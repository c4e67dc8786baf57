#pragma once
// TForm11 "Операции над результатами обработки": unites the result open in
// the results panel (the first operand) with a candidate the user clicks (the
// second operand) into a registered union result, shows the union and writes
// it to its ".unn" file or prints it. A double click on a candidate also shows
// that candidate's properties (TForm3, owned by this dialog).
//
// The results panel hands over the first operand and the save path
// (showFor); the dialog is then 400 pixels high and grows to 734 after a
// union. It is modeless and created once; each opening rebuilds the first
// operand, its table and the candidate list, while the second operand, the
// union shown and the last union table stay from the previous use.
//
// The union and the writing of its file run in the background as jobs of the
// main window's runner (shell/BackgroundRunner.h). While it runs any command,
// the dialog's command buttons and its candidate list are disabled
// (updateActionState); the union is shown, the success message given and the
// file printed once the run has ended well.
//
// "Ключевые слова" (ButtonKeywords) computes the keywords of the first
// operand (the study) against the second (the reference) instead, both
// vocabularies or unions of vocabularies (comparison/Keywords.h), as a job of
// the same runner; other kinds are refused with the dialog's message. The
// keywords are shown in the lower grid with their filters: the least
// frequency in the study (SpinMinFrequency), the p threshold (ComboP: any,
// 0.05, 0.01, 0.001, 0.05 with Bonferroni's correction) and the part of
// speech (ComboType); each change reads the rows again. "Вывод в файл" and
// "Печать" then write the rows the filters keep, "Экспорт в CSV…"
// (ButtonCsv) the whole table as CSV (store/CsvExport.h) to the file chosen.
//
// The workbench must outlive the dialog; its store serves every statement and
// its file dialogs the printer. Database and file errors are shown as
// messages (ErrorDisplay.h); a candidate whose table cannot be read gives
// "Таблица недоступна!". Grids are store::RowsModel: tables read in blocks as
// the view scrolls, every read finished at once, so the dialog sees the union
// the background worker has just written.

#include <QDialog>
#include <memory>

#include "comparison/Keywords.h"
#include "core/Session.h"
#include "operations/Unions.h"
#include "shell/BackgroundRunner.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace quillon {

namespace store {
class Store;
class RowsModel;
}  // namespace store

class TForm3;
class Workbench;
class CandidateModel;

class TForm11 : public QDialog {
    Q_OBJECT

  public:
    // runner: the main window's, so that the union and the file writing
    // report to its status line and progress bar, obey its "Отмена" and never
    // run beside another long command. Both must outlive the dialog.
    TForm11(Workbench& workbench, BackgroundRunner& runner, QWidget* parent = nullptr);

    // Takes the open result's kind, id and table name, the save path and the
    // save-path flag ("1" when a save path has been chosen, "0" otherwise),
    // sets the height to 400 and shows the dialog.
    void showFor(int typeId, int id, const QString& name, const QString& savePath,
                 const QString& savePathFlag);
    // "Операции" of the results panel: the same for the session's open result,
    // save path and save-path flag.
    void showForOpenResult();

    BackgroundRunner& runner() { return runner_; }
    // Derives every command's enabled state from the operands chosen, the
    // union shown, the save path and whether the runner runs a command.
    // Called on every change of these.
    void updateActionState();

    TForm3& propertiesDialog() { return *properties_; }
    const Result& firstOperand() const { return first_; }
    const Result& secondOperand() const { return second_; }
    const QString& lastUnionTable() const { return lastUnionTable_; }
    // The lower grid shows keywords (their table is lastUnionTable()).
    bool keywordsShown() const { return keywordsShown_; }
    // The filters as the controls set them.
    keywords::Filter keywordFilter() const;

    void FormShow();
    void DBGrid1CellClick(const QModelIndex& index);
    void DBGrid1DblClick(const QModelIndex& index);
    void Button4Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ButtonKeywordsClick();
    void ButtonCsvClick();
    void FormClose();

  protected:
    void showEvent(QShowEvent* event) override;
    // Closing (or hiding) the dialog runs FormClose.
    void hideEvent(QHideEvent* event) override;

  private:
    void unite(unions::Operation op);
    void showUnion(unions::Operation op, const unions::UnionOutcome& out);
    void fillCandidates(const unions::Statement& statement);
    void showUnionArea(bool sentences);
    Result candidateAt(const QModelIndex& index) const;
    void showKeywords(const QString& table);
    void showKeywordFilters(bool shown);
    // Reads the keywords the filters keep into the lower grid.
    void loadKeywords();
    store::Store& store();

    Workbench& workbench_;
    BackgroundRunner& runner_;
    TForm3* properties_ = nullptr;

    // Handed over by the results panel.
    int givenType_ = 0;
    int givenId_ = 0;
    QString givenName_;
    QString savePath_;
    QString savePathFlag_ = QStringLiteral("0");

    Result first_;
    Result second_;
    // A candidate of this opening has been chosen as the second operand.
    bool secondChosen_ = false;
    QString lastUnionTable_;
    unions::Operation lastOperation_ = unions::Operation::Words;
    bool keywordsShown_ = false;

    QLabel* textName = nullptr;
    QTableView* DBGrid2 = nullptr;
    QPlainTextEdit* RichEdit1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label2 = nullptr;
    QTableView* DBGrid3 = nullptr;
    QPlainTextEdit* RichEdit2 = nullptr;
    QLabel* Label4 = nullptr;
    QTableView* DBGrid4 = nullptr;
    QPlainTextEdit* RichEdit3 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* ButtonKeywords = nullptr;
    QPushButton* ButtonCsv = nullptr;
    QLabel* LabelMinFrequency = nullptr;
    QSpinBox* SpinMinFrequency = nullptr;
    QLabel* LabelP = nullptr;
    QComboBox* ComboP = nullptr;
    QLabel* LabelType = nullptr;
    QComboBox* ComboType = nullptr;

    store::RowsModel* firstModel_ = nullptr;   // ADOTable2
    CandidateModel* candidates_ = nullptr;     // ADOQuery1
    store::RowsModel* secondModel_ = nullptr;  // ADOTable3
    store::RowsModel* unionModel_ = nullptr;   // ADOQuery2
};

}  // namespace quillon
