#pragma once
// Runs the batch tool as a child process for the end-to-end tests and
// captures what it printed.
//
// Blocking; call from the test's thread. Nothing here throws: a run that does
// not finish in time is killed and reported like a crash.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quillon::testing {

// The outcome of one run.
struct BatchRun {
    int exitCode = -1;    // the tool's exit code; -1 when it did not exit normally
    QString out;          // standard output, decoded in the local encoding
    QString err;          // standard error, likewise
    bool killed = false;  // ended by a signal, a crash or the time limit
};

// How to run it. Empty fields leave this process's value in place.
struct BatchCall {
    QString database = {};                            // QUILLON_DATABASE
    QString folder = {};                              // working directory
    QList<QPair<QString, QString>> environment = {};  // further variables, set in order
    int timeoutMs = 120000;
};

// Runs program (the batch tool's path) with args as call says.
BatchRun runBatch(const QString& program, const QStringList& args, const BatchCall& call = {});

// The whole file, or "<missing>" when it cannot be opened.
QByteArray fileBytes(const QString& path);
// Writes bytes to path, replacing the file; false when it cannot be written.
bool writeBytes(const QString& path, const QByteArray& bytes);

}  // namespace quillon::testing
