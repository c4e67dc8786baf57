// The operations dialog and the properties dialog, driven by object names on
// a fresh database: candidates and their colours, the three unions with the
// refusal, the union file and printing, the keywords with their filters and
// file, a missing candidate table, and the properties shown by a double click.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <memory>

#include "comparison/Keywords.h"
#include "core/Cp1251.h"
#include "core/OutputNames.h"
#include "operations/gui/TForm11.h"
#include "operations/gui/TForm3.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;

// Qt Test case class: each private slot below is one test, and Qt runs init() before every one of
// them, so each test starts on a fresh bench with the same five registered results.
class TForm11Test : public QObject {
    Q_OBJECT

  private:
    // Rebuilt by init() for every test; the database folder it owns is where file() puts every
    // output except the print file.
    std::unique_ptr<testing::TestWorkbench> bench_;
    // The runner a window would hand the dialog.
    std::unique_ptr<BackgroundRunner> runner_;
    // Points into bench_'s database, so it is only valid until init() replaces bench_.
    store::Store* store_ = nullptr;
    // Collects the texts the dialog shows (shown) and the errors it reports (errors); tests
    // compare these lists whole, so init() clears it after the fixture's own setup.
    testing::RecordingMessages messages_;

    // Finds a control of type T in the form by its object name.
    template <typename T>
    static T* child(QWidget& form, const char* name) {
        return testing::control<T>(form, name);
    }
    QString file(const QString& name) const { return bench_->database.folder() + "/" + name; }
    // The candidate row whose name is given.
    static int candidateRow(TForm11& dialog, const QString& name) {
        // Column 1 of the candidate grid holds the result name; returns -1 when no row already
        // loaded in the model carries that name.
        QAbstractItemModel* model = child<QTableView>(dialog, "DBGrid1")->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 1).data().toString() == name) {
                return row;
            }
        }
        return -1;
    }
    // Clicks the name cell of the candidate as a user would; with twice it adds a double click at
    // the same point, which the dialog answers by opening its properties dialog.
    static void clickCandidate(TForm11& dialog, const QString& name, bool twice = false) {
        QTableView* grid = child<QTableView>(dialog, "DBGrid1");
        const int row = candidateRow(dialog, name);
        // A failed QVERIFY2 records the missing name as its message and returns from this helper,
        // not from the calling test.
        QVERIFY2(row >= 0, qPrintable(name));
        const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        if (twice) {
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        }
    }
    // Fetches every pending row first, because a database-backed model may load its rows in
    // batches and rowCount() would then count only the loaded ones.
    static QStringList column(QTableView* grid, int c) {
        QStringList out;
        QAbstractItemModel* model = grid->model();
        while (model->canFetchMore({})) {
            model->fetchMore({});
        }
        for (int row = 0; row < model->rowCount(); ++row) {
            out << model->index(row, c).data().toString();
        }
        return out;
    }

    // Creates a word table, inserts the words with ids from 1, frequency 1, type 1 and norm_friq
    // 0.5, then registers it under the text and kind; registration order gives the result ids
    // noted in init().
    void vocabulary(const QString& table, int textId, int kind, const QStringList& words) {
        store_->ensureTable(table, store::schema::kWordsColumns);
        int id = 0;
        for (const QString& w : words) {
            store_->exec("INSERT INTO " + table +
                             " (id, word, friquency, type, norm_friq) VALUES (?, ?, 1, 1, 0.5)",
                         {++id, w});
        }
        store_->registerResult(table, textId, kind);
    }
    // Same as vocabulary() for a sentence table, registered as KindSentences.
    void sentences(const QString& table, int textId, const QStringList& list) {
        store_->ensureTable(table, store::schema::kSentencesColumns);
        int id = 0;
        for (const QString& s : list) {
            store_->exec("INSERT INTO " + table + " (id, sentence) VALUES (?, ?)", {++id, s});
        }
        store_->registerResult(table, textId, store::KindSentences);
    }

  private slots:
    // The runner is built on bench_'s workbench, so it is dropped before bench_ is replaced and
    // then rebuilt on the new workbench.
    void init() {
        runner_.reset();
        bench_ = std::make_unique<testing::TestWorkbench>();
        runner_ = std::make_unique<BackgroundRunner>(bench_->workbench, nullptr);
        store_ = &bench_->database.store();
        store_->ensureRegistry();
        // "мир" appears in both texts so that unions keep one copy of it, and "д'Ар" checks that
        // an apostrophe survives the SQL and the files.
        vocabulary("words_all_1", 1, store::KindWordsAll, {"мир", "д'Ар"});  // result 1
        vocabulary("words_network_1", 1, store::KindWordsNetwork, {"мир"});  // result 2
        sentences("sentences_1", 1, {"Он сказал: 'да'.", "Всё."});           // result 3
        vocabulary("words_all_2", 2, store::KindWordsAll, {"дом", "мир"});   // result 4
        sentences("sentences_2", 2, {"Всё.", "Тишина."});                    // result 5
        messages_.clear();
    }

    // Vocabulary unions from the results panel: the candidate list and its colours, a union and
    // its grid, the union file, printing, the refusal of a typed union over a union by words, and
    // the disabled file button without a save path.
    void vocabularyUnionsAndTheirFile() {
        TForm11 dialog(bench_->workbench, *runner_);
        // "Операции" for the open result of the results panel, after a save
        // path was chosen.
        Session& session = bench_->workbench.session();
        // The name carries trailing spaces and the label below shows it exactly as given.
        session.openResult = Result{1, "words_all_1  ", 1, store::KindWordsAll, 0, 0};
        // With out.frq as the save name, the union file further down comes out as
        // outunion1_words_all_1_4.unn.
        applyOutputNames(session, deriveOutputNames(file("out.frq")));
        dialog.showForOpenResult();
        QVERIFY(dialog.isVisible());
        // 400 before any union; the dialog grows to 734 once the union grid below is shown.
        QCOMPARE(dialog.height(), 400);
        QCOMPARE(child<QLabel>(dialog, "textName")->text(), QString("words_all_1  "));
        QCOMPARE(child<QLabel>(dialog, "Label3")->text(), QString("Количество записей: 2"));
        auto* unite = child<QPushButton>(dialog, "Button4");
        // The union button appears for vocabularies but stays disabled until a second operand is
        // chosen; Button1 is the sentence union button.
        QVERIFY(unite->isVisible() && !unite->isEnabled());
        QVERIFY(child<QCheckBox>(dialog, "CheckBox1")->isVisible());
        QVERIFY(!child<QPushButton>(dialog, "Button1")->isVisible());

        auto* candidates = child<QTableView>(dialog, "DBGrid1");
        // A vocabulary as the first operand lists only the word results, not the sentence tables.
        QCOMPARE(column(candidates, 1),
                 QStringList({"words_all_1", "words_network_1", "words_all_2"}));
        // The background colour is set for the whole row, so it is checked in column 0 for the
        // first row and in column 2 for the second: red for words_all_1, blue for words_network_1.
        QCOMPARE(candidates->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(255, 0, 0));
        QCOMPARE(candidates->model()->index(1, 2).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(0, 0, 255));

        // Choosing words_all_2, which is result 4, fills the second operand, its label and its
        // record count, and enables the union button.
        clickCandidate(dialog, "words_all_2");
        QCOMPARE(dialog.secondOperand().id, 4);
        QCOMPARE(child<QLabel>(dialog, "Label2")->text(), QString("words_all_2"));
        QCOMPARE(child<QLabel>(dialog, "Label4")->text(), QString("Количество записей: 2"));
        QVERIFY(unite->isEnabled());
        // The union runs on the background runner, so every check waits for it to go idle.
        unite->click();
        dialog.runner().waitForIdle();
        QCOMPARE(messages_.errors, QStringList());
        QCOMPARE(dialog.height(), 734);
        // Named union1 for the union by words, then the first operand's table prefix with its
        // result id (1), then the second operand's result id (4).
        QCOMPARE(dialog.lastUnionTable(), QString("union1_words_all_1_4"));
        auto* unionGrid = child<QTableView>(dialog, "DBGrid4");
        QVERIFY(unionGrid->isVisible());
        // Two words from each side with "мир" shared give three distinct rows.
        QCOMPARE(column(unionGrid, 0), QStringList({"д'Ар", "дом", "мир"}));
        QCOMPARE(child<QLabel>(dialog, "Label5")->text(), QString("Количество записей: 3"));
        // The new union is a candidate now, green.
        const int unionRow = candidateRow(dialog, "union1_words_all_1_4");
        QVERIFY(unionRow >= 0);
        QCOMPARE(candidates->model()->index(unionRow, 1).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(0, 128, 0));

        auto* toFile = child<QPushButton>(dialog, "Button2");
        QVERIFY(toFile->isVisible() && toFile->isEnabled());
        // With a save path set, the file button writes the union beside the save name and reports
        // success.
        toFile->click();
        dialog.runner().waitForIdle();
        QCOMPARE(messages_.shown, QStringList({"Файл успешно создан!"}));
        QFile unn(file("outunion1_words_all_1_4.unn"));
        QVERIFY(unn.open(QIODevice::ReadOnly));
        // Cp1251 text with one line per row: a zero-based index, two spaces, the word, two spaces,
        // CRLF.
        QCOMPARE(fromCp1251(unn.readAll()), QString("0  д'Ар  \r\n1  дом  \r\n2  мир  \r\n"));

        // Printed through a file in the temporary folder, here to a PDF file.
        bench_->dialogs->pdfPath = file("union.pdf");
        // Printing writes unions::printFilePath() and sends it through the bench's print dialog,
        // which here is told to produce union.pdf.
        child<QPushButton>(dialog, "Button3")->click();
        dialog.runner().waitForIdle();
        QCOMPARE(messages_.errors, QStringList());
        QVERIFY(QFileInfo(file("union.pdf")).size() > 0);
        QFile print(unions::printFilePath());
        QVERIFY(print.open(QIODevice::ReadOnly));
        // The print file holds the words without the index, each followed by two spaces and CRLF.
        QCOMPARE(fromCp1251(print.readAll()), QString("д'Ар  \r\nдом  \r\nмир  \r\n"));
        // The print file lives in the system temporary folder, not in the bench's database folder,
        // so it is removed here.
        print.remove();

        // With parts of speech a union by words cannot be the second operand.
        messages_.clear();
        clickCandidate(dialog, "union1_words_all_1_4");
        child<QCheckBox>(dialog, "CheckBox1")->setChecked(true);
        const int registered = store_->queryInt("SELECT count(*) FROM Results");
        // The refusal comes before anything is queued on the runner, so its message is checked
        // without waiting, and neither the registry nor the last union changes.
        unite->click();
        QCOMPARE(messages_.shown, QStringList({"Для выбранных результатов операция недопустима!"}));
        QCOMPARE(store_->queryInt("SELECT count(*) FROM Results"), registered);
        QCOMPARE(dialog.lastUnionTable(), QString("union1_words_all_1_4"));

        // Without a save path the file button is there but disabled.
        dialog.close();
        // The checkbox stays checked from above, so this union uses parts of speech and is named
        // union2_words_all_1_2 from result 1 and result 2.
        dialog.showFor(store::KindWordsAll, 1, "words_all_1", QString(), "0");
        QVERIFY(!unite->isEnabled());
        clickCandidate(dialog, "words_network_1");
        unite->click();
        dialog.runner().waitForIdle();
        QCOMPARE(dialog.lastUnionTable(), QString("union2_words_all_1_2"));
        // After the union with parts of speech only the network vocabulary remains a candidate,
        // and column 2 names its kind in words.
        QCOMPARE(column(candidates, 2),
                 QStringList({"Словник для сети"}));  // the kind, written out
        // With an empty save path the file button stays visible but cannot be used.
        QVERIFY(toFile->isVisible() && !toFile->isEnabled());
    }

    // Keywords of text 1's vocabulary against text 2's: computed by the
    // runner, registered once with both parents, shown at once in the lower
    // grid with Russian captions, narrowed by each filter, written to their
    // file as filtered and exported whole as CSV; a sentence list as the
    // study is refused with the dialog's message and nothing is registered.
    void keywordsShownFilteredWrittenAndRefused() {
        // An adverb in the reference, so that the part of speech can narrow.
        store_->exec(
            "INSERT INTO words_all_2 (id, word, friquency, type, norm_friq) "
            "VALUES (3, 'быстро', 1, 8, 0.5)");
        TForm11 dialog(bench_->workbench, *runner_);
        // Save name out_3.frq: the keyword file further down becomes outkeywords_1_4.kwd.
        dialog.showFor(store::KindWordsAll, 1, "words_all_1", file("out_3.frq"), "1");
        auto* button = child<QPushButton>(dialog, "ButtonKeywords");
        // The keyword button waits for a second operand, and the filter controls stay hidden until
        // keywords are shown.
        QVERIFY(button->isVisible() && !button->isEnabled());
        QVERIFY(!child<QComboBox>(dialog, "ComboP")->isVisible());
        clickCandidate(dialog, "words_all_2");
        QVERIFY(button->isEnabled());
        // The second run replaces the first table: the registry check below still finds exactly
        // one keywords_1_4.
        for (int run = 0; run < 2; ++run) {  // a second run replaces, never registers again
            button->click();
            dialog.runner().waitForIdle();
        }
        QCOMPARE(messages_.errors, QStringList());
        QVERIFY(dialog.keywordsShown());
        // Named keywords_ with the study's result id (1) and the reference's result id (4).
        QCOMPARE(dialog.lastUnionTable(), QString("keywords_1_4"));
        QCOMPARE(store_->queryInt("SELECT count(*) FROM Results WHERE name='keywords_1_4'"), 1);
        // Registered with typeId 13, with the study as first parent and the reference as second.
        QCOMPARE(store_->queryInt("SELECT count(*) FROM Results WHERE name='keywords_1_4' AND "
                                  "typeId=13 AND parent1Id=1 AND parent2Id=4"),
                 1);
        auto* grid = child<QTableView>(dialog, "DBGrid4");
        QVERIFY(grid->isVisible());
        QStringList captions;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            captions << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(captions, QStringList({"Слово", "Часть речи", "f(A)", "f(B)", "N(A)", "N(B)", "G²",
                                        "%DIFF", "Log Ratio", "p"}));
        // By G² descending: д'Ар only in A, мир relatively more frequent in
        // A, the words of B alone last.
        QCOMPARE(column(grid, 0), QStringList({"д'Ар", "мир", "быстро", "дом"}));
        // Every word inserted in init() has type 1, and the type column shows it by name.
        QCOMPARE(column(grid, 1).first(), QString("существительное"));
        QCOMPARE(child<QLabel>(dialog, "Label5")->text(), QString("Количество записей: 4"));

        // Minimum frequency 1 keeps only the words present in text 1 (f(A) of 1 for д'Ар and мир);
        // быстро and дом occur only in text 2.
        child<QSpinBox>(dialog, "SpinMinFrequency")->setValue(1);
        QCOMPARE(column(grid, 0), QStringList({"д'Ар", "мир"}));
        child<QSpinBox>(dialog, "SpinMinFrequency")->setValue(0);
        auto* type = child<QComboBox>(dialog, "ComboType");
        // The type filter offers "any" plus the two types in the table: 1 from init() and 8 for
        // быстро.
        QCOMPARE(type->count(), 3);  // any, noun, adverb
        type->setCurrentIndex(type->findText("наречие"));
        QCOMPARE(column(grid, 0), QStringList({"быстро"}));
        type->setCurrentIndex(0);
        auto* p = child<QComboBox>(dialog, "ComboP");
        p->setCurrentIndex(1);  // 0.05: nothing is significant in five words
        QCOMPARE(column(grid, 0), QStringList());
        QCOMPARE(child<QLabel>(dialog, "Label5")->text(), QString("Количество записей: 0"));
        p->setCurrentIndex(0);
        // The file is written with the filters in force, so minimum frequency 1 leaves two lines.
        child<QSpinBox>(dialog, "SpinMinFrequency")->setValue(1);

        child<QPushButton>(dialog, "Button2")->click();
        dialog.runner().waitForIdle();
        QCOMPARE(messages_.shown, QStringList({"Файл успешно создан!"}));
        QFile kwd(file("outkeywords_1_4.kwd"));
        QVERIFY(kwd.open(QIODevice::ReadOnly));
        const QStringList lines = fromCp1251(kwd.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // д'Ар: type 1, f(A) 1, f(B) 0, N(A) 2 words in words_all_1, N(B) 3 in words_all_2 after
        // the added adverb.
        QVERIFY2(lines[0].startsWith("д'Ар  1  1  0  2  3  "), qPrintable(lines[0]));

        // The whole table as CSV, read back.
        bench_->dialogs->saveAnswers.push_back(file("kw"));
        child<QPushButton>(dialog, "ButtonCsv")->click();
        dialog.runner().waitForIdle();
        QCOMPARE(messages_.errors, QStringList());
        QFile csv(file("kw.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList records =
            QString::fromUtf8(csv.readAll()).split("\r\n", Qt::SkipEmptyParts);
        // A header plus all four words: the CSV export ignores the minimum frequency filter still
        // set above.
        QCOMPARE(records.size(), 5);
        QCOMPARE(records[0], QString("id,word,type,fa,fb,na,nb,g2,pdiff,logratio,p"));
        // UTF-8 with the row id first and the type as a number.
        QVERIFY2(records[1].startsWith("1,д'Ар,1,1,0,2,3,"), qPrintable(records[1]));

        messages_.clear();
        dialog.close();
        // The same dialog reopened on result 3, a sentence list, as the study.
        dialog.showFor(store::KindSentences, 3, "sentences_1", file("out_3.frq"), "1");
        clickCandidate(dialog, "sentences_2");
        QVERIFY(button->isEnabled());
        const int registered = store_->queryInt("SELECT count(*) FROM Results");
        button->click();
        dialog.runner().waitForIdle();
        // The refusal comes back as a shown message rather than an error, and nothing is
        // registered.
        QCOMPARE(messages_.shown, QStringList({keywords::kRefusal}));
        QCOMPARE(store_->queryInt("SELECT count(*) FROM Results"), registered);
    }

    // Sentence unions, which use text panes instead of grids, and a registered operand whose table
    // has been dropped.
    void sentenceUnionAndMissingTable() {
        TForm11 dialog(bench_->workbench, *runner_);
        dialog.showFor(store::KindSentences, 3, "sentences_1", file("s_3.frq"), "1");
        auto* firstText = child<QPlainTextEdit>(dialog, "RichEdit1");
        QVERIFY(firstText->isVisible());
        // The first operand's sentences, numbered from 1 with two spaces and joined by newlines.
        QCOMPARE(firstText->toPlainText(), QString("1  Он сказал: 'да'.\n2  Всё."));
        // For sentences Button4 is hidden and Button1 does the union.
        QVERIFY(!child<QPushButton>(dialog, "Button4")->isVisible());
        auto* unite = child<QPushButton>(dialog, "Button1");
        QVERIFY(unite->isVisible() && !unite->isEnabled());
        QCOMPARE(column(child<QTableView>(dialog, "DBGrid1"), 1),
                 QStringList({"sentences_1", "sentences_2"}));

        clickCandidate(dialog, "sentences_2");
        QVERIFY(child<QPlainTextEdit>(dialog, "RichEdit2")->isVisible());
        unite->click();
        dialog.runner().waitForIdle();
        QCOMPARE(messages_.errors, QStringList());
        auto* united = child<QPlainTextEdit>(dialog, "RichEdit3");
        QVERIFY(united->isVisible());
        QVERIFY(!child<QTableView>(dialog, "DBGrid4")->isVisible());
        // The union numbers its lines from zero and keeps "Всё." once: two plus two sentences give
        // three.
        QCOMPARE(united->toPlainText(), QString("0  Всё.\n1  Он сказал: 'да'.\n2  Тишина."));

        // A registered table that is gone: the message, the operand is taken.
        store_->exec("DROP TABLE sentences_2");
        // Clicking a candidate whose table is gone shows the message but still takes it as the
        // second operand.
        clickCandidate(dialog, "sentences_2");
        QCOMPARE(messages_.shown, QStringList({"Таблица недоступна!"}));
        QCOMPARE(dialog.secondOperand().name, QString("sentences_2"));
        messages_.clear();
        unite->click();
        dialog.runner().waitForIdle();
        // The union fails on the runner and is reported as exactly one error.
        QCOMPARE(messages_.errors.size(), 1);
        // The failed union is undone: the earlier union of the pair keeps its rows.
        QCOMPARE(store_->queryInt("SELECT count(*) FROM union3_sentences_3_5"), 3);
        // The candidate grid still lists the sentence results.
        QCOMPARE(column(child<QTableView>(dialog, "DBGrid1"), 1).size(), 3);
    }

    void propertiesByDoubleClick() {
        TForm11 dialog(bench_->workbench, *runner_);
        // The first union, union1_words_all_1_4, registers as result 6 after the five from init().
        dialog.showFor(store::KindWordsAll, 1, "words_all_1", QString(), "0");
        clickCandidate(dialog, "words_all_2");
        child<QPushButton>(dialog, "Button4")->click();
        dialog.runner().waitForIdle();
        // A union of the union with words_network_1.
        dialog.showFor(store::KindWordsNetwork, 2, "words_network_1", QString(), "0");
        clickCandidate(dialog, "union1_words_all_1_4");
        child<QPushButton>(dialog, "Button4")->click();
        dialog.runner().waitForIdle();
        QCOMPARE(dialog.lastUnionTable(), QString("union1_words_network_2_6"));

        // The double click both selects the union as second operand and opens the properties
        // dialog.
        clickCandidate(dialog, "union1_words_network_2_6", true);
        TForm3& properties = dialog.propertiesDialog();
        QVERIFY(properties.isVisible());
        QCOMPARE(dialog.secondOperand().name, QString("union1_words_network_2_6"));
        QCOMPARE(child<QLineEdit>(properties, "Edit4")->text(),
                 QString("Объединение словников по словам"));
        // Memo1 lists the parents as "id  name", then a line of two spaces, then the parents of
        // parent 6 (results 1 and 4).
        QCOMPARE(child<QPlainTextEdit>(properties, "Memo1")->toPlainText(),
                 QString("2  words_network_1\n6  union1_words_all_1_4\n  \n1  words_all_1\n"
                         "4  words_all_2"));
        // Edit1 is disabled for a union and enabled for a result taken straight from a text.
        QVERIFY(!child<QLineEdit>(properties, "Edit1")->isEnabled());

        // A second double click while it is open shows the kind by name too.
        clickCandidate(dialog, "words_network_1", true);
        // For a result taken directly from a text, Memo1 holds a fixed sentence instead of a list
        // of parents.
        QCOMPARE(child<QLineEdit>(properties, "Edit4")->text(), QString("Словник для сети"));
        QCOMPARE(child<QPlainTextEdit>(properties, "Memo1")->toPlainText(),
                 QString("Результат получен напрямую из обрабатываемого текста."));
        QVERIFY(child<QLineEdit>(properties, "Edit1")->isEnabled());
    }
};

QTEST_MAIN(TForm11Test)
#include "TForm11Test.moc"
