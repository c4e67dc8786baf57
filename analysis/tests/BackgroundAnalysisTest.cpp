// The analysis commands run in the background of the main window, with the
// real library and dictionary, headless: the window stays usable while they
// run, "Отмена" stops them with a failure's state, and the results equal the
// batch tool's.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "analysis/gui/AnalysisMenu.h"
#include "analysis/gui/TForm8.h"
#include "core/Cp1251.h"
#include "shell/TForm2.h"
#include "store/Store.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;
using quillon::testing::control;

namespace {

// A window with the analysis menu, logged in, with a text and a save path.
struct Window {
    explicit Window(const QString& text) : parameters(&form, settings.filePath("q.conf")) {
        menu = new AnalysisMenu(form, parameters);
        form.show();
        testing::logIn(bench, form);
        bench.dialogs->openAnswers.push_back(text);
        form.action("N10")->trigger();
        bench.dialogs->saveAnswers.push_back(bench.database.folder() + "/out.frq");
        form.action("N9")->trigger();
        form.enterMode(TForm2::Mode::Analysis);
    }

    QString log() const { return control<QTextEdit>(form, "RichEdit4")->toPlainText(); }
    store::Store& store() { return bench.database.store(); }

    testing::RecordingMessages messages;
    QTemporaryDir settings;
    testing::TestWorkbench bench;
    TForm2 form{bench.workbench};
    TForm8 parameters;
    AnalysisMenu* menu = nullptr;  // owned by the form
};

QString writeCp1251(const QString& path, const QString& text) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(toCp1251(text));
    return path;
}

// Many sentences of common words, so that each builder takes a moment.
QString longText(int sentences) {
    const QStringList words = QString(
                                  "мама мыла раму папа читал газету кот спал на окне "
                                  "дети пели песни в саду старый дом стоял у реки")
                                  .split(' ');
    QString text;
    for (int i = 0; i < sentences; ++i) {
        QString sentence;
        for (int w = 0; w < 7; ++w) {
            sentence += words[(i * 7 + w * (i % 5 + 1)) % words.size()] + ' ';
        }
        sentence[0] = sentence[0].toUpper();
        sentence.chop(1);
        text += sentence + (i % 10 == 9 ? ".\r\n" : ". ");
    }
    return text;
}

}  // namespace

class BackgroundAnalysisTest : public QObject {
    Q_OBJECT

  private slots:
    // A mode switch made during the run happens at once and is not repeated
    // after it; "Отмена" pressed once the vocabularies are stored stops the
    // sentence list: the vocabularies stay registered, the sentence list is
    // not, and the log and status line say that the user stopped it.
    void modeSwitchAndCancelDuringARun() {
        QTemporaryDir dir;
        Window w(writeCp1251(dir.filePath("long.txt"), longText(20000)));
        BackgroundRunner& runner = w.form.runner();
        auto* cancel = control<QPushButton>(w.form, "cancelBtn");
        QVERIFY(!cancel->isEnabled());

        QSignalSpy entered(&w.form, &TForm2::modeEntered);
        bool clickedDuringRun = false;
        connect(&runner, &BackgroundRunner::progress, &w.form, [&] {
            if (!clickedDuringRun) {
                clickedDuringRun = true;
                QVERIFY(cancel->isEnabled());
                QVERIFY(!w.form.action("N1")->isEnabled());  // text and save path
                QVERIFY(!w.form.action("N4")->isEnabled());  // another analysis
                QVERIFY(!control<QPushButton>(w.form, "loginBtn")->isEnabled());
                control<QPushButton>(w.form, "Button5")->click();
            }
        });
        // The worker waits at the end of the vocabularies until "Отмена" is
        // pressed.
        const QString vocabulariesStored = "Построение списков слов завершено";
        QSemaphore pressed;
        runner.onWorkerLog = [&](const QString& line) {
            if (line == vocabulariesStored) {
                pressed.acquire();
            }
        };
        connect(&runner, &BackgroundRunner::log, cancel, [&](const QString& line) {
            if (line == vocabulariesStored) {
                cancel->click();
                pressed.release();
            }
        });
        QSignalSpy finished(&runner, &BackgroundRunner::finished);
        w.form.action("N12")->trigger();
        QVERIFY(runner.running());
        runner.waitForIdle();

        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), false);  // not ok
        QCOMPARE(finished[0][1].toBool(), true);   // cancelled
        QVERIFY(clickedDuringRun);
        QCOMPARE(entered.size(), 1);
        QCOMPARE(entered[0][0].value<TForm2::Mode>(), TForm2::Mode::Results);
        QTest::qWait(50);
        QCOMPARE(entered.size(), 1);  // nothing replayed once the run ended
        QCOMPARE(control<QStackedWidget>(w.form, "modePanels")->currentWidget(),
                 w.form.modePanel(TForm2::Mode::Results));

        QVERIFY2(w.log().endsWith("Прервано пользователем"), qPrintable(w.log()));
        QVERIFY(!w.log().contains("АНАЛИЗ ЗАВЕРШЕН"));
        QCOMPARE(control<QStatusBar>(w.form, "StatusBar1")->currentMessage(),
                 QString("Прервано пользователем"));
        QVERIFY(w.messages.errors.isEmpty());
        // The run's tables go in place together or not at all: this text,
        // never analysed before, has none, and nothing temporary is left.
        QCOMPARE(testing::registry(w.store()), QStringList());
        for (const char* table : {"words_all_1", "words_network_1", "sentences_1",
                                  "words_all_1__fill", "sentences_1__fill"}) {
            QVERIFY2(!w.store().tableExists(table), table);
        }
        // The session holds the vocabulary built in the background; the
        // window is ready for the next command.
        QVERIFY(!w.bench.workbench.session().fullVocabulary.empty());
        w.form.enterMode(TForm2::Mode::Analysis);
        QVERIFY(w.form.action("N1")->isEnabled());
        QVERIFY(w.form.action("N4")->isEnabled());
        QVERIFY(w.form.action("N42")->isEnabled() && w.form.action("N43")->isEnabled());
        QVERIFY(!cancel->isEnabled());
        QVERIFY(control<QPushButton>(w.form, "loginBtn")->isEnabled());
        // Those vocabularies are the long text's: another text gets no
        // network or distribution from them.
        w.bench.dialogs->openAnswers.push_back(
            writeCp1251(dir.filePath("short.txt"), "Кот спал на окне."));
        w.form.action("N10")->trigger();
        QVERIFY(!w.form.action("N42")->isEnabled() && !w.form.action("N43")->isEnabled());
    }

    // A run cancelled at its first progress, another text chosen, the full
    // analysis again: it runs to its end on the new text, and "Полный анализ"
    // asked while it runs is refused with a message instead of running beside
    // it (the sanitizer builds run this scenario).
    void cancelChooseAnotherTextAnalyseAgain() {
        QTemporaryDir dir;
        Window w(writeCp1251(dir.filePath("long.txt"), longText(20000)));
        BackgroundRunner& runner = w.form.runner();
        auto cancelOnce =
            connect(&runner, &BackgroundRunner::progress, &runner, &BackgroundRunner::cancel);
        w.form.action("N12")->trigger();
        runner.waitForIdle();
        disconnect(cancelOnce);
        QVERIFY(w.log().endsWith("Прервано пользователем"));

        w.bench.dialogs->openAnswers.push_back(
            writeCp1251(dir.filePath("short.txt"), "Кот спал на окне. Мама мыла раму."));
        w.form.action("N10")->trigger();
        QCOMPARE(w.bench.workbench.session().textFileName, QString("short.txt"));
        w.form.action("N12")->trigger();
        QVERIFY(runner.running());
        QVERIFY(!runner.start([](BackgroundRunner::Context&) {}));
        QCOMPARE(w.messages.shown.last(), BackgroundRunner::busyText());
        runner.waitForIdle();
        QVERIFY2(w.messages.errors.isEmpty(), qPrintable(w.messages.errors.join('\n')));
        QVERIFY(w.log().contains("АНАЛИЗ ЗАВЕРШЕН"));
        const int shortId = w.bench.workbench.session().textId;
        QVERIFY(w.store().tableExists(QString("pares_%1").arg(shortId)));
        QVERIFY(w.store().queryInt(QString("SELECT count(*) FROM words_all_%1").arg(shortId)) > 0);
    }

    // The window's "Полный анализ" stores the same rows in every table as
    // quillon-batch analyse on the same text, and the progress bar ends full;
    // so with "Снимать омонимию по контексту" against --disambiguate.
    void fullAnalysisEqualsTheBatchTool_data() {
        QTest::addColumn<bool>("disambiguate");
        QTest::newRow("every reading") << false;
        QTest::newRow("chosen readings") << true;
    }
    void fullAnalysisEqualsTheBatchTool() {
        QFETCH(bool, disambiguate);
        QTemporaryDir dir;
        const QString text =
            writeCp1251(dir.filePath("mama.txt"),
                        "Мама мыла раму. Папа читал газету, а мама мыла окно.\r\n"
                        "Кот спал на окне. Мама любила кота. Старый дом стоял у реки.\r\n");
        Window w(text);
        w.parameters.findChild<QCheckBox*>(QStringLiteral("CheckBox8"))->setChecked(disambiguate);
        w.form.action("N12")->trigger();
        w.form.runner().waitForIdle();
        QVERIFY2(w.messages.errors.isEmpty(), qPrintable(w.messages.errors.join('\n')));
        QVERIFY(w.log().contains("АНАЛИЗ ЗАВЕРШЕН"));
        QCOMPARE(w.log().contains("Омонимия снята: "), disambiguate);
        QCOMPARE(control<QStatusBar>(w.form, "StatusBar1")->currentMessage(),
                 QString("Анализ текста завершен."));
        auto* bar = control<QProgressBar>(w.form, "ProgressBar1");
        QCOMPARE(bar->value(), 0);  // the full analysis resets the bar at its end
        QCOMPARE(bar->maximum(), 100);

        // The window's tables as they are, before the batch tool runs (on a
        // server the batch tool's database is the same one, emptied).
        const QStringList tables = testing::registry(w.store());
        QCOMPARE(tables.size(), 6);
        QMap<QString, QStringList> windowRows;
        for (const QString& entry : tables) {
            const QString table = entry.section('|', 1, 1);
            windowRows[table] = testing::rows(w.store(), table);
            QVERIFY2(!windowRows[table].isEmpty(), qPrintable(table));
        }

        testing::TempDatabase batchDatabase;
        QProcess batch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLON_DATABASE", batchDatabase.value());
        batch.setProcessEnvironment(env);
        batch.setWorkingDirectory(dir.path());
        QStringList args = {"analyse", "--save", dir.filePath("batch.frq"), text};
        if (disambiguate) {
            args.insert(1, "--disambiguate");
        }
        batch.start(QUILLON_BATCH, args);
        QVERIFY(batch.waitForFinished(120000));
        QCOMPARE(batch.exitCode(), 0);

        QCOMPARE(testing::registry(batchDatabase.store()), tables);
        for (auto it = windowRows.cbegin(); it != windowRows.cend(); ++it) {
            QCOMPARE(testing::rows(batchDatabase.store(), it.key()), it.value());
        }
    }
};

QTEST_MAIN(BackgroundAnalysisTest)
#include "BackgroundAnalysisTest.moc"
