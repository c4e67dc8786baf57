/*
 * Runs the window's long work one job at a time on a std::thread, each job with its own Store
 * opened from the workbench's settings. Jobs wait in queue_ and are started by startNext. When a
 * worker finishes, it stores its Outcome under outcomeMutex_ and emits workerDone. onWorkerDone
 * then runs on the GUI thread, joins the worker, finishes a command through finishCommand, and
 * starts the next job. WorkerSink is the job's CommandSink: it drops reports for quiet jobs and
 * paces progress emission.
 */
#include "shell/BackgroundRunner.h"

#include <pthread.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <utility>

#include "core/Error.h"
#include "shell/ErrorDisplay.h"
#include "shell/Workbench.h"
#include "store/Store.h"

namespace quillon {

// The worker's sink. Lives on the worker thread for one command; emits the
// runner's signals, which are queued to the GUI thread.
class BackgroundRunner::WorkerSink : public CommandSink {
  public:
    WorkerSink(BackgroundRunner& runner, bool quiet) : runner_(runner), quiet_(quiet) {}

    // Pending progress is flushed first, so the window sees the bar and the text in the order the
    // command reported them.
    void status(const QString& text) override {
        if (quiet_) {
            return;
        }
        flush();
        emit runner_.status(text);
    }
    // A negative maximum is clamped to 0. A maximum of 0 already satisfies value_ >= maximum_, so
    // it is emitted at once.
    void progressReset(int maximum) override {
        maximum_ = std::max(maximum, 0);
        value_ = 0;
        changed();
    }
    void progressStep() override {
        // The step is capped at max(maximum_, 1). With a maximum of 100 the value stops at 100;
        // with a maximum of 0 it reaches 1 and stays there.
        value_ = std::min(value_ + 1, std::max(maximum_, 1));
        changed();
    }
    void log(const QString& line) override {
        if (quiet_) {
            return;
        }
        flush();
        emit runner_.log(line);
        // The hook is called on the worker thread, after the log signal has been emitted.
        if (runner_.onWorkerLog) {
            runner_.onWorkerLog(line);
        }
    }
    bool cancelled() const override { return runner_.cancel_.load(std::memory_order_relaxed); }

    // Delivers the progress not yet shown.
    void flush() {
        if (pending_) {
            emitProgress();
        }
    }

  private:
    // About 30 repaints a second; a full bar is always shown at once.
    static constexpr qint64 kIntervalMs = 33;

    void changed() {
        // A change is emitted on the first report, after 33 ms, or when the bar is full; otherwise
        // it waits for a later change or a flush. For example, 99 of 100 reached 10 ms after the
        // last repaint stays pending, while 100 of 100 is emitted at once.
        if (!clock_.isValid() || clock_.elapsed() >= kIntervalMs || value_ >= maximum_) {
            emitProgress();
        } else {
            pending_ = true;
        }
    }
    void emitProgress() {
        // The clock restarts even for quiet jobs, whose signal is simply skipped.
        pending_ = false;
        clock_.start();
        if (!quiet_) {
            emit runner_.progress(maximum_, value_);
        }
    }

    BackgroundRunner& runner_;
    bool quiet_;
    int maximum_ = 0;
    int value_ = 0;
    bool pending_ = false;
    QElapsedTimer clock_;
};

void LexavarLease::requireUsable() const {
    if (!usable_) {
        throw Error(problem_);
    }
}

BackgroundRunner::BackgroundRunner(Workbench& workbench, QWidget* messageParent)
    : QObject(nullptr), workbench_(workbench), messageParent_(messageParent) {
    // The connection is made on the GUI thread and queued, so onWorkerDone always runs there,
    // never on the worker.
    connect(this, &BackgroundRunner::workerDone, this, &BackgroundRunner::onWorkerDone,
            Qt::QueuedConnection);
}

BackgroundRunner::~BackgroundRunner() {
    // The queue is cleared first so that no waiting job starts. The running job is asked to stop,
    // and the destructor blocks until it has been joined.
    queue_.clear();
    if (worker_.joinable()) {
        cancel_ = true;
        joinWorker();
    }
}

bool BackgroundRunner::start(Command command, After after) {
    // Only start sets commandQueued_, so quiet work never blocks a command. The command simply
    // queues behind it.
    if (commandQueued_) {
        messages().information(messageParent_, busyText());
        return false;
    }
    // Throws when there is no store, before any state is changed.
    workbench_.requireStore();
    commandQueued_ = true;
    queue_.push_back(Job{std::move(command), std::move(after), false});
    emit runningChanged(true);
    startNext();
    return true;
}

void BackgroundRunner::prepare(Command job) {
    if (!workbench_.store()) {
        return;
    }
    queue_.push_back(Job{std::move(job), {}, true});
    startNext();
}

void BackgroundRunner::startNext() {
    // One worker at a time. onWorkerDone calls this again after the join.
    if (worker_.joinable() || queue_.empty()) {
        return;
    }
    current_ = std::move(queue_.front());
    queue_.pop_front();
    // Everything the worker uses is read here on the GUI thread and captured by value, together
    // with a pointer to the library and a copy of the command.
    const store::Settings settings = workbench_.requireStore().settings();
    // The flag is cleared for each job, so a cancel aimed at an earlier job does not stop this
    // one.
    cancel_ = false;
    const bool quiet = current_.quiet;
    const LexavarApi* api = &workbench_.lexavar();
    const bool usable = workbench_.lexavarUsable();
    const QString problem = workbench_.lexavarProblem();
    worker_ = std::thread([this, settings, quiet, api, usable, problem, command = current_.run] {
        Outcome outcome;
        {
            WorkerSink sink(*this, quiet);
            try {
                store::Store store(settings);
                // A wait for another connection's lock is told in the status
                // line and the log, and "Отмена" ends it.
                store.setWaitNotice([&sink](const QString& text) {
                    sink.status(text);
                    sink.log(text);
                });
                store.setWaitCancelled([&sink] { return sink.cancelled(); });
                const LexavarLease lease(*api, usable, problem);
                Context context{store, sink, lease};
                command(context);
            } catch (const Cancelled&) {
                outcome.cancelled = true;
                sink.log(cancelledText());
                sink.status(cancelledText());
            } catch (...) {
                outcome.error = std::current_exception();
            }
            // The final progress is delivered before the hand-off. The store and the sink are
            // destroyed at the end of their scopes, before the outcome is published.
            sink.flush();
        }
        {
            const std::lock_guard lock(outcomeMutex_);
            outcome_ = std::move(outcome);
        }
        // Last: the GUI thread joins this thread before it reads anything.
        emit workerDone(QPrivateSignal());
    });
    pthread_setname_np(worker_.native_handle(), quiet ? "quillon-prepare" : "quillon-command");
}

void BackgroundRunner::cancel() {
    if (!commandQueued_) {
        return;
    }
    // A running non-quiet job is the command itself. Otherwise the worker is busy with quiet work,
    // and the command is still in the queue.
    if (worker_.joinable() && !current_.quiet) {
        cancel_ = true;
        return;
    }
    // The command still waits behind quiet work: it never starts.
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (!it->quiet) {
            const After after = std::move(it->after);
            // The loop returns right after the erase, so the invalidated iterator is never used
            // again.
            queue_.erase(it);
            emit log(cancelledText());
            emit status(cancelledText());
            finishCommand(false, true, nullptr, after);
            return;
        }
    }
}

void BackgroundRunner::waitForIdle() {
    // When a job runs or waits, a nested event loop runs until onWorkerDone emits idle.
    if (!worker_.joinable() && queue_.empty()) {
        return;
    }
    QEventLoop loop;
    connect(this, &BackgroundRunner::idle, &loop, &QEventLoop::quit);
    loop.exec();
}

void BackgroundRunner::finishCommand(bool ok, bool cancelled, std::exception_ptr error,
                                     const After& after) {
    // The flag is cleared first, so the After callback may start another command.
    commandQueued_ = false;
    // The window is given back first, so that what the command's After
    // callback enables or disables is what stays.
    emit runningChanged(false);
    if (after) {
        after(ok);
    }
    if (error) {
        // The error is rethrown inside runGuarded, which shows it.
        runGuarded(messageParent_, [error] { std::rethrow_exception(error); });
    }
    emit finished(ok, cancelled);
}

BackgroundRunner::Outcome BackgroundRunner::joinWorker() {
    worker_.join();
    const std::lock_guard lock(outcomeMutex_);
    // Takes the stored outcome and empties the slot for the next job.
    Outcome outcome = outcome_.value_or(Outcome{});
    outcome_.reset();
    return outcome;
}

void BackgroundRunner::onWorkerDone() {
    // Returns when there is no worker to join.
    if (!worker_.joinable()) {
        return;
    }
    const Outcome outcome = joinWorker();
    Job done = std::exchange(current_, Job{});
    // A quiet job's outcome is dropped, errors included.
    if (!done.quiet) {
        finishCommand(!outcome.error && !outcome.cancelled, outcome.cancelled, outcome.error,
                      done.after);
    }
    startNext();
    // idle is emitted only when starting the next job found nothing left to run.
    if (!worker_.joinable() && queue_.empty()) {
        emit idle();
    }
}

}  // namespace quillon
