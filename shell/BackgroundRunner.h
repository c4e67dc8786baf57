#pragma once
// The background runner: the one executor of the window's long work. Every
// long command (analysis, letter statistics, exports, unions, the word
// search, the association measures) and the quiet preparation work (the
// search indexes of a chosen text) run as its jobs, one at a time, on a
// worker thread, so that the window keeps repainting and answering.
//
// Jobs: each job runs on a thread of its own (a std::thread) that opens its
// own Store on the workbench's settings (SQLite in WAL mode lets the window's
// connection read meanwhile) and closes it when the job ends. A job gets what it needs as a
// snapshot captured when it is started (a copy of the session, the names of
// files and tables) and hands back what it produced through its own captured
// result, which the After callback applies on the GUI thread (the analysis
// its vocabularies, the letters panel the combination search's header flag).
// A job never touches widgets, the workbench or the window's store.
//
// The hand-off: the worker ends by emitting workerDone, queued to the GUI
// thread (the connection is made there, so nothing the worker allocates
// crosses over), and the GUI thread joins the worker (std::thread::join) before it reads anything
// the worker wrote: the job's outcome (its error, whether it was cancelled)
// and the outputs its After callback applies. The join orders every write of
// the job before every read of the window, by the C++ memory model and
// visibly to ThreadSanitizer, without relying on Qt's own synchronisation.
// The outcome itself passes through a slot guarded by a mutex, so that the
// runner reads no member the worker writes without a lock. The next job's
// thread starts after that join, so the jobs, and with them Lexavar's
// process-wide state, follow each other in one order.
//
// Lexavar keeps process-wide state and is called by one thread at a time:
// the runner's. A job receives the only LexavarLease, and with it the
// library; no other code reaches the bound library.
//
// Commands and preparations: start() runs a command, which the window shows
// as running (runningChanged, status line, progress bar, log, "Отмена") and
// which is refused while another command runs (the caller reports the
// refusal). prepare() queues quiet work, shown nowhere and whose failure is
// dropped; a command started meanwhile waits behind it (it shows as running
// at once). Jobs run in the order they were queued.
//
// The worker's sink forwards status texts and log lines at once and the
// progress bar at most about 30 times a second (each repaint shows the
// latest maximum and position; the final position is always delivered). All
// of it reaches the window through queued signals, in the order the command
// reported it. While the worker's store waits for another writer's lock, the
// status line says so (Store::waitText) and "Отмена" ends the wait.
//
// cancel() asks the command to stop at its next unit, row or sentence (the
// sink's cancelled()); the command then ends with Cancelled, and the runner
// logs and shows cancelledText() instead of an error. Any other error escaping
// the command is shown after it exactly as runGuarded (ErrorDisplay.h) shows
// it. Threads: every member function is called on the GUI thread.

#include <QObject>
#include <QString>
#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "core/CommandSink.h"
#include "core/LexavarApi.h"

class QWidget;

namespace quillon {

class Workbench;
namespace store {
class Store;
}

// The right to call Lexavar. Only the runner makes one, for the job in hand
// on its worker thread; it cannot be copied or kept.
class LexavarLease {
  public:
    // The bound library; its entries are null when it is unusable (a job
    // that needs it checks with requireUsable()).
    const LexavarApi& api() const { return api_; }
    bool usable() const { return usable_; }
    // Throws Error with the library's problem unless it is usable.
    void requireUsable() const;

    LexavarLease(const LexavarLease&) = delete;
    LexavarLease& operator=(const LexavarLease&) = delete;

  private:
    friend class BackgroundRunner;
    LexavarLease(const LexavarApi& api, bool usable, QString problem)
        : api_(api), usable_(usable), problem_(std::move(problem)) {}

    const LexavarApi& api_;
    bool usable_;
    QString problem_;
};

class BackgroundRunner : public QObject {
    Q_OBJECT

  public:
    // What a job gets on the worker: its store, its sink and the lease on the
    // library. It must not touch widgets or the workbench.
    struct Context {
        store::Store& store;
        CommandSink& sink;
        const LexavarLease& lexavar;
    };
    using Command = std::function<void(Context&)>;
    // Called on the GUI thread after the command ended and the window's
    // controls were given back (runningChanged(false)), before an error is
    // shown; ok is false after an error or a cancel.
    using After = std::function<void(bool ok)>;

    // messageParent: the parent of the error message box.
    BackgroundRunner(Workbench& workbench, QWidget* messageParent);
    // Cancels a running job, drops the queued ones and waits for its end.
    ~BackgroundRunner() override;

    // Starts the command (after the quiet work queued before it) unless a
    // command runs already: then it says busyText() in a message and returns
    // false, and nothing is started. Throws Error when there is no database.
    bool start(Command command, After after = {});
    static QString busyText() {
        return QStringLiteral(
            "Выполняется другая команда. Дождитесь её окончания или нажмите "
            "«Отмена».");
    }
    // Queues quiet work (see above); nothing when there is no database.
    void prepare(Command job);
    // True from a command's start until its end (quiet work does not count).
    bool running() const { return commandQueued_; }
    // Asks the running command to stop; nothing when none runs.
    void cancel();
    // When set, called on the worker with every log line once it has been
    // handed to the window (tests use it to act at a known point of a
    // command). Set it while no command runs.
    std::function<void(const QString& line)> onWorkerLog;

    // Waits until no job runs or waits, handling the window's events
    // meanwhile (tests, the benchmark, closing the window).
    void waitForIdle();

  signals:
    void runningChanged(bool running);
    void status(const QString& text);
    void progress(int maximum, int value);
    void log(const QString& line);
    // After the command's last report and its After callback.
    void finished(bool ok, bool cancelled);
    // Nothing runs or waits any more.
    void idle();
    // The worker's last act (see the hand-off above); the runner's own.
    void workerDone(QPrivateSignal);

  private:
    class WorkerSink;
    struct Job {
        Command run;
        After after;
        bool quiet = false;
    };
    // What a job's worker hands back besides what the job captured.
    struct Outcome {
        std::exception_ptr error;
        bool cancelled = false;
    };
    // Starts the next queued job unless one runs.
    void startNext();
    // On the GUI thread, after workerDone: joins the worker and takes its
    // outcome.
    void onWorkerDone();
    // Joins the worker and takes its outcome (the hand-off, see above).
    Outcome joinWorker();
    // Ends a command that never ran (cancelled while it waited).
    void finishCommand(bool ok, bool cancelled, std::exception_ptr error, const After& after);

    Workbench& workbench_;
    QWidget* messageParent_;
    std::deque<Job> queue_;
    std::thread worker_;  // joinable from a job's start until joinWorker()
    Job current_;
    bool commandQueued_ = false;
    std::atomic<bool> cancel_{false};
    // Set by the worker as it ends, taken by joinWorker().
    std::mutex outcomeMutex_;
    std::optional<Outcome> outcome_;
};

}  // namespace quillon
