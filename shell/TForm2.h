#pragma once
// TForm2, the main window "Анализ текста": the left column (the four mode
// buttons, the field and button of the mode that has one, the login area),
// the mode panels in a stacked widget with the progress bar below them, the
// menus and the status line. It works on a Workbench (store, library,
// session, seams) that it does not own.
//
// Controls are private; modules and tests find them by object name (the
// menu items through action()). A module (letters, analysis, results,
// search) puts its panel into the window with setModePanel(), its left-column
// field and button with addColumnControls(), wires its handlers with
// connectGuarded (Guarded.h), reports long work to sink() and reacts to
// modeEntered().
//
// The mode table: each of the four modes has its button, its panel, its
// status text and the menu it shows (Статистика, Анализ or none). Entering a
// mode hides the column controls of the other modes, shows only its menu and
// its panel, sets the status text, enlarges the window on the first switch,
// and emits modeEntered. Entering the statistics mode also disables its
// "Печать" (N13) until a statistics command has run.
//
// ПОИСК (Button9) becomes enabled by the first successful login and stays
// enabled afterwards, like the menu items.
//
// Orientation: the login area is in view already in the small start-up
// window; the title names the current text's file once one is chosen and the
// status line shows the save path (a permanent part beside the command
// texts, which menu hints never erase). "Справка" and F1 open the program's
// own help window.

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

#include "core/CommandSink.h"
#include "shell/BackgroundRunner.h"

#include <QPointer>

class QAction;
class QDateTime;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTextEdit;

namespace quillon {

class HelpWindow;
class Workbench;

class TForm2 : public QMainWindow {
    Q_OBJECT

  public:
    enum class Mode { Statistics = 0, Analysis = 1, Results = 2, Search = 3 };
    Q_ENUM(Mode)

    // Shows the start-up problems of the workbench (library, database) once.
    explicit TForm2(Workbench& workbench, QWidget* parent = nullptr);
    ~TForm2() override;

    Workbench& workbench() { return workbench_; }
    // Status line, progress bar and analysis log of a command run on the GUI
    // thread; repaints them on every change. Long commands run in the
    // background (runInBackground) and report through the runner's own sink,
    // whose queued signals reach these same widgets.
    CommandSink& sink();
    // Runs one command, showing an escaping error as a message (ErrorDisplay.h).
    void runGuarded(const std::function<void()>& command);
    // Long commands: started here, they run on the runner's worker (see
    // BackgroundRunner.h) and report to the status line, the progress bar and
    // the analysis log. While one runs, the commands that would start another
    // run, change the text or the save path, or switch the account or the
    // database are disabled; the mode buttons, the views and "Отмена"
    // (cancelBtn, beside the progress bar) stay usable. An error starting it
    // (no database) is shown as runGuarded shows it.
    void runInBackground(BackgroundRunner::Command command, BackgroundRunner::After after = {});

    // The line a command's log starts with: the text's file name and the time.
    static QString logHeader(const QString& textPath, const QDateTime& when);
    // Adds a line to the analysis log and scrolls to it.
    void appendLog(const QString& line);
    BackgroundRunner& runner() { return *runner_; }
    // Derives the enabled state of the window's own commands (menus, login,
    // column controls, "Отмена", ПОИСК) from the session, the library, the
    // first login and whether a command runs. Called on every change of
    // these; a module that changes the session calls it too.
    void updateActionState();

    // --- Modes ------------------------------------------------------------------
    // Switches to a mode as its button does (see the mode table above).
    void enterMode(Mode mode);
    // The panel of a mode.
    QWidget* modePanel(Mode mode) const;
    // Puts panel in place of the mode's current panel, which is deleted. The
    // window takes ownership; the panel keeps its object name (Statistics,
    // Results, Search by convention). The analysis panel "Analisys" stays the
    // window's own: its text view RichEdit3 is written by the Text menu and
    // its log RichEdit4 by sink(), so mode must not be Mode::Analysis.
    void setModePanel(Mode mode, QWidget* panel);
    // Places a field and its button in the left column below the mode
    // buttons (all modes share that place). The window takes ownership; both
    // start hidden, the owner shows them, and entering any other mode hides them.
    // A label, when given, stands above the field; its owner shows and hides it
    // with the field, and entering any other mode hides it too.
    void addColumnControls(Mode owner, QLineEdit* field, QPushButton* button,
                           QLabel* label = nullptr);
    // A menu item or menu by object name (N1 .. N44); never null for a name the
    // window has (a wrong name is a programming error and aborts).
    QAction* action(const char* name) const;
    // The letters file that "Печать" of the Statistics menu (N13) prints:
    // the statistics panel sets the one its last command wrote. Empty (the
    // start): letters file 1.
    void setStatisticsPrintFile(const QString& path) { statisticsPrintFile_ = path; }
    const QString& statisticsPrintFile() const { return statisticsPrintFile_; }

    // Outer size of the window: small at start, 1040 x 745 once enlarged.
    // The start-up window is tall enough to show the login area.
    static constexpr int kSmallWidth = 208;
    static constexpr int kSmallHeight = 340;
    static constexpr int kLargeWidth = 1040;
    static constexpr int kLargeHeight = 745;

    // True while the login area offers to create the first account of an
    // empty embedded database (label "Первая учетная запись:", button "Создать").
    bool offersFirstAccount() const { return firstAccount_; }

  signals:
    // A mode has been entered (after its panel is shown).
    void modeEntered(TForm2::Mode mode);
    // Text selection has registered a text: the categories dialog shows itself
    // for this user and text.
    void categoriesRequested(const QString& userId, int textId);
    // A save path has been chosen and the output names derived.
    void savePathChosen();
    // "Посмотреть" has read the text: the statistics panel shows it too.
    void textViewed(const QString& text);

  public slots:
    // Handlers (each also reachable by its action or button; the connected
    // ones run through runGuarded).
    void Button2Click();
    void Button1Click();
    void Button5Click();
    void Button9Click();
    void loginBtnClick();
    void N10Click();
    void N9Click();
    void N2Click();
    void N3Click();
    void N13Click();
    void N8Click();
    void N11Click();
    void N6Click();

  protected:
    // Menu hints (status tips) are not shown, except the reason a disabled
    // command gives (updateActionState); the status text of the last command
    // it covered is shown again when the pointer leaves the item.
    bool event(QEvent* event) override;
    // Closing during a run asks whether to stop it; yes cancels it and waits
    // for its end.
    void closeEvent(QCloseEvent* event) override;

  private:
    class WidgetSink;
    struct ModeEntry {
        QPushButton* button = nullptr;
        QWidget* panel = nullptr;
        QString status;
        QMenu* menu = nullptr;  // the mode's own menu, shown only in it; or none
    };
    struct ColumnControls {
        Mode owner;
        QLineEdit* field;
        QPushButton* button;
        QLabel* label;  // or none
    };

    void buildControls();
    void buildMenus();
    void buildModeTable();
    void buildRunner();
    void layoutControls();
    void FormCreate();
    void enlargeOnce();
    void setOuterSize(int width, int height);
    void showLoggedOut();
    void showTextAndPath();
    bool acceptSaveFolder(const QString& chosen);
    ModeEntry& entry(Mode mode) { return modes_[static_cast<std::size_t>(mode)]; }
    const ModeEntry& entry(Mode mode) const { return modes_[static_cast<std::size_t>(mode)]; }

    Workbench& workbench_;
    std::unique_ptr<WidgetSink> sink_;
    std::unique_ptr<BackgroundRunner> runner_;
    // ПОИСК is usable from the first successful login on.
    bool searchUnlocked_ = false;
    bool logHeaderPending_ = false;
    bool showingTip_ = false;  // a status tip covers coveredStatus_
    QString coveredStatus_;    // a command started and has logged nothing yet
    bool firstAccount_ = false;
    QString statisticsPrintFile_;
    std::array<ModeEntry, 4> modes_;
    std::vector<ColumnControls> columnControls_;

    QWidget* column_ = nullptr;  // left column: mode buttons, fields, login area
    QWidget* panels_ = nullptr;  // right side: the mode panels and the progress bar
    QStackedWidget* stack_ = nullptr;

    QPushButton* Button2 = nullptr;  // СТАТИСТИКА
    QPushButton* Button1 = nullptr;  // АНАЛИЗ
    QPushButton* Button5 = nullptr;  // РЕЗУЛЬТАТЫ
    QPushButton* Button9 = nullptr;  // ПОИСК
    QLineEdit* Edit1 = nullptr;      // search word (for the search panel)
    QPushButton* Button6 = nullptr;  // Найти (word)

    QLabel* loginLbl = nullptr;
    QLineEdit* loginTb = nullptr;
    QLineEdit* passTb = nullptr;
    QLineEdit* passRepeatTb = nullptr;  // the password again, for the first account
    QLabel* savePathLbl = nullptr;      // permanent part of the status line
    QPushButton* loginBtn = nullptr;

    QTextEdit* RichEdit3 = nullptr;  // text view (analysis panel)
    QTextEdit* RichEdit4 = nullptr;  // analysis log (analysis panel)

    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cancelBtn = nullptr;  // "Отмена": stops the running command
    QStatusBar* StatusBar1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;

    QMenu* N1 = nullptr;  // Текст
    QAction* N10 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N9 = nullptr;
    QMenu* N36 = nullptr;  // Статистика (shown in the statistics mode only)
    QAction* N37 = nullptr;
    QAction* N38 = nullptr;
    QAction* N39 = nullptr;
    QAction* N13 = nullptr;
    QMenu* N4 = nullptr;  // Анализ (shown in the analysis mode only)
    QAction* N12 = nullptr;
    QAction* N44 = nullptr;  // Анализ папки…
    QAction* N15 = nullptr;
    QAction* N5 = nullptr;
    QAction* N41 = nullptr;
    QAction* N42 = nullptr;
    QAction* N43 = nullptr;
    QMenu* N7 = nullptr;  // Справка
    QAction* N8 = nullptr;
    QAction* N11 = nullptr;
    QAction* N6 = nullptr;  // Выход (top-level item)
    QPointer<HelpWindow> help_;
};

}  // namespace quillon
