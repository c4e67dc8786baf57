// quillon-batch export: "Создать файл" of the Results mode for one result or
// for every result of a text, as row lines (the default) or as CSV
// (store/CsvExport.h) for spreadsheets and R.

#include <QDir>
#include <QFileInfo>

#include "BatchCommand.h"
#include "core/OutputNames.h"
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
// without its extension + ".graphml" / ".gexf".
int exportGraph(store::Store& store, graph::Format format, const QString& save,
                const QVector<Result>& results) {
    int textId = 0;
    for (const Result& r : results) {
        if (r.typeId == store::KindPares || r.typeId == store::KindNetwork) {
            textId = r.textId;
        }
    }
    if (textId <= 0) {
        throw Error(
            QStringLiteral("сеть слов можно записать только из результата вида "
                           "\"Пары слов\" или \"Сеть\" обработанного текста"));
    }
    const QFileInfo info(save);
    const QString path = info.dir().filePath(info.completeBaseName()) + graph::fileSuffix(format);
    const QuietSink stop{};
    graph::writeFile(graph::load(store, textId, &stop), format, path);
    printLine(path);
    return 0;
}

int runExport(const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args, {QStringLiteral("--save"), QStringLiteral("--result"),
                         QStringLiteral("--text"), QStringLiteral("--format")});
    const QString save = saveOption(parsed);
    const QString format =
        parsed.value(QStringLiteral("--format")).value_or(QStringLiteral("rows"));
    const bool csv = format == QLatin1String("csv");
    const std::optional<graph::Format> graphFormat = graph::formatNamed(format);
    if (!csv && !graphFormat && format != QLatin1String("rows")) {
        throw UsageError(QStringLiteral("неизвестный формат: ") + format +
                         QStringLiteral(" (нужен rows, csv, graphml или gexf)"));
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
    const int id = resultId ? resultId->toInt(&numeric) : 0;
    if (!numeric) {
        throw UsageError(QStringLiteral("номер результата должен быть числом: ") + *resultId);
    }

    store::Store store(store::Settings::fromEnvironment());
    Session session;
    applyOutputNames(session, deriveOutputNames(QFileInfo(save).absoluteFilePath()));
    QVector<Result> results;
    if (resultId) {
        results << browse::resultById(store, id);
    } else {
        browse::ResultsBrowser browser(store, session);
        if (browser.chooseText(*text) == 0) {
            throw Error(QStringLiteral("нет обработанного текста ") + *text);
        }
        results = session.browsedResults;
        if (results.isEmpty()) {
            throw Error(QStringLiteral("для текста ") + *text +
                        QStringLiteral(" нет зарегистрированных результатов"));
        }
    }
    if (graphFormat) {
        return exportGraph(store, *graphFormat, QFileInfo(save).absoluteFilePath(), results);
    }
    QuietSink sink;
    for (const Result& r : results) {
        if (!csv) {
            printLine(browse::exportResult(store, session, r, sink));
            continue;
        }
        // One result goes to PATH itself; every result of a text to PATH
        // without its extension + "_" + the table name + ".csv".
        const QString table = r.name.trimmed();
        const QString file =
            resultId ? QFileInfo(save).absoluteFilePath()
                     : session.outputBase + QLatin1Char('_') + table + QStringLiteral(".csv");
        if (!store.tableExists(table)) {
            throw Error(QStringLiteral("Таблица недоступна! (") + table + QLatin1Char(')'));
        }
        store::exportCsv(store, table, file);
        printLine(file);
    }
    return 0;
}

}  // namespace

const BatchCommand exportCommand = {
    "export", "[--format rows|csv|graphml|gexf] --save PATH (--result ID | --text NAME)",
    "\"Создать файл\" режима \"Результаты\": записывает результат с номером ID или каждый "
    "результат обработанного текста NAME в файл его вида, названный по пути сохранения PATH "
    "так же, как в программе (например, PATH без расширения + \"_all.wrd\" для словника), "
    "байт в байт как кнопка. С --format csv таблица результата пишется в формате CSV "
    "(RFC 4180): строка имен столбцов, затем строки таблицы; UTF-8, десятичная точка, "
    "кавычки удваиваются, хвостовые пробелы слов не пишутся; результат ID - в файл PATH, "
    "результаты текста - в файлы PATH без расширения + \"_\" + имя таблицы + \".csv\". "
    "С --format graphml или gexf записывается сеть слов текста (результат вида \"Пары "
    "слов\" или \"Сеть\") в файл GraphML или GEXF 1.3: PATH без расширения + \".graphml\" "
    "или \".gexf\". Имена записанных файлов выводятся на стандартный вывод.",
    &runExport};

}  // namespace quillon::batch
