// The analysis queue on a server: `quillon-batch queue add` and `queue
// status`, and the worker of `quillon-batch analyse --queue`.

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "BatchCommand.h"
#include "QueueWork.h"
#include "core/OutputNames.h"
#include "core/Paths.h"
#include "core/SessionLexavar.h"
#include "core/SystemErrors.h"
#include "core/TextFile.h"
#include "corpus/AnalysisQueue.h"
#include "corpus/FolderAnalysis.h"
#include "results/Categories.h"
#include "store/Accounts.h"
#include "store/Settings.h"
#include "store/TextRegistry.h"

namespace quillon::batch {

namespace {

namespace queue = corpus::queue;

// The program's database, refused with the reason unless it is a server.
store::Settings queueDatabase() {
    // refused() returns a non-empty reason when these settings cannot hold the queue, and that
    // reason becomes the Error text as it stands.
    const store::Settings settings = store::Settings::fromEnvironment();
    if (const QString why = queue::refused(settings); !why.isEmpty()) {
        throw Error(why);
    }
    return settings;
}

// What the workers of one process share, under its mutex.
struct Tally {
    // Guards every other field of the Tally, since several worker threads update the counts and
    // print through the same tally.
    std::mutex mutex;
    // analysed and failed count only the texts this process finished. Their sum is shown as this
    // process's share in the progress line.
    int analysed = 0;
    int failed = 0;
    // Words of the successfully analysed texts only; failed texts never add to it.
    qint64 words = 0;
    // One line per text this process finished or failed, printed as the summary after all workers
    // stop.
    QStringList summary;
    // On a terminal: the queue's texts finished of all it has, this
    // process's words per second, and the time left at the pace the queue
    // has been finishing texts (by every worker) since this process began.
    ProgressLine progress;
    // Started in analyseQueue before any worker runs. It is the base for the words-per-second
    // rate, the time-left estimate and the final elapsed time.
    QElapsedTimer clock;
    // The queue's finished count when this process began, so the pace counts only the texts
    // finished since then.
    int finishedAtStart = 0;

    // With the mutex held.
    void draw(const queue::Counts& counts) {
        // Clamped to at least 1 ms so the rate never divides by zero. For example, 5000 words
        // after 2000 ms draws 2500 words per second.
        const qint64 ms = std::max<qint64>(1, clock.elapsed());
        // timeLeftText gets the elapsed ms, the texts the queue finished since this process began,
        // and the texts still not finished.
        progress.draw(QStringLiteral("Тексты очереди: %1 из %2 (этим процессом: %3), %4 слов/с, "
                                     "осталось %5")
                          .arg(counts.finished)
                          .arg(counts.texts)
                          .arg(analysed + failed)
                          .arg(words * 1000 / ms)
                          .arg(timeLeftText(ms, counts.finished - finishedAtStart,
                                            counts.texts - counts.finished)));
    }
};

// Redraws the progress line with the queue's counts as store reads them.
void drawProgress(store::Store& store, Tally& tally) {
    // Off a terminal nothing is drawn, and the queue counts are not even read.
    if (!tally.progress.onTerminal()) {
        return;
    }
    // The counts are read before the lock is taken, so the database query never holds other
    // workers waiting on the mutex.
    const queue::Counts counts = queue::counts(store);
    const std::lock_guard lock(tally.mutex);
    tally.draw(counts);
}

// Waits up to about a second, less when Ctrl+C comes.
void pause() {
    // Up to ten 100 ms sleeps, with interrupted() checked before each, so Ctrl+C is noticed within
    // about 100 ms.
    for (int i = 0; i < 10 && !interrupted(); ++i) {
        QThread::msleep(100);
    }
}

// One worker: takes texts until the queue has none left for it. api is the
// library table this thread analyses with.
void work(const LexavarApi& api, const store::Settings& settings, const QueueWork& options,
          const QString& worker, Tally& tally) {
    // Each worker opens its own Store from the shared settings, so no connection is used by two
    // threads.
    store::Store store(settings);
    while (!interrupted()) {
        // The worker's name goes with the request. An empty result means no entry is available to
        // this worker now.
        const std::optional<queue::Entry> entry = queue::take(store, worker);
        if (!entry) {
            // Texts still being analysed by other workers may be left to this
            // one should their worker die.
            if (!queue::othersRunning(store)) {
                return;
            }
            // While others still run, the worker polls about once a second and redraws the
            // progress line. It stops only when take yields nothing and no other worker is
            // running.
            drawProgress(store, tally);
            pause();
            continue;
        }
        CollectingSink sink;
        QElapsedTimer watch;
        watch.start();
        QString failure;
        QString diagnostics;
        QString own;
        // Declared outside the try so the vocabulary can still be summed after a failure or a
        // stop.
        Session session;
        bool stopped = false;
        try {
            session = sessionFor(entry->path, options.save, options.encoding);
            // The text keeps the id registered when it was queued, instead of getting a new one.
            session.textId = entry->textId;
            diagnostics = diagnosticsFile(session);
            // A private diagnostics file for this entry and process, so workers writing at once
            // never share a file. For example, entry 12 in process 4321 gives the diagnostics name
            // plus ".queue12.4321". It is merged into the command's file later, under the mutex.
            own = diagnostics + QStringLiteral(".queue%1.%2").arg(entry->id).arg(getpid());
            QDir().mkpath(QFileInfo(diagnostics).path());
            analysis::AnalysisDriver driver(api, store, session, sink);
            driver.predictUnknownWords = options.predict;
            driver.disambiguate = options.disambiguate;
            driver.pairsOptions.diagnosticsPath = own;
            driver.fullAnalysis(options.parameters);
        } catch (const Cancelled&) {
            // Cancelled marks a stop rather than a failure. Any other Error or std::exception
            // becomes the failure text.
            stopped = true;
        } catch (const Error& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        qint64 words = 0;
        // The words are the sum of friquency over the session's full vocabulary. After a failure
        // this may be partial, and only successes add it to the tally.
        for (const WORDS& word : session.fullVocabulary) {
            words += word.friquency;
        }
        // A stopped entry goes back to the queue for another taker. A success is recorded with its
        // word count, and a failure with its message.
        if (stopped) {
            queue::putBack(store, *entry);
        } else if (failure.isEmpty()) {
            queue::finish(store, *entry, words);
        } else {
            queue::fail(store, *entry, failure);
        }
        // The counts for the redraw are read before locking, so the lock is held only for printing
        // and tally updates.
        const std::optional<queue::Counts> counts =
            tally.progress.onTerminal() ? std::optional(queue::counts(store)) : std::nullopt;
        const std::lock_guard lock(tally.mutex);
        tally.progress.clear();
        // own stays empty when sessionFor or diagnosticsFile threw before it was set, and then
        // there is nothing to merge.
        if (!own.isEmpty()) {
            // The command's diagnostics file gets the lines of every text, of
            // every worker writing to it, as each text is finished.
            appendDiagnostics(own, diagnostics);
        }
        // A stopped worker prints nothing for its text and ends, dropping the lines collected in
        // sink.
        if (stopped) {
            return;
        }
        // The header and the sink's lines are printed together under the lock, so the output of
        // two texts never interleaves. runs above 1 marks an entry that was taken before.
        printLine(QStringLiteral("Текст %1 (id %2, запись очереди %3%4)")
                      .arg(store::textFileName(entry->path))
                      .arg(entry->textId)
                      .arg(entry->id)
                      .arg(entry->runs > 1 ? QStringLiteral(", взят повторно") : QString()));
        for (const QString& line : sink.lines) {
            printLine(line);
        }
        const QString name = QFileInfo(entry->path).fileName();
        if (failure.isEmpty()) {
            ++tally.analysed;
            tally.words += words;
            // The name is left-aligned in 30 columns and the time is shown in seconds with one
            // decimal.
            tally.summary << QStringLiteral("  %1  готово  %2 слов, %3 с")
                                 .arg(name, -30)
                                 .arg(words)
                                 .arg(watch.elapsed() / 1000.0, 0, 'f', 1);
        } else {
            ++tally.failed;
            tally.summary << QStringLiteral("  %1  ошибка  %2").arg(name, -30).arg(failure);
            printError(QStringLiteral("quillon-batch analyse: ") + entry->path +
                       QStringLiteral(": ") + failure);
        }
        // Redrawn after the text's lines, so the progress line stays below them.
        if (counts) {
            tally.draw(*counts);
        }
    }
}

}  // namespace

// Runs the queue as a worker. It checks the database, ensures the queue table and draws the first
// progress line. It then runs one worker on this thread, or several on threads sharing one
// SessionLexavar. Totals are printed before any worker error or interruption is rethrown. Returns
// 1 when any text failed, else 0.
int analyseQueue(const LibraryBinding& library, const QueueWork& options) {
    const store::Settings settings = queueDatabase();
    Tally tally;
    tally.clock.start();
    {
        // This Store serves only for setup and is closed when the block ends, before the workers
        // open their own.
        store::Store store(settings);
        queue::ensureTable(store);
        if (tally.progress.onTerminal()) {
            const queue::Counts counts = queue::counts(store);
            tally.finishedAtStart = counts.finished;
            tally.draw(counts);
        }
    }
    int jobs = options.jobs;
    std::unique_ptr<SessionLexavar> lexavar;
    // Several workers need a SessionLexavar. If building it throws an Error, a warning is printed
    // and the run falls back to one worker on this thread.
    if (jobs > 1) {
        try {
            lexavar = std::make_unique<SessionLexavar>(library.api(), paths::dataDir());
        } catch (const Error& e) {
            tally.progress.clear();
            printError(QStringLiteral("предупреждение: ") + e.message() +
                       QStringLiteral("; тексты анализируются по одному"));
            jobs = 1;
        }
    }
    // The worker name is host:pid, and each thread appends /1, /2 and so on. Queue entries and
    // status can then show which process and thread took a text.
    const QString worker = QSysInfo::machineHostName() + QLatin1Char(':') +
                           QString::number(QCoreApplication::applicationPid());
    QString broken;
    if (!lexavar) {
        try {
            work(library.api(), settings, options, worker, tally);
        } catch (const Error& e) {
            broken = e.message();
        }
    } else {
        // broken keeps the message of the last worker that threw, and brokenMutex orders writes
        // from threads that fail together. One thread's failure does not stop the others.
        std::mutex brokenMutex;
        std::vector<std::thread> threads;
        for (int w = 0; w < jobs; ++w) {
            threads.emplace_back([&, w] {
                try {
                    // The Use object lives for the whole of this thread's work call.
                    const SessionLexavar::Use use(*lexavar);
                    work(lexavar->api(), settings, options,
                         worker + QLatin1Char('/') + QString::number(w + 1), tally);
                } catch (const std::exception& e) {
                    // An Error gives its message(); any other std::exception gives what(), decoded
                    // from the local 8-bit encoding.
                    const Error* error = dynamic_cast<const Error*>(&e);
                    const std::lock_guard lock(brokenMutex);
                    broken = error ? error->message() : QString::fromLocal8Bit(e.what());
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    tally.progress.clear();
    if (!tally.summary.isEmpty()) {
        printLine(QStringLiteral("Итог:"));
        for (const QString& line : tally.summary) {
            printLine(line);
        }
    }
    // Clamped like the progress rate. For example, 120000 words in 60000 ms prints 60.0 s and 2000
    // words per second.
    const qint64 ms = std::max<qint64>(1, tally.clock.elapsed());
    printLine(QStringLiteral("Из очереди проанализировано: %1, с ошибкой: %2; потоков: %3; "
                             "%4 слов за %5 с (%6 слов/с)")
                  .arg(tally.analysed)
                  .arg(tally.failed)
                  .arg(jobs)
                  .arg(tally.words)
                  .arg(ms / 1000.0, 0, 'f', 1)
                  .arg(tally.words * 1000 / ms));
    printLine(writeLockLine());
    // A worker error is thrown before an interruption is checked. Both come only after the summary
    // and totals have been printed.
    if (!broken.isEmpty()) {
        throw Error(broken);
    }
    if (interrupted()) {
        throw Cancelled();
    }
    return tally.failed > 0 ? 1 : 0;
}

namespace {

// Expands each file or folder operand through textsOf. Each text is checked, registered, filed
// into the category when one is given, and queued, with a line printed per text and a total at the
// end. Returns 1 if any text was refused.
int queueAdd(const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args, {QStringLiteral("--user"), QStringLiteral("--category")});
    if (parsed.operands.isEmpty()) {
        throw UsageError(QStringLiteral("не указан ни один файл текста или папка"));
    }
    const auto user = parsed.value(QStringLiteral("--user"));
    const auto category = parsed.value(QStringLiteral("--category"));
    // Filing into a category needs a user, since without --user the user id would be 0.
    if (category && !user) {
        throw UsageError(QStringLiteral("для --category нужна учетная запись (--user LOGIN)"));
    }
    const store::Settings settings = queueDatabase();
    const QStringList texts = textsOf(parsed.operands);
    store::Store store(settings);
    queue::ensureTable(store);
    // The login is normalised before its id is looked up.
    const int userId = user ? userIdOf(store, store::accounts::normalLogin(*user)) : 0;
    int fresh = 0;
    int again = 0;
    int queued = 0;
    int refused = 0;
    corpus::SameNames sameNames;
    for (const QString& text : texts) {
        // The absolute path is what gets queued, because workers read the file by this path.
        const QString path = QFileInfo(text).absoluteFilePath();
        // What cannot be read as a text here is not queued (the workers read
        // it again, and a text changed or gone by then fails there); nor is
        // a second file with a name already queued by this command.
        try {
            if (const QString problem = sameNames.problem(path); !problem.isEmpty()) {
                throw Error(problem);
            }
            if (const QString problem = textFileProblem(path); !problem.isEmpty()) {
                throw Error(problem);
            }
            QFile probe(path);
            if (!probe.open(QIODevice::ReadOnly)) {
                throw Error(fileErrorText(probe));
            }
            // The file is opened and its contents checked as text now, so a file that cannot be
            // read is refused at add time, not by a worker.
            TextReader(path).requireText();
        } catch (const Error& e) {
            printError(QStringLiteral("quillon-batch queue add: ") + text + QStringLiteral(": ") +
                       e.message());
            ++refused;
            continue;
        }
        // Registered now, in the order given, so the texts get the ids of
        // one run after another whichever worker takes them.
        const int textId = store::registerText(store, store::textFileName(path));
        // The category tables are ensured, and the category looked up or created, again for each
        // text while --category is given.
        if (category) {
            categories::ensureTables(store);
            categories::fileText(store, categories::ensureCategory(store, *category), textId,
                                 userId);
        }
        // add reports one of three outcomes: new in the queue, queued again, or already waiting.
        // Each is counted and printed differently.
        switch (queue::add(store, path, textId)) {
            case queue::Added::New:
                ++fresh;
                printLine(QStringLiteral("В очереди: %1 (id текста %2)").arg(path).arg(textId));
                break;
            case queue::Added::Again:
                ++again;
                printLine(
                    QStringLiteral("Снова в очереди: %1 (id текста %2)").arg(path).arg(textId));
                break;
            case queue::Added::AlreadyQueued:
                ++queued;
                printLine(QStringLiteral("Уже в очереди: %1").arg(path));
                break;
        }
    }
    printLine(QStringLiteral("Добавлено в очередь: %1, снова: %2, уже были в ней: %3, не "
                             "добавлено: %4")
                  .arg(fresh)
                  .arg(again)
                  .arg(queued)
                  .arg(refused));
    return refused > 0 ? 1 : 0;
}

// Reads every queue row and counts them by state, then prints the totals and one line per failed,
// running or abandoned text.
int queueStatus(const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {});
    if (!parsed.operands.isEmpty()) {
        throw UsageError(QStringLiteral("лишний аргумент ") + parsed.operands.first());
    }
    const store::Settings settings = queueDatabase();
    store::Store store(settings);
    const std::vector<queue::Row> rows = queue::rows(store);
    int waiting = 0;
    int running = 0;
    int done = 0;
    int failed = 0;
    qint64 words = 0;
    QStringList lines;
    for (const queue::Row& row : rows) {
        if (row.state == QLatin1String("done")) {
            ++done;
            words += row.words;
        } else if (row.state == QLatin1String("failed")) {
            ++failed;
            lines << QStringLiteral("ошибка          %1: %2").arg(row.path, row.reason);
        } else if (row.state == QLatin1String("running") && !row.abandoned) {
            ++running;
            lines << QStringLiteral("анализируется   %1 (%2, с %3)")
                         .arg(row.path, row.worker,
                              row.started.toLocalTime().toString(QStringLiteral("HH:mm:ss")));
        } else {
            // A plain waiting row adds no line; only abandoned ones are listed.
            ++waiting;
            if (row.abandoned) {
                lines << QStringLiteral("ожидает снова   %1 (%2 прекратил работу)")
                             .arg(row.path, row.worker);
            }
        }
    }
    printLine(QStringLiteral("Очередь анализа (%1): текстов %2; ожидают: %3, анализируются: %4, "
                             "готово: %5, с ошибкой: %6")
                  .arg(settings.describe())
                  .arg(rows.size())
                  .arg(waiting)
                  .arg(running)
                  .arg(done)
                  .arg(failed));
    for (const QString& line : lines) {
        printLine(line);
    }
    // The word total is printed only when some text is done.
    if (done > 0) {
        printLine(QStringLiteral("Готовые тексты: %1 слов").arg(words));
    }
    return 0;
}

// Dispatches on the first argument and passes the rest, without it, to add or status.
int runQueue(const QStringList& args) {
    if (args.isEmpty()) {
        throw UsageError(QStringLiteral("нужна подкоманда: add или status"));
    }
    const QString sub = args.first();
    if (sub == QLatin1String("add")) {
        return queueAdd(args.mid(1));
    }
    if (sub == QLatin1String("status")) {
        return queueStatus(args.mid(1));
    }
    throw UsageError(QStringLiteral("неизвестная подкоманда ") + sub +
                     QStringLiteral(" (нужна add или status)"));
}

}  // namespace

const BatchCommand queueCommand = {
    "queue",
    "add [--user LOGIN] [--category NAME] (TEXT | FOLDER)...\n"
    "  quillon-batch queue status",
    "Очередь анализа на сервере PostgreSQL (на базе данных SQLite очереди нет). "
    "add ставит в очередь тексты TEXT и все файлы *.txt папок FOLDER: каждый текст "
    "регистрируется по имени файла (по порядку, как при analyse), при --category подшивается "
    "к разделу NAME от имени учетной записи LOGIN, и его полный путь записывается в очередь; "
    "путь должен вести к тому же файлу на каждой машине, которая анализирует очередь. Текст, "
    "уже проанализированный из очереди или с ошибкой, ставится в нее снова. Тексты из очереди "
    "анализирует quillon-batch analyse --queue. status показывает, сколько текстов ожидают, "
    "анализируются (кем и с какого времени), готовы и завершились ошибкой (с причиной); "
    "текст процесса, который прекратил работу, снова ожидает.",
    &runQueue};

}  // namespace quillon::batch
