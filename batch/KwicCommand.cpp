// quillon-batch kwic and ngrams: the concordance of a word and the lemma
// n-grams over the token index of one text or of a category's texts.

#include <QFileInfo>

#include "BatchCommand.h"
#include "concordance/Concordance.h"
#include "concordance/NGrams.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace quillon::batch {

namespace {

// The texts named by --text or --category (exactly one of them).
std::vector<concordance::Text> corpusOf(store::Store& store, const ParsedArgs& parsed) {
    // Exactly one of --text and --category is required; giving both or neither is the same usage
    // error.
    const auto text = parsed.value(QStringLiteral("--text"));
    const auto category = parsed.value(QStringLiteral("--category"));
    if (text.has_value() == category.has_value()) {
        throw UsageError(
            QStringLiteral("нужен ровно один из ключей --text NAME и --category NAME"));
    }
    if (text) {
        // A single text is wrapped in a one-element vector so both cases return the same type.
        return {concordance::textByName(store, *text)};
    }
    return concordance::textsOfCategory(store, *category);
}

// An absent option returns the fallback without a range check. A given value must lie within both
// inclusive bounds, e.g. with bounds 0 and 100, --width 100 passes and 101 fails.
int integerOption(const ParsedArgs& parsed, const QString& option, int fallback, int least,
                  int most) {
    const auto value = parsed.value(option);
    if (!value) {
        return fallback;
    }
    bool ok = false;
    const int n = value->toInt(&ok);
    if (!ok || n < least || n > most) {
        throw UsageError(
            QStringLiteral("%1: нужно целое число от %2 до %3").arg(option).arg(least).arg(most));
    }
    return n;
}

// Without --format, the format is inferred from the save path by concordance::formatOfPath. An
// explicit csv or rows overrides the path.
concordance::Format formatOption(const ParsedArgs& parsed, const QString& save) {
    const auto value = parsed.value(QStringLiteral("--format"));
    if (!value) {
        return concordance::formatOfPath(save);
    }
    if (*value == QLatin1String("csv")) {
        return concordance::Format::Csv;
    }
    if (*value == QLatin1String("rows")) {
        return concordance::Format::Rows;
    }
    throw UsageError(QStringLiteral("--format: нужно csv или rows"));
}

int runKwic(const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args,
                  {QStringLiteral("--text"), QStringLiteral("--category"), QStringLiteral("--pos"),
                   QStringLiteral("--width"), QStringLiteral("--sort"), QStringLiteral("--format"),
                   QStringLiteral("--save")},
                  {QStringLiteral("--form")});
    const QString save = saveOption(parsed);
    // Exactly one operand is required, and it must not be blank after trimming.
    if (parsed.operands.size() != 1 || parsed.operands[0].trimmed().isEmpty()) {
        throw UsageError(QStringLiteral("нужно одно слово для поиска"));
    }
    concordance::Query query;
    query.word = parsed.operands[0];
    // Wildcards take precedence over --form: a word with * or ? is a pattern match even if --form
    // is given. Without either, the match kind keeps the Query default.
    if (query.word.contains(u'*') || query.word.contains(u'?')) {
        query.match = concordance::Match::Pattern;
    } else if (parsed.flag(QStringLiteral("--form"))) {
        query.match = concordance::Match::Form;
    }
    if (const auto pos = parsed.value(QStringLiteral("--pos"))) {
        // partOfSpeechCode yields an empty value for an unknown code or label, and that becomes a
        // usage error.
        query.type = concordance::partOfSpeechCode(*pos);
        if (!query.type) {
            throw UsageError(
                QStringLiteral("--pos: нужен код части речи от 0 до 99 или ее "
                               "обозначение (сущ, гл, прил, союз, ...)"));
        }
    }
    query.width = integerOption(parsed, QStringLiteral("--width"), 5, 0, 100);
    const QString sortName =
        parsed.value(QStringLiteral("--sort")).value_or(QStringLiteral("position"));
    // The sort name is turned into a key before the store is opened, so a bad --sort fails without
    // touching the database.
    const auto sort = concordance::sortKeyByName(sortName);
    if (!sort) {
        throw UsageError(
            QStringLiteral("--sort: неизвестный ключ %1 (известны: %2)")
                .arg(sortName, concordance::sortKeyNames().join(QStringLiteral(", "))));
    }
    const concordance::Format format = formatOption(parsed, save);

    store::Store store(store::Settings::fromEnvironment());
    const std::vector<concordance::Text> texts = corpusOf(store, parsed);
    // Checked for the whole corpus before any search, since the search reads the token index.
    concordance::requireTokenIndex(store, texts);
    // A pattern search runs with a default-constructed LexavarApi. Lemma and form searches need
    // the library: its problems are printed as warnings, and the search still uses it.
    LexavarApi none;
    const LexavarApi* api = &none;
    if (query.match != concordance::Match::Pattern) {
        const LibraryBinding& library = usableLibrary();
        warnLibraryProblems(library);
        api = &library.api();
    }
    const QuietSink stop{};
    concordance::Concordance result = concordance::search(*api, store, texts, query, &stop);
    // The lines are sorted after the search and before saving, so the file is written in the
    // chosen order.
    concordance::sortLines(result, *sort);
    const QString path = QFileInfo(save).absoluteFilePath();
    concordance::save(result, path, format);
    // Frequency per million word tokens, printed with one decimal.
    printLine(QStringLiteral("Найдено вхождений: %1 (на миллион словоупотреблений: %2)")
                  .arg(result.lines.size())
                  .arg(QString::number(result.perMillion(), 'f', 1)));
    printLine(QStringLiteral("Конкорданс сохранен в файл: ") + path);
    return 0;
}

int runNGrams(const QStringList& given) {
    // -n is the one short option: read it as --n.
    QStringList args;
    // The rewrite stops at "--": "-n 3" becomes "--n 3", but in "-- -n" the "-n" stays an operand.
    // The "--" itself is still passed to parseArgs.
    bool operandsOnly = false;
    for (const QString& a : given) {
        operandsOnly = operandsOnly || a == QLatin1String("--");
        args << (!operandsOnly && a == QLatin1String("-n") ? QStringLiteral("--n") : a);
    }
    const ParsedArgs parsed =
        parseArgs(args,
                  {QStringLiteral("--text"), QStringLiteral("--category"), QStringLiteral("--n"),
                   QStringLiteral("--min"), QStringLiteral("--sort"), QStringLiteral("--format"),
                   QStringLiteral("--save")},
                  {QStringLiteral("--no-service")});
    const QString save = saveOption(parsed);
    if (!parsed.operands.isEmpty()) {
        throw UsageError(QStringLiteral("лишние аргументы: ") + parsed.operands.join(u' '));
    }
    concordance::NGramOptions options;
    // -n accepts only 2 or 3 and defaults to 2. --min ranges from 1 to 1,000,000,000 and defaults
    // to 1.
    options.n = integerOption(parsed, QStringLiteral("--n"), 2, 2, 3);
    options.minFrequency = integerOption(parsed, QStringLiteral("--min"), 1, 1, 1000000000);
    // Service words are counted unless --no-service is given.
    options.serviceWords = !parsed.flag(QStringLiteral("--no-service"));
    const QString sort = parsed.value(QStringLiteral("--sort")).value_or(QStringLiteral("freq"));
    // Trigrams allow only freq and words. For example, "-n 3 --sort mi" is rejected, while "-n 2
    // --sort mi" passes if mi is among nGramSortNames().
    if (!concordance::nGramSortNames().contains(sort) ||
        (options.n == 3 && sort != QLatin1String("freq") && sort != QLatin1String("words"))) {
        throw UsageError(QStringLiteral("--sort: неизвестный порядок %1 (известны: %2; меры "
                                        "связи - только для биграмм)")
                             .arg(sort, concordance::nGramSortNames().join(QStringLiteral(", "))));
    }
    const concordance::Format format = formatOption(parsed, save);

    store::Store store(store::Settings::fromEnvironment());
    const std::vector<concordance::Text> texts = corpusOf(store, parsed);
    const QuietSink stop{};
    // Counting, sorting and saving follow in that order, so the saved file keeps the chosen sort.
    concordance::NGrams result = concordance::countNGrams(store, texts, options, &stop);
    concordance::sortNGrams(result, sort);
    const QString path = QFileInfo(save).absoluteFilePath();
    concordance::save(result, path, format);
    // total counts every n-gram found, while rows.size() counts only the distinct ones at or above
    // the --min frequency.
    printLine(QStringLiteral("N-грамм всего: %1, различных с частотой не меньше %2: %3")
                  .arg(result.total)
                  .arg(options.minFrequency)
                  .arg(result.rows.size()));
    printLine(QStringLiteral("N-граммы сохранены в файл: ") + path);
    return 0;
}

}  // namespace

const BatchCommand kwicCommand = {
    "kwic",
    "(--text NAME | --category NAME) [--form] [--pos TYPE] [--width N] [--sort KEY] "
    "[--format csv|rows] --save PATH WORD",
    "Конкорданс слова WORD по индексу словоупотреблений (quillon-batch analyse --tokens) "
    "текста NAME или всех текстов раздела NAME: строка на каждое употребление - левый "
    "контекст, слово, правый контекст (до N слов с каждой стороны в пределах предложения, "
    "по умолчанию 5). Слово ищется во всех формах по нормальной форме, с --form - только "
    "в данной форме, а слово со знаками * и ? - образец формы (* - любые буквы, ? - одна). "
    "Регистр и ё/е не различаются. --pos оставляет употребления с частью речи TYPE (код "
    "0-99 или обозначение: сущ, гл, прил, нар, союз, предл, част, мест, ...). "
    "Порядок --sort: word, l1, l2 (первое, второе слово слева), r1, r2 (справа), "
    "position (текст и место, по умолчанию). Файл PATH - CSV (--format csv или имя на "
    ".csv) или строки в формате экспорта результатов (rows). Выводит число вхождений и "
    "частоту на миллион словоупотреблений.",
    &runKwic};

const BatchCommand ngramsCommand = {
    "ngrams",
    "(--text NAME | --category NAME) [-n 2|3] [--min F] [--no-service] [--sort KEY] "
    "[--format csv|rows] --save PATH",
    "Биграммы (-n 2, по умолчанию) или триграммы (-n 3) нормальных форм соседних слов "
    "одного предложения по индексу словоупотреблений текста NAME или всех текстов раздела "
    "NAME, с частотой не меньше F (по умолчанию 1); для биграмм и меры связи (mi, t, "
    "logdice, ll, jaccard). С --no-service n-граммы со служебными словами (типы 0, 2, "
    "17-21) не считаются. Порядок --sort: freq (по умолчанию), mi, t, logdice, ll, "
    "jaccard, words. Файл PATH - CSV (--format csv или имя на .csv) или строки (rows).",
    &runNGrams};

}  // namespace quillon::batch
