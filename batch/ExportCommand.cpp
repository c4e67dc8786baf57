// quillon-batch export: "Создать файл" of the Results mode for one result or
// for every result of a text.

#include <QFileInfo>

#include "BatchCommand.h"
#include "browse/ResultExport.h"
#include "browse/ResultsBrowser.h"
#include "core/OutputNames.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace quillon::batch {

namespace {

int runExport(const QStringList& args) {
    const ParsedArgs parsed = parseArgs(
        args, {QStringLiteral("--save"), QStringLiteral("--result"), QStringLiteral("--text")});
    const auto save = parsed.value(QStringLiteral("--save"));
    if (!save) {
        throw UsageError(QStringLiteral("не указан путь для сохранения (--save PATH)"));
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
    applyOutputNames(session, deriveOutputNames(QFileInfo(*save).absoluteFilePath()));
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
    NullSink sink;
    for (const Result& r : results) {
        printLine(browse::exportResult(store, session, r, sink));
    }
    return 0;
}

}  // namespace

const BatchCommand exportCommand = {
    "export", "--save PATH (--result ID | --text NAME)",
    "\"Создать файл\" режима \"Результаты\": записывает результат с номером ID или каждый "
    "результат обработанного текста NAME в файл его вида, названный по пути сохранения PATH "
    "так же, как в программе (например, PATH без расширения + \"_all.wrd\" для словника), "
    "байт в байт как кнопка. Имена записанных файлов выводятся на стандартный вывод.",
    &runExport};

}  // namespace quillon::batch
