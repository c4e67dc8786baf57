/*
 * Starts the batch tool with QProcess, layering the working folder, QUILLON_DATABASE and the extra
 * variables from BatchCall over the inherited environment. It waits up to the time limit and
 * collects the exit code and both output streams. Two helpers read and write whole files for the
 * tests.
 */
#include "tests/support/BatchRun.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace quillon::testing {

BatchRun runBatch(const QString& program, const QStringList& args, const BatchCall& call) {
    QProcess process;
    if (!call.folder.isEmpty()) {
        process.setWorkingDirectory(call.folder);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!call.database.isEmpty()) {
        env.insert(QStringLiteral("QUILLON_DATABASE"), call.database);
    }
    // These variables are inserted after QUILLON_DATABASE, so an entry with that name overrides
    // call.database, and a later entry overrides an earlier one.
    for (const auto& [name, value] : call.environment) {
        env.insert(name, value);
    }
    process.setProcessEnvironment(env);
    process.start(program, args);
    BatchRun run;
    // On timeout the process is killed and awaited, so its buffered output can still be read;
    // exitCode stays -1.
    if (!process.waitForFinished(call.timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.killed = true;
    } else if (process.exitStatus() == QProcess::CrashExit) {
        run.killed = true;
    } else {
        run.exitCode = process.exitCode();
    }
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace quillon::testing
