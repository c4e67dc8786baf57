// The background runner on its own: what reaches the window and in which
// order, the throttled progress, "Отмена", errors, and a second start.

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "core/Error.h"
#include "shell/BackgroundRunner.h"
#include "store/Store.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;

class BackgroundRunnerTest : public QObject {
    Q_OBJECT

  private slots:
    // Status texts and log lines come in the order the command gave them,
    // each after the progress made before it; a million steps give a repaint
    // at most every 33 ms, and the bar ends exactly full.
    void reportsInOrderWithThrottledProgress() {
        testing::TestWorkbench bench;
        BackgroundRunner runner(bench.workbench, nullptr);
        QStringList events;
        int repaints = 0;
        connect(&runner, &BackgroundRunner::status, this,
                [&](const QString& text) { events << "status " + text; });
        connect(&runner, &BackgroundRunner::log, this,
                [&](const QString& line) { events << "log " + line; });
        connect(&runner, &BackgroundRunner::progress, this, [&](int maximum, int value) {
            ++repaints;
            events << QString("progress %1/%2").arg(value).arg(maximum);
        });
        constexpr int kSteps = 1'000'000;
        qint64 workerMs = 0;
        bool sameStore = true;
        QVERIFY(runner.start([&](BackgroundRunner::Context& context) {
            sameStore = &context.store == &bench.database.store();
            QElapsedTimer clock;
            clock.start();
            context.sink.status("начало");
            context.sink.progressReset(kSteps);
            for (int i = 0; i < kSteps; ++i) {
                context.sink.progressStep();
            }
            context.sink.log("конец");
            workerMs = clock.elapsed();
        }));
        runner.waitForIdle();

        QVERIFY(!sameStore);  // the worker has a connection of its own
        QCOMPARE(events.first(), QString("status начало"));
        QCOMPARE(events.last(), QString("log конец"));
        QCOMPARE(events[events.size() - 2], QString("progress %1/%1").arg(kSteps));
        QVERIFY2(repaints <= workerMs / 33 + 3,
                 qPrintable(QString("%1 repaints in %2 ms").arg(repaints).arg(workerMs)));
    }

    // "Отмена" stops the command at its next unit: the log and the status
    // line say so, no error is shown, and the After callback hears of it.
    void cancelStopsAtTheNextUnit() {
        testing::RecordingMessages messages;
        testing::TestWorkbench bench;
        BackgroundRunner runner(bench.workbench, nullptr);
        QStringList log, status;
        connect(&runner, &BackgroundRunner::log, this, [&](const QString& l) { log << l; });
        connect(&runner, &BackgroundRunner::status, this, [&](const QString& s) { status << s; });
        connect(&runner, &BackgroundRunner::progress, &runner, &BackgroundRunner::cancel);
        QSignalSpy running(&runner, &BackgroundRunner::runningChanged);
        QSignalSpy finished(&runner, &BackgroundRunner::finished);
        int afterOk = -1;
        QVERIFY(runner.start(
            [&](BackgroundRunner::Context& context) {
                ProgressRule rule(context.sink, 1'000'000'000);
                for (int i = 0;; ++i) {
                    rule.advance(i);
                }
            },
            [&](bool ok) { afterOk = ok; }));
        QVERIFY(!runner.start([](BackgroundRunner::Context&) {}));  // one run at a time
        runner.waitForIdle();

        QCOMPARE(afterOk, 0);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), false);
        QCOMPARE(finished[0][1].toBool(), true);
        QCOMPARE(log, QStringList{"Прервано пользователем"});
        QCOMPARE(status.last(), QString("Прервано пользователем"));
        QVERIFY(messages.errors.isEmpty());
        QCOMPARE(running.size(), 2);
        QVERIFY(!runner.running());
    }

    // An error leaving the command is shown after it as the window shows
    // errors; the runner takes the next command.
    void errorsAreShownAfterTheRun() {
        testing::RecordingMessages messages;
        testing::TestWorkbench bench;
        BackgroundRunner runner(bench.workbench, nullptr);
        QSignalSpy finished(&runner, &BackgroundRunner::finished);
        QVERIFY(
            runner.start([](BackgroundRunner::Context&) { throw Error("Ошибка открытия файла"); }));
        runner.waitForIdle();
        QCOMPARE(messages.errors, QStringList{"Ошибка открытия файла"});
        QCOMPARE(finished[0][0].toBool(), false);
        QCOMPARE(finished[0][1].toBool(), false);

        bool ran = false;
        QVERIFY(runner.start([&](BackgroundRunner::Context&) { ran = true; }));
        runner.waitForIdle();
        QVERIFY(ran);
        QCOMPARE(finished[1][0].toBool(), true);
    }
};

QTEST_MAIN(BackgroundRunnerTest)
#include "BackgroundRunnerTest.moc"
