// «Меры связи» in the window against `quillon-batch collocations` on the same
// analysed text. The text is analysed once by `quillon-batch analyse` into a
// fresh SQLite database; then each round drops the stored measures and times
// the batch command (a process of its own, start-up included), drops them
// again and times the window: the real main window with its panels,
// headless (offscreen), from the click on "Меры связи" for the text's pairs
// result until the measures table is on show. Prints each round's times,
// their medians and the ratio of the medians (window / batch).
//
//   bench_measures_window [TEXT [ROUNDS]]   (default
//       ../shared/corpus/anna_karenina.cp1251.txt beside the repository,
//       3 rounds)

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/gui/AnalysisMenu.h"
#include "analysis/gui/TForm8.h"
#include "bench/BenchSupport.h"
#include "bench/WindowBench.h"
#include "letters/gui/LettersPanel.h"
#include "results/gui/ResultsPanel.h"
#include "search/gui/SearchPanel.h"
#include "shell/ErrorDisplay.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace {

using namespace quillon;
using bench::control;

void click(QTableView* view, int row) {
    const QModelIndex index = view->model()->index(row, 0);
    view->setCurrentIndex(index);
    emit view->clicked(index);
}

// The stored measures of every text dropped, so that the next request
// counts them again.
void dropMeasures(const QString& database) {
    quillon::store::Store store(quillon::store::Settings::sqlite(database));
    store.ensureRegistry();
    store.exec(QStringLiteral("DELETE FROM Results WHERE typeId=11"));
    store.exec(QStringLiteral("DROP TABLE IF EXISTS collocations_1"));
}

double batchSeconds(const QString& database, const QString& textName) {
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    if (!bench::runBatch(QStringLiteral(QUILLON_BATCH), database, {"collocations", textName},
                         &out)) {
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

// The window from the click on "Меры связи" until the table is on show;
// rows: the number of rows it shows; job: when the command itself ended.
double windowSeconds(const QString& database, long long* rows, double* job) {
    bench::PrintedMessages messages;
    quillon::setMessageDisplay(&messages);
    quillon::Workbench workbench(quillon::store::Settings::sqlite(database));
    double seconds = -1;
    {
        // The window as the program assembles it: every panel reacts to the
        // runner's end, not only the Results panel.
        quillon::TForm2 form(workbench);
        quillon::TForm8 parameters(&form, QFileInfo(database).dir().filePath("quillon.conf"));
        new quillon::LettersPanel(form);
        new quillon::SearchPanel(form);
        auto* panel = new quillon::ResultsPanel(form);
        quillon::AnalysisMenu menu(form, parameters);
        form.show();
        form.enterMode(quillon::TForm2::Mode::Results);
        QApplication::processEvents();
        auto* categories = control<QTableView>(*panel, "ListOfCategories");
        auto* texts = control<QTableView>(*panel, "ListOfTexts");
        auto* results = control<QTableView>(*panel, "ListOfResults");
        // The first category with a text, its first text, its pairs result.
        for (int row = 0; row < categories->model()->rowCount(); ++row) {
            click(categories, row);
            if (texts->model()->rowCount() > 0) {
                break;
            }
        }
        click(texts, 0);
        int pairs = -1;
        for (int row = 0; row < results->model()->rowCount(); ++row) {
            if (results->model()->index(row, 1).data().toString().trimmed() ==
                QLatin1String("pares_1")) {
                pairs = row;
            }
        }
        if (pairs < 0) {
            std::fprintf(stderr, "no pairs result listed\n");
            return -1;
        }
        click(results, pairs);
        QApplication::processEvents();

        auto* label = control<QLabel>(*panel, "Label10");
        QElapsedTimer clock;
        // The command's own end, before the panels read again and the
        // table is shown.
        QObject::connect(&form.runner(), &quillon::BackgroundRunner::finished, &form,
                         [&clock, job] { *job = clock.nsecsElapsed() / 1e9; });
        clock.start();
        control<QPushButton>(*panel, "ButtonCollocations")->click();
        form.runner().waitForIdle();
        QApplication::processEvents();
        seconds = clock.nsecsElapsed() / 1e9;
        auto* grid = control<QTableView>(*panel, "DBGrid1");
        *rows = grid->model()->rowCount() > 0 ? label->text().section(' ', -1).toLongLong() : 0;
    }
    quillon::setMessageDisplay(nullptr);
    return messages.failed ? -1 : seconds;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString text = bench::windowBenchText(argc, argv);
    if (text.isEmpty()) {
        return 1;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir folder;
    const QString database = folder.filePath("bench.db");
    std::printf("text:   %s\nload average at start: %s\n", text.toLocal8Bit().constData(),
                bench::loadAverage().constData());
    QElapsedTimer analysis;
    analysis.start();
    if (!bench::runBatch(QStringLiteral(QUILLON_BATCH), database,
                         {"analyse", "--save", folder.filePath("out.frq"), text})) {
        std::fprintf(stderr, "the analysis failed\n");
        return 1;
    }
    std::printf("analysed by quillon-batch analyse in %.1f s\n", analysis.nsecsElapsed() / 1e9);

    // Rounds alternate the two, so that a busy moment of the machine does not
    // fall on one side only; the medians count.
    std::vector<double> batch, window;
    for (int round = 0; round < rounds; ++round) {
        dropMeasures(database);
        batch.push_back(batchSeconds(database, QFileInfo(text).fileName()));
        dropMeasures(database);
        long long rows = 0;
        double job = 0;
        window.push_back(windowSeconds(database, &rows, &job));
        if (batch.back() <= 0 || window.back() <= 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        std::printf(
            "round %d: batch %.2f s, window %.2f s (its command %.2f s; %lld pairs shown)\n",
            round + 1, batch.back(), window.back(), job, rows);
        std::fflush(stdout);
    }
    const double b = bench::median(batch);
    const double w = bench::median(window);
    std::printf("batch:  %.2f s (median of %d)\n", b, rounds);
    std::printf("window: %.2f s (median of %d)\n", w, rounds);
    std::printf("ratio:  %.2f (window / batch, goal <= 1.2)\n", w / b);
    std::printf("load average at end: %s\n", bench::loadAverage().constData());
    return 0;
}
