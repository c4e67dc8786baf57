// quillon-batch analyse: "Полный анализ" with every builder, for one text
// after another, into the program's database.

#include <unistd.h>
#include <QFileInfo>
#include <cstdio>

#include "BatchCommand.h"
#include "analysis/Driver.h"
#include "core/LibraryBinding.h"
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

int runAnalyse(const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args,
                  {QStringLiteral("--save"), QStringLiteral("--user"), QStringLiteral("--category"),
                   QStringLiteral("--encoding")},
                  {QStringLiteral("--predict"), QStringLiteral("--disambiguate"),
                   QStringLiteral("--tokens")});
    const QString save = saveOption(parsed);
    if (parsed.operands.isEmpty()) {
        throw UsageError(QStringLiteral("не указан ни один файл текста"));
    }
    const TextEncoding encoding = encodingOption(parsed);
    const auto user = parsed.value(QStringLiteral("--user"));
    const auto category = parsed.value(QStringLiteral("--category"));
    if (category && !user) {
        throw UsageError(QStringLiteral("для --category нужна учетная запись (--user LOGIN)"));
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

    AnalyseSink sink;
    store::Store store(store::Settings::fromEnvironment());
    // Waits are told in the log too, the registration's among them.
    store.setWaitNotice([&sink](const QString& line) {
        sink.status(line);
        sink.log(line);
    });
    const int userId = user ? userIdOf(store, store::accounts::normalLogin(*user)) : 0;
    // Each text is registered and analysed to its end before the next one is
    // read, so the texts finished before a failure stay stored.
    for (const QString& text : parsed.operands) {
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
    "[--encoding ENC] TEXT...",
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
    "по которому работают команды kwic и ngrams.",
    &runAnalyse};

}  // namespace quillon::batch
