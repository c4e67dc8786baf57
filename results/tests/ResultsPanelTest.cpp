// The Results panel, headless: browsing from a category to a text to its
// results, a sentence list in RichEdit5 and other kinds in DBGrid1, the files
// of "Создать файл", "Экспорт в CSV…" and "Печать", a registered table that
// is gone, row deletion in the grid, the graph export dialog, and the
// dispersion of a category with its plot.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "comparison/gui/DispersionWindow.h"
#include "core/CommandSink.h"
#include "core/Cp1251.h"
#include "core/OutputNames.h"
#include "core/Session.h"
#include "operations/gui/TForm11.h"
#include "picture/gui/GraphExportDialog.h"
#include "plots/gui/PlotPanel.h"
#include "plots/gui/ResultPlotsDialog.h"
#include "results/Categories.h"
#include "results/gui/ResultsPanel.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/BatchRun.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;
using quillon::testing::control;

class ResultsPanelTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        QVERIFY(dir_.isValid());
        bench_ = std::make_unique<testing::TestWorkbench>();
        store::Store& s = bench_->workbench.requireStore();
        s.createTableIfMissing(store::schema::kProccessedTexts,
                               store::schema::kProccessedTextsColumns);
        s.exec("INSERT INTO ProccessedTexts VALUES (7, 'o''hara.txt', '2026-01-01', '')");
        categories::ensureTables(s);
        categories::fileText(s, categories::create(s, "Д'Артаньян"), 7, 1);
        s.ensureTable("words_all_7", store::schema::kWordsColumns);
        s.exec("INSERT INTO words_all_7 VALUES (1, 'о''хара', 2, 4, 0.5)");
        s.exec("INSERT INTO words_all_7 VALUES (2, 'кот', 1, 1, 0.25)");
        s.ensureTable("sentences_7", store::schema::kSentencesColumns);
        s.exec("INSERT INTO sentences_7 VALUES (1, 'Скарлетт О''Хара.')");
        s.ensureRegistry();
        s.registerResult("words_all_7", 7, 0);
        s.registerResult("sentences_7", 7, 2);

        messages_.clear();
        form_ = std::make_unique<TForm2>(bench_->workbench);
        panel_ = new ResultsPanel(*form_);
        control<QPushButton>(*form_, "Button5")->click();
    }
    void cleanup() {
        form_.reset();
        bench_.reset();
    }

    void browsesFromCategoryToResults() {
        auto* categories = find<QTableView>("ListOfCategories");
        auto* texts = find<QTableView>("ListOfTexts");
        auto* results = find<QTableView>("ListOfResults");
        QCOMPARE(categories->model()->rowCount(), 1);
        QVERIFY(texts->isHidden());
        QVERIFY(results->isHidden());

        clickRow(categories, 0, 2);  // any cell of the row: the category's name counts
        QVERIFY(!texts->isHidden());
        QCOMPARE(texts->model()->index(0, 0).data().toString(), QString("o'hara.txt"));
        clickRow(texts, 0);
        QCOMPARE(session().textId, 7);
        QVERIFY(!results->isHidden());
        QCOMPARE(results->model()->rowCount(), 2);

        auto* grid = find<QTableView>("DBGrid1");
        auto* lines = find<QPlainTextEdit>("RichEdit5");
        clickRow(results, 1);  // sentences_7
        QVERIFY(grid->isHidden());
        QVERIFY(!lines->isHidden());
        QCOMPARE(lines->toPlainText(), QString("1  Скарлетт О'Хара."));
        QCOMPARE(find<QLabel>("Label10")->text(), QString("Всего записей: 1"));
        for (const char* name : {"Button16", "Button23", "Button25"})
            QVERIFY(!find<QPushButton>(name)->isHidden());
        QVERIFY(!find<QPushButton>("Button23")->isEnabled());  // no save path yet

        clickRow(results, 0);  // words_all_7
        QVERIFY(!grid->isHidden());
        QVERIFY(lines->isHidden());
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QString("о'хара"));
        QCOMPARE(find<QLabel>("Label10")->text(), QString("Всего записей: 2"));
        QCOMPARE(session().openResult.typeId, 0);
        QCOMPARE(messages_.errors, QStringList());

        // "Операции" opens the operations dialog for the open result, wired
        // as the program wires it.
        TForm11 operations(bench_->workbench, form_->runner(), form_.get());
        connect(panel_, &ResultsPanel::operationsRequested, &operations,
                &TForm11::showForOpenResult);
        find<QPushButton>("Button16")->click();
        QVERIFY(operations.isVisible());
        QCOMPARE(control<QLabel>(operations, "textName")->text(), QString("words_all_7"));
        QCOMPARE(operations.height(), 400);
    }

    // "Графики" is offered for a vocabulary, not for a sentence list, and
    // opens the plots of the result chosen.
    void plotsOfTheChosenVocabulary() {
        clickRow(find<QTableView>("ListOfCategories"), 0);
        clickRow(find<QTableView>("ListOfTexts"), 0);
        auto* results = find<QTableView>("ListOfResults");
        auto* plots = find<QPushButton>("PlotsButton");
        clickRow(results, 1);  // sentences_7
        QVERIFY(plots->isHidden());
        clickRow(results, 0);  // words_all_7
        QVERIFY(!plots->isHidden());
        plots->click();
        QCOMPARE(messages_.errors, QStringList());
        auto* window = panel_->findChild<ResultPlotsDialog*>("ResultPlots");
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->panel().plot(0)->objectName(), QString("ZipfChart"));
        QCOMPARE(window->panel().plot(1)->objectName(), QString("PartOfSpeechChart"));
    }

    void collocationsOfAPairsResult() {
        db().ensureTable("pares_7", store::schema::kParesColumns);
        db().exec("INSERT INTO pares_7 VALUES (1, 'кот', 'дом', 0, 1, 0)");
        db().exec("INSERT INTO pares_7 VALUES (2, 'дом', 'кот', 1, 0, 3)");
        db().registerResult("pares_7", 7, store::KindPares);
        auto* button = find<QPushButton>("ButtonCollocations");
        openResult(0);  // a vocabulary: no measures offered
        QVERIFY(button->isHidden());

        auto* results = find<QTableView>("ListOfResults");
        int row = -1;
        for (int r = 0; r < results->model()->rowCount(); ++r)
            if (results->model()->index(r, 1).data().toString().trimmed() == "pares_7")
                row = r;
        QVERIFY(row >= 0);
        clickRow(results, row);
        QVERIFY(!button->isHidden());
        for (int i = 0; i < 2; ++i) {  // computed once, shown each time
            clickAndWait(button);
            QCOMPARE(messages_.errors, QStringList());
            QCOMPARE(find<QLabel>("Label10")->text(), QString("Всего записей: 1"));
            auto* grid = find<QTableView>("DBGrid1");
            QVERIFY(!grid->isHidden());
            QCOMPARE(grid->model()->index(0, 1).data().toString().trimmed(), QString("дом"));
            QCOMPARE(grid->model()->index(0, 4).data().toInt(), 2);  // fxy
        }
        QCOMPARE(db().queryInt("SELECT count(*) FROM Results WHERE typeId=11"), 1);
        // The picture of the network opens in a window of its own (f(xy) >= 3
        // leaves this tiny network empty, which is no error).
        clickAndWait(find<QPushButton>("ButtonPicture"));
        QCOMPARE(messages_.errors, QStringList());
        QVERIFY(panel_->findChild<QWidget*>("NetworkWindow"));
    }

    // "Экспорт графа…" of a network result opens its dialog, which writes the
    // file the batch tool writes for the same choice, byte for byte: the
    // whole network by default, or the strongest pairs as the picture
    // chooses them.
    void graphExportOfANetworkResult() {
        fillNetwork();
        const int networkId = db().registerResult("network_7", 7, store::KindNetwork);
        QTemporaryDir dir;
        auto* button = find<QPushButton>("ButtonGraph");
        openResult(1);  // sentences: nothing to draw
        QVERIFY(button->isHidden());
        openResult(2);  // network_7
        QVERIFY(!button->isHidden());
        GraphExportDialog* dialog = openGraphDialog();
        QVERIFY(control<QRadioButton>(*dialog, "WholeButton")->isChecked());
        QVERIFY(!control<QSpinBox>(*dialog, "CountBox")->isEnabled());
        auto* write = control<QPushButton>(*dialog, "ButtonWrite");

        write->click();  // the file dialog cancelled: nothing written
        QCOMPARE(bench_->dialogs->lastPreset, QString("network_7.graphml"));
        QVERIFY(!form_->runner().running());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

        // Each case: the dialog's choice and format, the batch options for it.
        struct Case {
            const char* file;  // as answered in the file dialog
            const char* format;
            bool strongest;
            const char* measure;
            int count, floor;
            QStringList options;
        };
        const std::vector<Case> cases = {
            {"gui", "graphml", false, "", 0, 0, {}},  // the suffix added
            {"gui.gexf", "gexf", false, "", 0, 0, {}},
            {"top.graphml",
             "graphml",
             true,
             "fxy",
             1,
             1,
             {"--top", "1", "--by", "fxy", "--min-fxy", "1"}},
            {"top.gexf", "gexf", true, "mi", 5, 1, {"--top", "5", "--by", "mi", "--min-fxy", "1"}},
        };
        for (const Case& c : cases) {
            const QString name = QFileInfo(c.file).completeBaseName();
            bench_->dialogs->saveAnswers = {dir.filePath(c.file)};
            control<QRadioButton>(*dialog, c.strongest ? "StrongestButton" : "WholeButton")
                ->setChecked(true);
            if (c.strongest) {
                auto* measure = control<QComboBox>(*dialog, "MeasureBox");
                measure->setCurrentIndex(measure->findData(QString(c.measure)));
                control<QSpinBox>(*dialog, "CountBox")->setValue(c.count);
                control<QSpinBox>(*dialog, "FloorBox")->setValue(c.floor);
            }
            auto* format = control<QComboBox>(*dialog, "FormatBox");
            format->setCurrentIndex(QString(c.format) == "graphml" ? 0 : 1);
            messages_.clear();
            write->click();
            QVERIFY(dialog->writing());
            form_->runner().waitForIdle();
            QCOMPARE(messages_.errors, QStringList());
            QCOMPARE(messages_.shown, QStringList({"Файл успешно создан!"}));
            QVERIFY(!dialog->writing());

            QStringList args = {"export",
                                "--format",
                                c.format,
                                "--save",
                                dir.filePath("batch"),
                                "--result",
                                QString::number(networkId)};
            const testing::BatchRun run =
                testing::runBatch(QUILLON_BATCH, args + c.options, {bench_->database.value()});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            const QByteArray written = testing::fileBytes(dir.filePath(name + "." + c.format));
            QVERIFY2(written.contains("кот"), c.file);
            QCOMPARE(written, testing::fileBytes(dir.filePath(QString("batch.") + c.format)));
        }
        // The two choices differ: the pair the network lacks is among MI's five.
        QVERIFY(testing::fileBytes(dir.filePath("top.gexf")) !=
                testing::fileBytes(dir.filePath("gui.gexf")));
    }

    // Stopped in the dialog while it runs: no file, the dialog says so, and
    // no error is shown.
    void stoppedGraphExportLeavesNoFile() {
        fillNetwork();
        db().registerResult("network_7", 7, store::KindNetwork);
        openResult(2);
        GraphExportDialog* dialog = openGraphDialog();
        QTemporaryDir dir;
        bench_->dialogs->saveAnswers = {dir.filePath("net.graphml")};
        // The worker waits after the export's first log line until
        // "Остановить" is pressed.
        const auto first = [](const QString& line) { return line.startsWith("Экспорт графа"); };
        QSemaphore pressed;
        BackgroundRunner& runner = form_->runner();
        runner.onWorkerLog = [&](const QString& line) {
            if (first(line))
                pressed.acquire();
        };
        bool stopEnabled = false;
        connect(&runner, &BackgroundRunner::log, dialog, [&](const QString& line) {
            if (first(line)) {
                auto* stop = control<QPushButton>(*dialog, "ButtonStop");
                stopEnabled = stop->isEnabled();
                stop->click();
                pressed.release();
            }
        });
        control<QPushButton>(*dialog, "ButtonWrite")->click();
        runner.waitForIdle();
        runner.onWorkerLog = nullptr;
        QVERIFY(stopEnabled);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(messages_.errors, QStringList());
        QCOMPARE(messages_.shown, QStringList());
        QVERIFY(!dialog->writing());
        QCOMPARE(control<QLabel>(*dialog, "LabelState")->text(),
                 QString("Прервано пользователем: файл не записан"));
        QVERIFY(!control<QPushButton>(*dialog, "ButtonStop")->isEnabled());
        QVERIFY(control<QPushButton>(*dialog, "ButtonWrite")->isEnabled());
    }

    void createFileWritesRowLines() {
        openResult(1);  // sentences_7
        auto* create = find<QPushButton>("Button23");
        QVERIFY(!create->isEnabled());
        chooseSavePath(dir_.filePath("out.frq"));
        QVERIFY(create->isEnabled());
        clickAndWait(create);
        QCOMPARE(messages_.shown, QStringList({"Файл успешно создан!"}));
        QCOMPARE(read(dir_.filePath("out.sen")), toCp1251("1  Скарлетт О'Хара.  \r\n"));

        // A file that cannot be created: the error names it, no success.
        messages_.clear();
        session().exportFile[2] = dir_.filePath("absent/out.sen");
        clickAndWait(create);
        QCOMPARE(messages_.shown, QStringList());
        QCOMPARE(messages_.errors.size(), 1);
        QVERIFY2(messages_.errors[0].contains(dir_.filePath("absent/out.sen")),
                 qPrintable(messages_.errors[0]));
    }

    // "Экспорт в CSV…": usable once a result is shown, writes the shown table
    // to the file chosen in the save dialog; cancelling writes nothing.
    void csvExportWritesTheShownResult() {
        auto* csv = find<QPushButton>("ButtonCsv");
        QVERIFY(csv->isHidden() || !csv->isEnabled());
        openResult(1);  // sentences_7
        QVERIFY(!csv->isHidden());
        QVERIFY(csv->isEnabled());

        const QString path = dir_.filePath("sentences.csv");
        clickAndWait(csv);  // the dialog is cancelled
        QCOMPARE(bench_->dialogs->lastPreset, QString("sentences_7.csv"));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(messages_.shown, QStringList());

        bench_->dialogs->saveAnswers.push_back(path);
        clickAndWait(csv);
        QCOMPARE(messages_.errors, QStringList());
        QCOMPARE(messages_.shown, QStringList({"Файл успешно создан!"}));
        QCOMPARE(QString::fromUtf8(read(path)), QString("id,sentence\r\n1,Скарлетт О'Хара.\r\n"));

        // The shown table goes away: the error says so, nothing is written.
        db().exec("DROP TABLE sentences_7");
        messages_.clear();
        bench_->dialogs->saveAnswers.push_back(dir_.filePath("gone.csv"));
        clickAndWait(csv);
        QCOMPARE(messages_.errors, QStringList({"Таблица недоступна!"}));
        QVERIFY(!QFile::exists(dir_.filePath("gone.csv")));
    }

    void printWithoutSavePathGoesThroughTheTemporaryFolder() {
        openResult(0);  // words_all_7
        const QString pdf = dir_.filePath("printed.pdf");
        bench_->dialogs->pdfPath = pdf;
        clickAndWait(find<QPushButton>("Button25"));
        const QString file = QDir(QDir::tempPath()).filePath("quillon_words_all_7.txt");
        QCOMPARE(messages_.errors, QStringList());
        QCOMPARE(messages_.shown, QStringList());  // no box before the print dialog
        QCOMPARE(
            read(file),
            toCp1251(QStringLiteral("1  о'хара  2  4  %1  \r\n2  кот  1  1  %2  \r\n")
                         .arg(QLocale::system().toString(0.5), QLocale::system().toString(0.25))));
        QVERIFY(read(pdf).startsWith("%PDF"));
        QFile::remove(file);
    }

    void aMissingTableIsReportedNotShown() {
        openResult(0);
        db().exec("DROP TABLE sentences_7");
        clickRow(find<QTableView>("ListOfResults"), 1);
        QCOMPARE(messages_.errors, QStringList({"Таблица недоступна!"}));
        QCOMPARE(find<QLabel>("Label10")->text(), QString("Всего записей: 2"));
        QCOMPARE(session().openResult.name, QString("words_all_7"));
        QVERIFY(!find<QTableView>("DBGrid1")->isHidden());

        // The shown table itself goes away: the buttons say so, nothing is written.
        chooseSavePath(dir_.filePath("gone.frq"));
        db().exec("DROP TABLE words_all_7");
        messages_.clear();
        find<QPushButton>("Button23")->click();
        find<QPushButton>("Button25")->click();
        QCOMPARE(messages_.errors, QStringList({"Таблица недоступна!", "Таблица недоступна!"}));
        QCOMPARE(messages_.shown, QStringList());
        QVERIFY(!QFile::exists(dir_.filePath("gone_all.wrd")));
    }

    void ctrlDeleteRemovesTheRowAfterAsking() {
        openResult(0);
        auto* grid = find<QTableView>("DBGrid1");
        grid->selectRow(0);
        messages_.answer = false;
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(messages_.asked, QStringList({"Удалить запись?"}));
        QCOMPARE(db().queryInt("SELECT COUNT(*) FROM words_all_7"), 2);

        messages_.answer = true;
        grid->selectRow(0);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(db().queryInt("SELECT COUNT(*) FROM words_all_7"), 1);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QString("кот"));
        QCOMPARE(find<QLabel>("Label10")->text(), QString("Всего записей: 1"));
        QTest::keyClick(grid, Qt::Key_Delete);  // without Ctrl nothing happens
        QCOMPARE(db().queryInt("SELECT COUNT(*) FROM words_all_7"), 1);
    }

    // "Распределение по текстам" of the chosen category: computed in the
    // background, registered once, shown with Russian captions and the texts'
    // names, exported as CSV; the plot of a word from the token index, saved
    // as PNG and SVG; a text without an index named in the error.
    void dispersionOfTheChosenCategory() {
        store::Store& s = db();
        s.exec("INSERT INTO ProccessedTexts VALUES (8, 'b.txt', '2026-01-01', '')");
        s.exec("INSERT INTO ProccessedTexts VALUES (9, 'c.txt', '2026-01-01', '')");
        categories::fileText(s, 1, 8, 1);
        categories::fileText(s, 1, 9, 1);  // never analysed
        s.ensureTable("words_all_8", store::schema::kWordsColumns);
        s.exec("INSERT INTO words_all_8 VALUES (1, 'кот', 3, 1, 1)");
        s.ensureTable("tokens_7", store::schema::kTokensColumns);
        int id = 0;
        for (const char* norm : {"о'хара", "кот", "о'хара"}) {
            ++id;
            s.exec(
                "INSERT INTO tokens_7 (id, sentId, posInSent, form, norm, type, byteOffset) "
                "VALUES (?, 1, ?, ?, ?, 1, ?)",
                {id, id, QString::fromUtf8(norm), QString::fromUtf8(norm), id * 8});
        }

        auto* button = find<QPushButton>("ButtonDispersion");
        QVERIFY(button->isHidden());
        clickRow(find<QTableView>("ListOfCategories"), 0);
        QVERIFY(!button->isHidden() && button->isEnabled());
        clickAndWait(button);
        QCOMPARE(messages_.errors, QStringList());
        auto* window = panel_->findChild<DispersionWindow*>("DispersionWindow");
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->table(), QString("dispersion_1"));
        QCOMPARE(db().queryInt("SELECT count(*) FROM Results WHERE name='dispersion_1' AND "
                               "typeId=14"),
                 1);
        QVERIFY(control<QLabel>(*window, "LabelSummary")->text().contains("текстов 2"));
        QVERIFY(control<QLabel>(*window, "LabelSummary")->text().contains("c.txt"));
        QCOMPARE(control<QLabel>(*window, "LabelCount")->text(), QString("Количество записей: 2"));
        auto* grid = control<QTableView>(*window, "DispersionGrid");
        QStringList captions;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            captions << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({"№", "Слово", "Часть речи", "Частота", "Число текстов",
                                        "D Жюйана", "DP", "DPnorm", "o'hara.txt", "b.txt"}));
        QCOMPARE(grid->model()->index(0, 1).data().toString().trimmed(), QString("кот"));
        QCOMPARE(grid->model()->index(0, 4).data().toString(), QString("2"));

        bench_->dialogs->saveAnswers.push_back(dir_.filePath("disp"));
        clickAndWait(control<QPushButton>(*window, "ButtonCsv"));
        QCOMPARE(messages_.shown.last(), QString("Файл успешно создан!"));
        const QList<QByteArray> csv = read(dir_.filePath("disp.csv")).split('\n');
        QCOMPARE(csv.value(0).trimmed(),
                 QByteArray("id,word,type,friquency,textrange,juilland,dp,dpnorm,f_7,f_8"));
        QVERIFY2(csv.value(2).startsWith(QString("2,о'хара,4,2,1,0,").toUtf8()), csv.value(2));

        // A click on a row takes its word; one text's strip, then saved.
        clickRow(grid, 1, 1);
        QCOMPARE(control<QLineEdit>(*window, "EditWord")->text(), QString("о'хара"));
        auto* scope = control<QComboBox>(*window, "ComboScope");
        QCOMPARE(scope->count(), 3);  // the whole category and its two texts
        scope->setCurrentIndex(scope->findText("o'hara.txt"));
        clickAndWait(control<QPushButton>(*window, "ButtonPlot"));
        QCOMPARE(messages_.errors, QStringList());
        QCOMPARE(window->plotPanel().count(), 1);
        QCOMPARE(window->plotPanel().plot(0)->objectName(), QString("DispersionChart"));
        for (const char* name : {"plot.png", "plot.svg"}) {
            bench_->dialogs->saveAnswers.push_back(dir_.filePath(name));
            window->plotPanel().saveCurrent();
            QVERIFY2(QFileInfo(dir_.filePath(name)).size() > 0, name);
        }
        // Over the whole category b.txt has no token index: named, the plot
        // shown before stays.
        scope->setCurrentIndex(0);
        clickAndWait(control<QPushButton>(*window, "ButtonPlot"));
        QCOMPARE(messages_.errors.size(), 1);
        QVERIFY2(messages_.errors[0].contains("b.txt"), qPrintable(messages_.errors[0]));
        QCOMPARE(window->plotPanel().count(), 1);
        // A second computation replaces the table and keeps one registration;
        // its window takes the place of the first.
        clickAndWait(button);
        QCOMPARE(db().queryInt("SELECT count(*) FROM Results WHERE name='dispersion_1'"), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(panel_->findChildren<DispersionWindow*>().size(), 1);
    }

  private:
    template <typename T>
    T* find(const char* name) {
        return control<T>(*form_, name);
    }
    Session& session() { return bench_->workbench.session(); }
    // A button whose command runs in the background: clicked, and its run
    // waited for.
    void clickAndWait(QPushButton* button) {
        button->click();
        form_->runner().waitForIdle();
    }
    store::Store& db() { return bench_->workbench.requireStore(); }
    void clickRow(QTableView* view, int row, int column = 0) {
        const QModelIndex index = view->model()->index(row, column);
        view->setCurrentIndex(index);
        emit view->clicked(index);
    }
    // "Выбрать путь для сохранения" with the path answered.
    void chooseSavePath(const QString& path) {
        bench_->dialogs->saveAnswers.push_back(path);
        control<QAction>(*form_, "N9")->trigger();
    }
    // The network of text 7: a pair table of three sentences, its network
    // lacking кот|сад, and the network vocabulary.
    void fillNetwork() {
        store::Store& s = db();
        s.ensureTable("network_7", store::schema::kNetworkColumns);
        s.exec("INSERT INTO network_7 VALUES (0, 'кот', 'дом', 5)");
        s.exec("INSERT INTO network_7 VALUES (1, 'сад', 'дом', 2)");
        s.ensureTable("pares_7", store::schema::kParesColumns);
        s.exec("INSERT INTO pares_7 VALUES (1, 'кот', 'дом', 0, 1, 0)");
        s.exec("INSERT INTO pares_7 VALUES (2, 'дом', 'кот', 1, 0, 1)");
        s.exec("INSERT INTO pares_7 VALUES (3, 'кот', 'сад', 0, 1, 2)");
        s.exec("INSERT INTO pares_7 VALUES (4, 'дом', 'сад', 0, 1, 2)");
        s.ensureTable("words_network_7", store::schema::kWordsColumns);
        s.exec("INSERT INTO words_network_7 VALUES (1, 'дом', 3, 1, 0)");
        s.exec("INSERT INTO words_network_7 VALUES (2, 'кот', 3, 1, 0)");
        s.exec("INSERT INTO words_network_7 VALUES (3, 'сад', 1, 1, 0)");
    }

    GraphExportDialog* openGraphDialog() {
        find<QPushButton>("ButtonGraph")->click();
        auto* dialog = panel_->findChild<GraphExportDialog*>("GraphExportDialog");
        if (dialog && !dialog->isVisible())
            dialog = nullptr;
        return dialog;
    }

    void openResult(int row) {
        clickRow(find<QTableView>("ListOfCategories"), 0);
        clickRow(find<QTableView>("ListOfTexts"), 0);
        clickRow(find<QTableView>("ListOfResults"), row);
        messages_.clear();
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir_;
    std::unique_ptr<testing::TestWorkbench> bench_;
    testing::RecordingMessages messages_;
    std::unique_ptr<TForm2> form_;
    ResultsPanel* panel_ = nullptr;  // owned by the window
};

QTEST_MAIN(ResultsPanelTest)
#include "ResultsPanelTest.moc"
