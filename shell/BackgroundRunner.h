#pragma once
// The background runner: runs the window's long commands, one at a time, on a
// worker thread, so that the window keeps repainting and answering while they
// run.
//
// Each run gets a thread of its own that opens its own Store on the
// workbench's settings (SQLite in WAL mode lets the window's connection read
// meanwhile) and closes it when the command ends. The command works on a copy
// of the session; what commands write in it (the vocabularies, the
// combination search's searchStarted) is handed back to the window's session
// once it ends (on the GUI thread, successful or not). The library
// binding of the workbench is used by the worker alone while a command runs:
// the window disables every command that could call it meanwhile.
//
// The worker's sink forwards status texts and log lines at once and the
// progress bar at most about 30 times a second (each repaint shows the
// latest maximum and position; the final position is always delivered). All
// of it reaches the window through queued signals, in the order the command
// reported it.
//
// cancel() asks the command to stop at its next unit, row or sentence (the
// sink's cancelled()); the command then ends with Cancelled, and the runner
// logs and shows cancelledText() instead of an error. Any other error escaping
// the command is shown after it exactly as runGuarded (ErrorDisplay.h) shows
// it. Threads: every member function is called on the GUI thread.

#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include "core/CommandSink.h"
#include "core/Session.h"

class QThread;
class QWidget;

namespace quillon {

class Workbench;
namespace store {
class Store;
}

class BackgroundRunner : public QObject {
    Q_OBJECT

  public:
    // What a command gets on the worker: its store, its copy of the session
    // and its sink. It must not touch widgets or the workbench's store.
    struct Context {
        store::Store& store;
        Session& session;
        CommandSink& sink;
    };
    using Command = std::function<void(Context&)>;
    // Called on the GUI thread after the command ended and the window's
    // controls were given back (runningChanged(false)), before an error is
    // shown; ok is false after an error or a cancel.
    using After = std::function<void(bool ok)>;

    // messageParent: the parent of the error message box.
    BackgroundRunner(Workbench& workbench, QWidget* messageParent);
    // Cancels a running command and waits for its end.
    ~BackgroundRunner() override;

    // Starts the command unless one runs already (returns false then).
    bool start(Command command, After after = {});
    bool running() const { return thread_ != nullptr; }
    // Asks the running command to stop; nothing when none runs.
    void cancel();
    // When set, called on the worker with every log line once it has been
    // handed to the window (tests use it to act at a known point of a
    // command). Set it while no command runs.
    std::function<void(const QString& line)> onWorkerLog;

    // Waits until no command runs, handling the window's events meanwhile
    // (tests, the benchmark, closing the window).
    void waitForIdle();

  signals:
    void runningChanged(bool running);
    void status(const QString& text);
    void progress(int maximum, int value);
    void log(const QString& line);
    // After the command's last report and its After callback.
    void finished(bool ok, bool cancelled);

  private:
    class WorkerSink;
    void onThreadFinished();

    Workbench& workbench_;
    QWidget* messageParent_;
    QThread* thread_ = nullptr;
    std::atomic<bool> cancel_{false};
    // Written by the worker, read after its thread ended.
    Session session_;
    std::exception_ptr error_;
    bool cancelled_ = false;
    After after_;
};

}  // namespace quillon
