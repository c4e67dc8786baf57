#pragma once
// "Анализ папки…" of the "Анализ" menu (N44): a dialog, shown without
// blocking the main window, that takes a folder and a category and then
// runs "Полный анализ" of every text of the folder (corpus/FolderAnalysis.h),
// with the boxes of "Параметры анализа", as one command of the window's
// runner: progress over the corpus in the status line and the bar, each
// text's log in the log, "Отмена" stops after the text in hand, and what is
// done stays (and is listed in Results and Search at once).
//
// Controls: FolderEdit and FolderButton ("Обзор…") for the folder,
// TextsLabel (how many texts it holds, or why none), CategoryBox (an
// existing category or a new name; the folder's name by default),
// StartButton ("Анализировать") and CloseButton. StartButton is enabled by
// updateActionState() only; the window's own state decides N44.
// Lives as long as the main window, its parent; neither window is owned.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon {

class TForm2;
class TForm8;

class FolderAnalysisDialog : public QDialog {
    Q_OBJECT

  public:
    FolderAnalysisDialog(TForm2& form, TForm8& parameters);

    // Enables "Анализировать" when the folder holds texts, a category is
    // named, no command runs and the window offers "Анализ папки…".
    void updateActionState();

  public slots:
    void N44Click();           // shows the dialog with the categories read afresh
    void FolderButtonClick();  // chooses the folder
    void StartButtonClick();   // starts the run

  private:
    // Lists the texts of the folder in FolderEdit (files_, TextsLabel).
    void readFolder();

    TForm2& form_;
    TForm8& parameters_;
    QLineEdit* FolderEdit = nullptr;
    QPushButton* FolderButton = nullptr;
    QLabel* TextsLabel = nullptr;
    QComboBox* CategoryBox = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QStringList files_;        // the texts of the folder shown, in the run's order
    QString offeredCategory_;  // the folder name last offered as the category
};

}  // namespace quillon
