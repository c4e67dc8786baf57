// quillon-batch analyse over a corpus, --jobs 1 against --jobs 2: texts cut
// from the novels, each run into a fresh database. Prints the wall time of
// each run, the ratio, the words per second the runs report, the CPU time and
// the peak memory of each run, and the load average. A plain program.
//
//   bench_corpus [TEXTS [KB]]   (default 20 texts of about 200 KB, cut in
//                                turn from ../shared/corpus/*.cp1251.txt
//                                beside the repository, starting again at the
//                                first novel when the novels run out)
//
// The runs go to an SQLite file in a temporary folder, and also to the
// server named by QUILLON_BENCH_SERVER (a postgresql:// URL of a database
// kept for benchmarks: its tables are dropped by the tool's own re-analysis
// of the same names, its analysis queue by the benchmark) when it is set.
// On the server two queue workers (analyse --queue --jobs 1) then analyse the
// texts, once to the end and once with the first worker killed half-way;
// each time it says whether every text was analysed exactly once. Each run's
// peak memory and CPU time are its own. When the server runs on this machine
// (its backend's process is visible in /proc) each server run also shows the
// CPU time the server's processes took meanwhile: the backends, autovacuum
// and the server's own helpers (the whole server, whoever else used it).
// Each server run also shows how much write-ahead log the server wrote
// meanwhile (pg_current_wal_lsn before and after).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

#include "store/Store.h"

namespace {

// Parts of about kb kilobytes, cut at line ends, from the novels in turn.
QStringList cutCorpus(const QString& folder, int count, int kb) {
    const QString corpus = QStringLiteral(QUILLON_SOURCE_DIR "/../shared/corpus");
    const QStringList novels =
        QDir(corpus).entryList({QStringLiteral("*.cp1251.txt")}, QDir::Files, QDir::Name);
    QByteArray all;
    for (const QString& novel : novels) {
        QFile file(corpus + QLatin1Char('/') + novel);
        if (file.open(QIODevice::ReadOnly)) {
            all += file.readAll();
        }
    }
    QStringList texts;
    if (all.isEmpty()) {
        return texts;
    }
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        QByteArray part;
        while (part.size() < qsizetype(kb) * 1024) {
            if (at >= all.size()) {
                at = 0;
            }
            qsizetype end = all.indexOf('\n', at + qsizetype(kb) * 1024 - part.size());
            end = end < 0 ? all.size() : end + 1;
            part += all.mid(at, end - at);
            at = end;
        }
        const QString path =
            QStringLiteral("%1/part%2.txt").arg(folder).arg(i + 1, 2, 10, QLatin1Char('0'));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(part) != part.size()) {
            return {};
        }
        texts << path;
    }
    return texts;
}

// The CPU time (user + system) the processes of a local PostgreSQL server
// have taken so far: the postmaster's own, that of the processes it has
// reaped, and that of its processes alive now. Negative when the server's
// processes cannot be read.
class ServerCpu {
  public:
    // postmaster: the process id of the server's postmaster, 0 for none.
    explicit ServerCpu(pid_t postmaster = 0) : postmaster_(postmaster) {}

    // The postmaster of the server named by url, when its backend's process
    // is on this machine.
    static ServerCpu of(const QString& url) {
        try {
            quillon::store::Store store(quillon::store::Settings::parse(url));
            const pid_t backend = store.queryInt(QStringLiteral("SELECT pg_backend_pid()"));
            const Stat stat = read(QStringLiteral("/proc/%1/stat").arg(backend));
            // (a server elsewhere: the number is some other process or none)
            if (stat.ppid > 0 && stat.command == QLatin1String("postgres")) {
                return ServerCpu(stat.ppid);
            }
        } catch (const quillon::Error&) {
        }
        return ServerCpu();
    }

    double seconds() const {
        if (postmaster_ <= 0) {
            return -1;
        }
        // The children first: one reaped meanwhile is counted twice (alive and
        // by the postmaster) rather than not at all.
        long long ticks = 0;
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& pid : pids) {
            bool number = false;
            pid.toInt(&number);
            if (number) {
                const Stat child = read(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
                if (child.ppid == postmaster_) {
                    ticks += child.ticks;
                }
            }
        }
        const Stat own = read(QStringLiteral("/proc/%1/stat").arg(postmaster_));
        if (own.ppid < 0) {
            return -1;
        }
        ticks += own.ticks + own.childTicks;
        return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

  private:
    struct Stat {
        QString command;
        pid_t ppid = -1;
        long long ticks = 0;       // utime + stime
        long long childTicks = 0;  // cutime + cstime: reaped children
    };
    static Stat read(const QString& path) {
        QFile file(path);
        Stat stat;
        if (!file.open(QIODevice::ReadOnly)) {
            return stat;
        }
        const QByteArray line = file.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open) {
            return stat;
        }
        stat.command = QString::fromLocal8Bit(line.mid(open + 1, close - open - 1));
        // After the command: state, ppid, ..., utime (12th), stime, cutime, cstime.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 15) {
            return stat;
        }
        stat.ppid = fields[1].toInt();
        stat.ticks = fields[11].toLongLong() + fields[12].toLongLong();
        stat.childTicks = fields[13].toLongLong() + fields[14].toLongLong();
        return stat;
    }
    pid_t postmaster_;
};

struct Run {
    double seconds = -1;
    double cpuSeconds = 0;         // user + system time of the process
    double serverCpuSeconds = -1;  // the server's processes meanwhile (a local server)
    double walMegabytes = -1;      // the server's write-ahead log written meanwhile
    long long words = 0;
    long peakMegabytes = 0;
    QString out;
};

// Runs quillon-batch with args on the database, its output in a file of the
// folder; pid receives the child's id as soon as it runs. Waits for it and
// reads its own resource use (wait4), so every run's peak memory and CPU time
// are its own.
pid_t spawn(const QString& database, const QStringList& args, const QString& outFile) {
    QByteArrayList bytes;
    bytes << QByteArray(QUILLON_BATCH);
    for (const QString& arg : args) {
        bytes << arg.toLocal8Bit();
    }
    std::vector<char*> argv;
    for (QByteArray& b : bytes) {
        argv.push_back(b.data());
    }
    argv.push_back(nullptr);
    qputenv("QUILLON_DATABASE", database.toLocal8Bit());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = outFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the child started at clock's start; a run that failed has
// seconds -1 (a killed one too, unless killed is expected).
Run collect(pid_t pid, const QElapsedTimer& clock, const QString& outFile,
            bool killedIsFine = false) {
    Run run;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    QFile file(outFile);
    if (file.open(QIODevice::ReadOnly)) {
        run.out = QString::fromLocal8Bit(file.readAll());
    }
    const bool fine =
        (WIFEXITED(status) && WEXITSTATUS(status) == 0) || (killedIsFine && WIFSIGNALED(status));
    if (!fine) {
        std::fputs(run.out.right(2000).toLocal8Bit().constData(), stderr);
        return run;
    }
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
    run.peakMegabytes = usage.ru_maxrss / 1024;
    const auto match = QRegularExpression(QStringLiteral("(\\d+) слов за")).match(run.out);
    run.words = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    return run;
}

// The position of a server's write-ahead log (empty for SQLite, or when it
// cannot be read), and how many megabytes it has grown since one.
QString walPosition(const QString& database) {
    if (!database.startsWith(QLatin1String("postgresql:"))) {
        return {};
    }
    try {
        quillon::store::Store store(quillon::store::Settings::parse(database));
        return store.queryText(QStringLiteral("SELECT pg_current_wal_lsn()::text"));
    } catch (const quillon::Error&) {
        return {};
    }
}

double walMegabytesSince(const QString& database, const QString& position) {
    if (position.isEmpty()) {
        return -1;
    }
    try {
        quillon::store::Store store(quillon::store::Settings::parse(database));
        QSqlQuery query = store.exec(
            QStringLiteral("SELECT pg_wal_lsn_diff(pg_current_wal_lsn(), CAST(? AS pg_lsn))"),
            {position});
        return query.next() ? query.value(0).toDouble() / (1 << 20) : -1;
    } catch (const quillon::Error&) {
        return -1;
    }
}

Run analyse(const QString& database, const QString& texts, const QString& folder, int jobs,
            const ServerCpu& server) {
    const QString wal = walPosition(database);
    const double serverBefore = server.seconds();
    QElapsedTimer clock;
    clock.start();
    const QString log = folder + QStringLiteral("/run.log");
    const pid_t pid =
        spawn(database,
              {"analyse", "--jobs", QString::number(jobs), "--save", folder + "/out", texts}, log);
    Run run = collect(pid, clock, log);
    // The backends end once their client has gone; until the postmaster has
    // reaped them their time is in neither count.
    if (serverBefore >= 0) {
        QThread::msleep(500);
    }
    const double serverAfter = server.seconds();
    if (serverBefore >= 0 && serverAfter >= 0) {
        run.serverCpuSeconds = serverAfter - serverBefore;
    }
    run.walMegabytes = walMegabytesSince(database, wal);
    return run;
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readLine()).section(' ', 0, 2)
                                          : QStringLiteral("?");
}

void compare(const char* where, const QString& database1, const QString& database2,
             const QString& texts, const QString& folder, long long& words,
             const ServerCpu& server = ServerCpu()) {
    std::printf("%s: load average before %s\n", where, qPrintable(loadAverage()));
    const Run one = analyse(database1, texts, folder, 1, server);
    const Run two = analyse(database2, texts, folder, 2, server);
    // The words are those the --jobs 2 run counts (--jobs 1 prints no
    // summary); the texts are the same.
    if (one.seconds < 0 || two.seconds < 0) {
        std::printf("%s: a run failed\n", where);
        return;
    }
    words = two.words;
    std::printf(
        "%s: --jobs 1 %.1f s (%lld words/s, CPU %.1f s, peak %ld MB), --jobs 2 %.1f s (%lld "
        "words/s, CPU %.1f s = %.0f%% of two cores, peak %ld MB), ratio %.2f; load average "
        "after %s\n",
        where, one.seconds, static_cast<long long>(two.words / one.seconds), one.cpuSeconds,
        one.peakMegabytes, two.seconds, static_cast<long long>(two.words / two.seconds),
        two.cpuSeconds, 100 * two.cpuSeconds / (2 * two.seconds), two.peakMegabytes,
        two.seconds / one.seconds, qPrintable(loadAverage()));
    if (one.serverCpuSeconds >= 0 && two.serverCpuSeconds >= 0) {
        std::printf(
            "%s: CPU of the server's processes during the run: --jobs 1 %.1f s (with the "
            "client's %.1f s: %.1f s), --jobs 2 %.1f s (with the client's: %.1f s)\n",
            where, one.serverCpuSeconds, one.cpuSeconds, one.serverCpuSeconds + one.cpuSeconds,
            two.serverCpuSeconds, two.serverCpuSeconds + two.cpuSeconds);
    }
    if (one.walMegabytes >= 0 && two.walMegabytes >= 0) {
        std::printf("%s: write-ahead log written: --jobs 1 %.0f MB, --jobs 2 %.0f MB\n", where,
                    one.walMegabytes, two.walMegabytes);
    }
    // Where the time of the --jobs 2 run went: the writes of both workers
    // share the database's write lock (all of them on SQLite).
    const auto lock = QRegularExpression(QStringLiteral("ожидание блокировки записи ([0-9.]+) с, "
                                                        "запись под ней ([0-9.]+) с"))
                          .match(two.out);
    if (lock.hasMatch()) {
        std::printf(
            "%s: --jobs 2: the writes held the write lock %s s of the %.1f s and waited "
            "%s s for it (sums over both workers)\n",
            where, qPrintable(lock.captured(2)), two.seconds, qPrintable(lock.captured(1)));
    }
    std::fflush(stdout);
}

// How often each text was reported finished in the workers' logs.
QMap<QString, int> reported(const QStringList& outputs) {
    QMap<QString, int> seen;
    static const QRegularExpression line(QStringLiteral("^Текст (\\S+) \\(id"),
                                         QRegularExpression::MultilineOption);
    for (const QString& out : outputs) {
        for (auto it = line.globalMatch(out); it.hasNext();) {
            ++seen[it.next().captured(1)];
        }
    }
    return seen;
}

// Two queue workers (--jobs 1 each) over the texts; with killAfter > 0 the
// first is killed (SIGKILL) that many seconds in. Prints the time, the words
// per second, each worker's peak memory and whether every text was analysed
// exactly once.
double queueRun(const QString& server, const QString& texts, const QString& folder, int count,
                long long words, double killAfter) {
    QElapsedTimer clock;
    clock.start();
    const QString addLog = folder + "/add.log";
    const Run added = collect(spawn(server, {"queue", "add", texts}, addLog), clock, addLog);
    if (added.seconds < 0) {
        std::printf("queue: queue add failed\n");
        return -1;
    }
    clock.restart();
    const QStringList worker = {"analyse", "--queue", "--jobs", "1", "--save", folder + "/out"};
    const QString log1 = folder + "/worker1.log";
    const QString log2 = folder + "/worker2.log";
    const pid_t first = spawn(server, worker, log1);
    const pid_t second = spawn(server, worker, log2);
    if (killAfter > 0) {
        QThread::msleep(static_cast<unsigned long>(killAfter * 1000));
        kill(first, SIGKILL);
    }
    const Run one = collect(first, clock, log1, killAfter > 0);
    const Run two = collect(second, clock, log2);
    if (one.seconds < 0 || two.seconds < 0) {
        std::printf("queue: a worker failed\n");
        return -1;
    }
    const double seconds = std::max(one.seconds, two.seconds);
    const QMap<QString, int> seen = reported({one.out, two.out});
    int once = 0;
    for (const int times : seen) {
        once += times == 1 ? 1 : 0;
    }
    const QString statusLog = folder + "/status.log";
    const Run status = collect(spawn(server, {"queue", "status"}, statusLog), clock, statusLog);
    const bool allDone = status.out.contains(
        QStringLiteral("ожидают: 0, анализируются: 0, готово: %1, с ошибкой: 0").arg(count));
    std::printf(
        "queue%s: two workers %.1f s (%lld words/s); texts by worker: %lld and %lld; every "
        "text analysed exactly once: %s (%d of %d once, queue %s); peak memory per worker %ld "
        "and %ld MB\n",
        killAfter > 0 ? QStringLiteral(", first worker killed after %1 s")
                            .arg(killAfter)
                            .toLocal8Bit()
                            .constData()
                      : "",
        seconds, static_cast<long long>(words / seconds),
        static_cast<long long>(reported({one.out}).size()),
        static_cast<long long>(reported({two.out}).size()),
        once == count && seen.size() == count && allDone ? "yes" : "NO", once, count,
        allDone ? "all done" : "NOT all done", one.peakMegabytes, two.peakMegabytes);
    std::fflush(stdout);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    const int kb = argc > 2 ? std::atoi(argv[2]) : 200;
    QTemporaryDir folder;
    const QString textFolder = folder.path() + "/texts";
    QDir().mkpath(textFolder);
    const QStringList texts = cutCorpus(textFolder, count > 0 ? count : 20, kb > 0 ? kb : 200);
    if (texts.isEmpty()) {
        std::fputs("cannot read the novels of ../shared/corpus\n", stderr);
        return 1;
    }
    std::printf("%lld texts of about %d KB\n", static_cast<long long>(texts.size()), kb);
    long long words = 0;
    compare("SQLite", folder.path() + "/one.db", folder.path() + "/two.db", textFolder,
            folder.path(), words);
    const QString server = QString::fromUtf8(qgetenv("QUILLON_BENCH_SERVER"));
    if (!server.isEmpty()) {
        compare("server", server, server, textFolder, folder.path(), words, ServerCpu::of(server));
        // The queue of the benchmark's database starts empty.
        try {
            quillon::store::Store store(quillon::store::Settings::parse(server));
            store.exec(QStringLiteral("DROP TABLE IF EXISTS analysisqueue"));
        } catch (const quillon::Error& e) {
            std::printf("queue: %s\n", qPrintable(e.message()));
            return 1;
        }
        const double seconds = queueRun(server, textFolder, folder.path(), texts.size(), words, 0);
        if (seconds > 0) {
            queueRun(server, textFolder, folder.path(), texts.size(), words, seconds / 2);
        }
    }
    return 0;
}
