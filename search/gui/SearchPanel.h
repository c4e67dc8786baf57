#pragma once
// The search panel of the main window: the text list DBGrid4 with the label
// Label9, the usage examples RichEdit6 with their button Button3, the
// connections DBGrid3 with their button Button4; in the left column the word
// field Edit1 and its button Button6 "Найти" (made by the window, wired here).
//
// Entering the search mode loads the text list; a click in it names the text
// in Label9, shows Edit1 and Button6 (leaving the mode hides them) and queues
// the making of the text's search indexes as quiet work of the window's
// background runner. "Найти"
// runs the word search (search/WordSearch.h) on the text of the list's
// current row and shows the examples, the forms of the word in bold, and the
// connections. "Картина сети" (ButtonPicture, beside the connections, usable
// when the chosen text has its pairs) opens the network picture of the text
// (picture/gui/NetworkWindow.h), on the searched word's pairs once a word was
// found. The search and the picture's measures run in the window's
// background runner (TForm2::runInBackground); the areas are filled and the
// picture opened once the run has ended. The two "Сохранить в файл" buttons, enabled once a save
// path is chosen, write the "_search.sen" and "_search.wrd" files. Every handler runs through the
// window's error display.
//
// Create it with new: the window owns it and it lives as long as the window.
// GUI thread only.

#include <QStringList>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace quillon {
class TForm2;
class Workbench;

class SearchPanel : public QWidget {
    Q_OBJECT

  public:
    explicit SearchPanel(TForm2& form);
    ~SearchPanel() override;

  public slots:
    void loadTexts();         // the mode's entry: every processed text
    void DBGrid4CellClick();  // a click in any cell of the text list
    void Button6Click();      // Найти
    void Button3Click();      // saves the usage examples
    void Button4Click();      // saves the connections
    // A double click on a companion: the examples holding both words.
    void CompanionsDoubleClick();
    // Картина сети: the picture window of the chosen text, on the searched
    // word's pairs when a word was found in it.
    void ButtonPictureClick();

  private:
    struct Found;
    void showFound(const Found& found);
    // The lines of the example area as the user sees them (typing included).
    QStringList exampleLines() const;
    QStringList connectionWords() const;
    // Derives every command button's enabled state from the session (the
    // save path), the chosen text and whether the window's runner runs a
    // command; called on every change of these.
    void updateActionState();

    TForm2& form_;
    Workbench& workbench_;
    QLabel* Label9 = nullptr;
    QTableWidget* DBGrid4 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* Button3 = nullptr;
    QTextEdit* RichEdit6 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* Button4 = nullptr;
    QTableWidget* DBGrid3 = nullptr;
    // Картина сети, usable when the chosen text has its pairs.
    QPushButton* ButtonPicture = nullptr;
    QString pictureWord_;            // the word found by the last search, if any
    bool pictureAvailable_ = false;  // the chosen text has its pairs
    // The searched word's companions with their association measures.
    QTableWidget* Companions = nullptr;
    int searchedText_ = 0;
    QString searchedWord_;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button6 = nullptr;
    // Makes the search indexes of a chosen text while the user types the word.
};

}  // namespace quillon
