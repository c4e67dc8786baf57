// quillon-batch analyse over a corpus, --jobs 1 against --jobs 2: texts cut
// from the novels, each run into a fresh database. Prints the wall time of
// each run, the ratio, the words per second the runs report and the peak
// memory of the process. A plain program.
//
//   bench_corpus [TEXTS [KB]]   (default 20 texts of about 200 KB, cut in
//                                turn from ../shared/corpus/*.cp1251.txt
//                                beside the repository, starting again at the
//                                first novel when the novels run out)
//
// The runs go to an SQLite file in a temporary folder, and also to the
// server named by QUILLON_BENCH_SERVER (a postgresql:// URL of a database
// kept for benchmarks: its tables are dropped by the tool's own re-analysis
// of the same names) when it is set.

#include <sys/resource.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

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

struct Run {
    double seconds = -1;
    long long words = 0;
    long peakMegabytes = 0;
};

Run analyse(const QString& database, const QString& texts, const QString& folder, int jobs) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_DATABASE", database);
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(QUILLON_BATCH),
                  {"analyse", "--jobs", QString::number(jobs), "--save", folder + "/out", texts});
    Run run;
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fputs(process.readAllStandardError().constData(), stderr);
        return run;
    }
    run.seconds = clock.nsecsElapsed() / 1e9;
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral("(\\d+) слов за")).match(out);
    run.words = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);  // the largest child so far
    run.peakMegabytes = usage.ru_maxrss / 1024;
    return run;
}

void compare(const char* where, const QString& database1, const QString& database2,
             const QString& texts, const QString& folder) {
    const Run one = analyse(database1, texts, folder, 1);
    const Run two = analyse(database2, texts, folder, 2);
    // The words are those the --jobs 2 run counts (--jobs 1 prints no
    // summary); the texts are the same.
    // The words are those the --jobs 2 run counts (--jobs 1 prints no
    // summary); the texts are the same.
    if (one.seconds < 0 || two.seconds < 0) {
        std::printf("%s: a run failed\n", where);
        return;
    }
    std::printf(
        "%s: --jobs 1 %.1f s (%lld words/s), --jobs 2 %.1f s (%lld words/s), "
        "ratio %.2f; peak memory of a run so far %ld MB\n",
        where, one.seconds, static_cast<long long>(two.words / one.seconds), two.seconds,
        static_cast<long long>(two.words / two.seconds), two.seconds / one.seconds,
        two.peakMegabytes);
    std::fflush(stdout);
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
    compare("SQLite", folder.path() + "/one.db", folder.path() + "/two.db", textFolder,
            folder.path());
    const QByteArray server = qgetenv("QUILLON_BENCH_SERVER");
    if (!server.isEmpty()) {
        compare("server", QString::fromUtf8(server), QString::fromUtf8(server), textFolder,
                folder.path());
    }
    return 0;
}
