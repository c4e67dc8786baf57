// Started with neither its library nor its dictionary (the test's environment
// points at an empty folder), the program still comes up, says what is
// missing and keeps the commands that need the library disabled; started with
// a dictionary it cannot load, it says why and keeps the analysis disabled.

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/LibraryBinding.h"
#include "shell/TForm2.h"
#include "store/Accounts.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;
using quillon::testing::control;

namespace {

// Logs in as anna (whose account the caller has made where it must be) and
// chooses a small text and a save path in dir, as a user does.
void logInAndChooseText(TForm2& form, testing::ScriptedFileDialogs& script,
                        const QTemporaryDir& dir) {
    control<QLineEdit>(form, "loginTb")->setText("anna");
    control<QLineEdit>(form, "passTb")->setText("pw");
    control<QLineEdit>(form, "passRepeatTb")->setText("pw");
    control<QPushButton>(form, "loginBtn")->click();
    QFile text(dir.filePath("t.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("abc");
    text.close();
    script.openAnswers.push_back(text.fileName());
    script.saveAnswers.push_back(dir.filePath("out.frq"));
    control<QAction>(form, "N10")->trigger();
    control<QAction>(form, "N9")->trigger();
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

  private slots:
    void startsWithoutLibrary() {
        QTemporaryDir dir;
        testing::RecordingMessages messages;
        testing::TestWorkbench bench;
        TForm2 form(bench.workbench);
        auto* script = bench.dialogs;
        form.show();

        QVERIFY(!bench.workbench.lexavarUsable());
        QCOMPARE(messages.errors.size(), 1);
        QVERIFY(messages.errors[0].contains("libLexavar.so"));
        QVERIFY(bench.workbench.store());

        bench.prepareLogin("anna", "pw");
        logInAndChooseText(form, *script, dir);
        for (QAction* on : {control<QAction>(form, "N2"), control<QAction>(form, "N37"),
                            control<QAction>(form, "N39"), control<QAction>(form, "N5")}) {
            QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
        }
        for (QAction* off : {control<QAction>(form, "N38"), control<QAction>(form, "N12"),
                             control<QAction>(form, "N15"), control<QAction>(form, "N41")}) {
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        }
        QCOMPARE(messages.errors.size(), 1);
    }

    // With the library but an empty dictionary, the window says why the
    // dictionary was refused and keeps the analysis disabled; the commands
    // that need only the library stay available.
    void refusesAnUnloadableDictionary() {
        QTemporaryDir dir;
        for (const char* name : {"main.dic", "end.mdl", "types.chn"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(qstrcmp(name, "main.dic") == 0 ? "\n" : "a 1 b\n");
        }
        const LibraryBinding binding = LibraryBinding::bind(LEXAVAR_FILE, dir.path());
        testing::RecordingMessages messages;
        testing::TempDatabase database;
        Workbench workbench(database.settings(), binding);
        auto scripted = std::make_unique<testing::ScriptedFileDialogs>();
        auto* script = scripted.get();
        workbench.setFileDialogs(std::move(scripted));
        TForm2 form(workbench);
        form.show();

        QVERIFY(workbench.lexavarUsable());
        QVERIFY(!workbench.dictionaryUsable());
        QCOMPARE(messages.errors.size(), 1);
        QVERIFY2(messages.errors[0].contains(QString::fromUtf8("пуст")) &&
                     messages.errors[0].contains("main.dic"),
                 qPrintable(messages.errors[0]));

        if (database.settings().kind != store::Settings::Kind::Sqlite) {
            store::accounts::create(database.store(), "anna", "pw");
        }
        logInAndChooseText(form, *script, dir);
        for (const char* on : {"N37", "N38", "N39", "N41"}) {
            QVERIFY2(control<QAction>(form, on)->isEnabled(), on);
        }
        for (const char* off : {"N12", "N15"}) {
            QVERIFY2(!control<QAction>(form, off)->isEnabled(), off);
        }
        QCOMPARE(messages.errors.size(), 1);
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
