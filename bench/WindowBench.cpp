/*
 * Implements the window benchmarks' helpers: a message display that prints to standard error, the
 * choice of the text a run reads, and a run of the batch tool as a child process on a given
 * database.
 */
#include "bench/WindowBench.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace quillon::bench {

namespace {

void print(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

void PrintedMessages::information(QWidget*, const QString& text) {
    print(text);
}

void PrintedMessages::critical(QWidget*, const QString& text) {
    print(text);
    // Once failed is set it stays true; later information messages do not clear it.
    failed = true;
}

QString windowBenchText(int argc, char** argv) {
    const QString text = QFileInfo(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                            : QStringLiteral(QUILLON_SOURCE_DIR) +
                                                  "/../shared/corpus/anna_karenina.cp1251.txt")
                             .absoluteFilePath();
    if (!QFileInfo::exists(text)) {
        std::fprintf(stderr, "no text %s\n", text.toLocal8Bit().constData());
        return {};
    }
    return text;
}

bool runBatch(const QString& batch, const QString& database, const QStringList& args,
              QByteArray* out) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QUILLON_DATABASE is set only in the child's copy of the environment, so the benchmark's own
    // environment stays as it was.
    env.insert("QUILLON_DATABASE", database);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(batch, args);
    // waitForFinished(-1) waits without a time limit. If the tool does not finish or exits with a
    // non-zero code, the function returns false and leaves out as it was.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        return false;
    }
    if (out) {
        *out = process.readAllStandardOutput();
    }
    return true;
}

}  // namespace quillon::bench
