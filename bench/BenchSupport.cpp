/*
 * Helpers shared by the benchmark programs: they find the corpus texts and the dictionary folder
 * from environment variables or from paths under the source tree, start the linked library's
 * dictionary after checking its files, and measure runs. prepare is the usual entry point: it
 * takes texts from argv or the defaults, checks that each can be read, and only then starts the
 * dictionary, so a benchmark calls it once before any timed work. The timing functions run one
 * full analysis through AnalysisDriver. They read Linux process clocks, getrusage and /proc for
 * the raw figures.
 */
#include "bench/BenchSupport.h"

#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "analysis/Driver.h"
#include "core/CommandSink.h"
#include "core/LibraryBinding.h"
#include "core/Session.h"

namespace quillon::bench {

namespace {

QString sourceDir() {
    return QStringLiteral(QUILLON_SOURCE_DIR);
}

}  // namespace

QString corpusText() {
    return qEnvironmentVariable("LEXAVAR_CORPUS",
                                sourceDir() + "/../shared/corpus/anna_karenina.cp1251.txt");
}

QString secondText(const QString& first) {
    return QFileInfo(first).dir().filePath(QStringLiteral("fathers_and_sons.cp1251.txt"));
}

QString dataFolder() {
    return qEnvironmentVariable("LEXAVAR_DATA", sourceDir() + QStringLiteral("/data"));
}

// values is taken by copy, so sorting leaves the caller's vector as it was. For example, {3,1,2}
// sorts to {1,2,3}; n = 3 is odd, so the result is 2. {4,1,3,2} gives (2+3)/2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Only the first line is read; when the file cannot be opened, the text unknown is returned
// instead of failing.
QByteArray loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray("unknown");
}

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Seconds and nanoseconds are combined into milliseconds: 2 s and 500000000 ns give 2500 ms.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double msSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

QStringList splitText(const QString& text, int parts, const QString& folder, const QString& stem) {
    QFile f(text);
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> lines = f.readAll().split('\n');
    QStringList out;
    // per rounds up so that parts pieces cover every line. For example, 10 lines in 3 parts gives
    // per = 4 and pieces of 4, 4 and 2 lines. With more parts than lines, the later files are
    // created empty.
    const qsizetype per = (lines.size() + parts - 1) / parts;
    for (int p = 0; p < parts; ++p) {
        const QString path = folder + QStringLiteral("/%1_%2.txt").arg(stem).arg(p + 1);
        QFile part(path);
        part.open(QIODevice::WriteOnly);
        for (qsizetype i = p * per; i < std::min(lines.size(), (p + 1) * per); ++i) {
            part.write(lines[i]);
            part.write("\n");
        }
        out << path;
    }
    return out;
}

QString argumentOr(int argc, char** argv, int index, const QString& fallback) {
    return index < argc ? QString::fromLocal8Bit(argv[index]) : fallback;
}

bool startDictionary(const LexavarApi& api, const QString& data) {
    // Each dictionary file is checked before Start, so a bad file gets its own message instead of
    // only a failed start; the first problem ends the check.
    for (const QString& name : LibraryBinding::dictionaryFiles()) {
        const QString problem = LibraryBinding::dictionaryFileProblem(data + u'/' + name);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "cannot start the dictionary: %s\n", qPrintable(problem));
            return false;
        }
    }
    // The byte arrays hold the paths in the file system's encoding for the library's char*
    // interface and stay alive until Start returns.
    const auto dic = QFile::encodeName(data + "/main.dic");
    const auto mdl = QFile::encodeName(data + "/end.mdl");
    const auto chn = QFile::encodeName(data + "/types.chn");
    // Only a return of exactly 1 counts as a started dictionary.
    if (api.Start(dic.constData(), mdl.constData(), chn.constData()) != 1) {
        std::fprintf(stderr, "cannot start the dictionary in %s\n", qPrintable(data));
        return false;
    }
    return true;
}

bool readable(const QStringList& texts) {
    for (const QString& text : texts) {
        if (!QFileInfo(text).isReadable()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(text));
            return false;
        }
    }
    return true;
}

std::optional<QStringList> prepare(int argc, char** argv, int count, const LexavarApi& api) {
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        // Text i comes from argv[i+1]. The first default is the corpus text and every later
        // default is the second novel beside it; the dictionary folder is read from argv[count+1].
        texts << argumentOr(argc, argv, i + 1, i == 0 ? corpusText() : secondText(corpusText()));
    }
    // Texts are checked before the dictionary is started, so an unreadable text fails without
    // paying for the start.
    if (!readable(texts) ||
        !startDictionary(api, argumentOr(argc, argv, count + 1, dataFolder()))) {
        return std::nullopt;
    }
    return texts;
}

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is taken as kilobytes, so dividing by 1024 gives whole MB, rounded down.
    return usage.ru_maxrss / 1024;
}

AnalysisCost timedFullAnalysis(const LexavarApi& api, store::Store& store, const QString& text,
                               const QString& folder,
                               const analysis::AnalysisParameters& parameters) {
    Session session;
    // A fresh Session holds the run as text 1. NullSink drops the progress output.
    session.textId = 1;
    session.textPath = text;
    NullSink sink;
    analysis::AnalysisDriver driver(api, store, session, sink);
    driver.pairsOptions.diagnosticsPath = folder + QStringLiteral("/errors.txt");
    QElapsedTimer t;
    // Processor time is read just before the wall timer starts, and both are read right after
    // fullAnalysis, so the two figures cover the same work.
    const double cpu = cpuMs();
    t.start();
    driver.fullAnalysis(parameters);
    return {msSince(t), cpuMs() - cpu};
}

double fullAnalysis(const LexavarApi& api, store::Store& store, const QString& text,
                    const QString& folder, bool disambiguate) {
    analysis::AnalysisParameters parameters;
    // Only disambiguate differs from a default AnalysisParameters; the run's processor time is
    // discarded.
    parameters.disambiguate = disambiguate;
    return timedFullAnalysis(api, store, text, folder, parameters).wallMs;
}

}  // namespace quillon::bench
