#include "shell/BackgroundRunner.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <utility>

#include "shell/ErrorDisplay.h"
#include "shell/Workbench.h"
#include "store/Store.h"

namespace quillon {

// The worker's sink. Lives on the worker thread for one command; emits the
// runner's signals, which are queued to the GUI thread.
class BackgroundRunner::WorkerSink : public CommandSink {
  public:
    explicit WorkerSink(BackgroundRunner& runner) : runner_(runner) {}

    void status(const QString& text) override {
        flush();
        emit runner_.status(text);
    }
    void progressReset(int maximum) override {
        maximum_ = std::max(maximum, 0);
        value_ = 0;
        changed();
    }
    void progressStep() override {
        value_ = std::min(value_ + 1, std::max(maximum_, 1));
        changed();
    }
    void log(const QString& line) override {
        flush();
        emit runner_.log(line);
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
        if (!clock_.isValid() || clock_.elapsed() >= kIntervalMs || value_ >= maximum_) {
            emitProgress();
        } else {
            pending_ = true;
        }
    }
    void emitProgress() {
        pending_ = false;
        clock_.start();
        emit runner_.progress(maximum_, value_);
    }

    BackgroundRunner& runner_;
    int maximum_ = 0;
    int value_ = 0;
    bool pending_ = false;
    QElapsedTimer clock_;
};

BackgroundRunner::BackgroundRunner(Workbench& workbench, QWidget* messageParent)
    : QObject(nullptr), workbench_(workbench), messageParent_(messageParent) {}

BackgroundRunner::~BackgroundRunner() {
    if (thread_) {
        cancel_ = true;
        thread_->wait();
        delete thread_;
    }
}

bool BackgroundRunner::start(Command command, After after) {
    if (thread_) {
        return false;
    }
    const store::Settings settings = workbench_.requireStore().settings();
    session_ = workbench_.session();
    error_ = nullptr;
    cancelled_ = false;
    cancel_ = false;
    after_ = std::move(after);
    thread_ = QThread::create([this, settings, command = std::move(command)] {
        WorkerSink sink(*this);
        try {
            store::Store store(settings);
            // A wait for another connection's lock is told in the status
            // line and the log.
            store.setWaitNotice([&sink](const QString& line) {
                sink.status(line);
                sink.log(line);
            });
            Context context{store, session_, sink};
            command(context);
        } catch (const Cancelled&) {
            cancelled_ = true;
            sink.log(cancelledText());
            sink.status(cancelledText());
        } catch (...) {
            error_ = std::current_exception();
        }
        sink.flush();
    });
    thread_->setObjectName(QStringLiteral("quillon-command"));
    connect(thread_, &QThread::finished, this, &BackgroundRunner::onThreadFinished);
    emit runningChanged(true);
    thread_->start();
    return true;
}

void BackgroundRunner::cancel() {
    if (thread_) {
        cancel_ = true;
    }
}

void BackgroundRunner::waitForIdle() {
    if (!thread_) {
        return;
    }
    QEventLoop loop;
    connect(this, &BackgroundRunner::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

void BackgroundRunner::onThreadFinished() {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;

    // What commands write in the session becomes the window's, as if they had
    // run here: the vocabularies, and whether the combination search has shown
    // its header lines (only choosing or viewing a text clears it, and neither
    // can happen during a run).
    Session& session = workbench_.session();
    session.fullVocabulary = std::move(session_.fullVocabulary);
    session.networkVocabulary = std::move(session_.networkVocabulary);
    session.searchStarted = session_.searchStarted;
    session_ = Session();

    const bool ok = !error_ && !cancelled_;
    const bool cancelled = cancelled_;
    const std::exception_ptr error = std::exchange(error_, nullptr);
    // The window is given back first, so that what the command's After
    // callback enables or disables is what stays.
    emit runningChanged(false);
    if (const After after = std::exchange(after_, nullptr)) {
        after(ok);
    }
    if (error) {
        runGuarded(messageParent_, [error] { std::rethrow_exception(error); });
    }
    emit finished(ok, cancelled);
}

}  // namespace quillon
