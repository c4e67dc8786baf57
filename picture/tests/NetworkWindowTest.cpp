// The network picture window, headless, on a hand-made text of five
// sentences (the pairs of CollocationsTest):
//   0: дом кот мама   1: дом кот мама   2: дом сад   3: дом сад   4: дом кот кот
// Its controls redraw the picture, its buttons save it through the file
// dialogs, and a click on a word shows the sentences holding it.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "picture/gui/NetworkWindow.h"
#include "shell/TForm2.h"
#include "store/ResultTable.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;
using quillon::testing::control;

namespace {

QStringList edgesOf(const picture::Picture& p) {
    QStringList out;
    for (const auto& [a, b] : p.edges) {
        out << p.words[a] + "|" + p.words[b];
    }
    return out;
}

}  // namespace

class NetworkWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        bench_ = std::make_unique<testing::TestWorkbench>();
        store::Store& s = bench_->workbench.requireStore();
        s.ensureRegistry();
        testing::fillFiveSentencePairs(s);
        s.ensureTable("sentences_1", store::schema::kSentencesColumns);
        for (int i = 1; i <= 5; ++i) {
            s.exec("INSERT INTO sentences_1 VALUES (?, ?)", {i, QString("S%1").arg(i - 1)});
        }
        s.registerResult("pares_1", 1, store::KindPares);
        s.registerResult("sentences_1", 1, store::KindSentences);
        messages_.clear();
    }
    void cleanup() { bench_.reset(); }

    // The defaults leave only дом|кот (f(xy) = 3); each control draws again.
    void controlsRedrawThePicture() {
        NetworkWindow window(bench_->workbench, 1);
        QCOMPARE(control<QComboBox>(window, "MeasureBox")->currentText(), QString("logDice"));
        QCOMPARE(control<QSpinBox>(window, "CountBox")->value(), 150);
        QCOMPARE(edgesOf(window.shown()), QStringList({"дом|кот"}));

        control<QSpinBox>(window, "FloorBox")->setValue(1);
        QCOMPARE(edgesOf(window.shown()),
                 QStringList({"кот|мама", "дом|кот", "дом|мама", "дом|сад"}));
        QCOMPARE(window.scene()->items().size(), 4 + 2 * 4);  // lines, circles, labels
        auto* measure = control<QComboBox>(window, "MeasureBox");
        measure->setCurrentIndex(measure->findData("jaccard"));
        control<QSpinBox>(window, "CountBox")->setValue(2);
        QCOMPARE(edgesOf(window.shown()), QStringList({"кот|мама", "дом|кот"}));
        QCOMPARE(window.choice().measure, QString("jaccard"));

        // Too high a floor: an empty picture that says so, no error.
        control<QSpinBox>(window, "FloorBox")->setValue(4);
        QVERIFY(window.shown().words.isEmpty());
        QCOMPARE(window.scene()->items().size(), 1);
        QCOMPARE(messages_.errors, QStringList());

        // Centred on a word: only its pairs.
        picture::Choice choice;
        choice.minFxy = 1;
        choice.focus = "мама";
        NetworkWindow focused(bench_->workbench, 1, choice);
        QCOMPARE(edgesOf(focused.shown()), QStringList({"кот|мама", "дом|мама"}));
        control<QCheckBox>(focused, "FocusBox")->setChecked(false);
        QCOMPARE(edgesOf(focused.shown()).size(), 4);
    }

    // Shown, the whole picture fits in the view and the examples pane has a
    // usable width.
    void opensFittedWithAReadableExamplesPane() {
        NetworkWindow window(bench_->workbench, 1, picture::Choice{"logdice", 150, 1, {}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* view = control<QGraphicsView>(window, "View");
        const QRect picture = view->mapFromScene(window.scene()->sceneRect()).boundingRect();
        QVERIFY2(view->viewport()->rect().adjusted(-2, -2, 2, 2).contains(picture),
                 qPrintable(QString("%1x%2 in %3x%4")
                                .arg(picture.width())
                                .arg(picture.height())
                                .arg(view->viewport()->width())
                                .arg(view->viewport()->height())));
        QVERIFY(picture.width() > view->viewport()->width() / 2 ||
                picture.height() > view->viewport()->height() / 2);
        QVERIFY(control<QTextEdit>(window, "Examples")->width() >= 220);
    }

    // Opened from the main window, the picture counts the missing measures in
    // the background first; a new analysis that drops them (new pairs) is
    // followed: the next redraw counts the new pairs in the background too.
    void openedFromTheWindowFollowsANewAnalysis() {
        TForm2 form(bench_->workbench);
        store::Store& s = bench_->workbench.requireStore();
        NetworkWindow::open(form, 1, {}, &form);
        QVERIFY(!form.findChild<NetworkWindow*>("NetworkWindow"));  // not before the count
        form.runner().waitForIdle();
        auto* window = form.findChild<NetworkWindow*>("NetworkWindow");
        QVERIFY(window && window->isVisible());
        QCOMPARE(edgesOf(window->shown()), QStringList({"дом|кот"}));

        // New pairs, registered as a new analysis registers them.
        {
            store::ResultTable pairs(s, "pares_1", store::schema::kParesColumns);
            const store::BoundText forest(QStringLiteral("лес")), river(QStringLiteral("река"));
            pairs.fill([&](store::RowWriter& insert, int) {
                for (int sentence = 0; sentence < 3; ++sentence) {
                    insert.setInt(0, sentence + 1);
                    insert.setText(1, forest);
                    insert.setText(2, river);
                    insert.setInt(3, 0);
                    insert.setInt(4, 1);
                    insert.setInt(5, sentence);
                    insert.insert();
                }
            });
            pairs.registerFor(1, store::KindPares);
        }
        QVERIFY(!s.tableExists("collocations_1"));
        control<QSpinBox>(*window, "CountBox")->setValue(10);
        QVERIFY(form.runner().running());  // counted off the window's thread
        form.runner().waitForIdle();
        QCOMPARE(messages_.errors, QStringList());
        QCOMPARE(edgesOf(window->shown()), QStringList({"лес|река"}));
    }

    void savesPngAndSvgThroughTheDialogs() {
        picture::Choice choice;
        choice.minFxy = 1;
        NetworkWindow window(bench_->workbench, 1, choice);
        QTemporaryDir dir;
        auto* png = control<QPushButton>(window, "ButtonPng");
        auto* svg = control<QPushButton>(window, "ButtonSvg");
        png->click();  // cancelled: nothing written, nothing said
        QCOMPARE(bench_->dialogs->lastPreset, QString("сеть.png"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

        bench_->dialogs->saveAnswers = {dir.filePath("net"), dir.filePath("net.svg"),
                                        dir.filePath("no/such/net.png")};
        png->click();  // the suffix is added when missing
        svg->click();
        const QImage image(dir.filePath("net.png"));
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 20 && image.height() > 20);
        bool drawn = false;  // something besides the white ground
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixel(x, y) != qRgb(255, 255, 255);
        QVERIFY(drawn);
        QFile file(dir.filePath("net.svg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<svg"));
        QVERIFY(text.contains("<path") || text.contains("<ellipse") || text.contains("<circle"));
        QCOMPARE(messages_.errors, QStringList());

        png->click();  // a folder that does not exist: the error names the file
        QCOMPARE(messages_.errors.size(), 1);
        QVERIFY(messages_.errors[0].contains("no/such/net.png"));
    }

    // A click on a word's circle in the view shows the sentences holding it.
    void clickOnAWordShowsItsExamples() {
        picture::Choice choice;
        choice.minFxy = 1;
        NetworkWindow window(bench_->workbench, 1, choice);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* view = control<QGraphicsView>(window, "View");
        QGraphicsEllipseItem* mama = nullptr;
        for (QGraphicsItem* item : window.scene()->items()) {
            auto* circle = dynamic_cast<QGraphicsEllipseItem*>(item);
            if (circle && circle->toolTip().startsWith("мама:")) {
                mama = circle;
            }
        }
        QVERIFY(mama);
        view->ensureVisible(mama);
        const QPoint at = view->mapFromScene(mama->sceneBoundingRect().center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(control<QTextEdit>(window, "Examples")->toPlainText(), QString("S0\n\nS1"));
        QCOMPARE(control<QLabel>(window, "LabelExamples")->text(), QString("Примеры: мама (2)"));
        QCOMPARE(messages_.errors, QStringList());
    }

  private:
    std::unique_ptr<testing::TestWorkbench> bench_;
    testing::RecordingMessages messages_;
};

QTEST_MAIN(NetworkWindowTest)
#include "NetworkWindowTest.moc"
