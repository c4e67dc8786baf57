// The Statistics menu of the main window end to end: each command run from its
// menu item or button on a small text, the written letters file compared with
// the expected bytes (written with a point as decimal separator).
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "core/OutputNames.h"
#include "letters/LetterFrequency.h"
#include "letters/TextInput.h"
#include "letters/gui/LettersPanel.h"
#include "plots/gui/PlotPanel.h"
#include "shell/TForm2.h"
#include "tests/support/ChartChecks.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;
using quillon::testing::control;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll()
                                       : QByteArray("<missing " + path.toUtf8() + ">");
}

}  // namespace

class LettersPanelTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        bench_ = std::make_unique<testing::TestWorkbench>();
        QVERIFY(QFile::copy(QStringLiteral(FIXTURES "/text.txt"), dir_.filePath("text.txt")));
        form_ = std::make_unique<TForm2>(bench_->workbench);
        panel_ = new LettersPanel(*form_);
        QVERIFY2(bench_->workbench.lexavarUsable(), qPrintable(bench_->workbench.lexavarProblem()));
        form_->show();
        form_->Button2Click();  // statistics mode
    }
    void init() {
        bench_->workbench.session().textPath = dir_.filePath("text.txt");
        bench_->workbench.session().searchStarted = false;
        applyOutputNames(bench_->workbench.session(), deriveOutputNames(dir_.filePath("out.frq")));
        for (QAction* a : {control<QAction>(*form_, "N37"), control<QAction>(*form_, "N38"),
                           control<QAction>(*form_, "N39")})
            a->setEnabled(true);
        messages_.clear();
    }

    void menuCommandsWriteTheirFiles_data() {
        QTest::addColumn<int>("file");
        QTest::newRow("N37 letter frequency") << 1;
        QTest::newRow("N38 positional statistics") << 2;
    }
    void menuCommandsWriteTheirFiles() {
        QFETCH(int, file);
        control<QLineEdit>(*form_, "Edit3")->show();
        control<QAction>(*form_, "N13")->setEnabled(false);
        (file == 1 ? control<QAction>(*form_, "N37") : control<QAction>(*form_, "N38"))->trigger();
        form_->runner().waitForIdle();  // the counts run in the background
        QCOMPARE(messages_.errors, QStringList());
        QCOMPARE(readAll(bench_->workbench.session().lettersFile[file - 1]), expected(file));
        QVERIFY(control<QAction>(*form_, "N13")->isEnabled());
        QVERIFY(control<QLineEdit>(*form_, "Edit3")->isHidden());
        QCOMPARE(control<QStatusBar>(*form_, "StatusBar1")->currentMessage(),
                 file == 1 ? QStringLiteral("Расчет частот букв завершен")
                           : QStringLiteral("Расчет частот букв по позициям завершен"));
        QVERIFY(control<QTextEdit>(*form_, "RichEdit2")
                    ->toPlainText()
                    .endsWith(QStringLiteral("Результаты сохранены в файл: ") +
                              bench_->workbench.session().lettersFile[file - 1]));
    }

    void searchesFromTheCombinationField() {
        control<QTextEdit>(*form_, "RichEdit1")->setPlainText(QStringLiteral("viewed text"));
        control<QAction>(*form_, "N39")->trigger();
        QVERIFY(control<QLineEdit>(*form_, "Edit3")->isVisibleTo(form_.get()));
        QVERIFY(control<QPushButton>(*form_, "Button12")->isVisibleTo(form_.get()));
        QCOMPARE(control<QStatusBar>(*form_, "StatusBar1")->currentMessage(),
                 QStringLiteral("Поиск произвольных строк"));
        for (const QString& s :
             {QStringLiteral("ов"), QStringLiteral("мыла раму"), QString(), QStringLiteral("ё")}) {
            control<QLineEdit>(*form_, "Edit3")->setText(s);
            QTest::mouseClick(control<QPushButton>(*form_, "Button12"), Qt::LeftButton);
            form_->runner().waitForIdle();
        }
        QCOMPARE(messages_.errors, QStringList());
        // The empty field was refused in the message area and not counted.
        QVERIFY(control<QTextEdit>(*form_, "RichEdit2")
                    ->toPlainText()
                    .contains(QStringLiteral("Ошибка: строка для поиска пуста")));
        QCOMPARE(readAll(bench_->workbench.session().lettersFile[2]), expected(3));
        QCOMPARE(control<QStatusBar>(*form_, "StatusBar1")->currentMessage(),
                 QStringLiteral("Поиск завершен"));

        control<QLineEdit>(*form_, "Edit3")->setText(QStringLiteral("1"));
        control<QPushButton>(*form_, "Button12")->click();
        form_->runner().waitForIdle();
        const QString lastLine =
            control<QTextEdit>(*form_, "RichEdit2")->toPlainText().split('\n').last();
        QVERIFY2(lastLine.startsWith(QStringLiteral("Ошибка: недопустимый символ «1»")),
                 qPrintable(lastLine));
        QCOMPARE(readAll(bench_->workbench.session().lettersFile[2]), expected(3));
    }

    // An unreadable text ends the command with the message; the window and its
    // session go on.
    void unreadableTextEndsOnlyTheCommand() {
        bench_->workbench.session().textPath = dir_.filePath("missing.txt");
        applyOutputNames(bench_->workbench.session(),
                         deriveOutputNames(dir_.filePath("fresh.frq")));
        control<QAction>(*form_, "N38")->trigger();
        form_->runner().waitForIdle();  // the counts run in the background
        QCOMPARE(messages_.errors, QStringList{QStringLiteral("Ошибка открытия файла")});
        control<QAction>(*form_, "N39")->trigger();
        control<QLineEdit>(*form_, "Edit3")->setText(QStringLiteral("ов"));
        control<QPushButton>(*form_, "Button12")->click();
        form_->runner().waitForIdle();
        QCOMPARE(messages_.errors.size(), 2);
        QVERIFY(!QFile::exists(bench_->workbench.session().lettersFile[1]));
        QVERIFY(!QFile::exists(bench_->workbench.session().lettersFile[2]));
        QCOMPARE(bench_->workbench.session().textPath, dir_.filePath("missing.txt"));
        QVERIFY(form_->isVisible());

        control<QAction>(*form_, "N37")->trigger();  // zero counts, file written as usual
        form_->runner().waitForIdle();               // the counts run in the background
        QCOMPARE(messages_.shown, QStringList{QStringLiteral("Ошибка открытия файла!")});
        QVERIFY(QFile::exists(bench_->workbench.session().lettersFile[0]));
    }

    void unwritableLettersFileIsReported() {
        applyOutputNames(bench_->workbench.session(),
                         deriveOutputNames(dir_.filePath("absent/out.frq")));
        control<QAction>(*form_, "N13")->setEnabled(false);
        control<QAction>(*form_, "N37")->trigger();
        form_->runner().waitForIdle();  // the counts run in the background
        QCOMPARE(messages_.errors.size(), 1);
        QVERIFY(messages_.errors[0].contains(bench_->workbench.session().lettersFile[0]));
        QCOMPARE(control<QStatusBar>(*form_, "StatusBar1")->currentMessage(),
                 QStringLiteral("Идет расчет частот букв..."));
        QVERIFY(!control<QAction>(*form_, "N13")->isEnabled());
        // The areas show the counts but never claim the file was written.
        QVERIFY(!control<QTextEdit>(*form_, "RichEdit2")
                     ->toPlainText()
                     .contains(QStringLiteral("Результаты сохранены в файл")));
    }

    // The combination field is labelled and Enter in it searches.
    void enterInTheCombinationFieldSearches() {
        control<QAction>(*form_, "N39")->trigger();
        auto* label = control<QLabel>(*form_, "Edit3Label");
        QVERIFY(label->isVisibleTo(form_.get()));
        QCOMPARE(label->text(), QStringLiteral("Комбинация букв:"));
        auto* field = control<QLineEdit>(*form_, "Edit3");
        QCOMPARE(label->buddy(), static_cast<QWidget*>(field));
        field->setText(QStringLiteral("ов"));
        QTest::keyClick(field, Qt::Key_Return);
        form_->runner().waitForIdle();
        QVERIFY(control<QTextEdit>(*form_, "RichEdit1")
                    ->toPlainText()
                    .startsWith(QStringLiteral("ов  ")));
        QCOMPARE(control<QStatusBar>(*form_, "StatusBar1")->currentMessage(),
                 QStringLiteral("Поиск завершен"));
        form_->Button1Click();
        QVERIFY(!label->isVisibleTo(form_.get()));
        form_->Button2Click();
    }

    // "Печать" of the Statistics menu is offered only for a letters file that
    // exists, and prints the one the last command wrote: letters file 3 after
    // the combination search, letters file 1 otherwise.
    void printingOffersOnlyAWrittenFile() {
        Session& session = bench_->workbench.session();
        applyOutputNames(session, deriveOutputNames(dir_.filePath("print/out.frq")));
        QDir().mkpath(dir_.filePath("print"));
        auto* print = control<QAction>(*form_, "N13");
        bench_->dialogs->pdfPath = dir_.filePath("print/letters.pdf");

        control<QAction>(*form_, "N38")->trigger();  // writes file 2; file 1 is absent
        form_->runner().waitForIdle();               // the counts run in the background
        QVERIFY(QFile::exists(session.lettersFile[1]));
        QVERIFY(!print->isEnabled());
        control<QAction>(*form_, "N39")->trigger();  // no search yet: no file 3
        QVERIFY(!print->isEnabled());

        control<QLineEdit>(*form_, "Edit3")->setText(QStringLiteral("ов"));
        control<QPushButton>(*form_, "Button12")->click();
        form_->runner().waitForIdle();
        QVERIFY(print->isEnabled());
        print->trigger();
        QCOMPARE(messages_.errors, QStringList());  // letters file 1 was never asked for
        QVERIFY(QFile::exists(bench_->dialogs->pdfPath));
        QCOMPARE(form_->statisticsPrintFile(), session.lettersFile[2]);

        control<QAction>(*form_, "N37")->trigger();
        form_->runner().waitForIdle();  // the counts run in the background
        QVERIFY(print->isEnabled());
        QCOMPARE(form_->statisticsPrintFile(), session.lettersFile[0]);
    }

    // The panel's own controls in the window: read-only areas, the
    // combination field left as it was on a return to the statistics mode and
    // hidden by any other mode, and the text shown by "Посмотреть".
    void panelControlsInTheWindow() {
        QCOMPARE(form_->modePanel(TForm2::Mode::Statistics), static_cast<QWidget*>(panel_));
        auto* output = control<QTextEdit>(*form_, "RichEdit1");
        QVERIFY(output->isReadOnly() && control<QTextEdit>(*form_, "RichEdit2")->isReadOnly());
        auto* field = control<QLineEdit>(*form_, "Edit3");
        auto* find = control<QPushButton>(*form_, "Button12");
        form_->Button1Click();
        QVERIFY(!panel_->isVisible() && !field->isVisible() && !find->isVisible());
        field->show();
        form_->Button2Click();
        QVERIFY(panel_->isVisible());
        QVERIFY(field->isVisible());  // left to the combination search
        form_->Button1Click();
        QVERIFY(!field->isVisible());
        form_->Button2Click();

        bench_->workbench.session().textPath = dir_.filePath("text.txt");
        output->clear();
        form_->N2Click();  // "Посмотреть"
        QCOMPARE(output->toPlainText(), control<QTextEdit>(*form_, "RichEdit3")->toPlainText());
        QVERIFY(!output->toPlainText().isEmpty());
    }

    // Each statistics command puts its plots beside the output area, drawn
    // from the table it showed; the combination search hides them, and the
    // current plot saves to the file chosen.
    void plotsAppearAfterTheirCommand() {
        auto* plots = control<plots::PlotPanel>(*form_, "PlotPanel");
        // The output area asks for the system's fixed font; which face the
        // machine's font configuration gives for it is not the panel's doing.
        QCOMPARE(control<QTextEdit>(*form_, "RichEdit1")->font(),
                 QFontDatabase::systemFont(QFontDatabase::FixedFont));

        control<QAction>(*form_, "N37")->trigger();
        form_->runner().waitForIdle();
        QCOMPARE(messages_.errors, QStringList());
        QVERIFY(plots->isVisible());
        QCOMPARE(plots->count(), 1);
        auto* view = qobject_cast<QChartView*>(plots->plot(0));
        QVERIFY(view && view->objectName() == QLatin1String("LetterChart"));
        const letters::FrequencyTable table =
            letters::letterFrequencies(letters::toTextMode(readAll(dir_.filePath("text.txt"))));
        const QStringList rows = control<QTextEdit>(*form_, "RichEdit1")->toPlainText().split('\n');
        auto* series = qobject_cast<QBarSeries*>(view->chart()->series().value(0));
        QVERIFY(series && series->barSets().size() == 1);
        QBarSet* bars = series->barSets()[0];
        QCOMPARE(bars->count(), 32);
        for (int i = 0; i < 32; ++i) {
            QCOMPARE(bars->at(i), double(table.percent[table.order[i]]));
            // the bar's letter starts the table row of the same rank
            const QString letter =
                qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0))
                    ->at(i);
            QVERIFY2(rows.value(i + 1).startsWith(letter), qPrintable(rows.value(i + 1)));
        }

        const QString png = dir_.filePath("letters.png");
        bench_->dialogs->saveAnswers = {png};
        control<QPushButton>(*form_, "PlotSave")->click();
        QCOMPARE(messages_.errors, QStringList());
        QVERIFY(QImage(png).width() > 100);

        control<QAction>(*form_, "N38")->trigger();
        form_->runner().waitForIdle();
        QCOMPARE(plots->count(), 2);
        QCOMPARE(plots->plot(0)->objectName(), QStringLiteral("HeatMap"));
        QCOMPARE(plots->plot(1)->objectName(), QStringLiteral("LengthChart"));
        QVERIFY(plots->isVisible());

        control<QAction>(*form_, "N39")->trigger();
        QVERIFY(!plots->isVisible());
    }

    // At the window's default size and at a small one, the letter chart, the
    // heat map and the length chart show every label whole; the output area
    // shows the table with capitals and two decimals while letters file 3
    // saves it in its own form.
    void plotLabelsFitTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QSize(1038, 724);
        QTest::newRow("small") << QSize(800, 560);
    }
    void plotLabelsFitTheWindow() {
        QFETCH(QSize, size);
        const QSize before = form_->size();
        form_->setWindowState(Qt::WindowNoState);  // the first mode maximizes the window
        form_->resize(size);
        QTRY_COMPARE(form_->size(), size);
        QTRY_COMPARE(form_->centralWidget()->width(), size.width());
        auto* plots = control<plots::PlotPanel>(*form_, "PlotPanel");
        const auto settled = [] {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
        };

        control<QAction>(*form_, "N37")->trigger();
        form_->runner().waitForIdle();
        settled();
        auto* letters = qobject_cast<QChartView*>(plots->plot(0));
        QVERIFY(letters && letters->isVisible());
        const QString lettersProblem = testing::categoryLabelProblem(letters);
        QVERIFY2(lettersProblem.isEmpty(), qPrintable(lettersProblem));
        QVERIFY(testing::axisFigures(letters).size() >= 2);
        const QString shown = control<QTextEdit>(*form_, "RichEdit1")->toPlainText();
        QVERIFY2(
            shown.contains(QRegularExpression(QStringLiteral("\\n[ЪЫЬ] +\\d+ +\\d+,\\d\\d\\n"))),
            qPrintable(shown));
        control<QAction>(*form_, "N39")->trigger();
        control<QLineEdit>(*form_, "Edit3")->setText(QStringLiteral("ов"));
        control<QPushButton>(*form_, "Button12")->click();
        form_->runner().waitForIdle();
        const QByteArray three = readAll(bench_->workbench.session().lettersFile[2]);
        const QByteArray one = readAll(bench_->workbench.session().lettersFile[0]);
        QVERIFY2(one.endsWith(three.left(three.lastIndexOf("\r\n\xEE\xE2")) + "\r\n"),
                 three.constData());

        control<QAction>(*form_, "N38")->trigger();
        form_->runner().waitForIdle();
        auto* tabs = control<QTabWidget>(*form_, "PlotTabs");
        for (int tab = 0; tab < 2; ++tab) {
            tabs->setCurrentIndex(tab);
            settled();
            QWidget* plot = plots->plot(tab);
            QVERIFY(plot->isVisible());
            const QString problem =
                tab == 0 ? testing::heatMapLabelProblem(plot)
                         : testing::categoryLabelProblem(qobject_cast<QChartView*>(plot));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        tabs->setCurrentIndex(0);
        form_->resize(before);
    }

    void cleanupTestCase() { form_.reset(); }

  private:
    QByteArray expected(int file) {
        QByteArray bytes = readAll(QStringLiteral(FIXTURES "/expected_%1.frq").arg(file));
        return bytes.replace("@DIR@", QDir(dir_.path()).absolutePath().toUtf8());
    }

    QTemporaryDir dir_;
    testing::RecordingMessages messages_;
    std::unique_ptr<testing::TestWorkbench> bench_;
    std::unique_ptr<TForm2> form_;
    LettersPanel* panel_ = nullptr;  // owned by the window
};

QTEST_MAIN(LettersPanelTest)
#include "LettersPanelTest.moc"
