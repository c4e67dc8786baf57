#pragma once
// What the benchmarks of the main window share: a message display that prints
// instead of showing boxes, controls found by object name, the text a run
// reads and a run of the batch tool. Single-threaded, on the GUI thread.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "shell/ErrorDisplay.h"

namespace quillon::bench {

// Prints every message to standard error and answers every question yes;
// failed turns true on the first error message.
class PrintedMessages : public MessageDisplay {
  public:
    void information(QWidget*, const QString& text) override;
    void critical(QWidget*, const QString& text) override;
    bool question(QWidget*, const QString&) override { return true; }
    bool failed = false;
};

// The control of root named name; a benchmark without it cannot run, so a
// missing one ends the program.
template <typename T>
T* control(QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        qFatal("no control named %s", name);
    }
    return found;
}

// The absolute path of argv[1], or else Anna Karenina in the corpus beside
// the repository; empty, after saying so on standard error, when it does
// not exist.
QString windowBenchText(int argc, char** argv);

// Runs the batch tool at batch with args on the SQLite database; its
// standard error goes to ours. True when it ended with 0; out, when given,
// gets its standard output.
bool runBatch(const QString& batch, const QString& database, const QStringList& args,
              QByteArray* out = nullptr);

}  // namespace quillon::bench
