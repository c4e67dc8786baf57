// The search mode of the main window end to end: a small text analysed with
// the shipped dictionary, the text list, the word field, the examples with
// the forms of the word in bold, the connections, and the two files.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "analysis/Driver.h"
#include "core/Cp1251.h"
#include "core/LibraryBinding.h"
#include "core/OutputNames.h"
#include "measures/Collocations.h"
#include "picture/gui/NetworkWindow.h"
#include "search/WordSearch.h"
#include "search/gui/SearchPanel.h"
#include "shell/TForm2.h"
#include "store/Store.h"
#include "store/TextRegistry.h"
#include "tests/support/BatchRun.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;
using quillon::testing::control;

namespace {

// Lets the files written by the panel be compared byte for byte with the expected CP1251 content
// built in savingNeedsAPathAndWritesThePlainAreas.
QByteArray readAll(const QString& path) {
    return testing::fileBytes(path);
}

}  // namespace

class SearchPanelTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before all tests, which share this workbench, store and form and run in
    // declaration order. If QVERIFY2 fails here, the whole test case stops. The text is written in
    // CP1251 because the analysis reads it that way.
    void initTestCase() {
        bench_ = std::make_unique<testing::TestWorkbench>();
        Workbench& wb = bench_->workbench;
        QVERIFY2(wb.lexavarUsable(), qPrintable(wb.lexavarProblem()));
        const QString text = bench_->database.folder() + "/mama.txt";
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            toCp1251(QStringLiteral("Мама мыла раму. Папа читал газету, а мама мыла окно. "
                                    "Кот спал на окне. Мама любила кота, а кот любил маму.")));
        f.close();
        // Text 1 analysed; text 2 registered only.
        Session& session = wb.session();
        session.textPath = text;
        session.textId = 1;
        wb.requireStore().ensureRegistry();
        // The texts get ids 1 and 2 in registration order. clickText(0), clickText(1) and
        // searchDirectly's text id 1 all rely on that.
        QCOMPARE(store::registerText(wb.requireStore(), QStringLiteral("mama.txt")), 1);
        QCOMPARE(store::registerText(wb.requireStore(), QStringLiteral("other.txt")), 2);
        NullSink sink;
        analysis::AnalysisDriver driver(LibraryBinding::process().api(), wb.requireStore(), session,
                                        sink);
        // Only text 1 goes through fullAnalysis, so text 2 stays without results and serves the
        // guard tests.
        driver.fullAnalysis({});

        form_ = std::make_unique<TForm2>(wb);
        // The panel is built on the form and not kept here. The tests reach it only through the
        // form's controls, found by their object names.
        new SearchPanel(*form_);
        form_->show();
    }
    // Runs before each test, so the checks on messages_.shown and messages_.errors see only that
    // test's messages.
    void init() { messages_.clear(); }

    // Button9Click enters the search mode. The text grid lists texts by id, so row 1 holds
    // other.txt.
    void choosingATextShowsTheWordField() {
        form_->Button9Click();
        auto* texts = control<QTableWidget>(*form_, "DBGrid4");
        QCOMPARE(texts->rowCount(), 2);
        QCOMPARE(texts->item(1, 1)->text(), QStringLiteral("other.txt"));
        QVERIFY(control<QLineEdit>(*form_, "Edit1")->isHidden());
        QVERIFY(control<QPushButton>(*form_, "Button6")->isHidden());
        clickText(0);
        QCOMPARE(control<QLabel>(*form_, "Label9")->text(),
                 QStringLiteral("Поиск по тексту: mama.txt"));
        QVERIFY(control<QLineEdit>(*form_, "Edit1")->isVisibleTo(form_.get()));
        QVERIFY(control<QPushButton>(*form_, "Button6")->isVisibleTo(form_.get()));
        // Leaving the mode hides them; they come back with the next click.
        form_->Button5Click();
        QVERIFY(control<QLineEdit>(*form_, "Edit1")->isHidden());
        QVERIFY(control<QPushButton>(*form_, "Button6")->isHidden());
        form_->Button9Click();
        QVERIFY(control<QLineEdit>(*form_, "Edit1")->isHidden());
        clickText(0);
        QVERIFY(control<QLineEdit>(*form_, "Edit1")->isVisibleTo(form_.get()));
    }

    // The expected outcome comes from runSearch on text 1 with forms marked, for the same word
    // that is typed into Edit1. The area must show exactly its lines.
    void findShowsExamplesFormsAndConnections() {
        form_->Button9Click();
        clickText(0);
        const search::SearchOutcome expected = searchDirectly(QStringLiteral("маму"));
        QVERIFY(expected.examples.size() >= 2);
        find(QStringLiteral("маму"));
        QCOMPARE(messages_.shown, QStringList());
        QCOMPARE(areaLines(), expected.exampleLines());
        // Every form of мама in bold, nothing else.
        const QTextDocument* doc = control<QTextEdit>(*form_, "RichEdit6")->document();
        for (int e = 0; e < static_cast<int>(expected.examples.size()); ++e) {
            const search::Example& example = expected.examples[static_cast<size_t>(e)];
            QVERIFY(!example.forms.isEmpty());
            // Each example's sentence is followed by an empty line in exampleLines, so example e
            // sits in block 2*e.
            const QTextBlock block = doc->findBlockByNumber(2 * e);
            for (int i = 0; i < example.sentence.size(); ++i) {
                bool inForm = false;
                for (const search::FormSpan& s : example.forms) {
                    // A FormSpan covers positions start to start+length-1. For example, {8, 4}
                    // marks characters 8 to 11.
                    inForm = inForm || (i >= s.start && i < s.start + s.length);
                }
                QTextCursor c(block);
                // QTextCursor::charFormat gives the format of the character before the cursor,
                // hence the +1 to test character i.
                c.setPosition(block.position() + i + 1);
                QCOMPARE(c.charFormat().fontWeight() == QFont::Bold, inForm);
            }
        }
        auto* grid = control<QTableWidget>(*form_, "DBGrid3");
        QCOMPARE(grid->rowCount(), static_cast<int>(expected.connections.size()));
        QVERIFY(grid->rowCount() > 0);
        QCOMPARE(grid->item(0, 0)->text(), expected.connections[0]);
        // The panel's status starts with the completion text, so only its counting tail is
        // compared.
        QVERIFY(statusText().endsWith(QStringLiteral("Найдено примеров: %1, связей: %2")
                                          .arg(expected.examples.size())
                                          .arg(expected.connections.size())));
    }

    // The typed form маму is searched as the lemma мама. The grid must therefore match
    // collocations::companions for text 1 and мама, row for row.
    void companionsByTheirMeasuresAndTheirExamples() {
        form_->Button9Click();
        clickText(0);
        find(QStringLiteral("маму"));
        auto* companions = control<QTableWidget>(*form_, "Companions");
        const auto expected =
            collocations::companions(bench_->workbench.requireStore(), 1, QStringLiteral("мама"));
        QCOMPARE(companions->rowCount(), static_cast<int>(expected.size()));
        QVERIFY(companions->rowCount() > 1);
        int cat = -1;
        for (int r = 0; r < companions->rowCount(); ++r) {
            if (r > 0) {  // logDice descending
                QVERIFY(companions->item(r, 1)->data(Qt::DisplayRole).toDouble() <=
                        companions->item(r - 1, 1)->data(Qt::DisplayRole).toDouble());
            }
            if (companions->item(r, 0)->text() == QStringLiteral("кот"))
                cat = r;
        }
        QVERIFY(cat >= 0);
        // Sortable by any column; a double click shows the sentences of both words.
        companions->sortByColumn(6, Qt::DescendingOrder);
        for (int r = 0; r < companions->rowCount(); ++r)
            if (companions->item(r, 0)->text() == QStringLiteral("кот"))
                cat = r;
        companions->setCurrentCell(cat, 0);
        emit companions->cellDoubleClicked(cat, 0);
        const QString shown = control<QTextEdit>(*form_, "RichEdit6")->toPlainText();
        // Only sentences holding both мама and кот may appear. "Мама любила кота" has both words,
        // while "Мама мыла раму" has no кот.
        QVERIFY2(shown.contains(QStringLiteral("Мама любила кота")), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("Мама мыла раму")));
        QCOMPARE(messages_.shown, QStringList());
    }

    // "Картина сети" needs the text's pairs; after a search it opens on the
    // word's pairs.
    void pictureOfTheSearchedWord() {
        form_->Button9Click();
        auto* button = control<QPushButton>(*form_, "ButtonPicture");
        // Text 2 has no pairs, so choosing it leaves the picture button disabled.
        clickText(1);
        QVERIFY(!button->isEnabled());
        clickText(0);
        QVERIFY(button->isEnabled());
        find(QStringLiteral("маму"));
        button->click();
        form_->runner().waitForIdle();  // the measures are counted in the background
        QCOMPARE(messages_.errors, QStringList());
        auto* window = form_->findChild<NetworkWindow*>("NetworkWindow");
        QVERIFY(window && window->isVisible());
        QVERIFY(control<QCheckBox>(*window, "FocusBox")->isChecked());
        control<QSpinBox>(*window, "FloorBox")->setValue(1);
        const picture::Picture& p = window->shown();
        QVERIFY(!p.edges.empty());
        // Each edge is a pair of indexes into p.words. With the focus box checked, every edge must
        // touch мама.
        for (const auto& [a, b] : p.edges)
            QVERIFY(p.words[a] == QStringLiteral("мама") || p.words[b] == QStringLiteral("мама"));
        window->close();
    }

    // Both save buttons stay disabled until N9Click takes the queued save answer out.frq. The two
    // file names are then derived from the base "out" as out_search.sen and out_search.wrd.
    void savingNeedsAPathAndWritesThePlainAreas() {
        auto* sen = control<QPushButton>(*form_, "Button3");
        auto* wrd = control<QPushButton>(*form_, "Button4");
        QVERIFY(!sen->isEnabled());
        QVERIFY(!wrd->isEnabled());
        bench_->dialogs->saveAnswers.push_back(bench_->database.folder() + "/out.frq");
        form_->N9Click();
        QVERIFY(sen->isEnabled());
        QVERIFY(wrd->isEnabled());

        form_->Button9Click();
        clickText(0);
        find(QStringLiteral("мама"));
        const search::SearchOutcome expected = searchDirectly(QStringLiteral("мама"));
        QTest::mouseClick(sen, Qt::LeftButton);
        QTest::mouseClick(wrd, Qt::LeftButton);
        const QString base = bench_->database.folder() + "/out";
        QCOMPARE(messages_.errors, QStringList());
        // The three messages are checked in this order: the success for the examples file, then
        // the words file's name, then its success.
        QCOMPARE(messages_.shown,
                 QStringList({QStringLiteral("Файл успешно создан!"), base + "_search.wrd",
                              QStringLiteral("Файл успешно создан!")}));
        QByteArray examples;
        for (const QString& line : expected.exampleLines()) {
            // Each area line is written in CP1251 and ends with CR LF, including the empty lines
            // between examples.
            examples += toCp1251(line) + "\r\n";
        }
        QCOMPARE(readAll(base + "_search.sen"), examples);
        QByteArray words;
        for (const QString& w : expected.connections) {
            // Each connection is written with two trailing spaces before CR LF.
            words += toCp1251(w) + "  \r\n";
        }
        QCOMPARE(readAll(base + "_search.wrd"), words);

        // What the user typed into the area is saved too; a file that cannot
        // be created is reported with its name and no success.
        control<QTextEdit>(*form_, "RichEdit6")->setPlainText(QStringLiteral("свое\n\nещё"));
        QTest::mouseClick(sen, Qt::LeftButton);
        QCOMPARE(readAll(base + "_search.sen"), toCp1251(QStringLiteral("свое\r\n\r\nещё\r\n")));
        Session& session = bench_->workbench.session();
        // Index 8 of exportFile is the path the examples button writes to, as the error check
        // below confirms. A folder that does not exist makes creating the file fail.
        session.exportFile[8] = bench_->database.folder() + "/no/such/x_search.sen";
        messages_.clear();
        QTest::mouseClick(sen, Qt::LeftButton);
        QCOMPARE(messages_.shown, QStringList());
        QCOMPARE(messages_.errors.size(), 1);
        QVERIFY(messages_.errors[0].contains(session.exportFile[8]));
    }

    // Text 2 is registered but was never analysed. The search therefore ends with the unavailable
    // message and leaves the grid and the area empty.
    void aTextWithoutResultsGivesTheGuard() {
        form_->Button9Click();
        clickText(1);
        find(QStringLiteral("мама"));
        QCOMPARE(messages_.shown,
                 QStringList{QStringLiteral("Результаты для выбранного текста недоступны")});
        // The final status is still shown after the guard.
        QVERIFY(statusText().startsWith(
            QStringLiteral("Поиск связей и примеров употребления слов завершен")));
        QCOMPARE(control<QTableWidget>(*form_, "DBGrid3")->rowCount(), 0);
        QVERIFY(control<QTextEdit>(*form_, "RichEdit6")->document()->isEmpty());
    }

    void cleanupTestCase() { form_.reset(); }

  private:
    void clickText(int row) { testing::clickSearchText(*form_, row); }
    // Types the word into Edit1 and clicks Button6. waitForIdle then runs the window's event loop
    // until the runner has no job left, so the results are on screen when find returns.
    void find(const QString& word) {
        control<QLineEdit>(*form_, "Edit1")->setText(word);
        QTest::mouseClick(control<QPushButton>(*form_, "Button6"), Qt::LeftButton);
        form_->runner().waitForIdle();  // the search runs in the background
    }
    // Runs the same search without the window, on text 1 with forms marked. The NullSink discards
    // its statuses and progress.
    search::SearchOutcome searchDirectly(const QString& word) {
        NullSink sink;
        return search::runSearch(LibraryBinding::process().api(), bench_->workbench.requireStore(),
                                 sink, 1, word, {true});
    }
    // Collects every block of the area, the empty ones too, so the result can be compared with
    // exampleLines.
    QStringList areaLines() const {
        QStringList lines;
        const QTextDocument* doc = control<QTextEdit>(*form_, "RichEdit6")->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            lines << b.text();
        }
        return lines;
    }
    QString statusText() const {
        return control<QStatusBar>(*form_, "StatusBar1")->currentMessage();
    }

    testing::RecordingMessages messages_;
    std::unique_ptr<testing::TestWorkbench> bench_;
    // Members are destroyed in reverse declaration order, so the form goes before the workbench it
    // was built on. cleanupTestCase resets it even earlier.
    std::unique_ptr<TForm2> form_;
};

QTEST_MAIN(SearchPanelTest)
#include "SearchPanelTest.moc"
