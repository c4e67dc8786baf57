// "Анализ папки…" in the main window, with the real library and dictionary,
// headless: every text of a folder analysed and filed, a failing file among
// good ones, a run stopped once, and the enabled states around a run.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "analysis/gui/TForm8.h"
#include "core/Cp1251.h"
#include "corpus/gui/FolderAnalysisDialog.h"
#include "results/Categories.h"
#include "shell/TForm2.h"
#include "store/Store.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;
using quillon::testing::control;

namespace {

// The main window with the folder dialog, logged in, with a save path and
// no text chosen.
struct Window {
    Window() : parameters(&form, settings.filePath("q.conf")) {
        dialog = new FolderAnalysisDialog(form, parameters);
        form.show();
        testing::logIn(bench, form);
        bench.dialogs->saveAnswers.push_back(bench.database.folder() + "/out.frq");
        form.action("N9")->trigger();
        form.enterMode(TForm2::Mode::Analysis);
    }

    // Opens the dialog, chooses the folder through "Обзор…" and names the
    // category (a null one keeps what the dialog offers).
    void choose(const QString& folder, const QString& category) {
        form.action("N44")->trigger();
        bench.dialogs->folderAnswers.push_back(folder);
        control<QPushButton>(*dialog, "FolderButton")->click();
        if (!category.isNull()) {
            control<QComboBox>(*dialog, "CategoryBox")->setEditText(category);
        }
    }
    QString log() const { return control<QTextEdit>(form, "RichEdit4")->toPlainText(); }
    store::Store& store() { return bench.database.store(); }
    // The texts filed under the category, by id.
    QStringList filed(const QString& category) {
        QStringList ids;
        int id = 0;
        for (const categories::Category& c : categories::list(store())) {
            id = c.name == category ? c.id : id;
        }
        QSqlQuery q = store().exec(QStringLiteral("SELECT textId FROM %1 WHERE categoryId = ? "
                                                  "ORDER BY textId")
                                       .arg(store().quoted(QStringLiteral("Connect"))),
                                   {id});
        while (q.next()) {
            ids << q.value(0).toString();
        }
        return ids;
    }
    // The registered tables of a text.
    QStringList tablesOf(int textId) {
        QStringList tables;
        for (const QString& entry : testing::registry(store())) {
            if (entry.section('|', 2, 2) == QString::number(textId)) {
                tables << entry.section('|', 1, 1);
            }
        }
        return tables;
    }

    testing::RecordingMessages messages;
    QTemporaryDir settings;
    testing::TestWorkbench bench;
    TForm2 form{bench.workbench};
    TForm8 parameters;
    FolderAnalysisDialog* dialog = nullptr;  // owned by the form
};

void writeCp1251(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(toCp1251(text));
}

QString sentences(int count, const QString& first) {
    const QStringList words =
        QString("мама мыла раму папа читал газету кот спал на окне дети пели песни в саду")
            .split(' ');
    QString text = first + ". ";
    for (int i = 0; i < count; ++i) {
        QString sentence;
        for (int w = 0; w < 6; ++w) {
            sentence += words[(i * 5 + w * (i % 4 + 1)) % words.size()] + ' ';
        }
        sentence[0] = sentence[0].toUpper();
        sentence.chop(1);
        text += sentence + (i % 10 == 9 ? ".\r\n" : ". ");
    }
    return text;
}

}  // namespace

class FolderAnalysisTest : public QObject {
    Q_OBJECT

  private slots:
    // Three texts (one in a sub-folder) and a file that is no text: the three
    // are analysed with every table of "Полный анализ" and filed under the
    // category, each text's tables equal quillon-batch analyse of that text
    // alone, the failing file is named with its reason in the log and in a
    // message, and nothing of it is filed.
    void everyTextAnalysedAndFiled() {
        QTemporaryDir dir;
        writeCp1251(dir.filePath("corpus/a.txt"), sentences(30, "Первый текст"));
        writeCp1251(dir.filePath("corpus/b.txt"), sentences(40, "Второй текст"));
        writeCp1251(dir.filePath("corpus/part/c.txt"), sentences(50, "Третий текст"));
        {
            QFile binary(dir.filePath("corpus/broken.txt"));
            QVERIFY(binary.open(QIODevice::WriteOnly));
            binary.write(QByteArray(4096, '\0'));
        }
        Window w;
        QVERIFY(w.form.action("N44")->isEnabled());
        w.choose(dir.filePath("corpus"), "Корпус");
        QCOMPARE(control<QLabel>(*w.dialog, "TextsLabel")->text(), QString("Текстов в папке: 4"));
        auto* start = control<QPushButton>(*w.dialog, "StartButton");
        QVERIFY(start->isEnabled());
        start->click();
        QVERIFY(!w.form.action("N44")->isEnabled());
        QVERIFY(!start->isEnabled());
        w.form.runner().waitForIdle();

        QVERIFY(w.form.action("N44")->isEnabled());
        QVERIFY2(w.messages.errors.size() == 1, qPrintable(w.messages.errors.join('\n')));
        QVERIFY2(w.messages.errors[0].contains("1 из 4"), qPrintable(w.messages.errors[0]));
        const QString log = w.log();
        QVERIFY2(log.contains("broken.txt — ошибка: "), qPrintable(log));
        QVERIFY(log.contains("Текстов: 4, проанализировано: 3, с ошибкой: 1"));
        QCOMPARE(log.count("АНАЛИЗ ЗАВЕРШЕН"), 3);
        // Ids in the order of the paths: a, b, part/c; broken.txt is refused
        // before it is registered.
        QCOMPARE(w.filed("Корпус"), QStringList({"1", "2", "3"}));
        for (int id = 1; id <= 3; ++id) {
            QCOMPARE(w.tablesOf(id).size(), 6);
        }

        // Text a alone through the batch tool: the same rows in every table.
        testing::TempDatabase single;
        QProcess batch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLON_DATABASE", single.value());
        batch.setProcessEnvironment(env);
        batch.start(QUILLON_BATCH, {"analyse", "--save", dir.filePath("single.frq"),
                                    dir.filePath("corpus/a.txt")});
        QVERIFY(batch.waitForFinished(120000));
        QCOMPARE(batch.exitCode(), 0);
        const QStringList tables = w.tablesOf(1);
        QCOMPARE(testing::registry(single.store()).size(), tables.size());
        for (const QString& table : tables) {
            QCOMPARE(testing::rows(single.store(), table), testing::rows(w.store(), table));
        }
    }

    // "Отмена" during the first of three texts: that text is finished and
    // filed whole, the rest are neither analysed nor filed, the log says the
    // run was stopped, and a second run over the folder does the rest.
    void stoppedAfterTheTextInHand() {
        QTemporaryDir dir;
        for (const char* name : {"x1.txt", "x2.txt", "x3.txt"}) {
            writeCp1251(dir.filePath(QString("long/") + name), sentences(6000, name));
        }
        Window w;
        w.choose(dir.filePath("long"), "Длинные");
        BackgroundRunner& runner = w.form.runner();
        runner.onWorkerLog = [&runner](const QString& line) {
            if (line.startsWith("Текст 1 из 3")) {
                QMetaObject::invokeMethod(&runner, &BackgroundRunner::cancel, Qt::QueuedConnection);
            }
        };
        control<QPushButton>(*w.dialog, "StartButton")->click();
        runner.waitForIdle();
        runner.onWorkerLog = nullptr;

        QVERIFY2(w.messages.errors.isEmpty(), qPrintable(w.messages.errors.join('\n')));
        const QString log = w.log();
        QVERIFY2(log.contains("Прервано пользователем"), qPrintable(log));
        const QStringList filed = w.filed("Длинные");
        QVERIFY2(!filed.isEmpty() && filed.size() < 3, qPrintable(filed.join(',')));
        for (int id = 1; id <= 3; ++id) {
            const bool done = filed.contains(QString::number(id));
            QCOMPARE(w.tablesOf(id).size(), done ? 6 : 0);
        }
        QVERIFY(log.contains("не анализирован"));

        w.choose(dir.filePath("long"), "Длинные");
        control<QPushButton>(*w.dialog, "StartButton")->click();
        runner.waitForIdle();
        QCOMPARE(w.filed("Длинные"), QStringList({"1", "2", "3"}));
    }

    // What the dialog offers: nothing to start without texts or a category,
    // and the menu item waits for a login and a save path.
    void offeredOnlyWhenItCanRun() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("empty")));
        Window w;
        w.choose(dir.filePath("empty"), "Пусто");
        QVERIFY(control<QLabel>(*w.dialog, "TextsLabel")->text().contains("нет текстов"));
        QVERIFY(!control<QPushButton>(*w.dialog, "StartButton")->isEnabled());

        writeCp1251(dir.filePath("one/t.txt"), sentences(3, "Один"));
        control<QComboBox>(*w.dialog, "CategoryBox")->setEditText("");
        w.choose(dir.filePath("one"), QString());
        // The folder's name is offered as the category.
        QCOMPARE(control<QComboBox>(*w.dialog, "CategoryBox")->currentText(), QString("one"));
        QVERIFY(control<QPushButton>(*w.dialog, "StartButton")->isEnabled());
        control<QComboBox>(*w.dialog, "CategoryBox")->setEditText("  ");
        QVERIFY(!control<QPushButton>(*w.dialog, "StartButton")->isEnabled());

        control<QPushButton>(w.form, "loginBtn")->click();  // logs out
        QVERIFY(!w.form.action("N44")->isEnabled());
        QVERIFY(w.form.action("N44")->statusTip().contains("войдите"));
    }
};

QTEST_MAIN(FolderAnalysisTest)
#include "FolderAnalysisTest.moc"
