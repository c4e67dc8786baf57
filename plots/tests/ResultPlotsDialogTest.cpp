// The plots of a stored result in their window: the right plots for each
// kind, saving the current one, and the refusals (a kind without plots, a
// file name of another format).
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QFile>
#include <QHorizontalBarSeries>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include "core/Error.h"
#include "plots/gui/PlotPanel.h"
#include "plots/gui/ResultPlotsDialog.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/ChartChecks.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;
using quillon::testing::control;

class ResultPlotsDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Seeds the workbench's store with a network vocabulary, a frequency distribution and a
    // sentences result, which has no plots.
    void initTestCase() {
        store::Store& store = bench_.workbench.requireStore();
        store.ensureRegistry();
        store.ensureTable("words_network_2", store::schema::kWordsColumns);
        // 20 words with frequency 100 / id: odd ids get type 1, even ids type 5.
        for (int id = 1; id <= 20; ++id)
            store.exec(
                "INSERT INTO words_network_2 (id, word, friquency, type, norm_friq) VALUES "
                "(?, ?, ?, ?, ?);",
                {id, QStringLiteral("w%1").arg(id), 100 / id, id % 2 ? 1 : 5, 0.0});
        // Three more words of frequency 1 with code 99, which has no name and so appears as "код
        // 99".
        for (int id = 21; id <= 23; ++id)
            store.exec(
                "INSERT INTO words_network_2 (id, word, friquency, type, norm_friq) VALUES "
                "(?, ?, ?, ?, ?);",
                {id, QStringLiteral("w%1").arg(id), 1, 99, 0.0});
        vocabulary_ = store.registerResult("words_network_2", 2, store::KindWordsNetwork);
        store.ensureTable("words_friquency_2", store::schema::kWordsFriquencyColumns);
        store.exec("INSERT INTO words_friquency_2 (id, friquency, wordsnumber) VALUES (1, 4, 2);");
        store.exec("INSERT INTO words_friquency_2 (id, friquency, wordsnumber) VALUES (2, 1, 9);");
        distribution_ = store.registerResult("words_friquency_2", 2, store::KindFrequency);
        store.ensureTable("sentences_2", store::schema::kSentencesColumns);
        sentences_ = store.registerResult("sentences_2", 2, store::KindSentences);
    }

    void plotsOfEachKind() {
        // Each kind of result that has plots, with the object name expected in its second tab.
        for (const auto& [id, second] : {std::pair{vocabulary_, "PartOfSpeechChart"},
                                         std::pair{distribution_, "SpectrumChart"}}) {
            ResultPlotsDialog dialog(bench_.workbench, id);
            dialog.show();
            // Two tabs: the rank-frequency curve first, then the plot that depends on the kind.
            QCOMPARE(dialog.panel().count(), 2);
            QCOMPARE(dialog.panel().plot(0)->objectName(), QStringLiteral("ZipfChart"));
            QCOMPARE(dialog.panel().plot(1)->objectName(), QString::fromLatin1(second));
            // Figures on screen have a decimal comma: the fit in the title and
            // the axes.
            QChart* zipf = qobject_cast<QChartView*>(dialog.panel().plot(0))->chart();
            // The fit appears at the very end of the title, each figure with three digits after a
            // decimal comma.
            QVERIFY2(
                zipf->title().contains(QRegularExpression("s = \\d+,\\d{3}, R² = \\d,\\d{3}$")),
                qPrintable(zipf->title()));
            QVERIFY(zipf->localizeNumbers());
            for (int plot = 0; plot < 2; ++plot) {
                auto* view = qobject_cast<QChartView*>(dialog.panel().plot(plot));
                control<QTabWidget>(dialog, "PlotTabs")->setCurrentIndex(plot);
                // Several rounds of event processing let the newly shown tab lay out its axes
                // before their labels are read.
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
                QVERIFY2(testing::axisFigures(view).size() >= 2,
                         qPrintable(testing::axisFigures(view).join(" | ")));
            }
            QCOMPARE(zipf->locale().decimalPoint(), QStringLiteral(","));
        }
        // A sentences result and an id absent from the registry both make the constructor throw.
        QVERIFY_THROWS_EXCEPTION(Error, ResultPlotsDialog(bench_.workbench, sentences_));
        QVERIFY_THROWS_EXCEPTION(Error, ResultPlotsDialog(bench_.workbench, 12345));
    }

    // Parts of speech are horizontal bars, the largest on top, each named in
    // full and whole at the window's size and at a small one; the tooltip
    // gives the code, the number of words and the share.
    void partsOfSpeechAsNamedHorizontalBars_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QSize();
        QTest::newRow("small") << QSize(800, 560);
    }
    void partsOfSpeechAsNamedHorizontalBars() {
        QFETCH(QSize, size);
        ResultPlotsDialog dialog(bench_.workbench, vocabulary_);
        // An invalid QSize leaves the dialog at the 900 × 640 its constructor sets.
        if (size.isValid())
            dialog.resize(size);
        dialog.show();
        // Tab 1 of a vocabulary is the parts of speech.
        control<QTabWidget>(dialog, "PlotTabs")->setCurrentIndex(1);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        auto* view = qobject_cast<QChartView*>(dialog.panel().plot(1));
        QVERIFY(view);
        auto* series = qobject_cast<QHorizontalBarSeries*>(view->chart()->series().value(0));
        QVERIFY(series);
        // A horizontal bar chart puts its categories on the vertical axis.
        auto* axis = qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(axis);
        // 20 words: 10 of type 1 and 10 of type 5, and three of a code the
        // dictionary does not use; the axis runs from the bottom.
        QCOMPARE(axis->categories(), (QStringList{"код 99", "прилагательное", "существительное"}));
        // The labels must be whole and readable at both sizes; categoryLabelProblem returns an
        // empty text when nothing is wrong.
        const QString problem = testing::categoryLabelProblem(view);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Emitting hovered for bar 2, the top one, существительное, brings up its tooltip without
        // moving a real mouse.
        emit series->barSets()[0]->hovered(true, 2);
        // 10 of the 23 words is 43.48%, written with a decimal comma.
        QCOMPARE(QToolTip::text(), QStringLiteral("существительное (код 1): 10 слов, 43,48%"));
        QToolTip::hideText();
    }

    void saveAsOfTheCurrentPlot() {
        ResultPlotsDialog dialog(bench_.workbench, distribution_);
        dialog.show();
        // Tab 1 of a distribution is the spectrum.
        control<QTabWidget>(dialog, "PlotTabs")->setCurrentIndex(1);
        const QString svg = dir_.filePath("spectrum.svg");
        // The test dialogs answer the two save requests in turn: first an SVG name, then a JPEG
        // one.
        bench_.dialogs->saveAnswers = {svg, dir_.filePath("spectrum.jpg")};
        control<QPushButton>(dialog, "PlotSave")->click();
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("Частотный спектр")));
        // A successful save shows no error.
        QCOMPARE(messages_.errors, QStringList());

        // The second answer ends in .jpg, which savePlot refuses; the refusal arrives as one
        // message naming .png, and no file is written.
        control<QPushButton>(dialog, "PlotSave")->click();
        QCOMPARE(messages_.errors.size(), 1);
        QVERIFY(messages_.errors[0].contains(QStringLiteral(".png")));
        QVERIFY(!QFile::exists(dir_.filePath("spectrum.jpg")));
    }

  private:
    // Provides the workbench with its store and the test file dialogs; messages_ collects the
    // error texts that the tests inspect.
    testing::TestWorkbench bench_;
    testing::RecordingMessages messages_;
    QTemporaryDir dir_;
    int vocabulary_ = 0, distribution_ = 0, sentences_ = 0;
};

QTEST_MAIN(ResultPlotsDialogTest)
#include "ResultPlotsDialogTest.moc"
