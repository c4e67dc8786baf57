// The window against the batch tool: "Полный анализ" with every box checked,
// run by the real main window headless (offscreen), and `quillon-batch
// analyse` on the same text, each into a fresh SQLite database. Prints both
// wall-clock times and their ratio (window / batch).
//
//   bench_window [TEXT]   (default ../shared/corpus/anna_karenina.cp1251.txt
//                          beside the repository)

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

#include "analysis/AnalysisMenu.h"
#include "analysis/TForm8.h"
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
    process.start(batch, {"analyse", "--save", folder + "/batch.frq", text});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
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
    QTemporaryDir folder;
    const double batch = batchSeconds(QStringLiteral(QUILLON_BATCH), text, folder.path());
    const double window = windowSeconds(text, folder.path());
    if (batch <= 0 || window <= 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("text:   %s\n", text.toLocal8Bit().constData());
    std::printf("batch:  %.2f s\n", batch);
    std::printf("window: %.2f s\n", window);
    std::printf("ratio:  %.2f (window / batch)\n", window / batch);
    return 0;
}
