// The Search mode's "Конкорданс" and "N-граммы" tabs end to end, headless:
// two small texts analysed with the token index and the shipped dictionary
// and filed under one category, a third text without the index; every
// control found by its object name.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "analysis/Driver.h"
#include "concordance/NGrams.h"
#include "concordance/gui/ConcordanceTabs.h"
#include "core/Cp1251.h"
#include "core/LibraryBinding.h"
#include "results/Categories.h"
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

// 21 words in four sentences; «мама» stands four times (Мама, мама, Мама,
// маму).
const QString kMama = QStringLiteral(
    "Мама мыла раму. Папа читал газету, а мама мыла окно. Кот спал на окне. "
    "Мама любила кота, а кот любил маму.");
// The second text, three words; with kMama's 21 it gives the 24 words of the category, and its
// "мама" starts at offset 6, after "Кот и ".
const QString kKoty = QStringLiteral("Кот и мама.");

}  // namespace

// The slots run in the order they are declared and share one workbench, one form and one database;
// only the recorded messages are cleared between them, so a test sets every control it relies on.
class ConcordanceTabsTest : public QObject {
    Q_OBJECT

  private slots:
    // The texts get ids 1, 2 and 3 in this order, and analyse() checks each id. Only the first two
    // are analysed with the token index and filed under "Сказки"; bare.txt is only registered, so
    // the last test can show the missing-index error.
    void initTestCase() {
        bench_ = std::make_unique<testing::TestWorkbench>();
        Workbench& wb = bench_->workbench;
        // The real library must load; otherwise the whole case stops and reports why.
        QVERIFY2(wb.lexavarUsable(), qPrintable(wb.lexavarProblem()));
        store::Store& store = wb.requireStore();
        store.ensureRegistry();
        analyse(QStringLiteral("mama.txt"), kMama, 1);
        analyse(QStringLiteral("koty.txt"), kKoty, 2);
        QCOMPARE(store::registerText(store, QStringLiteral("bare.txt")), 3);
        categories::ensureTables(store);
        const int category = categories::ensureCategory(store, QStringLiteral("Сказки"));
        categories::fileText(store, category, 1, 1);
        categories::fileText(store, category, 2, 1);
        // The window's text is the first.
        wb.session().textId = 1;
        wb.session().textPath = path(QStringLiteral("mama.txt"));

        form_ = std::make_unique<TForm2>(wb);
        new SearchPanel(*form_);
        form_->show();
        form_->Button9Click();
        // Both tabs are looked up by object name once and used by every test; they live as long as
        // form_.
        tab_ = control<ConcordanceTab>(*form_, "ConcordanceTab");
        grams_ = control<NGramsTab>(*form_, "NGramsTab");
    }
    // Runs before each test function, so each one checks only the errors and notices that it
    // caused itself.
    void init() { messages_.clear(); }

    // By lemma, by form and by pattern with a part of speech over the chosen
    // text, by lemma over the category; the count line.
    void queriesOverATextAndACategory() {
        // Row 0 of the search panel's text list is mama.txt; aTextWithoutTheIndexIsSaidSo picks
        // bare.txt with row 2.
        clickText(0);
        // The MatchBox index runs as the cases show: 0 is lemma, 1 the exact form, 2 a pattern.
        // The part of speech is found by its item data, and category picks the Scope entry whose
        // data is "Сказки", else entry 0, the chosen text.
        const struct {
            const char* word;
            int match;
            int partOfSpeech;  // code, -1 for any
            bool category;
            QStringList words;
        } cases[] = {
            {"мама", 0, -1, false, {"Мама", "мама", "Мама", "маму"}},
            {"МАМА", 1, -1, false, {"Мама", "мама", "Мама"}},
            {"ко*", 2, 1, false, {"Кот", "кота", "кот"}},
            {"мама", 0, -1, true, {"Мама", "мама", "Мама", "маму", "мама"}},
        };
        for (const auto& k : cases) {
            control<QComboBox>(*tab_, "MatchBox")->setCurrentIndex(k.match);
            control<QComboBox>(*tab_, "PartOfSpeech")
                ->setCurrentIndex(
                    control<QComboBox>(*tab_, "PartOfSpeech")->findData(k.partOfSpeech));
            control<QComboBox>(*tab_, "Scope")
                ->setCurrentIndex(
                    k.category
                        ? control<QComboBox>(*tab_, "Scope")->findData(QStringLiteral("Сказки"))
                        : 0);
            // findData gives -1 for an absent entry, which would leave the Scope box with no
            // choice; this catches that case.
            QVERIFY(control<QComboBox>(*tab_, "Scope")->currentIndex() >= 0);
            find(QString::fromUtf8(k.word));
            QCOMPARE(messages_.errors, QStringList());
            // Column 3 holds the matched word. By form, "МАМА" loses "маму"; over the category,
            // koty.txt's "мама" becomes the fifth line.
            QCOMPARE(column(3).join(u'|'), k.words.join(u'|'));
        }
        // Over the category: both texts by name, and the count line of both.
        QCOMPARE(column(0),
                 QStringList({"mama.txt", "mama.txt", "mama.txt", "mama.txt", "koty.txt"}));
        // Five hits in 24 words: 5 / 24 × 1,000,000 = 208333.3, shown with a decimal comma.
        QCOMPARE(control<QLabel>(*tab_, "Count")->text(),
                 QStringLiteral("Найдено: 5, на миллион словоупотреблений: 208333,3 (слов в "
                                "текстах: 24)"));
        // The chosen text: hits per million of its 21 words.
        control<QComboBox>(*tab_, "Scope")->setCurrentIndex(0);
        control<QComboBox>(*tab_, "MatchBox")->setCurrentIndex(0);
        control<QComboBox>(*tab_, "PartOfSpeech")->setCurrentIndex(0);
        find(QStringLiteral("мама"));
        // Four hits in 21 words: 4 / 21 × 1,000,000 = 190476.19, rounded to 190476,2.
        QCOMPARE(control<QLabel>(*tab_, "Count")->text(),
                 QStringLiteral("Найдено: 4, на миллион словоупотреблений: 190476,2 (слов в "
                                "текстах: 21)"));
        // The left context right-aligned, the contexts cut at the sentence.
        QCOMPARE(column(2).at(1), QStringLiteral("Папа читал газету, а"));
        QCOMPARE(column(4).at(3), QStringLiteral("."));
    }

    // The query runs once; each change of SortBox reorders the same model, and the columns are
    // read again straight after.
    void eachSortKeyReordersTheLines() {
        clickText(0);
        control<QComboBox>(*tab_, "Scope")->setCurrentIndex(0);
        control<QComboBox>(*tab_, "MatchBox")->setCurrentIndex(0);
        control<QComboBox>(*tab_, "PartOfSpeech")->setCurrentIndex(0);
        // The combo's entries follow the SortKey order, so a key cast to int is its index.
        control<QComboBox>(*tab_, "SortBox")->setCurrentIndex(int(concordance::SortKey::Position));
        find(QStringLiteral("мама"));
        const struct {
            concordance::SortKey key;
            QStringList words;
            QStringList sentences;
        } cases[] = {
            {concordance::SortKey::Right1, {"маму", "Мама", "Мама", "мама"}, {"4", "4", "1", "2"}},
            {concordance::SortKey::Left1, {"Мама", "Мама", "мама", "маму"}, {"1", "4", "2", "4"}},
            {concordance::SortKey::Word, {"Мама", "мама", "Мама", "маму"}, {"1", "2", "4", "4"}},
            {concordance::SortKey::Position,
             {"Мама", "мама", "Мама", "маму"},
             {"1", "2", "4", "4"}},
        };
        for (const auto& k : cases) {
            control<QComboBox>(*tab_, "SortBox")->setCurrentIndex(int(k.key));
            QCOMPARE(column(3).join(u'|'), k.words.join(u'|'));
            QCOMPARE(column(1).join(u'|'), k.sentences.join(u'|'));
        }
    }

    // Both saves go through the test's dialog double; saveAnswers are handed out in order, so the
    // CSV path goes to SaveCsv and the rows path to SaveRows.
    void exportsWriteEveryLine() {
        clickText(0);
        control<QComboBox>(*tab_, "Scope")->setCurrentIndex(0);
        control<QComboBox>(*tab_, "MatchBox")->setCurrentIndex(0);
        control<QComboBox>(*tab_, "SortBox")->setCurrentIndex(int(concordance::SortKey::Position));
        find(QStringLiteral("мама"));
        const QString csv = path(QStringLiteral("kwic.csv"));
        const QString rows = path(QStringLiteral("kwic.txt"));
        bench_->dialogs->saveAnswers = {csv, rows};
        QTest::mouseClick(control<QPushButton>(*tab_, "SaveCsv"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(*tab_, "SaveRows"), Qt::LeftButton);
        QCOMPARE(messages_.errors, QStringList());
        // One success notice for each file written.
        QCOMPARE(messages_.shown, QStringList(2, QStringLiteral("Файл успешно создан!")));
        const QStringList csvLines =
            QString::fromUtf8(testing::fileBytes(csv)).split(QStringLiteral("\r\n"));
        QCOMPARE(csvLines.size(), 6);  // a header, four lines, the empty end
        // The nine CSV columns, in order.
        QCOMPARE(csvLines[0],
                 QStringLiteral("text,sentence,position,offset,left,word,right,lemma,type"));
        // Sentence 2, position 6: Папа 1, читал 2, газету 3, the comma 4, а 5, мама 6; punctuation
        // takes a position too.
        QVERIFY2(csvLines[2].startsWith(QStringLiteral("mama.txt,2,6,")), qPrintable(csvLines[2]));
        // The left context contains a comma, so it is quoted; the right context "мыла окно." is
        // not.
        QVERIFY(csvLines[2].contains(QStringLiteral(",\"Папа читал газету, а\",мама,мыла окно.,")));
        // The CSV is read as UTF-8, but the rows file is read as CP1251.
        const QStringList rowLines =
            fromCp1251(testing::fileBytes(rows)).split(QStringLiteral("\r\n"));
        // Four lines plus the empty string after the last CRLF.
        QCOMPARE(rowLines.size(), 5);
        QVERIFY2(
            rowLines[1].startsWith(QStringLiteral("mama.txt  2  ")) &&
                rowLines[1].endsWith(QStringLiteral("  Папа читал газету, а  мама  мыла окно.  ")),
            qPrintable(rowLines[1]));
        // Nothing to save before a query: said, no file asked for.
        messages_.clear();
        // Clearing the model's concordance reproduces the state before any query.
        tab_->model()->setConcordance(nullptr);
        QTest::mouseClick(control<QPushButton>(*tab_, "SaveCsv"), Qt::LeftButton);
        QCOMPARE(messages_.shown, QStringList{QStringLiteral("Сначала постройте конкорданс")});
    }

    // A double click shows the sentence, and the file scrolled to the word
    // with the word selected; a file changed or gone since the index was made
    // is said so, and the stored sentences are shown instead.
    void openingALineShowsTheFileOrSaysWhyNot() {
        clickText(0);
        control<QComboBox>(*tab_, "Scope")
            ->setCurrentIndex(
                control<QComboBox>(*tab_, "Scope")->findData(QStringLiteral("Сказки")));
        control<QComboBox>(*tab_, "MatchBox")->setCurrentIndex(0);
        control<QComboBox>(*tab_, "SortBox")->setCurrentIndex(int(concordance::SortKey::Position));
        find(QStringLiteral("мама"));
        // Four hits in mama.txt and one in koty.txt, in Position order, so row 4 is koty.txt's.
        QCOMPARE(tab_->model()->rowCount(), 5);

        // Row 1 is the "мама" of sentence 2. The hit's selection starts two characters after "а
        // мама" begins, skipping "а ".
        open(1);
        QCOMPARE(control<QTextEdit>(*tab_, "Sentence")->toPlainText(),
                 QStringLiteral("mama.txt, предложение 2:\nПапа читал газету, а мама мыла окно."));
        QCOMPARE(control<QPlainTextEdit>(*tab_, "TextView")->toPlainText(), kMama);
        QCOMPARE(control<QPlainTextEdit>(*tab_, "TextView")->textCursor().selectedText(),
                 QStringLiteral("мама"));
        QCOMPARE(control<QPlainTextEdit>(*tab_, "TextView")->textCursor().selectionStart(),
                 int(kMama.indexOf("а мама") + 2));
        // The note stays hidden while the file still matches the index.
        QVERIFY(control<QLabel>(*tab_, "SourceNote")->isHidden());
        // The second text's file, found beside the first.
        open(4);
        QCOMPARE(control<QPlainTextEdit>(*tab_, "TextView")->toPlainText(), kKoty);
        // Offset 6 in "Кот и мама." is where "мама" starts.
        QCOMPARE(control<QPlainTextEdit>(*tab_, "TextView")->textCursor().selectionStart(), 6);

        // The first file changed: the stored sentences, the line's selected.
        write(QStringLiteral("mama.txt"), QStringLiteral("Да. ") + kMama);
        open(1);
        QVERIFY(control<QLabel>(*tab_, "SourceNote")->isVisibleTo(tab_));
        QVERIFY2(control<QLabel>(*tab_, "SourceNote")->text().contains(QStringLiteral("изменился")),
                 qPrintable(control<QLabel>(*tab_, "SourceNote")->text()));
        QCOMPARE(control<QPlainTextEdit>(*tab_, "TextView")->document()->blockCount(), 4);
        QCOMPARE(control<QPlainTextEdit>(*tab_, "TextView")->textCursor().selectedText(),
                 QStringLiteral("Папа читал газету, а мама мыла окно."));
        // The second gone.
        QVERIFY(QFile::remove(path(QStringLiteral("koty.txt"))));
        open(4);
        QVERIFY2(control<QLabel>(*tab_, "SourceNote")
                     ->text()
                     .startsWith(QStringLiteral("Файл текста «koty.txt» не найден")),
                 qPrintable(control<QLabel>(*tab_, "SourceNote")->text()));
        QCOMPARE(control<QPlainTextEdit>(*tab_, "TextView")->toPlainText(),
                 QStringLiteral("Кот и мама."));
        QCOMPARE(messages_.errors, QStringList());
    }

    // Bigrams with their measures and trigrams, service words kept or left
    // out, a least frequency.
    void nGramsOfTheChosenText() {
        // The expected rows come from countNGrams called directly with the tab's settings: n 2,
        // least frequency 1, service words kept.
        clickText(0);
        control<QComboBox>(*grams_, "Scope")->setCurrentIndex(0);
        control<QSpinBox>(*grams_, "N")->setValue(2);
        control<QSpinBox>(*grams_, "MinFrequency")->setValue(1);
        control<QCheckBox>(*grams_, "ServiceWords")->setChecked(true);
        count();
        const concordance::NGrams expected = concordance::countNGrams(
            bench_->workbench.requireStore(), {{1, QStringLiteral("mama.txt")}}, {2, 1, true});
        QCOMPARE(control<QTableWidget>(*grams_, "Table")->rowCount(), int(expected.rows.size()));
        // Bigrams get ten columns, measures among them, with MI in column 5; trigrams get four.
        QCOMPARE(control<QTableWidget>(*grams_, "Table")->columnCount(), 10);
        QCOMPARE(control<QTableWidget>(*grams_, "Table")->horizontalHeaderItem(5)->text(),
                 QStringLiteral("MI"));
        // Bigrams do not cross sentences: sentences of 3, 7, 4 and 7 words give 2 + 6 + 3 + 6 =
        // 17.
        QVERIFY(expected.total == 17);  // 21 words, four sentences
        QCOMPARE(control<QLabel>(*grams_, "Total")->text(),
                 QStringLiteral("N-грамм в текстах: 17, показано: %1").arg(expected.rows.size()));
        QVERIFY(rowOf(QStringLiteral("а"), QStringLiteral("мама")) >= 0);

        // Leaving out service words drops every pair that has one, such as "а мама" and any pair
        // starting with "на".
        control<QCheckBox>(*grams_, "ServiceWords")->setChecked(false);
        count();
        QCOMPARE(rowOf(QStringLiteral("а"), QStringLiteral("мама")), -1);
        for (int r = 0; r < control<QTableWidget>(*grams_, "Table")->rowCount(); ++r) {
            QVERIFY(control<QTableWidget>(*grams_, "Table")->item(r, 0)->text() !=
                    QStringLiteral("на"));
        }
        control<QSpinBox>(*grams_, "MinFrequency")->setValue(2);
        count();
        // With a least frequency of 2, column 2 of every row shown must be at least 2.
        for (int r = 0; r < control<QTableWidget>(*grams_, "Table")->rowCount(); ++r) {
            QVERIFY(control<QTableWidget>(*grams_, "Table")
                        ->item(r, 2)
                        ->data(Qt::DisplayRole)
                        .toInt() >= 2);
        }

        control<QSpinBox>(*grams_, "N")->setValue(3);
        control<QSpinBox>(*grams_, "MinFrequency")->setValue(1);
        control<QCheckBox>(*grams_, "ServiceWords")->setChecked(true);
        count();
        QCOMPARE(control<QTableWidget>(*grams_, "Table")->columnCount(), 4);
        // Trigrams over the same sentences: 1 + 5 + 2 + 5 = 13.
        QCOMPARE(control<QLabel>(*grams_, "Total")->text().left(21),
                 QStringLiteral("N-грамм в текстах: 13"));
        QCOMPARE(messages_.errors, QStringList());
    }

    // The concordance query and the n-gram count over bare.txt each report one error, so two in
    // all. Each names the text and the "Индекс словоупотреблений" result that is missing.
    void aTextWithoutTheIndexIsSaidSo() {
        clickText(2);
        control<QComboBox>(*tab_, "Scope")->setCurrentIndex(0);
        find(QStringLiteral("мама"));
        control<QComboBox>(*grams_, "Scope")->setCurrentIndex(0);
        count();
        QCOMPARE(messages_.errors.size(), 2);
        for (const QString& error : messages_.errors) {
            QVERIFY2(error.contains(QStringLiteral("Нет индекса словоупотреблений для текстов: "
                                                   "bare.txt")),
                     qPrintable(error));
            QVERIFY(error.contains(QStringLiteral("Индекс словоупотреблений")));
        }
    }

    // The form is torn down while the workbench it was built on still exists.
    void cleanupTestCase() { form_.reset(); }

  private:
    QString path(const QString& name) const { return bench_->database.folder() + "/" + name; }
    // Writes the text in CP1251 and truncates the file; used both to create the files and to
    // change one later.
    void write(const QString& name, const QString& text) {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(toCp1251(text));
    }
    // Registers the file and checks its id, then runs a full analysis with the token index
    // switched on; the id check ties the texts to the ids 1 and 2 used elsewhere.
    void analyse(const QString& name, const QString& text, int id) {
        write(name, text);
        Session session;
        session.textPath = path(name);
        session.textId = store::registerText(bench_->workbench.requireStore(), name);
        QCOMPARE(session.textId, id);
        NullSink sink;
        analysis::AnalysisDriver driver(LibraryBinding::process().api(),
                                        bench_->workbench.requireStore(), session, sink);
        analysis::AnalysisParameters parameters;
        parameters.tokens = true;
        driver.fullAnalysis(parameters);
    }
    void clickText(int row) { testing::clickSearchText(*form_, row); }
    void find(const QString& word) {
        control<QLineEdit>(*tab_, "Word")->setText(word);
        QTest::mouseClick(control<QPushButton>(*tab_, "FindButton"), Qt::LeftButton);
        form_->runner().waitForIdle();  // the query runs in the background
    }
    void count() {
        QTest::mouseClick(control<QPushButton>(*grams_, "CountButton"), Qt::LeftButton);
        form_->runner().waitForIdle();
    }
    // Brings the concordance tab forward, makes the word cell of the row current and emits
    // doubleClicked, as a real double click on that cell would.
    void open(int row) {
        control<QTabWidget>(*form_, "Tabs")->setCurrentWidget(tab_);
        const QModelIndex index = tab_->model()->index(row, 3);
        control<QTableView>(*tab_, "Lines")->setCurrentIndex(index);
        emit control<QTableView>(*tab_, "Lines")->doubleClicked(index);
    }
    // The display text of column c for every row of the concordance model, top to bottom.
    QStringList column(int c) const {
        QStringList out;
        for (int r = 0; r < tab_->model()->rowCount(); ++r) {
            out << tab_->model()->data(tab_->model()->index(r, c), Qt::DisplayRole).toString();
        }
        return out;
    }
    // The first n-gram table row whose first two words are these, or -1 if there is none.
    int rowOf(const QString& first, const QString& second) const {
        for (int r = 0; r < control<QTableWidget>(*grams_, "Table")->rowCount(); ++r) {
            if (control<QTableWidget>(*grams_, "Table")->item(r, 0)->text() == first &&
                control<QTableWidget>(*grams_, "Table")->item(r, 1)->text() == second) {
                return r;
            }
        }
        return -1;
    }

    // Collects the errors and notices the windows show, for the tests to check.
    testing::RecordingMessages messages_;
    std::unique_ptr<testing::TestWorkbench> bench_;
    std::unique_ptr<TForm2> form_;
    // Not owned: tab_ and grams_ belong to form_'s widget tree.
    ConcordanceTab* tab_ = nullptr;
    NGramsTab* grams_ = nullptr;
};

QTEST_MAIN(ConcordanceTabsTest)
#include "ConcordanceTabsTest.moc"
