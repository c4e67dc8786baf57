// quillon-batch export: "Создать файл" of the Results mode for one result or
// for every result of a text, as row lines (the default) or as CSV
// (store/CsvExport.h) for spreadsheets and R.

#include <QDir>
#include <QFileInfo>
#include <limits>

#include "BatchCommand.h"
#include "core/OutputNames.h"
#include "measures/Collocations.h"
#include "measures/GraphExport.h"
#include "results/ResultExport.h"
#include "results/ResultsBrowser.h"
#include "store/CsvExport.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace quillon::batch {

namespace {

// --format graphml|gexf: the text's word network as a graph file, PATH
// without its extension + ".graphml" / ".gexf": the whole network, or with
// a choice the strongest pairs as the network picture chooses them.
int exportGraph(store::Store& store, graph::Format format, const QString& save,
                const QVector<Result>& results, const std::optional<collocations::Choice>& choice) {
    // The loop keeps the text id of the last result whose kind is pairs or network, and ignores
    // results of any other kind. If none matches, textId stays 0.
    int textId = 0;
    for (const Result& r : results) {
        if (r.typeId == store::KindPares || r.typeId == store::KindNetwork) {
            textId = r.textId;
        }
    }
    // Also rejects a matching result whose text id is zero or negative, not only the case of no
    // matching result.
    if (textId <= 0) {
        throw Error(
            QStringLiteral("сеть слов можно записать только из результата вида "
                           "\"Пары слов\" или \"Сеть\" обработанного текста"));
    }
    const QFileInfo info(save);
    // Only the last suffix is replaced: "/data/a.b.txt" with graphml gives "/data/a.b.graphml".
    // The file goes in the save path's own directory.
    const QString path = info.dir().filePath(info.completeBaseName()) + graph::fileSuffix(format);
    QuietSink stop;
    {
        // The CancelWatch is scoped to loading and writing only, so it ends before the path is
        // printed.
        const store::CancelWatch watch(store, stop);
        const graph::Graph network = graph::load(store, textId, choice, &stop);
        // Cancellation is checked between load and write, so a cancelled load never starts writing
        // the graph file.
        throwIfCancelled(stop);
        graph::writeFile(network, format, path, &stop);
    }
    printLine(path);
    return 0;
}

// --top N, --by MEASURE, --min-fxy F: the strongest pairs, the picture's
// defaults for the options not given; none of them: the whole network.
std::optional<collocations::Choice> graphChoice(const ParsedArgs& parsed) {
    const auto top = parsed.value(QStringLiteral("--top"));
    const auto by = parsed.value(QStringLiteral("--by"));
    const auto floor = parsed.value(QStringLiteral("--min-fxy"));
    if (!top && !by && !floor) {
        return std::nullopt;
    }
    collocations::Choice choice;
    // Parses a whole number with an inclusive lower bound. The error names the option, the bound
    // and the rejected text, e.g. "--top: ... не меньше 0, а не x".
    const auto number = [](const QString& option, const QString& value, int least) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < least) {
            throw UsageError(QStringLiteral("%1: нужно целое число не меньше %2, а не %3")
                                 .arg(option)
                                 .arg(least)
                                 .arg(value));
        }
        return n;
    };
    if (top) {
        // 0: every pair with f(xy) >= F, as collocations --top 0.
        const int n = number(QStringLiteral("--top"), *top, 0);
        // 0 becomes INT_MAX, so the count puts no practical limit on the pairs. Any positive N is
        // used as given.
        choice.count = n == 0 ? std::numeric_limits<int>::max() : n;
    }
    if (by) {
        if (!collocations::measureNames().contains(*by)) {
            throw UsageError(
                QStringLiteral("--by: неизвестная мера %1 (известны: %2)")
                    .arg(*by, collocations::measureNames().join(QStringLiteral(", "))));
        }
        choice.measure = *by;
    }
    if (floor) {
        // --min-fxy must be at least 1. Options not given keep the defaults of
        // collocations::Choice.
        choice.minFxy = number(QStringLiteral("--min-fxy"), *floor, 1);
    }
    return choice;
}

int runExport(const QStringList& args) {
    const ParsedArgs parsed = parseArgs(
        args, {QStringLiteral("--save"), QStringLiteral("--result"), QStringLiteral("--text"),
               QStringLiteral("--format"), QStringLiteral("--top"), QStringLiteral("--by"),
               QStringLiteral("--min-fxy")});
    const QString save = saveOption(parsed);
    // With no --format the command writes row files. graph::formatNamed recognises the graph
    // formats, and any name other than rows, csv or a graph format is rejected.
    const QString format =
        parsed.value(QStringLiteral("--format")).value_or(QStringLiteral("rows"));
    const bool csv = format == QLatin1String("csv");
    const std::optional<graph::Format> graphFormat = graph::formatNamed(format);
    if (!csv && !graphFormat && format != QLatin1String("rows")) {
        throw UsageError(QStringLiteral("неизвестный формат: ") + format +
                         QStringLiteral(" (нужен rows, csv, graphml или gexf)"));
    }
    const std::optional<collocations::Choice> choice = graphChoice(parsed);
    // This check comes before the --result/--text check, so graph options used with rows or csv
    // are reported first.
    if (choice && !graphFormat) {
        throw UsageError(
            QStringLiteral("--top, --by и --min-fxy - только с --format graphml или gexf"));
    }
    const auto resultId = parsed.value(QStringLiteral("--result"));
    const auto text = parsed.value(QStringLiteral("--text"));
    if (resultId.has_value() == text.has_value()) {
        throw UsageError(QStringLiteral("нужен ровно один из --result ID и --text NAME"));
    }
    if (!parsed.operands.isEmpty()) {
        throw UsageError(QStringLiteral("лишние аргументы: ") + parsed.operands.join(u' '));
    }
    bool numeric = true;
    // When --result is absent, numeric stays true and id is 0, so only a --result value that is
    // given and is not a number fails here.
    const int id = resultId ? resultId->toInt(&numeric) : 0;
    if (!numeric) {
        throw UsageError(QStringLiteral("номер результата должен быть числом: ") + *resultId);
    }

    store::Store store(store::Settings::fromEnvironment());
    Session session;
    // The session's output names come from the absolute save path. exportResult uses them for row
    // files, and session.outputBase is used for the per-table CSV names below.
    applyOutputNames(session, deriveOutputNames(QFileInfo(save).absoluteFilePath()));
    QVector<Result> results;
    if (resultId) {
        results << browse::resultById(store, id);
    } else {
        browse::ResultsBrowser browser(store, session);
        // chooseText returning 0 means the text is unknown. Otherwise the text's results are read
        // from session.browsedResults, which may still be empty.
        if (browser.chooseText(*text) == 0) {
            throw Error(QStringLiteral("нет обработанного текста ") + *text);
        }
        results = session.browsedResults;
        if (results.isEmpty()) {
            throw Error(QStringLiteral("для текста ") + *text +
                        QStringLiteral(" нет зарегистрированных результатов"));
        }
    }
    // Graph formats return here, so the rows and csv loop below never runs for them.
    if (graphFormat) {
        return exportGraph(store, *graphFormat, QFileInfo(save).absoluteFilePath(), results,
                           choice);
    }
    QuietSink sink;
    for (const Result& r : results) {
        if (!csv) {
            // In rows mode, each result is passed to exportResult with the session's output names,
            // and whatever it returns is printed. No table check is made in this mode.
            printLine(browse::exportResult(store, session, r, sink));
            continue;
        }
        // One result goes to PATH itself; every result of a text to PATH
        // without its extension + "_" + the table name + ".csv".
        const QString table = r.name.trimmed();
        // A single result goes to the absolute save path. For a text, e.g. outputBase "/tmp/r" and
        // table "words_3", the file is "/tmp/r_words_3.csv".
        const QString file =
            resultId ? QFileInfo(save).absoluteFilePath()
                     : session.outputBase + QLatin1Char('_') + table + QStringLiteral(".csv");
        // Each table is checked just before it is written. A missing table stops the loop, and
        // files already written for earlier results stay on disk.
        if (!store.tableExists(table)) {
            throw Error(QStringLiteral("Таблица недоступна! (") + table + QLatin1Char(')'));
        }
        store::exportCsv(store, table, file, &sink);
        printLine(file);
    }
    return 0;
}

}  // namespace

const BatchCommand exportCommand = {
    "export",
    "[--format rows|csv|graphml|gexf [--top N] [--by MEASURE] [--min-fxy F]] --save PATH "
    "(--result ID | --text NAME)",
    "\"Создать файл\" режима \"Результаты\": записывает результат с номером ID или каждый "
    "результат обработанного текста NAME в файл его вида, названный по пути сохранения PATH "
    "так же, как в программе (например, PATH без расширения + \"_all.wrd\" для словника), "
    "байт в байт как кнопка. С --format csv таблица результата пишется в формате CSV "
    "(RFC 4180): строка имен столбцов, затем строки таблицы; UTF-8, десятичная точка, "
    "кавычки удваиваются, хвостовые пробелы слов не пишутся; результат ID - в файл PATH, "
    "результаты текста - в файлы PATH без расширения + \"_\" + имя таблицы + \".csv\". "
    "С --format graphml или gexf записывается сеть слов текста (результат вида \"Пары "
    "слов\" или \"Сеть\") в файл GraphML или GEXF 1.3: PATH без расширения + \".graphml\" "
    "или \".gexf\": по умолчанию вся сеть, а с --top, --by или --min-fxy - сильнейшие пары, "
    "выбранные так же, как на картине сети: первые N пар (по умолчанию 150, 0 - все) по мере "
    "MEASURE (logdice по умолчанию, mi, t, ll, jaccard, fxy, weight) среди пар, встреченных "
    "не менее чем в F предложениях (по умолчанию 3). Имена записанных файлов выводятся на "
    "стандартный вывод.",
    &runExport};

}  // namespace quillon::batch
