// The main window composed as the program composes it, driven through
// sessions that mix the modes. A large result shown in the Results grid is
// read in blocks; the window must still see what its background runs write
// (the search index, the association measures, a union) and must still be
// able to write itself. And what each window offers before, during and after
// a background run (the operations dialog's keywords and the dispersion window
// among them).

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSemaphore>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/Driver.h"
#include "comparison/gui/DispersionWindow.h"
#include "core/CommandSink.h"
#include "core/Cp1251.h"
#include "core/LibraryBinding.h"
#include "operations/gui/TForm11.h"
#include "operations/gui/TForm3.h"
#include "picture/gui/NetworkWindow.h"
#include "results/Categories.h"
#include "results/gui/ResultsPanel.h"
#include "search/gui/SearchPanel.h"
#include "shell/TForm2.h"
#include "store/RowsModel.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/TextRegistry.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;
using quillon::testing::control;

namespace {

// Rows of the large vocabulary: several blocks of the grid.
constexpr int kBigRows = 4 * store::RowsModel::kBlockRows + 10;

// The row of a view whose first or second column reads name (blanks around
// it ignored); -1 when none.
int rowNamed(QAbstractItemModel* model, const QString& name) {
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < std::min(2, model->columnCount()); ++c) {
            if (model->index(r, c).data().toString().trimmed() == name) {
                return r;
            }
        }
    }
    return -1;
}

}  // namespace

class WindowScenarioTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        bench_ = std::make_unique<testing::TestWorkbench>();
        Workbench& wb = bench_->workbench;
        QVERIFY2(wb.lexavarUsable(), qPrintable(wb.lexavarProblem()));
        store::Store& s = wb.requireStore();

        // Text 1 analysed by the real pipeline; text 2 with a large
        // vocabulary of its own. Both filed under one category.
        const QString text = bench_->database.folder() + "/mama.txt";
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            toCp1251(QStringLiteral("Мама мыла раму. Папа читал газету, а мама мыла окно. "
                                    "Кот спал на окне. Мама любила кота, а кот любил маму.")));
        f.close();
        s.ensureRegistry();
        QCOMPARE(store::registerText(s, QStringLiteral("mama.txt")), 1);
        QCOMPARE(store::registerText(s, QStringLiteral("big.txt")), 2);
        Session& session = wb.session();
        session.textPath = text;
        session.textId = 1;
        NullSink sink;
        analysis::AnalysisDriver(LibraryBinding::process().api(), s, session, sink)
            .fullAnalysis({});
        session = Session();

        s.ensureTable(QStringLiteral("words_all_2"), store::schema::kWordsColumns);
        {
            store::Transaction tx(s);
            for (int id = 1; id <= kBigRows; ++id) {
                s.exec(QStringLiteral("INSERT INTO words_all_2 VALUES (?, ?, 1, 1, 0.5)"),
                       {id, QStringLiteral("слово%1").arg(id, 5, 10, QLatin1Char('0'))});
            }
            tx.commit();
        }
        s.registerResult(QStringLiteral("words_all_2"), 2, store::KindWordsAll);
        categories::ensureTables(s);
        const int novels = categories::create(s, QStringLiteral("Романы"));
        categories::fileText(s, novels, 1, 1);
        categories::fileText(s, novels, 2, 1);

        messages_.clear();
        form_ = std::make_unique<TForm2>(wb);
        operations_ = std::make_unique<TForm11>(wb, form_->runner(), form_.get());
        search_ = new SearchPanel(*form_);
        results_ = new ResultsPanel(*form_);
        connect(results_, &ResultsPanel::operationsRequested, operations_.get(),
                &TForm11::showForOpenResult);
        form_->show();
    }
    void cleanup() {
        operations_.reset();
        form_.reset();
        bench_.reset();
    }

    // A large result on show in the Results mode, then a search on another
    // text, then "Картина сети": the picture opens, and what the background
    // runs registered is listed.
    void pictureOpensAfterAResultWasShownAndASearchRan() {
        showResult(QStringLiteral("big.txt"), QStringLiteral("words_all_2"));
        auto* grid = control<QTableView>(*results_, "DBGrid1");
        QCOMPARE(grid->model()->rowCount(), store::RowsModel::kBlockRows);
        QVERIFY(grid->model()->canFetchMore({}));

        form_->Button9Click();
        auto* texts = control<QTableWidget>(*search_, "DBGrid4");
        const int mama = rowNamed(texts->model(), QStringLiteral("mama.txt"));
        QVERIFY(mama >= 0);
        testing::clickSearchText(*search_, mama);
        control<QLineEdit>(*form_, "Edit1")->setText(QStringLiteral("рука"));
        QTest::mouseClick(control<QPushButton>(*form_, "Button6"), Qt::LeftButton);
        form_->runner().waitForIdle();
        control<QLineEdit>(*form_, "Edit1")->setText(QStringLiteral("маму"));
        QTest::mouseClick(control<QPushButton>(*form_, "Button6"), Qt::LeftButton);
        form_->runner().waitForIdle();
        QCOMPARE(messages_.errors, QStringList());
        QVERIFY(control<QTableWidget>(*search_, "DBGrid3")->rowCount() > 0);

        control<QPushButton>(*search_, "ButtonPicture")->click();
        form_->runner().waitForIdle();  // the measures are counted in the background
        QCOMPARE(messages_.errors, QStringList());
        auto* picture = form_->findChild<NetworkWindow*>("NetworkWindow");
        QVERIFY(picture && picture->isVisible());
        picture->close();

        // The grid goes on reading the shown table in blocks.
        form_->Button5Click();
        grid->model()->fetchMore({});
        QCOMPARE(grid->model()->rowCount(), 2 * store::RowsModel::kBlockRows);
        QCOMPARE(grid->model()->index(store::RowsModel::kBlockRows, 1).data().toString().trimmed(),
                 QStringLiteral("слово%1").arg(store::RowsModel::kBlockRows + 1, 5, 10,
                                               QLatin1Char('0')));
        // The measures the worker registered are among the text's results.
        auto* textList = control<QTableView>(*results_, "ListOfTexts");
        clickRow(textList, rowNamed(textList->model(), QStringLiteral("mama.txt")));
        QVERIFY(rowNamed(control<QTableView>(*results_, "ListOfResults")->model(),
                         QStringLiteral("collocations_1")) >= 0);
        QCOMPARE(messages_.errors, QStringList());
    }

    // "Операции" for the large result shown: a union with the other text's
    // vocabulary is registered, shown and listed at once, without an error.
    void unionIsListedAtOnce() {
        showResult(QStringLiteral("big.txt"), QStringLiteral("words_all_2"));
        control<QPushButton>(*results_, "Button16")->click();
        QVERIFY(operations_->isVisible());
        auto* candidates = control<QTableView>(*operations_, "DBGrid1");
        const int other = rowNamed(candidates->model(), QStringLiteral("words_all_1"));
        QVERIFY(other >= 0);
        const QModelIndex cell = candidates->model()->index(other, 1);
        QTest::mouseClick(candidates->viewport(), Qt::LeftButton, {},
                          candidates->visualRect(cell).center());
        auto* unite = control<QPushButton>(*operations_, "Button4");
        QVERIFY(unite->isEnabled());
        unite->click();
        form_->runner().waitForIdle();
        QCOMPARE(messages_.errors, QStringList());
        const QString table = operations_->lastUnionTable();
        QVERIFY2(table.startsWith(QStringLiteral("union1_words_all_")), qPrintable(table));
        QVERIFY(rowNamed(candidates->model(), table) >= 0);
        auto* united = control<QTableView>(*operations_, "DBGrid4");
        QVERIFY(united->isVisible());
        QCOMPARE(united->model()->rowCount(), store::RowsModel::kBlockRows);
        QVERIFY(control<QLabel>(*operations_, "Label5")
                    ->text()
                    .endsWith(QString::number(bench_->workbench.requireStore().queryInt(
                        "SELECT COUNT(*) FROM " + table))));
    }

    // For each window, which commands are on before, during and after a
    // background run. A result chosen while the run goes on leaves
    // "Экспорт в CSV…" off, and a second start is refused with a message.
    void commandsEnabledAroundABackgroundRun() {
        // A save path, the measures and the picture of text 1, a large result
        // on show, the operations dialog with both operands chosen.
        bench_->dialogs->saveAnswers.push_back(bench_->database.folder() + "/out.frq");
        form_->action("N9")->trigger();
        form_->Button9Click();
        auto* texts = control<QTableWidget>(*search_, "DBGrid4");
        const int mama = rowNamed(texts->model(), QStringLiteral("mama.txt"));
        testing::clickSearchText(*search_, mama);
        control<QPushButton>(*search_, "ButtonPicture")->click();
        form_->runner().waitForIdle();
        auto* picture = form_->findChild<NetworkWindow*>("NetworkWindow");
        QVERIFY(picture);
        showResult(QStringLiteral("big.txt"), QStringLiteral("words_all_2"));
        control<QPushButton>(*results_, "ButtonDispersion")->click();
        form_->runner().waitForIdle();
        auto* dispersion = results_->findChild<DispersionWindow*>("DispersionWindow");
        QVERIFY(dispersion);
        control<QPushButton>(*results_, "Button16")->click();
        auto* candidates = control<QTableView>(*operations_, "DBGrid1");
        const QModelIndex other =
            candidates->model()->index(rowNamed(candidates->model(), "words_all_1"), 1);
        QTest::mouseClick(candidates->viewport(), Qt::LeftButton, {},
                          candidates->visualRect(other).center());
        // The properties of that operand; text 1 chosen, its vocabularies
        // built and a letters file written, as the analysis and the
        // statistics commands leave them.
        QTest::mouseDClick(candidates->viewport(), Qt::LeftButton, {},
                           candidates->visualRect(other).center());
        QVERIFY(operations_->propertiesDialog().isVisible());
        Session& session = bench_->workbench.session();
        session.textPath = bench_->database.folder() + "/mama.txt";
        session.textId = 1;
        form_->setVocabularyText(1);
        const QString letters = bench_->database.folder() + "/out_1.frq";
        QFile lettersFile(letters);
        QVERIFY(lettersFile.open(QIODevice::WriteOnly));
        lettersFile.close();
        form_->setStatisticsPrintFile(letters);
        QCOMPARE(messages_.errors, QStringList());

        const auto on = [](QObject& root, const char* name) {
            if (auto* widget = root.findChild<QWidget*>(name)) {
                return widget->isEnabled();
            }
            return control<QAction>(root, name)->isEnabled();
        };
        const auto menu = [this](const char* name) {
            return control<QMenu>(*form_, name)->menuAction()->isEnabled();
        };
        struct Row {
            const char* what;
            std::function<bool()> enabled;
            bool before, during, after;
        };
        const std::vector<Row> rows = {
            {"main: Текст", [&] { return menu("N1"); }, true, false, true},
            {"main: Отмена", [&] { return on(*form_, "cancelBtn"); }, false, true, false},
            {"main: Войти", [&] { return on(*form_, "loginBtn"); }, true, false, true},
            {"main: Построить сеть", [&] { return on(*form_, "N42"); }, true, false, true},
            {"main: Получить распределение частот", [&] { return on(*form_, "N43"); }, true, false,
             true},
            {"main: Печать статистики", [&] { return on(*form_, "N13"); }, true, false, true},
            {"main: РЕЗУЛЬТАТЫ", [&] { return on(*form_, "Button5"); }, true, true, true},
            {"search: Найти", [&] { return on(*form_, "Button6"); }, true, false, true},
            {"search: Картина сети", [&] { return on(*search_, "ButtonPicture"); }, true, false,
             true},
            {"search: Сохранить в файл", [&] { return on(*search_, "Button3"); }, true, false,
             true},
            {"results: Создать файл", [&] { return on(*results_, "Button23"); }, true, false, true},
            {"results: Экспорт в CSV…", [&] { return on(*results_, "ButtonCsv"); }, true, false,
             true},
            {"results: Печать", [&] { return on(*results_, "Button25"); }, true, false, true},
            {"results: Операции", [&] { return on(*results_, "Button16"); }, true, false, true},
            {"results: the lists", [&] { return on(*results_, "ListOfResults"); }, true, true,
             true},
            {"results: Распределение по текстам", [&] { return on(*results_, "ButtonDispersion"); },
             true, false, true},
            {"dispersion: Экспорт в CSV…", [&] { return on(*dispersion, "ButtonCsv"); }, true,
             false, true},
            {"dispersion: Показать распределение", [&] { return on(*dispersion, "ButtonPlot"); },
             true, false, true},
            {"dispersion: the grid", [&] { return on(*dispersion, "DispersionGrid"); }, true, true,
             true},
            {"operations: Объединить", [&] { return on(*operations_, "Button4"); }, true, false,
             true},
            {"operations: Ключевые слова", [&] { return on(*operations_, "ButtonKeywords"); }, true,
             false, true},
            {"operations: candidates", [&] { return on(*operations_, "DBGrid1"); }, true, false,
             true},
            {"operations: Вывод в файл", [&] { return on(*operations_, "Button2"); }, true, false,
             true},
            {"picture: Сохранить PNG", [&] { return on(*picture, "ButtonPng"); }, true, true, true},
            {"picture: Мера", [&] { return on(*picture, "MeasureBox"); }, true, false, true},
            {"properties: Исходный текст",
             [&] { return on(operations_->propertiesDialog(), "Edit1"); }, true, true, true},
        };
        const auto check = [&](const char* phase, bool Row::*expected) {
            for (const Row& row : rows) {
                QVERIFY2(row.enabled() == row.*expected,
                         qPrintable(QStringLiteral("%1 %2").arg(row.what, phase)));
            }
        };
        check("before", &Row::before);

        std::atomic<bool> release{false};
        QVERIFY(form_->runner().start([&release](BackgroundRunner::Context&) {
            while (!release) {
                QThread::msleep(5);
            }
        }));
        check("during", &Row::during);
        // Choosing a result meanwhile shows it, its commands stay off.
        auto* list = control<QTableView>(*results_, "ListOfResults");
        clickRow(list, rowNamed(list->model(), QStringLiteral("words_all_2")));
        check("during, a result chosen", &Row::during);
        QVERIFY(!form_->runner().start([](BackgroundRunner::Context&) {}));
        QCOMPARE(messages_.shown.last(), BackgroundRunner::busyText());
        release = true;
        form_->runner().waitForIdle();
        check("after", &Row::after);
        QCOMPARE(messages_.errors, QStringList());

        // Another text's vocabularies offer no network of this one, and a
        // letters file that is gone is no longer offered for printing.
        form_->setVocabularyText(2);
        QVERIFY(!on(*form_, "N42") && !on(*form_, "N43"));
        QVERIFY(QFile::remove(letters));
        form_->updateActionState();
        QVERIFY(!on(*form_, "N13"));
    }

    // A full analysis of a long text runs; meanwhile the open picture of
    // text 1 is saved, a large result is read in the Results mode, and a
    // search cannot start. Once the analysis has ended the search and the
    // picture work, and the analysis is registered. The sanitizer builds run
    // this scenario: the window reads while the worker writes.
    void searchAndPictureAroundAnAnalysis() {
        openPictureOfMama();
        auto* picture = form_->findChild<NetworkWindow*>("NetworkWindow");
        QVERIFY(picture);

        QString long_;
        for (int i = 0; i < 400; ++i) {
            long_ +=
                QStringLiteral("Мама мыла раму %1 раз. Кот спал на окне, а папа читал газету. ")
                    .arg(i % 7 + 1);
        }
        const QString longPath = bench_->database.folder() + "/long.txt";
        QFile file(longPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(toCp1251(long_));
        file.close();
        auto session = std::make_shared<Session>();
        session->textPath = longPath;
        session->textId =
            store::registerText(bench_->workbench.requireStore(), QStringLiteral("long.txt"));

        // The worker waits once its vocabularies are stored until the window
        // has done its part (and, should the test fail early, is let go and
        // stopped before what it refers to is gone).
        std::atomic<bool> reached{false};
        QSemaphore go;
        form_->runner().onWorkerLog = [&](const QString& line) {
            if (line == QStringLiteral("Построение списков слов завершено")) {
                reached = true;
                go.acquire();
            }
        };
        struct LetGo {
            QSemaphore& go;
            BackgroundRunner& runner;
            ~LetGo() {
                go.release();
                runner.cancel();
                runner.waitForIdle();
                runner.onWorkerLog = {};
            }
        } letGo{go, form_->runner()};
        QVERIFY(form_->runner().start([session](BackgroundRunner::Context& context) {
            analysis::AnalysisDriver(context.lexavar.api(), context.store, *session, context.sink)
                .fullAnalysis({});
        }));
        QTRY_VERIFY_WITH_TIMEOUT(reached.load(), 300000);

        const QString png = bench_->database.folder() + "/during.png";
        bench_->dialogs->saveAnswers.push_back(png);
        control<QPushButton>(*picture, "ButtonPng")->click();
        QVERIFY(QFile::exists(png));
        QVERIFY(!control<QWidget>(*picture, "MeasureBox")->isEnabled());
        showResult(QStringLiteral("big.txt"), QStringLiteral("words_all_2"));
        QCOMPARE(control<QTableView>(*results_, "DBGrid1")->model()->rowCount(),
                 store::RowsModel::kBlockRows);
        form_->Button9Click();
        auto* button = control<QPushButton>(*form_, "Button6");
        QVERIFY(!button->isEnabled() &&
                !control<QPushButton>(*search_, "ButtonPicture")->isEnabled());
        control<QLineEdit>(*form_, "Edit1")->setText(QStringLiteral("маму"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(control<QTableWidget>(*search_, "DBGrid3")->rowCount(), 0);
        go.release();
        form_->runner().waitForIdle();
        QCOMPARE(messages_.errors, QStringList());

        chooseMamaToSearch();
        QTest::mouseClick(button, Qt::LeftButton);
        form_->runner().waitForIdle();
        QVERIFY(control<QTableWidget>(*search_, "DBGrid3")->rowCount() > 0);
        const QPointer<NetworkWindow> first = picture;
        picture->close();
        QTRY_VERIFY(!first);
        control<QPushButton>(*search_, "ButtonPicture")->click();
        form_->runner().waitForIdle();
        auto* again = form_->findChild<NetworkWindow*>("NetworkWindow");
        QVERIFY(again && again->isVisible());
        QCOMPARE(messages_.errors, QStringList());
        QVERIFY(bench_->workbench.requireStore().tableExists(
            QStringLiteral("words_all_%1").arg(session->textId)));
    }

  private:
    // The Search mode on text 1 and "Картина сети": the measures are counted
    // in the background, then the picture opens.
    void openPictureOfMama() {
        chooseMamaToSearch();
        control<QPushButton>(*search_, "ButtonPicture")->click();
        form_->runner().waitForIdle();
        QCOMPARE(messages_.errors, QStringList());
    }
    void chooseMamaToSearch() {
        form_->Button9Click();
        auto* texts = control<QTableWidget>(*search_, "DBGrid4");
        const int mama = rowNamed(texts->model(), QStringLiteral("mama.txt"));
        QVERIFY(mama >= 0);
        testing::clickSearchText(*search_, mama);
        form_->runner().waitForIdle();  // its search index is prepared
    }
    void clickRow(QTableView* view, int row) {
        QVERIFY(row >= 0);
        const QModelIndex index = view->model()->index(row, 0);
        view->setCurrentIndex(index);
        emit view->clicked(index);
    }
    // The Results mode: the category, the text and its result by name.
    void showResult(const QString& text, const QString& result) {
        form_->Button5Click();
        clickRow(control<QTableView>(*results_, "ListOfCategories"), 0);
        auto* texts = control<QTableView>(*results_, "ListOfTexts");
        clickRow(texts, rowNamed(texts->model(), text));
        auto* list = control<QTableView>(*results_, "ListOfResults");
        clickRow(list, rowNamed(list->model(), result));
        QCOMPARE(messages_.errors, QStringList());
    }

    std::unique_ptr<testing::TestWorkbench> bench_;
    std::unique_ptr<TForm2> form_;
    std::unique_ptr<TForm11> operations_;
    SearchPanel* search_ = nullptr;    // owned by the window
    ResultsPanel* results_ = nullptr;  // owned by the window
    testing::RecordingMessages messages_;
};

QTEST_MAIN(WindowScenarioTest)
#include "WindowScenarioTest.moc"
