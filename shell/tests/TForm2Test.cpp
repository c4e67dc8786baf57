// The main window driven by its object names, headless, on a fresh SQLite
// database per test.

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/CommandSink.h"
#include "core/Cp1251.h"
#include "core/Paths.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"
#include "store/Accounts.h"
#include "store/Store.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;
using quillon::testing::control;
using quillon::testing::RecordingMessages;
using quillon::testing::ScriptedFileDialogs;

// Each test slot builds its own window through makeForm, which replaces the temporary folder and
// the workbench. messages_ lives as long as the test object, so makeForm clears it for every test.
class TForm2Test : public QObject {
    Q_OBJECT

  private:
    // A fresh folder holds each test's texts and save paths. Replacing the pointer deletes the
    // previous test's folder with its files.
    std::unique_ptr<QTemporaryDir> dir_;
    // Declared before bench_, so it is destroyed after the workbench. Its answer field decides how
    // questions asked during a test are answered.
    RecordingMessages messages_;
    std::unique_ptr<testing::TestWorkbench> bench_;
    // This points into the scripted dialogs that bench_ owns. It is valid only until bench_ is
    // replaced, so makeForm refreshes it.
    ScriptedFileDialogs* dialogs_ = nullptr;

    // The previous test's window is gone by now; so its workbench may go.
    std::unique_ptr<TForm2> makeForm() {
        dir_ = std::make_unique<QTemporaryDir>();
        // Destroying the old workbench before creating the new one means two test databases are
        // never open at once.
        bench_.reset();
        bench_ = std::make_unique<testing::TestWorkbench>();
        dialogs_ = bench_->dialogs;
        // The form keeps the workbench by reference. Each slot holds its form in a local
        // unique_ptr that dies when the slot ends, before the next makeForm resets bench_.
        auto form = std::make_unique<TForm2>(bench_->workbench);
        form->show();
        // Clearing after show() lets each test count only its own messages, so "one error" means
        // the failure under test.
        messages_.clear();  // start-up notes (e.g. a missing dictionary)
        return form;
    }

    // Creates the first account from the login area (the password typed
    // twice), which logs in; on a server the account is made beforehand.
    void logIn(TForm2& form, const QString& login = "anna", const QString& pass = "pw") {
        testing::logIn(*bench_, form, login, pass);
    }

    // The text is stored in Windows-1251 through toCp1251. The status line therefore reports no
    // lost characters for these files.
    QString writeText(const QString& name, const QString& text) {
        const QString path = dir_->filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(toCp1251(text));
        return path;
    }

    // Modes show their menus by hiding the others, so only visible captions are collected;
    // modeSwitch compares this list per mode.
    static QStringList visibleMenus(const TForm2& form) {
        QStringList captions;
        for (QAction* action : control<QMenuBar>(form, "MainMenu1")->actions()) {
            if (action->isVisible()) {
                captions << action->text();
            }
        }
        return captions;
    }

    // These seven commands need both a chosen text and a save path, as menuEnabling checks in both
    // orders.
    static QList<QAction*> textCommands(const TForm2& form) {
        return {control<QAction>(form, "N37"), control<QAction>(form, "N38"),
                control<QAction>(form, "N39"), control<QAction>(form, "N12"),
                control<QAction>(form, "N15"), control<QAction>(form, "N5"),
                control<QAction>(form, "N41")};
    }

  private slots:
    void startState() {
        auto form = makeForm();
        // Before any mode is entered, the window keeps TForm2's small size. The first mode switch
        // maximizes it, as modeSwitch shows.
        QCOMPARE(form->size(), QSize(TForm2::kSmallWidth, TForm2::kSmallHeight));
        QCOMPARE(form->windowTitle(), QString("Анализ текста"));
        QCOMPARE(control<QStatusBar>(*form, "StatusBar1")->currentMessage(),
                 QString("Программа анализа текста"));
        QCOMPARE(visibleMenus(*form), QStringList({"Текст", "Справка", "Выход"}));
        QVERIFY(control<QAction>(*form, "N10")->isEnabled() &&
                control<QAction>(*form, "N9")->isEnabled());
        QVERIFY(control<QAction>(*form, "N8")->isEnabled() &&
                control<QAction>(*form, "N11")->isEnabled());
        // Each of these needs a login, a text or results first, so none may be enabled in a fresh
        // window.
        for (QAction* off : {control<QAction>(*form, "N2"), control<QAction>(*form, "N3"),
                             control<QAction>(*form, "N37"), control<QAction>(*form, "N38"),
                             control<QAction>(*form, "N39"), control<QAction>(*form, "N13"),
                             control<QAction>(*form, "N12"), control<QAction>(*form, "N15"),
                             control<QAction>(*form, "N5"), control<QAction>(*form, "N41"),
                             control<QAction>(*form, "N42"), control<QAction>(*form, "N43")}) {
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        }
        for (QWidget* panel :
             {control<QWidget>(*form, "Statistics"), control<QWidget>(*form, "Analisys"),
              control<QWidget>(*form, "Results"), control<QWidget>(*form, "Search")}) {
            QVERIFY(!panel->isVisible());
        }
        QVERIFY(control<QPushButton>(*form, "Button2")->isEnabled() &&
                control<QPushButton>(*form, "Button1")->isEnabled() &&
                control<QPushButton>(*form, "Button5")->isEnabled());
        // Button9 starts disabled; firstAccountLoginAndLogout shows it enabled after a login.
        QVERIFY(!control<QPushButton>(*form, "Button9")->isEnabled());
        QVERIFY(bench_->workbench.store());
        QVERIFY(bench_->workbench.lexavarUsable());
        QVERIFY(control<QLineEdit>(*form, "passTb")->echoMode() == QLineEdit::Password);
        // The login area is in view in the small window, its fields named.
        QCOMPARE(control<QLineEdit>(*form, "loginTb")->placeholderText(), QString("Логин"));
        QCOMPARE(control<QLineEdit>(*form, "passTb")->placeholderText(), QString("Пароль"));
        const QRect canvas = form->centralWidget()->rect();
        // The repeated password belongs to the first-account form, which only an
        // embedded database without accounts offers.
        QCOMPARE(control<QWidget>(*form, "passRepeatTb")->isVisible(), form->offersFirstAccount());
        for (const char* name : {"loginLbl", "loginTb", "passTb", "loginBtn"}) {
            auto* widget = control<QWidget>(*form, name);
            QVERIFY2(widget->isVisible(), name);
            // mapTo turns the widget's origin into central-widget coordinates, so the containment
            // test compares rectangles in the same frame.
            const QRect placed(widget->mapTo(form->centralWidget(), QPoint()), widget->size());
            QVERIFY2(canvas.contains(placed), name);
        }
        // Every control is found by its object name.
        for (const char* name : {"Button2", "Edit1", "Button6", "loginLbl", "RichEdit4",
                                 "ProgressBar1", "StatusBar1", "MainMenu1"}) {
            QVERIFY2(form->findChild<QWidget*>(name), name);
        }
        QVERIFY(form->findChild<QAction*>("N43"));
    }

    // Each row names the button to click, the one panel expected visible, the status text, and the
    // menu captions left visible.
    void modeSwitch_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("menus");
        QTest::newRow("statistics") << "Button2"
                                    << "Statistics"
                                    << "Расчет статистики использования букв"
                                    << QStringList{"Текст", "Статистика", "Справка", "Выход"};
        QTest::newRow("analysis") << "Button1"
                                  << "Analisys"
                                  << "Анализ текста"
                                  << QStringList{"Текст", "Анализ", "Справка", "Выход"};
        QTest::newRow("results") << "Button5"
                                 << "Results"
                                 << "Работа с полученными результатами"
                                 << QStringList{"Текст", "Справка", "Выход"};
        QTest::newRow("search") << "Button9"
                                << "Search"
                                << "Поиск связей и примеров употребления слов"
                                << QStringList{"Текст", "Справка", "Выход"};
    }

    void modeSwitch() {
        QFETCH(QString, button);
        QFETCH(QString, panel);
        QFETCH(QString, status);
        QFETCH(QStringList, menus);
        auto form = makeForm();
        // Button9 is enabled by hand because it otherwise needs a login; this lets the search row
        // run like the others.
        control<QPushButton>(*form, "Button9")->setEnabled(true);
        form->findChild<QPushButton*>(button)->click();
        QCOMPARE(control<QStatusBar>(*form, "StatusBar1")->currentMessage(), status);
        QCOMPARE(visibleMenus(*form), menus);
        for (QWidget* each :
             {control<QWidget>(*form, "Statistics"), control<QWidget>(*form, "Analisys"),
              control<QWidget>(*form, "Results"), control<QWidget>(*form, "Search")}) {
            // Exactly one panel is visible: the row's own.
            QCOMPARE(each->isVisible(), each->objectName() == panel);
        }
        // The first switch records the enlargement in the session and maximizes the window.
        QVERIFY(bench_->workbench.session().enlarged);
        QVERIFY(form->isMaximized());
    }

    // After the first switch, later switches keep the user's geometry: a window restored to
    // 700×500 stays that size.
    void secondSwitchOnlySwapsPanels() {
        auto form = makeForm();
        control<QPushButton>(*form, "Button1")->click();
        QVERIFY(form->isMaximized());
        form->showNormal();
        form->resize(700, 500);
        // N13 is enabled by hand, so the check below proves that the switch to statistics disables
        // it.
        control<QAction>(*form, "N13")->setEnabled(true);
        control<QPushButton>(*form, "Button2")->click();
        QVERIFY(!form->isMaximized());
        QCOMPARE(form->size(), QSize(700, 500));
        QVERIFY(control<QWidget>(*form, "Statistics")->isVisible() &&
                !control<QWidget>(*form, "Analisys")->isVisible());
        QVERIFY(!control<QAction>(*form, "N13")
                     ->isEnabled());  // every switch to statistics disables it
        control<QPushButton>(*form, "Button1")->click();
    }

    // The first account's password is typed twice; a mismatch creates nothing.
    void firstAccountPasswordTypedTwice_data() {
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<bool>("created");
        QTest::newRow("mismatch") << "pw2" << false;
        QTest::newRow("repeat left empty") << "" << false;
        QTest::newRow("same twice") << "pw" << true;
    }
    // A repeat that is wrong or empty creates no account, clears both password fields and keeps
    // the first-account form. Only the same password twice creates the account and logs in.
    void firstAccountPasswordTypedTwice() {
        QFETCH(QString, repeat);
        QFETCH(bool, created);
        auto form = makeForm();
        // A server database never offers a first account, so these rows cannot apply there.
        if (bench_->database.settings().kind != store::Settings::Kind::Sqlite) {
            QSKIP("only an embedded database offers its first account");
        }
        auto* again = control<QLineEdit>(*form, "passRepeatTb");
        QVERIFY(again->isVisibleTo(form.get()));
        QCOMPARE(again->echoMode(), QLineEdit::Password);
        control<QLineEdit>(*form, "loginTb")->setText("anna");
        control<QLineEdit>(*form, "passTb")->setText("pw");
        again->setText(repeat);
        control<QPushButton>(*form, "loginBtn")->click();
        QCOMPARE(bench_->workbench.session().loggedIn, created);
        // The account count moves from 0 to 1 only in the matching row.
        QCOMPARE(store::accounts::count(*bench_->workbench.store()), created ? 1 : 0);
        if (created) {
            QVERIFY(messages_.shown.isEmpty());
            QVERIFY(again->isHidden());
        } else {
            QCOMPARE(messages_.shown,
                     QStringList("Пароли не совпадают. Введите пароль дважды одинаково."));
            QVERIFY(control<QLineEdit>(*form, "passTb")->text().isEmpty() &&
                    again->text().isEmpty());
            QVERIFY(form->offersFirstAccount());
        }
    }

    void firstAccountLoginAndLogout() {
        auto form = makeForm();
        if (bench_->database.settings().kind != store::Settings::Kind::Sqlite) {
            QSKIP("only an embedded database offers its first account");
        }
        QVERIFY(form->offersFirstAccount());
        QCOMPARE(control<QLabel>(*form, "loginLbl")->text(), QString("Первая учетная запись:"));
        QCOMPARE(control<QPushButton>(*form, "loginBtn")->text(), QString("Создать"));
        // An empty form gives one shown message and no login; it is not reported as an error.
        control<QPushButton>(*form, "loginBtn")->click();  // nothing typed
        QCOMPARE(messages_.shown.size(), 1);
        QVERIFY(!bench_->workbench.session().loggedIn);

        // The password holds an apostrophe; creating the account and logging in with it must both
        // work.
        logIn(*form, "anna", "pw'1");
        QVERIFY(bench_->workbench.session().loggedIn);
        // The first account gets the id "1", stored in the session as text.
        QCOMPARE(bench_->workbench.session().userId, QString("1"));
        QCOMPARE(control<QLabel>(*form, "loginLbl")->text(), QString("Здравствуйте, anna"));
        QCOMPARE(control<QPushButton>(*form, "loginBtn")->text(), QString("Выход"));
        QVERIFY(control<QLineEdit>(*form, "loginTb")->isHidden() &&
                control<QLineEdit>(*form, "passTb")->isHidden());
        QVERIFY(control<QPushButton>(*form, "Button9")->isEnabled());

        control<QPushButton>(*form, "loginBtn")->click();  // log out
        QVERIFY(!bench_->workbench.session().loggedIn);
        QVERIFY(bench_->workbench.session().userId.isEmpty());
        QCOMPARE(control<QLabel>(*form, "loginLbl")->text(), QString("Авторизация:"));
        QCOMPARE(control<QPushButton>(*form, "loginBtn")->text(), QString("Войти"));
        QVERIFY(!control<QLineEdit>(*form, "loginTb")->isHidden() &&
                control<QLineEdit>(*form, "loginTb")->text().isEmpty());
        // After logout the form returns to "Войти" and empties the login field, but Button9 keeps
        // its enabled state.
        QVERIFY(control<QPushButton>(*form, "Button9")->isEnabled());  // stays, like the menu items

        messages_.clear();
        // A wrong password is a shown message starting with "Вход не выполнен", not an error, and
        // leaves the session logged out.
        logIn(*form, "anna", "wrong");
        QVERIFY(!bench_->workbench.session().loggedIn);
        QVERIFY(bench_->workbench.session().userId.isEmpty());
        QCOMPARE(control<QPushButton>(*form, "loginBtn")->text(), QString("Войти"));
        QCOMPARE(messages_.shown.size(), 1);
        QVERIFY(messages_.shown[0].startsWith("Вход не выполнен"));
        // N10 while logged out asks for a login in a shown message instead of opening the dialog.
        control<QAction>(*form, "N10")->trigger();
        QCOMPARE(messages_.shown.last(),
                 QString("Для загрузки текста необходимо авторизоваться в системе"));

        logIn(*form, "anna", "pw'1");
        QVERIFY(bench_->workbench.session().loggedIn);
        QCOMPARE(bench_->workbench.session().userId, QString("1"));
        // Across the whole sequence, rejected logins never reach the error display.
        QVERIFY(messages_.errors.isEmpty());
    }

    void menuEnabling_data() {
        QTest::addColumn<bool>("textFirst");
        QTest::newRow("text, then save path") << true;
        QTest::newRow("save path, then text") << false;
    }

    // Both orders must end with every command in textCommands enabled, and with neither choice
    // alone enabling them.
    void menuEnabling() {
        QFETCH(bool, textFirst);
        auto form = makeForm();
        logIn(*form);
        const QString text = writeText("a.txt", "Текст.");
        auto chooseText = [&] {
            dialogs_->openAnswers.push_back(text);
            control<QAction>(*form, "N10")->trigger();
        };
        auto chooseSavePath = [&] {
            dialogs_->saveAnswers.push_back(dir_->filePath("out.frq"));
            control<QAction>(*form, "N9")->trigger();
        };
        if (textFirst) {
            chooseText();
            // N2 and N3 need only a text, so they are enabled before any save path.
            QVERIFY(control<QAction>(*form, "N2")->isEnabled() &&
                    control<QAction>(*form, "N3")->isEnabled());
            for (QAction* item : textCommands(*form)) {
                QVERIFY(!item->isEnabled());
            }
            chooseSavePath();
        } else {
            chooseSavePath();
            QVERIFY(!control<QAction>(*form, "N2")->isEnabled());
            for (QAction* item : textCommands(*form)) {
                QVERIFY(!item->isEnabled());
            }
            chooseText();
        }
        for (QAction* item : textCommands(*form)) {
            QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
        }
        // Choosing a text and a path does not enable N42, N43 or N13.
        QVERIFY(!control<QAction>(*form, "N42")->isEnabled() &&
                !control<QAction>(*form, "N43")->isEnabled() &&
                !control<QAction>(*form, "N13")->isEnabled());
        control<QPushButton>(*form, "loginBtn")->click();  // logging out disables nothing
        for (QAction* item : textCommands(*form)) {
            QVERIFY(item->isEnabled());
        }
        QVERIFY(messages_.errors.isEmpty());
    }

    void choosingTheSameTextTwice() {
        auto form = makeForm();
        logIn(*form);
        // categoriesRequested carries the user id as text and the text id; here ("1", 1) after the
        // first choice.
        QSignalSpy categories(form.get(), &TForm2::categoriesRequested);
        const QString path = writeText("рассказ.txt", "Жили-были дед да баба.");

        dialogs_->openAnswers.push_back(path);
        control<QAction>(*form, "N10")->trigger();
        // The scripted dialog records the filter it was given: text files only.
        QCOMPARE(dialogs_->lastFilter, QString("*.txt"));
        QCOMPARE(bench_->workbench.session().textId, 1);
        QCOMPARE(bench_->workbench.session().textPath, path);
        QCOMPARE(bench_->workbench.session().textFileName, QString("рассказ.txt"));
        QCOMPARE(control<QTextEdit>(*form, "RichEdit3")->toPlainText(),
                 QString("Жили-были дед да баба."));
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories[0][0].toString(), QString("1"));
        QCOMPARE(categories[0][1].toInt(), 1);

        // The date is set back, so choosing the same file again can be seen to refresh sdate
        // instead of adding a row.
        bench_->workbench.store()->exec("UPDATE ProccessedTexts SET sdate='2001-01-01'");
        // searchStarted is raised by hand to check that choosing a text again clears it.
        bench_->workbench.session().searchStarted = true;
        dialogs_->openAnswers.push_back(path);
        control<QAction>(*form, "N10")->trigger();
        QCOMPARE(bench_->workbench.session().textId, 1);
        // The same path keeps id 1 and a single row, and its sdate becomes today.
        QCOMPARE(bench_->workbench.store()->queryInt("SELECT count(*) FROM ProccessedTexts"), 1);
        QCOMPARE(QDate::fromString(
                     bench_->workbench.store()->queryText("SELECT sdate FROM ProccessedTexts"),
                     Qt::ISODate),
                 QDate::currentDate());
        QVERIFY(!bench_->workbench.session().searchStarted);

        // Cancelling the dialog changes nothing.
        control<QAction>(*form, "N10")->trigger();
        QCOMPARE(bench_->workbench.session().textPath, path);
        // Two emissions in all: one for each successful choice, none for the cancelled dialog.
        QCOMPARE(categories.size(), 2);

        // A database that refuses keeps the previous text whole.
        bench_->workbench.store()->exec("DROP TABLE ProccessedTexts");
        bench_->workbench.store()->exec("CREATE TABLE ProccessedTexts (id INTEGER)");
        dialogs_->openAnswers.push_back(writeText("other.txt", "x"));
        control<QAction>(*form, "N10")->trigger();
        QCOMPARE(messages_.errors.size(), 1);
        QCOMPARE(bench_->workbench.session().textPath, path);
        QCOMPARE(bench_->workbench.session().textId, 1);
    }

    // The status line names the encoding read and the characters lost; the
    // encoding chosen in the dialog wins; a binary is refused, not registered.
    void choosingTextsInOtherEncodings() {
        auto form = makeForm();
        logIn(*form);
        Session& session = bench_->workbench.session();
        QStatusBar* status = control<QStatusBar>(*form, "StatusBar1");

        const QString utf8 = dir_->filePath("utf8.txt");
        QFile file(utf8);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file has a combining acute and a snowman. Neither exists in Windows-1251: the accent
        // is dropped, and the snowman is the one character counted and replaced by a space, giving
        // "баба ." and "1" in the status line.
        file.write(QString("Жили-были дед да ба\u0301ба\u2603.").toUtf8());
        file.close();
        dialogs_->openAnswers.push_back(utf8);
        control<QAction>(*form, "N10")->trigger();
        QCOMPARE(session.textEncoding, TextEncoding::Utf8);
        QCOMPARE(control<QTextEdit>(*form, "RichEdit3")->toPlainText(),
                 QString("Жили-были дед да баба ."));
        QCOMPARE(status->currentMessage(),
                 QString("Кодировка текста: UTF-8; символов без формы в Windows-1251: 1 "
                         "(заменены пробелами)"));

        const QString windows = writeText("cp1251.txt", "Жили-были дед да баба.");
        dialogs_->openAnswers.push_back(windows);
        // An encoding chosen in the dialog overrides detection even for a Windows-1251 file. The
        // status line then names only KOI8-R, with no loss count.
        dialogs_->openEncoding = TextEncoding::Koi8R;
        control<QAction>(*form, "N10")->trigger();
        QCOMPARE(session.textEncoding, TextEncoding::Koi8R);
        QCOMPARE(status->currentMessage(), QString("Кодировка текста: KOI8-R"));
        // Reset to Detect, so later choices in this test detect again.
        dialogs_->openEncoding = TextEncoding::Detect;

        const QString pdf = dir_->filePath("paper.txt");
        QFile binary(pdf);
        QVERIFY(binary.open(QIODevice::WriteOnly));
        // The explicit length of 16 keeps the embedded zero bytes, which a C-string constructor
        // would stop at.
        binary.write(QByteArray("%PDF-1.5\n%\xE2\xE3\n\0\0", 16));
        binary.close();
        const int texts =
            bench_->workbench.store()->queryInt("SELECT count(*) FROM ProccessedTexts");
        dialogs_->openAnswers.push_back(pdf);
        control<QAction>(*form, "N10")->trigger();
        // The refusal is one error naming the file. The row count is unchanged and the session
        // keeps the previous Windows-1251 text.
        QCOMPARE(messages_.errors.size(), 1);
        QVERIFY2(messages_.errors[0].contains("paper.txt"), qPrintable(messages_.errors[0]));
        QCOMPARE(bench_->workbench.store()->queryInt("SELECT count(*) FROM ProccessedTexts"),
                 texts);
        QCOMPARE(session.textPath, windows);
    }

    void savePathAndItsCancellation() {
        auto form = makeForm();
        QSignalSpy chosen(form.get(), &TForm2::savePathChosen);
        control<QAction>(*form, "N9")->trigger();  // cancelled
        // The save dialog is preset to "letters.frq". A cancel leaves savePathChosen false, both
        // names empty and no signal.
        QCOMPARE(dialogs_->lastPreset, QString("letters.frq"));
        QVERIFY(!bench_->workbench.session().savePathChosen);
        QVERIFY(bench_->workbench.session().savePath.isEmpty() &&
                bench_->workbench.session().lettersFile[0].isEmpty());
        QCOMPARE(chosen.size(), 0);

        const QString base = dir_->filePath("results");
        dialogs_->saveAnswers.push_back(base);
        control<QAction>(*form, "N9")->trigger();
        QVERIFY(bench_->workbench.session().savePathChosen);
        // From the answer ".../results", with no extension, the names are derived by suffix:
        // "_1.frq" for letters file 1, "_3.frq" for savePath and "_all.wrd" for output type 0.
        QCOMPARE(bench_->workbench.session().lettersFile[0], base + "_1.frq");
        QCOMPARE(bench_->workbench.session().savePath, base + "_3.frq");
        QCOMPARE(bench_->workbench.session().OutputFileForType(0), base + "_all.wrd");
        QCOMPARE(chosen.size(), 1);

        // A cancelled dialog after a successful choice keeps the names already derived.
        control<QAction>(*form, "N9")->trigger();  // cancelled again: the names stay
        QCOMPARE(bench_->workbench.session().savePath, base + "_3.frq");
    }

    // A save path in a folder that does not exist is never taken silently:
    // the folder is made when the user agrees, else the path is refused.
    void savePathInAMissingFolder_data() {
        QTest::addColumn<bool>("create");
        QTest::newRow("folder created") << true;
        QTest::newRow("path refused") << false;
    }
    void savePathInAMissingFolder() {
        QFETCH(bool, create);
        auto form = makeForm();
        const QString folder = dir_->filePath("new/deeper");
        // The answer to the folder question is set before the trigger and restored to yes after
        // it, so later questions in the test are agreed to.
        messages_.answer = create;
        dialogs_->saveAnswers.push_back(folder + "/out.frq");
        control<QAction>(*form, "N9")->trigger();
        messages_.answer = true;
        QCOMPARE(messages_.asked.size(), 1);
        // The question names the missing folder with native separators.
        QVERIFY(messages_.asked[0].contains(QDir::toNativeSeparators(folder)));
        QCOMPARE(QFileInfo(folder).isDir(), create);
        QCOMPARE(bench_->workbench.session().savePathChosen, create);
        // outputBase is the chosen path without ".frq": ".../new/deeper/out.frq" gives
        // ".../new/deeper/out", or stays empty when refused.
        QCOMPARE(bench_->workbench.session().outputBase, create ? folder + "/out" : QString());
        QCOMPARE(messages_.shown.size(), create ? 0 : 1);  // the refusal says why
        QVERIFY(messages_.errors.isEmpty());

        // A folder that cannot be made (a file stands in its way) is reported.
        QFile blocker(dir_->filePath("file"));
        // A plain file named "file" stands where a folder must be, so creating "file/sub" fails
        // even with the answer set to yes.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        dialogs_->saveAnswers.push_back(dir_->filePath("file/sub/out.frq"));
        control<QAction>(*form, "N9")->trigger();
        QCOMPARE(messages_.errors.size(), 1);
        // In both rows, outputBase never ends up under the blocking file.
        QVERIFY(!bench_->workbench.session().outputBase.startsWith(dir_->filePath("file")));
    }

    // Where the user stands: the title names the current text's file, the
    // status line shows the save path beside the command texts, and menu
    // hints do not erase the last command's text.
    void titleAndStatusShowTextAndPath() {
        auto form = makeForm();
        logIn(*form);
        auto* status = control<QStatusBar>(*form, "StatusBar1");
        auto* savePath = control<QLabel>(*form, "savePathLbl");
        // The save-path label stays hidden until a path is chosen.
        QVERIFY(!savePath->isVisibleTo(form.get()));

        dialogs_->openAnswers.push_back(writeText("повесть.txt", "Текст."));
        control<QAction>(*form, "N10")->trigger();
        // The title puts the chosen file name before the program title, joined by an em dash.
        QCOMPARE(form->windowTitle(), QString("повесть.txt — Анализ текста"));

        const QString base = dir_->filePath("out/letters");
        // The folder is created first, so choosing the path asks no question.
        QDir().mkpath(dir_->filePath("out"));
        dialogs_->saveAnswers.push_back(base + ".frq");
        control<QAction>(*form, "N9")->trigger();
        QVERIFY(savePath->isVisibleTo(form.get()));
        // The label shows the base path without its extension, in native separators.
        QCOMPARE(savePath->text(), "Сохранение: " + QDir::toNativeSeparators(base));
        QCOMPARE(form->windowTitle(), QString("повесть.txt — Анализ текста"));

        control<QPushButton>(*form, "Button2")->click();
        QCOMPARE(status->currentMessage(), QString("Расчет статистики использования букв"));
        QVERIFY(savePath->isVisibleTo(form.get()));  // a permanent part, not a message
        // A menu hint and the empty tip that follows it must leave the last command's status text
        // in place.
        QStatusTipEvent hint("Подсказка пункта меню");
        QApplication::sendEvent(form.get(), &hint);
        QStatusTipEvent left{QString()};  // the pointer leaves the item
        QApplication::sendEvent(form.get(), &left);
        QCOMPARE(status->currentMessage(), QString("Расчет статистики использования букв"));
    }

    void viewingPrintingHelpAbout() {
        auto form = makeForm();
        logIn(*form);
        const QString path = writeText("view.txt", "Печатный текст.");
        dialogs_->openAnswers.push_back(path);
        control<QAction>(*form, "N10")->trigger();
        // Clearing the editor and triggering N2 shows that N2 reloads the text from its file.
        control<QTextEdit>(*form, "RichEdit3")->clear();
        control<QAction>(*form, "N2")->trigger();
        QCOMPARE(control<QTextEdit>(*form, "RichEdit3")->toPlainText(), QString("Печатный текст."));

        const QString pdf = dir_->filePath("text.pdf");
        // The scripted printer dialog prints to this PDF. A "%PDF" header and more than 500 bytes
        // show a real document was written.
        dialogs_->pdfPath = pdf;
        control<QAction>(*form, "N3")->trigger();
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.read(4) == "%PDF");
        QVERIFY(printed.size() > 500);

        // Letters file 1.
        bench_->workbench.session().lettersFile[0] = writeText("out_1.frq", "А 10");
        control<QAction>(*form, "N13")->setEnabled(true);  // as the letter statistics do
        dialogs_->pdfPath = dir_->filePath("letters.pdf");
        control<QAction>(*form, "N13")->trigger();
        QVERIFY(QFile::exists(dir_->filePath("letters.pdf")));

        // A cancelled printer dialog prints nothing; a missing file is reported.
        dialogs_->pdfPath.clear();
        control<QAction>(*form, "N3")->trigger();
        bench_->workbench.session().lettersFile[0] = dir_->filePath("absent_1.frq");
        control<QAction>(*form, "N13")->trigger();
        QCOMPARE(messages_.errors.size(), 1);
        // The single error names the missing file and gives the system's reason.
        QVERIFY(messages_.errors[0].contains("absent_1.frq"));
        QVERIFY(messages_.errors[0].contains("файл или папка не существует"));  // the reason too

        // The help opens in the program's own window, with no launcher.
        bench_->workbench.openUrl = [](const QUrl&) { return false; };
        control<QAction>(*form, "N8")->trigger();
        auto* help = control<QWidget>(*form, "HelpWindow");
        QVERIFY(help->isVisible());
        auto* browser = control<QTextBrowser>(*help, "helpBrowser");
        QVERIFY2(browser->source().toLocalFile().endsWith("help/index.html"),
                 qPrintable(browser->source().toString()));
        QVERIFY(QFile::exists(browser->source().toLocalFile()));
        QVERIFY(browser->toPlainText().contains("Quillon"));
        // Images beside the page are found.
        const QVariant image =
            browser->loadResource(QTextDocument::ImageResource, QUrl("quillon.png"));
        QVERIFY(!image.isNull());
        // Emitting anchorClicked stands for a click on an internal link; the source moves to the
        // fragment and Back becomes enabled.
        emit browser->anchorClicked(QUrl("#statistics"));  // a link inside the help
        QCOMPARE(browser->source().fragment(), QString("statistics"));
        QVERIFY(control<QPushButton>(*help, "helpBack")->isEnabled());
        help->close();
        // F1 opens it again.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_F1);
        QVERIFY(help->isVisible());

        control<QAction>(*form, "N11")->trigger();
        QVERIFY(messages_.shown.last().contains("Версия 1.1 (2011г.)"));
        // Still one error: the one from the missing letters file. The about box is a shown
        // message.
        QCOMPARE(messages_.errors.size(), 1);
    }

    // What a module relies on: modeEntered after the panel is shown, a panel
    // put in for a mode (also while that mode is shown), and column controls
    // hidden by every other mode.
    void modulesJoinTheModeTable() {
        auto form = makeForm();
        QSignalSpy entered(form.get(), &TForm2::modeEntered);
        // enterMode emits modeEntered once, with the mode entered, after the panel is visible.
        form->enterMode(TForm2::Mode::Results);
        QCOMPARE(entered.size(), 1);
        QCOMPARE(entered[0][0].value<TForm2::Mode>(), TForm2::Mode::Results);
        QVERIFY(control<QWidget>(*form, "Results")->isVisible());

        auto* panel = new QWidget;
        panel->setObjectName("Results");
        // A panel set for the mode on show replaces the old one. It becomes visible, and only one
        // widget named "Results" remains.
        form->setModePanel(TForm2::Mode::Results, panel);
        QCOMPARE(form->modePanel(TForm2::Mode::Results), panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(form->findChildren<QWidget*>("Results").size(), qsizetype(1));

        auto* field = new QLineEdit;
        auto* button = new QPushButton;
        // Added column controls start hidden. Entering their mode keeps them as their owner left
        // them; entering another mode hides them along with the panel.
        form->addColumnControls(TForm2::Mode::Results, field, button);
        QVERIFY(!field->isVisible() && !button->isVisible());  // the owner shows them
        field->show();
        button->show();
        form->enterMode(TForm2::Mode::Results);
        QVERIFY(field->isVisible() && button->isVisible());
        form->enterMode(TForm2::Mode::Analysis);
        QVERIFY(!field->isVisible() && !button->isVisible());
        QVERIFY(!panel->isVisible());
        // Three emissions: Results twice and Analysis once.
        QCOMPARE(entered.size(), 3);
    }

    void sinkShowsProgress() {
        auto form = makeForm();
        CommandSink& sink = form->sink();
        sink.status("Построение словника");
        QCOMPARE(control<QStatusBar>(*form, "StatusBar1")->currentMessage(),
                 QString("Построение словника"));
        // A rule over 250 units drives a bar scaled 0..100, so after all 250 advances the value is
        // exactly 100.
        ProgressRule rule(sink, 250);
        QCOMPARE(control<QProgressBar>(*form, "ProgressBar1")->maximum(), 100);
        for (int i = 0; i < 250; ++i) {
            rule.advance(i);
        }
        QCOMPARE(control<QProgressBar>(*form, "ProgressBar1")->value(),
                 100);  // full, however many advances
        // A reset to zero empties the bar but keeps a positive maximum. A QProgressBar whose
        // minimum and maximum are both 0 shows a busy indicator instead.
        sink.progressReset(0);
        QCOMPARE(control<QProgressBar>(*form, "ProgressBar1")->value(), 0);
        QVERIFY(control<QProgressBar>(*form, "ProgressBar1")->maximum() >
                0);  // never a busy indicator
        sink.log("Словник построен");
        QVERIFY(control<QTextEdit>(*form, "RichEdit4")->toPlainText().contains("Словник построен"));
    }

    // Another connection holds the write lock while a text is chosen: the
    // registration waits, says so in the log (and the status line) while it
    // waits, and goes on once the lock is free.
    void registrationWaitIsTold() {
        auto form = makeForm();
        logIn(*form);
        const QString path = writeText("t.txt", "Кот спал.");
        std::atomic<bool> holding{false};
        // A second connection in its own thread holds a write transaction for 1.5 s. The spin
        // below waits until it is open, so the registration meets the lock.
        std::thread holder([this, &holding] {
            store::Store other(bench_->database.settings());
            store::Transaction held(other);
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            held.commit();
        });
        while (!holding) {
            std::this_thread::yield();
        }
        dialogs_->openAnswers.push_back(path);
        // The trigger returns only after registration has finished, so by then the log holds the
        // wait notice and the session has the text.
        control<QAction>(*form, "N10")->trigger();
        holder.join();
        QVERIFY2(control<QTextEdit>(*form, "RichEdit4")
                     ->toPlainText()
                     .contains(QString("Ожидание: база данных занята")),
                 qPrintable(control<QTextEdit>(*form, "RichEdit4")->toPlainText()));
        QCOMPARE(bench_->workbench.session().textPath, path);
        QVERIFY(bench_->workbench.session().textId > 0);
    }

    // The same wait given up: "Отмена" of the modal wait dialog ends it. No
    // text is chosen or registered, the status line and the log say that the
    // user stopped it, nothing is shown as an error, and the dialog is gone.
    void registrationWaitCanBeCancelled() {
        auto form = makeForm();
        // Only the embedded database's lock wait shows the cancellable dialog.
        if (bench_->database.settings().kind != store::Settings::Kind::Sqlite) {
            QSKIP("a server's lock is waited for as the server decides");
        }
        logIn(*form);
        const QString path = writeText("t.txt", "Кот спал.");
        std::atomic<bool> holding{false};
        std::atomic<bool> release{false};
        std::thread holder([this, &holding, &release] {
            store::Store other(bench_->database.settings());
            store::Transaction held(other);
            holding = true;
            // Held until the test is done, 20 s at most, so that a wait that
            // cannot be cancelled fails the test instead of hanging it.
            for (int i = 0; i < 2000 && !release; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        while (!holding) {
            std::this_thread::yield();
        }
        // Every 20 ms while the modal wait runs its own event loop, the timer records whether the
        // wait dialog is the active modal widget and clicks its push button once.
        QTimer clicker;
        clicker.setInterval(20);
        bool modal = false;
        connect(&clicker, &QTimer::timeout, form.get(), [&] {
            auto* wait = form->findChild<QProgressDialog*>("ownWaitDialog");
            if (wait && wait->isVisible() && !wait->wasCanceled()) {
                modal = QApplication::activeModalWidget() == wait;
                wait->findChild<QPushButton*>()->click();
            }
        });
        clicker.start();
        dialogs_->openAnswers.push_back(path);
        control<QAction>(*form, "N10")->trigger();
        // Read before release, so it shows that the trigger returned while the lock was still
        // held: the cancel ended the wait, not the lock's release.
        const bool stillHeld = !release;
        release = true;
        holder.join();
        clicker.stop();

        QVERIFY(stillHeld);
        QVERIFY(modal);
        QCOMPARE(messages_.errors, QStringList());
        QVERIFY(bench_->workbench.session().textPath.isEmpty());
        store::Store& db = bench_->database.store();
        // The table may never have been created; either way, no row was registered.
        QVERIFY(!db.tableExists("ProccessedTexts") ||
                db.queryInt("SELECT count(*) FROM ProccessedTexts") == 0);
        QCOMPARE(control<QStatusBar>(*form, "StatusBar1")->currentMessage(), cancelledText());
        QVERIFY(control<QTextEdit>(*form, "RichEdit4")->toPlainText().endsWith(cancelledText()));
        // QTRY_VERIFY lets events run until the wait dialog has been destroyed.
        QTRY_VERIFY(!form->findChild<QProgressDialog*>("ownWaitDialog"));
    }

    // Each command's log starts with the text and the time, the log follows
    // its end, and the bar is emptied when a command ends or is stopped.
    void commandsLeaveATrueLogAndBar() {
        auto form = makeForm();
        logIn(*form);
        form->enterMode(TForm2::Mode::Analysis);  // the log on show
        bench_->workbench.session().textPath = dir_->filePath("anna.txt");
        auto* log = control<QTextEdit>(*form, "RichEdit4");
        QVERIFY(log->isVisible());
        auto* bar = control<QProgressBar>(*form, "ProgressBar1");
        auto* status = control<QStatusBar>(*form, "StatusBar1");
        log->setPlainText("old text's line");
        // Each run waits for the runner to become idle, then processes events so queued updates
        // reach the log, bar and status line.
        const auto run = [&](bool stop) {
            form->runInBackground([stop](BackgroundRunner::Context& context) {
                context.sink.status("Запись файла");
                context.sink.progressReset(10);
                for (int i = 0; i < 200; ++i)
                    context.sink.log(QString("строка %1").arg(i));
                for (int i = 0; i < 7; ++i)
                    context.sink.progressStep();
                if (stop)
                    throw Cancelled();
            });
            form->runner().waitForIdle();
            QCoreApplication::processEvents();
        };
        run(false);
        // The log lines are the old line, a header with the file name and today's date
        // (dd.MM.yyyy), then 200 command lines: 202 in all.
        QStringList lines = log->toPlainText().split('\n');
        QCOMPARE(lines[0], QString("old text's line"));
        QVERIFY2(lines[1].contains("anna.txt") &&
                     lines[1].contains(QDate::currentDate().toString("dd.MM.yyyy")),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QString("строка 0"));
        QCOMPARE(lines.size(), 202);
        QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
        QVERIFY(log->verticalScrollBar()->maximum() > 0);
        // The bar is emptied when the command ends, although only 7 of its 10 steps were made.
        QCOMPARE(bar->value(), 0);
        QCOMPARE(status->currentMessage(), QString("Запись файла"));

        run(true);
        lines = log->toPlainText().split('\n');
        // The second run appends its own header at index 202 and its lines from 203. Being
        // cancelled, it leaves cancelledText in the status line.
        QVERIFY(lines.size() >= 402);  // a second header, then the lines
        QVERIFY(lines[202].contains("anna.txt"));
        QCOMPARE(lines[203], QString("строка 0"));
        QCOMPARE(bar->value(), 0);
        QCOMPARE(status->currentMessage(), cancelledText());
    }

    // A disabled command names what it waits for in the status line (and the
    // status text comes back after), and closing during a run asks first.
    void disabledCommandsSayWhatTheyWaitFor() {
        auto form = makeForm();
        logIn(*form);
        auto* status = control<QStatusBar>(*form, "StatusBar1");
        auto* options = control<QAction>(*form, "N5");  // Параметры анализа
        QVERIFY(!options->isEnabled());
        // The tip names the first missing prerequisite: the text first, then the save path. It
        // becomes empty once the command is enabled.
        QVERIFY(options->statusTip().startsWith("Сначала выберите текст"));
        dialogs_->openAnswers.push_back(writeText("tip.txt", "Текст."));
        control<QAction>(*form, "N10")->trigger();
        QVERIFY(!options->isEnabled());
        QVERIFY(options->statusTip().startsWith("Сначала выберите путь сохранения"));
        const QString before = status->currentMessage();
        QStatusTipEvent hint(options->statusTip());
        QApplication::sendEvent(form.get(), &hint);
        QCOMPARE(status->currentMessage(), options->statusTip());
        QStatusTipEvent left{QString()};
        QApplication::sendEvent(form.get(), &left);
        QCOMPARE(status->currentMessage(), before);
        dialogs_->saveAnswers.push_back(dir_->filePath("tip.frq"));
        control<QAction>(*form, "N9")->trigger();
        QVERIFY(options->isEnabled());
        QCOMPARE(options->statusTip(), QString());

        std::atomic<bool> started{false};
        // The command polls the sink until it is cancelled, then leaves with Cancelled, so it
        // keeps running until the close below stops it.
        form->runInBackground([&started](BackgroundRunner::Context& context) {
            started = true;
            while (!context.sink.cancelled())
                QThread::msleep(2);
            throw Cancelled();
        });
        QTRY_VERIFY(started.load());
        // While a command runs, the N4 menu's tip points to «Отмена».
        QVERIFY(control<QMenu>(*form, "N4")->menuAction()->statusTip().contains("«Отмена»"));
        // Refusing the close question keeps the window and the run. Agreeing closes the window and
        // leaves the runner idle.
        messages_.answer = false;
        form->close();
        QVERIFY(form->isVisible());
        QVERIFY(form->runner().running());
        QCOMPARE(messages_.asked, QStringList({"Прервать выполняемую команду и выйти?"}));
        messages_.answer = true;
        form->close();
        QVERIFY(!form->isVisible());
        QVERIFY(!form->runner().running());
    }

    // The help describes what the program does today, each feature in its
    // section, and shows no server address with a password in it.
    void helpDescribesEveryFeature() {
        QFile file(paths::helpIndex());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString html = QString::fromUtf8(file.readAll());
        const auto section = [&html](const QString& id) {
            // A section runs from its h2 id to the next h2, or to the end of the file when there
            // is none (mid with -1).
            const qsizetype start = html.indexOf("<h2 id=\"" + id + "\"");
            const qsizetype end = html.indexOf("<h2 ", start + 1);
            // A missing id gives an empty string, so the check below fails and names that id.
            return start < 0 ? QString() : html.mid(start, end < 0 ? -1 : end - start);
        };
        const std::pair<const char*, QStringList> features[] = {
            {"start", {"UTF-8", "Windows-1251", "KOI8-R", "CP866", "Сначала выберите путь"}},
            {"window", {"«Отмена»", "Прервать выполняемую команду и выйти?", "журнал"}},
            {"statistics",
             {"Встречаемость произвольной комбинации", "не перекрываются", "«ё»", "графики", "PNG",
              "SVG"}},
            {"analysis", {"Параметры анализа", "Угадывать незнакомые слова"}},
            {"results",
             {"«Без раздела»", "Экспорт в CSV", "«Графики»", "Меры связи", "logDice", "Жаккара",
              "Картина сети", "GraphML", "GEXF", "Часть речи"}},
            {"search", {"«Слово:»"}},
            {"database", {"password_file", ".pgpass"}},
        };
        for (const auto& [id, words] : features) {
            const QString text = section(id);
            QVERIFY2(!text.isEmpty(), id);
            for (const QString& word : words)
                QVERIFY2(text.contains(word), qPrintable(QString(id) + ": " + word));
        }
        // The pattern matches a postgresql URL with "user:password@": a colon between two runs
        // free of whitespace, "<", "@" and "/", followed by "@".
        QVERIFY(!html.contains(QRegularExpression("postgresql://[^\\s<@/]*:[^\\s<@/]*@")));
    }

    void unavailableDatabase() {
        // makeForm is bypassed: a fresh folder is made directly, so the blocking file can sit in
        // it before the workbench exists.
        dir_ = std::make_unique<QTemporaryDir>();
        QFile blocker(dir_->filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        messages_.clear();
        // The database path runs through a plain file, so opening fails. Construction still
        // completes, with a null store and one error.
        Workbench bench(store::Settings::sqlite(dir_->filePath("file/db.sqlite")));
        TForm2 form(bench);
        QVERIFY(!bench.store());
        QCOMPARE(messages_.errors.size(), 1);
        QVERIFY(messages_.errors[0].contains("База данных недоступна"));
        control<QLineEdit>(form, "loginTb")->setText("anna");
        control<QLineEdit>(form, "passTb")->setText("pw");
        // A login without a store is a second error and leaves the session logged out.
        control<QPushButton>(form, "loginBtn")->click();
        QCOMPARE(messages_.errors.size(), 2);
        QVERIFY(!bench.session().loggedIn);
    }
};

QTEST_MAIN(TForm2Test)
#include "TForm2Test.moc"
