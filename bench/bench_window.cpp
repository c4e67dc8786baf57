// The window against the batch tool: "Полный анализ" with every box checked
// ("Угадывать незнакомые слова" too), run by the real main window headless
// (offscreen), and `quillon-batch analyse --predict` on the same text, each
// into a fresh SQLite database. Prints each round's wall-clock times, their
// medians and the ratio of the medians (window / batch).
//
//   bench_window [TEXT [ROUNDS]]   (default ../shared/corpus/anna_karenina.cp1251.txt
//                                  beside the repository, 3 rounds)

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/gui/AnalysisMenu.h"
#include "analysis/gui/TForm8.h"
#include "bench/BenchSupport.h"
#include "bench/WindowBench.h"
#include "shell/ErrorDisplay.h"
#include "shell/FileDialogs.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"
#include "store/Settings.h"

namespace {

using namespace quillon;
using bench::control;

class FixedDialogs : public quillon::FileDialogs {
  public:
    FixedDialogs(QString open, QString save) : open_(std::move(open)), save_(std::move(save)) {}
    QString openFile(QWidget*, const QString&) override { return open_; }
    TextChoice openText(QWidget*, const QString&) override { return {open_}; }
    QString saveFile(QWidget*, const QString&) override { return save_; }
    QString chooseFolder(QWidget*, const QString&) override { return {}; }
    bool setupPrinter(QWidget*, QPrinter&) override { return false; }

  private:
    QString open_, save_;
};

double windowSeconds(const QString& text, const QString& folder) {
    bench::PrintedMessages messages;
    quillon::setMessageDisplay(&messages);
    quillon::Workbench workbench(quillon::store::Settings::sqlite(folder + "/window.db"));
    workbench.setFileDialogs(std::make_unique<FixedDialogs>(text, folder + "/window.frq"));
    double seconds = -1;
    {
        quillon::TForm2 form(workbench);
        quillon::TForm8 parameters(&form, folder + "/quillon.conf");
        control<QCheckBox>(parameters, "CheckBox7")->setChecked(true);
        quillon::AnalysisMenu menu(form, parameters);
        form.show();
        control<QLineEdit>(form, "loginTb")->setText("bench");
        control<QLineEdit>(form, "passTb")->setText("bench");
        control<QLineEdit>(form, "passRepeatTb")->setText("bench");
        control<QPushButton>(form, "loginBtn")->click();
        form.action("N10")->trigger();
        form.action("N9")->trigger();
        form.enterMode(quillon::TForm2::Mode::Analysis);
        QApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        form.action("N12")->trigger();
        form.runner().waitForIdle();
        seconds = clock.nsecsElapsed() / 1e9;
    }
    quillon::setMessageDisplay(nullptr);
    return messages.failed ? -1 : seconds;
}

double batchSeconds(const QString& batch, const QString& text, const QString& folder) {
    QElapsedTimer clock;
    clock.start();
    if (!bench::runBatch(batch, folder + "/batch.db",
                         {"analyse", "--predict", "--save", folder + "/batch.frq", text})) {
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString text = bench::windowBenchText(argc, argv);
    if (text.isEmpty()) {
        return 1;
    }
    // Rounds alternate the two, each into fresh databases, so that a busy
    // moment of the machine does not fall on one side only; the medians count.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<double> batch, window;
    std::printf("text:   %s\n", text.toLocal8Bit().constData());
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir folder;
        batch.push_back(batchSeconds(QStringLiteral(QUILLON_BATCH), text, folder.path()));
        window.push_back(windowSeconds(text, folder.path()));
        if (batch.back() <= 0 || window.back() <= 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        std::printf("round %d: batch %.2f s, window %.2f s\n", round + 1, batch.back(),
                    window.back());
    }
    const double b = bench::median(batch);
    const double w = bench::median(window);
    std::printf("batch:  %.2f s (median of %d)\n", b, rounds);
    std::printf("window: %.2f s (median of %d)\n", w, rounds);
    std::printf("ratio:  %.2f (window / batch)\n", w / b);
    return 0;
}
