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
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/gui/AnalysisMenu.h"
#include "analysis/gui/TForm8.h"
#include "shell/ErrorDisplay.h"
#include "shell/FileDialogs.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"
#include "store/Settings.h"

namespace {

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

class PrintedMessages : public quillon::MessageDisplay {
  public:
    void information(QWidget*, const QString& text) override { print(text); }
    void critical(QWidget*, const QString& text) override {
        print(text);
        failed = true;
    }
    bool question(QWidget*, const QString&) override { return true; }
    bool failed = false;

  private:
    static void print(const QString& text) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
};

template <typename T>
T* control(QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        qFatal("no control named %s", name);
    }
    return found;
}

double windowSeconds(const QString& text, const QString& folder) {
    PrintedMessages messages;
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
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_DATABASE", folder + "/batch.db");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(batch, {"analyse", "--predict", "--save", folder + "/batch.frq", text});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString text = QFileInfo(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                            : QStringLiteral(QUILLON_SOURCE_DIR) +
                                                  "/../shared/corpus/anna_karenina.cp1251.txt")
                             .absoluteFilePath();
    if (!QFileInfo::exists(text)) {
        std::fprintf(stderr, "no text %s\n", text.toLocal8Bit().constData());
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
    const double b = median(batch);
    const double w = median(window);
    std::printf("batch:  %.2f s (median of %d)\n", b, rounds);
    std::printf("window: %.2f s (median of %d)\n", w, rounds);
    std::printf("ratio:  %.2f (window / batch)\n", w / b);
    return 0;
}
