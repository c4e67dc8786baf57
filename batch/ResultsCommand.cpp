// quillon-batch results: the results registered for a text, as the Results
// mode lists them after a click on the text.

#include "BatchCommand.h"
#include "results/ResultKinds.h"
#include "results/ResultsBrowser.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace quillon::batch {

namespace {

int runResults(const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {});
    // Zero names, or more than one, is a UsageError, which main turns into exit code 2.
    if (parsed.operands.size() != 1) {
        throw UsageError(QStringLiteral("нужно одно имя текста"));
    }
    store::Store store(store::Settings::fromEnvironment());
    Session session;
    browse::ResultsBrowser browser(store, session);
    // chooseText fills session.browsedResults the way the Results mode does. A return of 0 means
    // no analysed text has that name, and the command ends with an Error (exit code 1).
    if (browser.chooseText(parsed.operands[0]) == 0) {
        throw Error(QStringLiteral("нет обработанного текста ") + parsed.operands[0]);
    }
    for (const Result& r : session.browsedResults) {
        // Each result gets one tab-separated line: id, table name trimmed of surrounding spaces,
        // kind code, then the kind's name from browse::TypeName.
        printLine(QString::number(r.id) + QLatin1Char('\t') + r.name.trimmed() + QLatin1Char('\t') +
                  QString::number(r.typeId) + QLatin1Char('\t') + browse::TypeName(r.typeId));
    }
    return 0;
}

}  // namespace

const BatchCommand resultsCommand = {
    "results", "TEXT_NAME",
    "Результаты, зарегистрированные для обработанного текста TEXT_NAME (имя файла текста, "
    "как в списке обработанных текстов режима \"Результаты\"): по строке на результат - "
    "номер, имя таблицы, код и название вида результата, через табуляцию.",
    &runResults};

}  // namespace quillon::batch
