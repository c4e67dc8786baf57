#include "corpus/FolderAnalysis.h"

#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "core/Error.h"
#include "core/OutputNames.h"
#include "core/SystemErrors.h"
#include "core/TextChoice.h"
#include "results/Categories.h"
#include "store/TextRegistry.h"

namespace quillon::corpus {

namespace {

// Error naming a folder the user may not list (or enter).
void requireReadableFolder(const QString& folder) {
    if (::access(QFile::encodeName(folder).constData(), R_OK | X_OK) != 0) {
        throw Error(QStringLiteral("не удается прочитать папку ") + folder + QStringLiteral(" (") +
                    systemErrorText(errno) + QStringLiteral(")"));
    }
}

}  // namespace

QStringList textFilesUnder(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        throw Error(QStringLiteral("папка ") + folder + QStringLiteral(" не найдена"));
    }
    // A folder that cannot be read would be passed over without a word, as
    // if it held no texts.
    requireReadableFolder(folder);
    QDirIterator folders(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        requireReadableFolder(folders.next());
    }
    // A file the user may not read is one of the texts all the same: reading
    // it fails with its reason, as for a text named on its own.
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << it.next();
    }
    found.sort();
    if (found.isEmpty()) {
        throw Error(QStringLiteral("в папке ") + folder +
                    QStringLiteral(" нет текстов (файлов *.txt)"));
    }
    return found;
}

QString SameNames::problem(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (const auto first = first_.constFind(name); first != first_.cend()) {
        return QStringLiteral("текст с именем ") + name +
               QStringLiteral(" уже есть в этом запуске (") + *first +
               QStringLiteral("); тексты различаются по имени файла");
    }
    first_.insert(name, path);
    return {};
}

int FolderReport::done() const {
    return static_cast<int>(
        std::count_if(texts.begin(), texts.end(), [](const TextOutcome& t) { return t.done; }));
}

int FolderReport::failed() const {
    return static_cast<int>(std::count_if(
        texts.begin(), texts.end(), [](const TextOutcome& t) { return !t.failure.isEmpty(); }));
}

qint64 FolderReport::words() const {
    qint64 sum = 0;
    for (const TextOutcome& t : texts) {
        sum += t.words;
    }
    return sum;
}

namespace {

// The sink one text's analysis reports to: its status texts go to the status
// line after the corpus's own, its log lines to the log. The bar counts the
// corpus's texts, so the text's own bar is not shown; and the text in hand is
// never stopped, so cancelled() is false (the run asks the outer sink
// between texts).
class TextSink : public CommandSink {
  public:
    TextSink(CommandSink& outer, QString prefix) : outer_(outer), prefix_(std::move(prefix)) {}
    void status(const QString& text) override { outer_.status(prefix_ + text); }
    void progressReset(int) override {}
    void progressStep() override {}
    void log(const QString& line) override { outer_.log(line); }

  private:
    CommandSink& outer_;
    QString prefix_;
};

QString secondsText(qint64 milliseconds) {
    return QString::number(milliseconds / 1000.0, 'f', 1)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

FolderReport analyseFolder(const LexavarApi& api, store::Store& store, const FolderRun& run,
                           CommandSink& sink) {
    FolderReport report;
    QElapsedTimer clock;
    clock.start();
    const int total = static_cast<int>(run.files.size());
    if (run.category.trimmed().isEmpty()) {
        throw Error(QStringLiteral("не указан раздел, в который подшить тексты"));
    }
    categories::ensureTables(store);
    const int categoryId = categories::ensureCategory(store, run.category);

    // The network builder's diagnostics: each text writes its own file, which
    // is appended to the shared one beside the output files, so that the
    // file ends with the lines of every text and not only of the last one.
    const QString diagnostics = diagnosticsFile(run.base);
    QDir().mkpath(QFileInfo(diagnostics).path());
    QFile(diagnostics).open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QString ownDiagnostics = diagnostics + QStringLiteral(".text");

    SameNames sameNames;
    sink.progressReset(total);
    for (int i = 0; i < total; ++i) {
        if (sink.cancelled()) {
            report.stopped = true;
            break;
        }
        TextOutcome outcome;
        outcome.path = run.files[i];
        const QString fileName = QFileInfo(outcome.path).fileName();
        const qint64 elapsed = std::max<qint64>(1, clock.elapsed());
        QString pace;
        if (report.words() > 0) {
            pace = QStringLiteral(", %1 слов/с").arg(report.words() * 1000 / elapsed);
        }
        const QString prefix =
            QStringLiteral("Текст %1 из %2 (%3%4): ").arg(i + 1).arg(total).arg(fileName, pace);
        sink.status(prefix);
        sink.log(QStringLiteral("Текст %1 из %2: %3").arg(i + 1).arg(total).arg(outcome.path));
        QElapsedTimer watch;
        watch.start();
        Session session = run.base;
        try {
            if (const QString problem = sameNames.problem(outcome.path); !problem.isEmpty()) {
                throw Error(problem);
            }
            chooseTextFile(session, outcome.path);
            session.textId = store::registerText(store, session.textFileName);
            outcome.textId = session.textId;
            TextSink textSink(sink, prefix);
            analysis::AnalysisDriver driver(api, store, session, textSink);
            driver.predictUnknownWords = run.parameters.predict;
            driver.disambiguate = run.parameters.disambiguate;
            driver.pairsOptions.diagnosticsPath = ownDiagnostics;
            driver.fullAnalysis(run.parameters);
            categories::fileText(store, categoryId, session.textId, run.userId);
            for (const WORDS& word : session.fullVocabulary) {
                outcome.words += word.friquency;
            }
            outcome.done = true;
        } catch (const Cancelled&) {
            // Only a wait for the database's lock is ended by "Отмена" within
            // a text; the run stops there.
            outcome.failure = cancelledText();
            report.stopped = true;
        } catch (const Error& e) {
            outcome.failure = e.message();
        } catch (const std::exception& e) {
            outcome.failure = QString::fromLocal8Bit(e.what());
        }
        outcome.milliseconds = watch.elapsed();
        appendDiagnostics(ownDiagnostics, diagnostics);
        if (!outcome.failure.isEmpty()) {
            sink.log(QStringLiteral("Ошибка: ") + outcome.failure);
        }
        report.texts.push_back(std::move(outcome));
        sink.progressStep();
        if (report.stopped) {
            break;
        }
    }
    for (int i = static_cast<int>(report.texts.size()); i < total; ++i) {
        TextOutcome notReached;
        notReached.path = run.files[i];
        report.texts.push_back(std::move(notReached));
    }
    report.milliseconds = clock.elapsed();
    return report;
}

QStringList summaryLines(const FolderReport& report) {
    QStringList lines{QStringLiteral("Итог:")};
    for (const TextOutcome& text : report.texts) {
        QString state;
        if (text.done) {
            state = QStringLiteral("готово, %1 слов, %2 с")
                        .arg(text.words)
                        .arg(secondsText(text.milliseconds));
        } else if (!text.failure.isEmpty()) {
            state = QStringLiteral("ошибка: ") + text.failure;
        } else {
            state = QStringLiteral("не анализирован");
        }
        lines << QStringLiteral("  %1 — %2").arg(QFileInfo(text.path).fileName(), state);
    }
    const qint64 ms = std::max<qint64>(1, report.milliseconds);
    lines << QStringLiteral(
                 "Текстов: %1, проанализировано: %2, с ошибкой: %3; %4 слов за %5 с "
                 "(%6 слов/с)")
                 .arg(report.texts.size())
                 .arg(report.done())
                 .arg(report.failed())
                 .arg(report.words())
                 .arg(secondsText(report.milliseconds))
                 .arg(report.words() * 1000 / ms);
    return lines;
}

}  // namespace quillon::corpus
