// quillon-batch analyse: "Полный анализ" with every builder, for each text,
// into the program's database: one text after another (--jobs 1), or on
// several worker threads, each with a Lexavar session and a database
// connection of its own.

#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "BatchCommand.h"
#include "QueueWork.h"
#include "analysis/Driver.h"
#include "core/LibraryBinding.h"
#include "core/OutputNames.h"
#include "core/Paths.h"
#include "core/SessionLexavar.h"
#include "core/TextChoice.h"
#include "core/TextEncoding.h"
#include "corpus/FolderAnalysis.h"
#include "results/Categories.h"
#include "store/Accounts.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "store/TextRegistry.h"

namespace quillon::batch {

namespace {

// Log lines to stdout; the progress bar, with the status text beside it, to
// stderr when stderr is a terminal.
class AnalyseSink : public CommandSink {
  public:
    AnalyseSink() : drawBar_(isatty(fileno(stderr)) == 1) {}
    ~AnalyseSink() override { endBar(); }

    void status(const QString& text) override {
        status_ = text;
        draw();
    }
    void progressReset(int maximum) override {
        maximum_ = maximum > 0 ? maximum : 1;
        position_ = 0;
        draw();
    }
    void progressStep() override {
        if (position_ < maximum_) {
            ++position_;
            draw();
        }
    }
    void log(const QString& line) override {
        endBar();
        printLine(line);
    }
    bool cancelled() const override { return interrupted(); }

  private:
    void draw() {
        if (!drawBar_) {
            return;
        }
        constexpr int kWidth = 30;
        const int filled = position_ * kWidth / maximum_;
        const QString bar =
            QStringLiteral("\r[%1%2] %3% %4")
                .arg(QString(filled, QLatin1Char('#')), QString(kWidth - filled, QLatin1Char(' ')))
                .arg(position_ * 100 / maximum_, 3)
                .arg(status_);
        std::fputs(bar.toLocal8Bit().constData(), stderr);
        std::fputs("\x1b[K", stderr);  // clear what a longer status left
        std::fflush(stderr);
        drawn_ = true;
    }
    void endBar() {
        if (drawn_) {
            std::fputs("\r\x1b[K", stderr);
            std::fflush(stderr);
            drawn_ = false;
        }
    }

    bool drawBar_;
    bool drawn_ = false;
    QString status_;
    int maximum_ = 100;
    int position_ = 0;
};

}  // namespace

// The id of the account named by --user (already normalised); a login no
// account may have is refused with its reason, and is never shown raw.
int userIdOf(store::Store& store, const QString& login) {
    const QString shown = store::accounts::shownLogin(login);
    if (const QString problem = store::accounts::loginProblem(login); !problem.isEmpty()) {
        throw Error(QStringLiteral("--user «%1»: %2").arg(shown, problem));
    }
    for (const store::accounts::Account& account : store::accounts::list(store)) {
        if (account.login == login) {
            return account.id;
        }
    }
    throw Error(QStringLiteral("нет учетной записи «%1»").arg(shown));
}

// The texts the operands name: a file as it is, a folder as every *.txt file
// under it (corpus::textFilesUnder).
QStringList textsOf(const QStringList& operands) {
    QStringList texts;
    for (const QString& operand : operands) {
        if (QFileInfo(operand).isDir()) {
            texts << corpus::textFilesUnder(operand);
        } else {
            texts << operand;
        }
    }
    return texts;
}

namespace {

// The value of --jobs: a whole number from 1; the number of cores without it.
int jobsOption(const ParsedArgs& parsed) {
    const auto value = parsed.value(QStringLiteral("--jobs"));
    if (!value) {
        return std::max(1, QThread::idealThreadCount());
    }
    bool ok = false;
    const int jobs = value->toInt(&ok);
    if (!ok || jobs < 1 || jobs > 256) {
        throw UsageError(QStringLiteral("--jobs: нужно целое число от 1 до 256, а не «") + *value +
                         QStringLiteral("»"));
    }
    return jobs;
}

// One text of a parallel run.
struct CorpusText {
    QString path;
    Session session;
    QString failure;  // why it was not analysed; empty when it was (or is waiting)
    bool done = false;
    qint64 words = 0;
    qint64 milliseconds = 0;
};

// Analyses the registered texts on `jobs` worker threads. Returns the exit
// code: 0 when every text was analysed, 1 when one failed.
int analyseInParallel(std::vector<CorpusText>& texts, int jobs, const SessionLexavar& lexavar,
                      const store::Settings& settings, bool predict, bool disambiguate,
                      const analysis::AnalysisParameters& parameters) {
    // The network builder's diagnostics: each text writes its own file beside
    // the shared one, which gets the lines of every text in turn as each is
    // finished (one run after another would leave only the last text's).
    QString diagnostics;
    for (const CorpusText& text : texts) {
        if (text.failure.isEmpty()) {
            diagnostics = diagnosticsFile(text.session);
            break;
        }
    }
    if (!diagnostics.isEmpty()) {
        QDir().mkpath(QFileInfo(diagnostics).path());
        QFile(diagnostics).open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    std::mutex mutex;  // guards the output, the counters and the texts' results
    std::atomic<std::size_t> next{0};
    int total = 0;
    for (const CorpusText& text : texts) {
        total += text.failure.isEmpty() ? 1 : 0;
    }
    int finished = 0;
    qint64 words = 0;
    QElapsedTimer clock;
    clock.start();
    ProgressLine progress;
    auto drawProgress = [&] {  // with the mutex held
        const qint64 ms = std::max<qint64>(1, clock.elapsed());
        progress.draw(QStringLiteral("Тексты: %1 из %2, %3 слов/с, осталось %4")
                          .arg(finished)
                          .arg(total)
                          .arg(words * 1000 / ms)
                          .arg(timeLeftText(ms, finished, total - finished)));
    };
    auto clearProgress = [&] { progress.clear(); };
    {
        const std::lock_guard lock(mutex);
        drawProgress();
    }

    auto work = [&] {
        QString broken;  // why this worker cannot analyse at all
        try {
            const SessionLexavar::Use use(lexavar);
            store::Store store(settings);
            for (std::size_t i = next++; i < texts.size() && !interrupted(); i = next++) {
                CorpusText& text = texts[i];
                if (!text.failure.isEmpty()) {
                    continue;
                }
                CollectingSink sink;
                QElapsedTimer watch;
                watch.start();
                QString failure;
                try {
                    analysis::AnalysisDriver driver(lexavar.api(), store, text.session, sink);
                    driver.predictUnknownWords = predict;
                    driver.disambiguate = disambiguate;
                    driver.pairsOptions.diagnosticsPath =
                        diagnostics + QStringLiteral(".") + QString::number(i + 1);
                    driver.fullAnalysis(parameters);
                } catch (const Cancelled&) {
                    failure = QStringLiteral("прервано");
                } catch (const Error& e) {
                    failure = e.message();
                } catch (const std::exception& e) {
                    failure = QString::fromLocal8Bit(e.what());
                }
                qint64 textWords = 0;
                for (const WORDS& word : text.session.fullVocabulary) {
                    textWords += word.friquency;
                }
                const std::lock_guard lock(mutex);
                clearProgress();
                printLine(QStringLiteral("Текст ") + text.session.textFileName +
                          QStringLiteral(" (id ") + QString::number(text.session.textId) +
                          QStringLiteral(")"));
                for (const QString& line : sink.lines) {
                    printLine(line);
                }
                text.milliseconds = watch.elapsed();
                if (!diagnostics.isEmpty()) {
                    appendDiagnostics(diagnostics + QStringLiteral(".") + QString::number(i + 1),
                                      diagnostics);
                }
                if (failure.isEmpty()) {
                    text.done = true;
                    text.words = textWords;
                    words += textWords;
                } else {
                    text.failure = failure;
                    printError(QStringLiteral("quillon-batch analyse: ") + text.path +
                               QStringLiteral(": ") + failure);
                }
                ++finished;
                drawProgress();
            }
        } catch (const Error& e) {
            broken = e.message();
        } catch (const std::exception& e) {
            broken = QString::fromLocal8Bit(e.what());
        }
        if (!broken.isEmpty()) {
            const std::lock_guard lock(mutex);
            clearProgress();
            printError(QStringLiteral("quillon-batch analyse: поток анализа остановлен: ") +
                       broken);
            drawProgress();
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w) {
        workers.emplace_back(work);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    clearProgress();

    // The summary: one row per text, then the totals.
    int failed = 0;
    int analysed = 0;
    for (const CorpusText& text : texts) {
        failed += text.failure.isEmpty() ? 0 : 1;
        analysed += text.done ? 1 : 0;
    }
    int notReached = 0;
    printLine(QStringLiteral("Итог:"));
    for (const CorpusText& text : texts) {
        QString state;
        if (text.done) {
            state = QStringLiteral("готово  %1 слов, %2 с")
                        .arg(text.words)
                        .arg(text.milliseconds / 1000.0, 0, 'f', 1);
        } else if (!text.failure.isEmpty()) {
            state = QStringLiteral("ошибка  ") + text.failure;
        } else {
            state = QStringLiteral("не анализирован");
            ++notReached;
        }
        printLine(QStringLiteral("  %1  %2").arg(QFileInfo(text.path).fileName(), -30).arg(state));
    }
    const qint64 ms = std::max<qint64>(1, clock.elapsed());
    printLine(QStringLiteral("Текстов: %1, проанализировано: %2, с ошибкой: %3; потоков: %4; "
                             "%5 слов за %6 с (%7 слов/с)")
                  .arg(texts.size())
                  .arg(analysed)
                  .arg(failed)
                  .arg(jobs)
                  .arg(words)
                  .arg(ms / 1000.0, 0, 'f', 1)
                  .arg(words * 1000 / ms));
    printLine(writeLockLine());
    if (interrupted()) {
        throw Cancelled();
    }
    return failed + notReached > 0 ? 1 : 0;
}

// Reads the texts of a parallel run in the order given: each one's session,
// or why it cannot be analysed. Prints nothing (registerCorpus does), so that
// it may run while the dictionary is loaded.
std::vector<CorpusText> readCorpus(const QStringList& paths, const QString& save,
                                   TextEncoding encoding) {
    std::vector<CorpusText> corpus;
    corpus::SameNames sameNames;
    const OutputNames names = deriveOutputNames(QFileInfo(save).absoluteFilePath());
    for (const QString& path : paths) {
        CorpusText text;
        text.path = path;
        try {
            if (const QString problem = sameNames.problem(path); !problem.isEmpty()) {
                throw Error(problem);
            }
            chooseTextFile(text.session, path, encoding);
            applyOutputNames(text.session, names);
        } catch (const Error& e) {
            text.failure = e.message();
        }
        corpus.push_back(std::move(text));
    }
    return corpus;
}

// Registers (and, with a category, files) the texts read in the order
// given, so that they get the ids of one run after another, and reports
// those that could not be read, and the encodings other than Windows-1251,
// as one run after another does. The registrations are one write
// transaction: one turn of the write lock and one commit for the whole
// corpus rather than one a text. Should it fail, each text is registered on
// its own, and a text that cannot be is reported with its reason.
void registerCorpus(store::Store& store, std::vector<CorpusText>& corpus,
                    const std::optional<QString>& category, int userId) {
    auto failed = [](CorpusText& text, const QString& reason) {
        text.failure = reason;
        printError(QStringLiteral("quillon-batch analyse: ") + text.path + QStringLiteral(": ") +
                   reason);
    };
    for (CorpusText& text : corpus) {
        if (!text.failure.isEmpty()) {
            failed(text, text.failure);
        } else if (text.session.textEncoding != TextEncoding::Windows1251) {
            printError(QStringLiteral("Кодировка текста ") + text.session.textFileName +
                       QStringLiteral(": ") + encodingName(text.session.textEncoding));
        }
    }
    auto registerOne = [&](CorpusText& text) {
        text.session.textId = store::registerText(store, text.session.textFileName);
        if (category) {
            categories::ensureTables(store);
            categories::fileText(store, categories::ensureCategory(store, *category),
                                 text.session.textId, userId);
        }
    };
    try {
        store::Transaction transaction(store);
        for (CorpusText& text : corpus) {
            if (text.failure.isEmpty()) {
                registerOne(text);
            }
        }
        transaction.commit();
        return;
    } catch (const Error&) {
        // Nothing of it stays: text by text below.
    }
    for (CorpusText& text : corpus) {
        if (!text.failure.isEmpty()) {
            continue;
        }
        try {
            registerOne(text);
        } catch (const Error& e) {
            failed(text, e.message());
        }
    }
}

int runAnalyse(const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args,
                  {QStringLiteral("--save"), QStringLiteral("--user"), QStringLiteral("--category"),
                   QStringLiteral("--encoding"), QStringLiteral("--jobs")},
                  {QStringLiteral("--predict"), QStringLiteral("--disambiguate"),
                   QStringLiteral("--tokens"), QStringLiteral("--queue")});
    const QString save = saveOption(parsed);
    const bool fromQueue = parsed.flag(QStringLiteral("--queue"));
    if (fromQueue) {
        // The texts, their ids and their categories come from the queue.
        if (!parsed.operands.isEmpty()) {
            throw UsageError(QStringLiteral(
                "с --queue тексты берутся из очереди: добавьте их командой queue add"));
        }
        if (parsed.value(QStringLiteral("--user")) || parsed.value(QStringLiteral("--category"))) {
            throw UsageError(QStringLiteral(
                "с --queue раздел задается при добавлении текстов: queue add --category"));
        }
    } else if (parsed.operands.isEmpty()) {
        throw UsageError(QStringLiteral("не указан ни один файл текста"));
    }
    const TextEncoding encoding = encodingOption(parsed);
    const int jobsWanted = jobsOption(parsed);
    const QStringList texts = fromQueue ? QStringList() : textsOf(parsed.operands);
    const auto user = parsed.value(QStringLiteral("--user"));
    const auto category = parsed.value(QStringLiteral("--category"));
    if (category && !user) {
        throw UsageError(QStringLiteral("для --category нужна учетная запись (--user LOGIN)"));
    }

    // Several texts for several workers: they are read meanwhile.
    std::future<std::vector<CorpusText>> read;
    if (!fromQueue && jobsWanted > 1 && texts.size() > 1) {
        read = std::async(std::launch::async,
                          [&texts, &save, encoding] { return readCorpus(texts, save, encoding); });
    }
    const LibraryBinding& library = usableDictionary();
    const bool predict = parsed.flag(QStringLiteral("--predict"));
    analysis::AnalysisParameters parameters;
    parameters.tokens = parsed.flag(QStringLiteral("--tokens"));
    if (predict && (!library.api().SetPrediction || !library.api().IsPredicted)) {
        throw Error(QStringLiteral("библиотека Lexavar ") + library.libraryFile() +
                    QStringLiteral(" не умеет угадывать незнакомые слова (--predict)"));
    }
    const bool disambiguate = parsed.flag(QStringLiteral("--disambiguate"));
    if (disambiguate && !library.api().disambiguationProblem().isEmpty()) {
        throw Error(library.api().disambiguationProblem() + QStringLiteral(" (--disambiguate, ") +
                    library.libraryFile() + QLatin1Char(')'));
    }
    warnLibraryProblems(library);

    if (fromQueue) {
        QueueWork work;
        work.save = save;
        work.encoding = encoding;
        work.jobs = jobsWanted;
        work.predict = predict;
        work.disambiguate = disambiguate;
        work.parameters = parameters;
        return analyseQueue(library, work);
    }

    AnalyseSink sink;
    store::Store store(store::Settings::fromEnvironment());
    // Waits are told in the log too, the registration's among them.
    store.setWaitNotice([&sink](const QString& line) {
        sink.status(line);
        sink.log(line);
    });
    const int userId = user ? userIdOf(store, store::accounts::normalLogin(*user)) : 0;
    const int jobs = std::min<qsizetype>(jobsWanted, texts.size());
    std::unique_ptr<SessionLexavar> lexavar;
    if (jobs > 1) {
        try {
            lexavar = std::make_unique<SessionLexavar>(library.api(), paths::dataDir());
        } catch (const Error& e) {
            printError(QStringLiteral("предупреждение: ") + e.message() +
                       QStringLiteral("; тексты анализируются по одному"));
        }
    }
    if (lexavar) {
        std::vector<CorpusText> corpus = read.get();
        registerCorpus(store, corpus, category, userId);
        return analyseInParallel(corpus, jobs, *lexavar, store.settings(), predict, disambiguate,
                                 parameters);
    }
    // Each text is registered and analysed to its end before the next one is
    // read, so the texts finished before a failure stay stored.
    corpus::SameNames sameNames;
    for (const QString& text : texts) {
        if (const QString problem = sameNames.problem(text); !problem.isEmpty()) {
            throw Error(text + QStringLiteral(": ") + problem);
        }
        Session session = sessionFor(text, save, encoding);
        session.textId = store::registerText(store, session.textFileName);
        if (category) {
            categories::ensureTables(store);
            categories::fileText(store, categories::ensureCategory(store, *category),
                                 session.textId, userId);
        }
        printLine(QStringLiteral("Текст ") + session.textFileName + QStringLiteral(" (id ") +
                  QString::number(session.textId) + QStringLiteral(")"));
        analysis::AnalysisDriver driver(library.api(), store, session, sink);
        driver.predictUnknownWords = predict;
        driver.disambiguate = disambiguate;
        driver.fullAnalysis(parameters);
    }
    return 0;
}

}  // namespace

const BatchCommand analyseCommand = {
    "analyse",
    "--save PATH [--user LOGIN] [--category NAME] [--predict] [--disambiguate] [--tokens] "
    "[--encoding ENC] [--jobs N] (TEXT | FOLDER)...\n"
    "  quillon-batch analyse --queue --save PATH [--predict] [--disambiguate] [--tokens] "
    "[--encoding ENC] "
    "[--jobs N]",
    "\"Полный анализ\" со всеми построителями для каждого текста TEXT (кодировка определяется сама "
    "или задается --encoding): "
    "текст регистрируется по имени файла, как при выборе текста в программе, при "
    "--category подшивается к разделу NAME (он создается, если его нет) от имени "
    "учетной записи LOGIN, затем словники, список предложений, пары слов, сеть и "
    "распределение частот сохраняются в базе данных программы. Строки журнала "
    "анализа выводятся на стандартный вывод. С --predict библиотека угадывает "
    "незнакомые словарю слова, как с флажком \"Угадывать незнакомые слова\" "
    "окна \"Параметры анализа\", и журнал называет их число (\"Из них угадано: N\"). С "
    "--disambiguate, как с флажком \"Снимать омонимию по контексту\", библиотека выбирает "
    "разбор каждого слова по его окружению, и каждое слово входит в словники и пары один раз, "
    "с выбранным разбором; журнал называет, у скольких многозначных слов разбор выбран "
    "(\"Омонимия снята: N слов из M\"). "
    "С --tokens сохраняется и индекс словоупотреблений (tokens_ + id текста), "
    "по которому работают команды kwic и ngrams. "
    "Папка FOLDER дает все файлы *.txt в ней и во вложенных папках, по порядку их путей "
    "(папка без них — ошибка). "
    "С --jobs N тексты анализируются в N потоках сразу (по умолчанию по числу ядер процессора), "
    "у каждого свой сеанс Lexavar и свое соединение с базой; таблицы каждого текста те же, что "
    "при анализе его одного. Тексты регистрируются по порядку до начала анализа. Строки журнала "
    "текста выводятся вместе, когда он готов; на терминале одна строка хода работы (готово "
    "текстов из всех, слов в секунду, оставшееся время), в конце итоговая таблица. Текст, "
    "который не удалось прочитать или проанализировать, назван с причиной, остальные "
    "анализируются дальше, и код выхода 1. --jobs 1: тексты по одному, первая ошибка "
    "останавливает команду. "
    "С --queue (только на сервере PostgreSQL) тексты берутся из очереди анализа, которую "
    "заполняет команда queue add: сколько угодно таких процессов на любых машинах делят ее "
    "тексты, и каждый текст анализирует ровно один из них; текст процесса, который "
    "завершился аварийно, берет другой. Параметры анализа (--predict, --disambiguate, "
    "--tokens, --encoding, --jobs, --save) — параметры этого процесса. Процесс заканчивает "
    "работу, когда в очереди не остается ни ожидающих текстов, ни текстов, которые "
    "анализируют другие.",
    &runAnalyse};

}  // namespace quillon::batch
