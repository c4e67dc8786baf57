// Started with neither its library nor its dictionary (the test's environment
// points at an empty folder), the program still comes up, says what is
// missing and keeps the commands that need the library disabled.

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "shell/TForm2.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;
using quillon::testing::control;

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
        control<QLineEdit>(form, "loginTb")->setText("anna");
        control<QLineEdit>(form, "passTb")->setText("pw");
        control<QLineEdit>(form, "passRepeatTb")->setText("pw");
        control<QPushButton>(form, "loginBtn")->click();
        QFile text(dir.filePath("t.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("abc");
        text.close();
        script->openAnswers.push_back(text.fileName());
        script->saveAnswers.push_back(dir.filePath("out.frq"));
        control<QAction>(form, "N10")->trigger();
        control<QAction>(form, "N9")->trigger();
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
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
