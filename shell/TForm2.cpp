#include "shell/TForm2.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Cp1251.h"
#include "core/Error.h"
#include "core/OutputNames.h"
#include "core/Paths.h"
#include "core/TextFile.h"
#include "shell/Controls.h"
#include "shell/ErrorDisplay.h"
#include "shell/FileDialogs.h"
#include "shell/Guarded.h"
#include "shell/HelpWindow.h"
#include "shell/Printing.h"
#include "shell/Workbench.h"
#include "store/Accounts.h"
#include "store/Store.h"
#include "store/TextRegistry.h"

namespace quillon {

// The main window's report of a command run on the GUI thread. Each change
// repaints the widget at once, as such a command does not return to the
// event loop meanwhile and a plain update() would only show after it. Long
// commands run on the background runner's worker instead and leave the window
// answering; their reports arrive through the runner's queued signals.
class TForm2::WidgetSink : public CommandSink {
  public:
    explicit WidgetSink(TForm2& form) : form_(form) {}

    void status(const QString& text) override {
        form_.StatusBar1->showMessage(text);
        form_.StatusBar1->repaint();
    }
    void progressReset(int maximum) override {
        QProgressBar* bar = form_.ProgressBar1;
        // A range of 0..0 would turn the bar into a busy indicator.
        bar->setRange(0, std::max(maximum, 1));
        bar->setValue(0);
        bar->repaint();
    }
    void progressStep() override {
        QProgressBar* bar = form_.ProgressBar1;
        bar->setValue(std::min(bar->value() + 1, bar->maximum()));
        bar->repaint();
    }
    void log(const QString& line) override {
        form_.appendLog(line);
        form_.RichEdit4->repaint();
    }

  private:
    TForm2& form_;
};

namespace {

// The central widget: places its children itself (see layoutControls), so
// that the small start-up window is not held wider by a layout's minimum.
class Canvas : public QWidget {
  public:
    std::function<void()> onResize;

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (onResize) {
            onResize();
        }
    }
};

const QString kLoggedOutLabel = QStringLiteral("Авторизация:");
const QString kFirstAccountLabel = QStringLiteral("Первая учетная запись:");
const QString kTitle = QStringLiteral("Анализ текста");

}  // namespace

TForm2::TForm2(Workbench& workbench, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      workbench_(workbench),
      sink_(std::make_unique<WidgetSink>(*this)) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(kTitle);
    buildControls();
    buildMenus();
    buildModeTable();
    buildRunner();
    FormCreate();
}

// The runner goes first: a command still running is cancelled and waited for
// while the widgets are still there.
TForm2::~TForm2() {
    runner_.reset();
    if (store::Store* db = workbench_.store()) {
        db->setWaitNotice({});
    }
}

void TForm2::buildRunner() {
    runner_ = std::make_unique<BackgroundRunner>(workbench_, this);
    BackgroundRunner* runner = runner_.get();
    connect(runner, &BackgroundRunner::status, this,
            [this](const QString& text) { StatusBar1->showMessage(text); });
    connect(runner, &BackgroundRunner::progress, this, [this](int maximum, int value) {
        // A range of 0..0 would turn the bar into a busy indicator.
        ProgressBar1->setRange(0, std::max(maximum, 1));
        ProgressBar1->setValue(value);
    });
    connect(runner, &BackgroundRunner::log, this, [this](const QString& line) {
        // The first line of a command's log is preceded by a line naming the
        // text and the time, so that one text's lines never pass for another's.
        if (logHeaderPending_) {
            logHeaderPending_ = false;
            appendLog(logHeader(workbench_.session().textPath, QDateTime::currentDateTime()));
        }
        appendLog(line);
    });
    connect(runner, &BackgroundRunner::runningChanged, this, [this](bool running) {
        // What one command told is not left standing for the next: the bar
        // starts empty and the status line blank, and a command that ended or
        // was stopped leaves the bar empty (its own last status stays, or the
        // runner's "Прервано пользователем").
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(0);
        if (running) {
            StatusBar1->clearMessage();
            logHeaderPending_ = true;
        }
    });
    connect(runner, &BackgroundRunner::runningChanged, this, &TForm2::updateActionState);
    connect(cancelBtn, &QPushButton::clicked, runner, &BackgroundRunner::cancel);
}

QString TForm2::logHeader(const QString& textPath, const QDateTime& when) {
    const QString name =
        textPath.isEmpty() ? QStringLiteral("текст не выбран") : QFileInfo(textPath).fileName();
    return QStringLiteral("——— ") + name + QStringLiteral(", ") +
           when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QStringLiteral(" ———");
}

// Appends a line and keeps the end of the log in view.
void TForm2::appendLog(const QString& line) {
    RichEdit4->append(line);
    RichEdit4->moveCursor(QTextCursor::End);
    RichEdit4->ensureCursorVisible();
}

void TForm2::runInBackground(BackgroundRunner::Command command, BackgroundRunner::After after) {
    // A refused start (another command runs) is told by the runner itself.
    runGuarded([&] { runner_->start(std::move(command), std::move(after)); });
}

// The one place that decides what the window offers: from the session (a
// text, a save path), the library, the first login and whether a command
// runs. A running command leaves the mode buttons, the views and "Отмена"
// usable; the mode panels decide for their own controls.
void TForm2::updateActionState() {
    const Session& session = workbench_.session();
    const bool idle = !runner_ || !runner_->running();
    const bool text = !session.textPath.isEmpty();
    const bool commands = text && session.savePathChosen;
    cancelBtn->setEnabled(!idle);
    // Text, save path, the statistics and analysis commands.
    for (QMenu* menu : {N1, N36, N4}) {
        menu->menuAction()->setEnabled(idle);
    }
    N2->setEnabled(text);
    N3->setEnabled(text);
    for (QAction* item : {N37, N39, N5}) {
        item->setEnabled(commands);
    }
    // These call Lexavar: without a usable library they stay disabled, and
    // the analysis without its dictionary.
    for (QAction* item : {N38, N41}) {
        item->setEnabled(commands && workbench_.lexavarUsable());
    }
    for (QAction* item : {N12, N15}) {
        item->setEnabled(commands && workbench_.dictionaryUsable());
    }
    // A disabled command says in the status line what it waits for.
    const QString waitsFor =
        !idle                     ? QStringLiteral("Дождитесь окончания команды или нажмите «Отмена»")
        : !text                   ? QStringLiteral("Сначала выберите текст (Текст → Выбрать текст)")
        : !session.savePathChosen ? QStringLiteral(
                                        "Сначала выберите путь сохранения (Текст → "
                                        "Выбрать путь для сохранения)")
        : !workbench_.dictionaryUsable() ? QStringLiteral("Словарь не загружен: команда недоступна")
                                      : QString();
    for (QAction* item : {N2, N3, N37, N39, N5, N38, N12, N15, N41}) {
        item->setStatusTip(item->isEnabled() ? QString() : waitsFor);
    }
    for (QMenu* menu : {N1, N36, N4}) {
        menu->menuAction()->setStatusTip(idle ? QString() : waitsFor);
    }
    // "Анализ папки…" needs no chosen text: the texts are the folder's, filed
    // under a category for the logged-in account, the output names those of
    // the save path.
    N44->setEnabled(idle && session.loggedIn && session.savePathChosen &&
                    workbench_.dictionaryUsable());
    N44->setStatusTip(
        N44->isEnabled() ? QString()
        : !idle          ? waitsFor
        : !session.loggedIn
            ? QStringLiteral("Сначала войдите в систему: тексты подшиваются к разделу от вашего имени")
        : !session.savePathChosen
            ? QStringLiteral("Сначала выберите путь сохранения (Текст → Выбрать путь для сохранения)")
            : QStringLiteral("Словарь не загружен: команда недоступна"));
    // Logging out or in, the column fields and buttons (search, letters).
    loginBtn->setEnabled(idle);
    for (const ColumnControls& controls : columnControls_) {
        controls.field->setEnabled(idle);
        controls.button->setEnabled(idle);
    }
    Button9->setEnabled(searchUnlocked_);
}

void TForm2::closeEvent(QCloseEvent* event) {
    if (runner_ && runner_->running()) {
        if (!messages().question(this, QStringLiteral("Прервать выполняемую команду и выйти?"))) {
            event->ignore();
            return;
        }
        runner_->cancel();
        runner_->waitForIdle();
    }
    QMainWindow::closeEvent(event);
}

void TForm2::buildControls() {
    auto* canvas = new Canvas;
    canvas->onResize = [this] { layoutControls(); };
    setCentralWidget(canvas);

    column_ = named(new QWidget(canvas), "column");
    Button2 = named(new QPushButton(QStringLiteral("СТАТИСТИКА"), column_), "Button2");
    Button1 = named(new QPushButton(QStringLiteral("АНАЛИЗ"), column_), "Button1");
    Button5 = named(new QPushButton(QStringLiteral("РЕЗУЛЬТАТЫ"), column_), "Button5");
    Button9 = named(new QPushButton(QStringLiteral("ПОИСК"), column_), "Button9");
    Button9->setEnabled(false);

    loginLbl = named(new QLabel(kLoggedOutLabel, column_), "loginLbl");
    loginTb = named(new QLineEdit(column_), "loginTb");
    loginTb->setPlaceholderText(QStringLiteral("Логин"));
    passTb = named(new QLineEdit(column_), "passTb");
    passTb->setPlaceholderText(QStringLiteral("Пароль"));
    passRepeatTb = named(new QLineEdit(column_), "passRepeatTb");
    passRepeatTb->setPlaceholderText(QStringLiteral("Пароль еще раз"));
    for (QLineEdit* password : {passTb, passRepeatTb}) {
        password->setEchoMode(QLineEdit::Password);
        password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*'
    }
    loginBtn = named(new QPushButton(QStringLiteral("Войти"), column_), "loginBtn");
    connect(passTb, &QLineEdit::returnPressed, loginBtn, &QPushButton::click);
    connect(passRepeatTb, &QLineEdit::returnPressed, loginBtn, &QPushButton::click);

    panels_ = named(new QWidget(canvas), "panels");
    stack_ = named(new QStackedWidget(panels_), "modePanels");
    // Until a module puts its own panel in, each mode has an empty one; the
    // analysis panel is the window's own (see setModePanel).
    for (const char* name : {"Statistics", "Analisys", "Results", "Search"}) {
        auto* panel = named(new QWidget, name);
        new QVBoxLayout(panel);
        stack_->addWidget(panel);
    }
    QWidget* analysis = stack_->widget(static_cast<int>(Mode::Analysis));
    RichEdit3 = textArea(analysis, "RichEdit3", true);
    RichEdit4 = textArea(analysis, "RichEdit4", true);
    auto* analysisLayout = static_cast<QVBoxLayout*>(analysis->layout());
    analysisLayout->setContentsMargins(0, 0, 0, 0);
    analysisLayout->addWidget(RichEdit3, 3);
    analysisLayout->addWidget(RichEdit4, 1);

    ProgressBar1 = named(new QProgressBar(panels_), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    cancelBtn = named(new QPushButton(QStringLiteral("Отмена"), panels_), "cancelBtn");
    cancelBtn->setEnabled(false);

    StatusBar1 = named(statusBar(), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    savePathLbl = named(new QLabel, "savePathLbl");
    StatusBar1->addPermanentWidget(savePathLbl);
    savePathLbl->hide();  // until a save path is chosen

    // The search word: the search panel wires them.
    addColumnControls(Mode::Search, named(new QLineEdit, "Edit1"),
                      named(new QPushButton(QStringLiteral("Найти")), "Button6"),
                      named(new QLabel(QStringLiteral("Слово:")), "Edit1Label"));

    const auto wire = [this](QPushButton* button, void (TForm2::*handler)()) {
        connectGuarded(button, &QPushButton::clicked, this, this,
                       [this, handler] { (this->*handler)(); });
    };
    wire(Button2, &TForm2::Button2Click);
    wire(Button1, &TForm2::Button1Click);
    wire(Button5, &TForm2::Button5Click);
    wire(Button9, &TForm2::Button9Click);
    wire(loginBtn, &TForm2::loginBtnClick);
}

void TForm2::buildMenus() {
    MainMenu1 = named(menuBar(), "MainMenu1");
    auto action = [](QMenu* menu, const QString& caption, const char* name, bool enabled) {
        QAction* item = named(menu->addAction(caption), name);
        item->setEnabled(enabled);
        return item;
    };

    N1 = named(MainMenu1->addMenu(QStringLiteral("Текст")), "N1");
    N10 = action(N1, QStringLiteral("Выбрать текст"), "N10", true);
    N2 = action(N1, QStringLiteral("Посмотреть"), "N2", false);
    N3 = action(N1, QStringLiteral("Печать"), "N3", false);
    N9 = action(N1, QStringLiteral("Выбрать путь для сохранения"), "N9", true);

    N36 = named(MainMenu1->addMenu(QStringLiteral("Статистика")), "N36");
    N37 = action(N36, QStringLiteral("Расчет частот"), "N37", false);
    N38 = action(N36, QStringLiteral("Расчет частот букв по позициям"), "N38", false);
    N39 = action(N36, QStringLiteral("Встречаемость произвольной комбинации"), "N39", false);
    N13 = action(N36, QStringLiteral("Печать"), "N13", false);
    N36->menuAction()->setVisible(false);

    N4 = named(MainMenu1->addMenu(QStringLiteral("Анализ")), "N4");
    N12 = action(N4, QStringLiteral("Полный анализ"), "N12", false);
    N44 = action(N4, QStringLiteral("Анализ папки…"), "N44", false);
    N15 = action(N4, QStringLiteral("Получить словник"), "N15", false);
    N5 = action(N4, QStringLiteral("Параметры анализа"), "N5", false);
    N41 = action(N4, QStringLiteral("Получить список предложений"), "N41", false);
    N42 = action(N4, QStringLiteral("Построить сеть"), "N42", false);
    N43 = action(N4, QStringLiteral("Получить распределение частот"), "N43", false);
    N4->menuAction()->setVisible(false);

    N7 = named(MainMenu1->addMenu(QStringLiteral("Справка")), "N7");
    N8 = action(N7, QStringLiteral("Справка"), "N8", true);
    N8->setShortcut(QKeySequence(Qt::Key_F1));
    N8->setShortcutContext(Qt::ApplicationShortcut);
    N11 = action(N7, QStringLiteral("О программе"), "N11", true);

    N6 = named(MainMenu1->addAction(QStringLiteral("Выход")), "N6");

    const auto wire = [this](QAction* item, void (TForm2::*handler)()) {
        connectGuarded(item, &QAction::triggered, this, this,
                       [this, handler] { (this->*handler)(); });
    };
    wire(N10, &TForm2::N10Click);
    wire(N2, &TForm2::N2Click);
    wire(N3, &TForm2::N3Click);
    wire(N9, &TForm2::N9Click);
    wire(N13, &TForm2::N13Click);
    wire(N8, &TForm2::N8Click);
    wire(N11, &TForm2::N11Click);
    wire(N6, &TForm2::N6Click);
}

void TForm2::buildModeTable() {
    entry(Mode::Statistics) = {Button2, stack_->widget(0),
                               QStringLiteral("Расчет статистики использования букв"), N36};
    entry(Mode::Analysis) = {Button1, stack_->widget(1), QStringLiteral("Анализ текста"), N4};
    entry(Mode::Results) = {Button5, stack_->widget(2),
                            QStringLiteral("Работа с полученными результатами"), nullptr};
    entry(Mode::Search) = {Button9, stack_->widget(3),
                           QStringLiteral("Поиск связей и примеров употребления слов"), nullptr};
}

QWidget* TForm2::modePanel(Mode mode) const {
    return entry(mode).panel;
}

void TForm2::setModePanel(Mode mode, QWidget* panel) {
    Q_ASSERT(mode != Mode::Analysis);
    ModeEntry& e = entry(mode);
    const int index = stack_->indexOf(e.panel);
    const bool current = stack_->currentIndex() == index;
    stack_->insertWidget(index, panel);
    stack_->removeWidget(e.panel);
    delete e.panel;
    e.panel = panel;
    if (current) {
        stack_->setCurrentWidget(panel);
    }
}

void TForm2::addColumnControls(Mode owner, QLineEdit* field, QPushButton* button, QLabel* label) {
    field->setParent(column_);
    button->setParent(column_);
    field->hide();
    button->hide();
    if (label) {
        label->setParent(column_);
        label->setBuddy(field);
        label->hide();
    }
    columnControls_.push_back({owner, field, button, label});
    layoutControls();
}

QAction* TForm2::action(const char* name) const {
    const QString wanted = QString::fromLatin1(name);
    for (QMenu* menu : {N1, N36, N4, N7}) {
        if (menu->objectName() == wanted) {
            return menu->menuAction();
        }
    }
    auto* found = MainMenu1->findChild<QAction*>(wanted);
    if (!found) {
        qFatal("TForm2 has no menu item %s", name);
    }
    return found;
}

void TForm2::layoutControls() {
    const QSize area = centralWidget()->size();
    const int margin = 4;
    const int columnWidth = 190;
    column_->setGeometry(margin, margin, columnWidth, std::max(area.height() - 2 * margin, 0));

    const int buttonWidth = 185;
    const int buttonHeight = 28;
    int y = 0;
    for (QPushButton* button : {Button2, Button1, Button5, Button9}) {
        button->setGeometry(0, y, buttonWidth, buttonHeight);
        y += buttonHeight + 4;
    }
    y += 8;
    const int buttonsEnd = y;
    for (const ColumnControls& controls : columnControls_) {
        if (controls.label) {
            controls.label->setGeometry(0, y, buttonWidth, 20);
        }
        controls.field->setGeometry(0, y + 22, buttonWidth, 24);
        controls.button->setGeometry(0, y + 50, buttonWidth, buttonHeight);
    }

    // The login area sits at the bottom of the column; in the small start-up
    // window (no mode yet, so no field in the column) right below the buttons.
    const int loginHeight = passRepeatTb->isHidden() ? 112 : 140;
    const int loginTop = workbench_.session().enlarged
                             ? std::max(column_->height() - loginHeight - 4, y + 104)
                             : buttonsEnd;
    loginLbl->setGeometry(0, loginTop, buttonWidth, 20);
    loginTb->setGeometry(0, loginTop + 24, buttonWidth, 24);
    passTb->setGeometry(0, loginTop + 52, buttonWidth, 24);
    passRepeatTb->setGeometry(0, loginTop + 80, buttonWidth, 24);
    loginBtn->setGeometry(0, loginTop + loginHeight - buttonHeight, buttonWidth, buttonHeight);

    const int left = margin + columnWidth + margin;
    const int width = std::max(area.width() - left - margin, 0);
    const int barHeight = 18;
    panels_->setGeometry(left, margin, width, std::max(area.height() - 2 * margin, 0));
    const int panelHeight = std::max(panels_->height() - barHeight - margin, 0);
    stack_->setGeometry(0, 0, width, panelHeight);
    const int cancelWidth = 80;
    const int barWidth = std::max(width - cancelWidth - margin, 0);
    ProgressBar1->setGeometry(0, panelHeight + margin, barWidth, barHeight);
    cancelBtn->setGeometry(barWidth + margin, panelHeight + margin - 4, cancelWidth, barHeight + 4);
}

void TForm2::FormCreate() {
    setOuterSize(kSmallWidth, kSmallHeight);
    setFixedSize(size());
    workbench_.session().enlarged = false;
    panels_->hide();  // no panel and no progress bar until the first mode switch
    StatusBar1->showMessage(QStringLiteral("Программа анализа текста"));

    firstAccount_ = workbench_.firstAccountOffered();
    QStringList problems;
    if (!workbench_.lexavarProblem().isEmpty()) {
        problems << workbench_.lexavarProblem();
    }
    if (!workbench_.store()) {
        problems << workbench_.storeProblem();
    }
    showLoggedOut();
    updateActionState();
    // Commands on the window's own connection (registering a text, logging
    // in) tell a wait for another writer in the status line and the log (the
    // background runner's jobs tell it through their sink).
    if (store::Store* store = workbench_.store()) {
        store->setWaitNotice([this](const QString& text) {
            StatusBar1->showMessage(text);
            sink_->log(text);
            StatusBar1->repaint();
        });
    }
    if (!problems.isEmpty()) {
        const QString text = problems.join(QStringLiteral("\n\n"));
        if (workbench_.dictionaryUsable() && workbench_.store()) {
            messages().information(this, text);
        } else {
            messages().critical(this, text);
        }
    }
}

void TForm2::setOuterSize(int width, int height) {
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(width - frame.width(), height - frame.height());
}

CommandSink& TForm2::sink() {
    return *sink_;
}

void TForm2::runGuarded(const std::function<void()>& command) {
    quillon::runGuarded(this, command);
}

// --- Modes ------------------------------------------------------------------

bool TForm2::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Only a disabled command's reason is shown, and the status text it
        // covered comes back when the pointer leaves the item.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (!tip.isEmpty()) {
            if (!showingTip_) {
                coveredStatus_ = StatusBar1->currentMessage();
                showingTip_ = true;
            }
            StatusBar1->showMessage(tip);
        } else if (showingTip_) {
            showingTip_ = false;
            StatusBar1->showMessage(coveredStatus_);
        }
        return true;
    }
    return QMainWindow::event(event);
}

void TForm2::enterMode(Mode mode) {
    for (const ColumnControls& controls : columnControls_) {
        if (controls.owner != mode) {
            controls.field->hide();
            controls.button->hide();
            if (controls.label) {
                controls.label->hide();
            }
        }
    }
    if (mode == Mode::Statistics) {
        N13->setEnabled(false);
    }
    const ModeEntry& current = entry(mode);
    for (QMenu* menu : {N36, N4}) {
        menu->menuAction()->setVisible(menu == current.menu);
    }
    stack_->setCurrentWidget(current.panel);
    panels_->show();
    StatusBar1->showMessage(current.status);
    enlargeOnce();
    emit modeEntered(mode);
}

void TForm2::enlargeOnce() {
    Session& session = workbench_.session();
    if (session.enlarged) {
        return;
    }
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setOuterSize(kLargeWidth, kLargeHeight);
    if (QScreen* desktop = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
    session.enlarged = true;
    setWindowState(windowState() | Qt::WindowMaximized);
    layoutControls();  // the login area moves to the bottom of the column
}

void TForm2::Button2Click() {
    enterMode(Mode::Statistics);
}

void TForm2::Button1Click() {
    enterMode(Mode::Analysis);
}

void TForm2::Button5Click() {
    enterMode(Mode::Results);
}

void TForm2::Button9Click() {
    enterMode(Mode::Search);
}

// --- Login --------------------------------------------------------------------

void TForm2::showLoggedOut() {
    loginLbl->setText(firstAccount_ ? kFirstAccountLabel : kLoggedOutLabel);
    loginTb->clear();
    passTb->clear();
    passRepeatTb->clear();
    loginTb->show();
    passTb->show();
    passRepeatTb->setVisible(firstAccount_);
    loginBtn->setText(firstAccount_ ? QStringLiteral("Создать") : QStringLiteral("Войти"));
    layoutControls();
}

void TForm2::loginBtnClick() {
    Session& session = workbench_.session();
    if (session.loggedIn) {
        session.loggedIn = false;
        showLoggedOut();
        session.userId.clear();
        updateActionState();
        return;
    }

    store::Store& db = workbench_.requireStore();
    const QString login = loginTb->text();
    if (firstAccount_ && passTb->text() != passRepeatTb->text()) {
        // A typo in the only account's password would lock everyone out.
        passTb->clear();
        passRepeatTb->clear();
        messages().information(
            this, QStringLiteral("Пароли не совпадают. Введите пароль дважды одинаково."));
        return;
    }
    store::accounts::LoginOutcome outcome;
    try {
        outcome = store::accounts::logIn(db, firstAccount_, login, passTb->text());
    } catch (...) {
        if (firstAccount_) {
            // Another program may have made the first account meanwhile:
            // from now on this area logs in.
            firstAccount_ = store::accounts::count(db) == 0;
            loginLbl->setText(firstAccount_ ? kFirstAccountLabel : kLoggedOutLabel);
            loginBtn->setText(firstAccount_ ? QStringLiteral("Создать") : QStringLiteral("Войти"));
            passRepeatTb->setVisible(firstAccount_);
            layoutControls();
        }
        throw;
    }
    if (!outcome.userId) {
        if (outcome.clearPassword) {
            passTb->clear();
        }
        messages().information(this, outcome.message);
        return;
    }
    firstAccount_ = false;
    session.userId = QString::number(*outcome.userId);
    session.loggedIn = true;
    loginLbl->setText(QStringLiteral("Здравствуйте, ") + login);
    loginTb->hide();
    passTb->hide();
    passRepeatTb->hide();
    passRepeatTb->clear();
    loginBtn->setText(QStringLiteral("Выход"));
    searchUnlocked_ = true;
    updateActionState();
}

// --- Text and save path ---------------------------------------------------------

void TForm2::N10Click() {
    Session& session = workbench_.session();
    if (session.userId.isEmpty()) {
        messages().information(
            this, QStringLiteral("Для загрузки текста необходимо авторизоваться в системе"));
        return;
    }
    const FileDialogs::TextChoice choice =
        workbench_.fileDialogs().openText(this, QStringLiteral("*.txt"));
    const QString& path = choice.path;
    if (path.isEmpty()) {
        return;
    }
    if (const QString problem = textFileProblem(path); !problem.isEmpty()) {
        throw Error(QStringLiteral("Текст не выбран: ") + problem);
    }
    // Read before anything else: a file that is not text is refused here and
    // never registered. A regular file that cannot be opened is registered all
    // the same and shows as empty.
    TextReader reader(path, choice.encoding);
    if (reader.status() == TextReader::Status::NotText) {
        throw Error(reader.problem());
    }
    const QByteArray text = reader.ok() ? reader.readAll() : QByteArray();

    // Registered first: when the database refuses, the session keeps the
    // previous text whole (path, name and id stay together).
    const QString name = store::textFileName(path);
    const int id = store::registerText(workbench_.requireStore(), name);
    session.textPath = path;
    session.textFileName = name;
    session.textId = id;
    session.textEncoding = reader.ok() ? reader.encoding() : choice.encoding;
    emit categoriesRequested(session.userId, id);

    session.searchStarted = false;
    updateActionState();

    showTextAndPath();

    RichEdit3->clear();
    RichEdit3->setPlainText(fromCp1251(text.left(kTextViewLimit)));
    if (reader.ok()) {
        sink().status(
            describeText({reader.encoding(), reader.unmapped(), reader.encodingAssumed()}));
    }
}

void TForm2::showTextAndPath() {
    const Session& session = workbench_.session();
    setWindowTitle(session.textFileName.isEmpty()
                       ? kTitle
                       : session.textFileName + QStringLiteral(" — ") + kTitle);
    if (session.savePathChosen) {
        const QString shown = QDir::toNativeSeparators(session.outputBase);
        savePathLbl->setText(QStringLiteral("Сохранение: ") + shown);
        savePathLbl->setToolTip(QStringLiteral("Файлы результатов: ") + shown +
                                QStringLiteral("_1.frq, ") + shown + QStringLiteral("_all.wrd …"));
        savePathLbl->show();
    }
}

bool TForm2::acceptSaveFolder(const QString& chosen) {
    const QString folder = QFileInfo(chosen).absolutePath();
    if (QFileInfo(folder).isDir()) {
        return true;
    }
    const QString shown = QDir::toNativeSeparators(folder);
    if (!messages().question(this,
                             QStringLiteral("Папка %1 не существует. Создать ее?").arg(shown))) {
        messages().information(
            this,
            QStringLiteral("Путь для сохранения не выбран: папка %1 не существует.").arg(shown));
        return false;
    }
    if (!QDir().mkpath(folder)) {
        throw Error(QStringLiteral("Не удалось создать папку %1. Путь для сохранения не выбран.")
                        .arg(shown));
    }
    return true;
}

void TForm2::N9Click() {
    Session& session = workbench_.session();
    const QString chosen = workbench_.fileDialogs().saveFile(this, QStringLiteral("letters.frq"));
    if (chosen.isEmpty()) {
        return;  // cancelled: the save path and the output names stay as they were
    }
    if (!acceptSaveFolder(chosen)) {
        return;  // refused: as if cancelled
    }
    applyOutputNames(session, deriveOutputNames(chosen));
    showTextAndPath();
    updateActionState();
    emit savePathChosen();
}

// --- Viewing, printing, help ------------------------------------------------------

void TForm2::N2Click() {
    Session& session = workbench_.session();
    const QString text = readTextHead(session.textPath, session.textEncoding).value_or(QString());
    emit textViewed(text);
    RichEdit3->setPlainText(text);
    session.searchStarted = false;
}

void TForm2::N3Click() {
    printTextFile(this, workbench_.fileDialogs(), workbench_.session().textPath,
                  workbench_.session().textEncoding);
}

void TForm2::N13Click() {
    // The letters files are written in Windows-1251.
    printTextFile(
        this, workbench_.fileDialogs(),
        statisticsPrintFile_.isEmpty() ? workbench_.session().lettersFile[0] : statisticsPrintFile_,
        TextEncoding::Windows1251);
}

void TForm2::N8Click() {
    const QString index = paths::helpIndex();
    if (!QFileInfo::exists(index)) {
        throw Error(QStringLiteral("Справка не найдена: %1").arg(index));
    }
    if (!help_) {
        help_ = new HelpWindow(
            index,
            [this](const QUrl& url) { return workbench_.openUrl && workbench_.openUrl(url); },
            this);
    }
    help_->showIndex();
}

void TForm2::N11Click() {
    messages().information(
        this, QStringLiteral("Quillon — программа для автоматизированного анализа русских "
                             "текстов: статистика букв, словники, списки предложений, пары "
                             "слов и сети их связей. Разработана в 2008 году в рамках проекта "
                             "Quillon. Версия 1.1 (2011г.)"));
}

void TForm2::N6Click() {
    close();
}

}  // namespace quillon
