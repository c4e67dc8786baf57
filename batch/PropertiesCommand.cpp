// quillon-batch properties: what the properties dialog shows for a result.

#include "BatchCommand.h"
#include "operations/Properties.h"
#include "operations/Unions.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace quillon::batch {

namespace {

// Prints a stored result's properties: the type name, the source text and the last processing
// date, then its categories and history, one per line. It takes exactly one operand, the result
// id.
int runProperties(const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {});
    if (parsed.operands.size() != 1) {
        throw UsageError(QStringLiteral("нужен номер одного результата"));
    }
    const int id = resultIdOf(parsed.operands[0]);
    store::Store store(store::Settings::fromEnvironment());
    properties::Properties p;
    try {
        // Any Error from looking up the registered result or describing it is rethrown with
        // kTableUnavailable and a space in front, keeping the original message.
        p = properties::describe(store, id, registeredResult(store, id).typeId);
    } catch (const Error& e) {
        throw Error(unions::kTableUnavailable + QLatin1Char(' ') + e.message());
    }
    printLine(QStringLiteral("Тип результата: ") + properties::TypeName(p.typeId));
    printLine(QStringLiteral("Исходный текст: ") + p.textName);
    printLine(QStringLiteral("Дата последней обработки: ") + p.processedDate);
    printLine(QStringLiteral("Разделы:"));
    // The Разделы and История headers are printed even when their lists are empty, leaving just
    // the header line.
    for (const QString& category : p.categories) {
        printLine(category);
    }
    printLine(QStringLiteral("История:"));
    for (const QString& line : p.history) {
        printLine(line);
    }
    return 0;
}

}  // namespace

const BatchCommand propertiesCommand = {
    "properties", "ID",
    "Свойства результата с номером ID, как в окне \"Свойства результата\": тип, исходный "
    "текст, дата последней обработки и разделы результата, полученного из текста, "
    "и строки истории (для объединения - результаты, из которых оно получено).",
    &runProperties};

}  // namespace quillon::batch
