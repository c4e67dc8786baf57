// quillon-batch unite: the union of two registered results as the operations
// dialog builds it, registers it and writes it with "Вывод в файл".

#include <QDir>
#include <QFileInfo>

#include "BatchCommand.h"
#include "core/OutputNames.h"
#include "operations/Unions.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace quillon::batch {

namespace {

// The operation flags take no value, so they are pulled out before parseArgs sees the arguments.
// Everything else, including --save and its value, passes into rest in its original order.
int runUnite(const QStringList& args) {
    // The operation is chosen by one flag without a value.
    const std::pair<const char*, unions::Operation> flags[] = {
        {"--words", unions::Operation::Words},
        {"--pos", unions::Operation::WordsWithTypes},
        {"--sentences", unions::Operation::Sentences},
    };
    std::optional<unions::Operation> op;
    QStringList rest;
    for (const QString& a : args) {
        bool flag = false;
        for (const auto& [name, operation] : flags) {
            if (a == QLatin1String(name)) {
                // Repeating the same flag is accepted, but two different flags are a usage error:
                // --words --words gives Words, while --words --pos throws.
                if (op && *op != operation) {
                    throw UsageError(QStringLiteral("укажите одну операцию"));
                }
                op = operation;
                flag = true;
            }
        }
        if (!flag) {
            rest << a;
        }
    }
    const ParsedArgs parsed = parseArgs(rest, {QStringLiteral("--save")});
    const QString save = saveOption(parsed);
    if (!op) {
        throw UsageError(QStringLiteral("не указана операция (--words, --pos или --sentences)"));
    }
    if (parsed.operands.size() != 2) {
        throw UsageError(QStringLiteral("нужны номера двух результатов"));
    }
    // Both ids are read from the operands before the store is opened, so a failure in reading them
    // happens before any database connection.
    const int firstId = resultIdOf(parsed.operands[0]);
    const int secondId = resultIdOf(parsed.operands[1]);

    store::Store store(store::Settings::fromEnvironment());
    Result first = registeredResult(store, firstId);
    Result second = registeredResult(store, secondId);
    // Operands of the dialog carry no text id.
    first.textId = -1;
    second.textId = -1;
    TerminalSink sink;
    const unions::UnionOutcome out = unions::unite(store, *op, first, second, sink);
    // A refused union throws the fixed refusal text, so nothing is printed or written and the exit
    // code is 1.
    if (out.refused) {
        throw Error(unions::kRefusal);
    }
    // registered tells a newly registered union table from one that was already registered and has
    // now been refilled; rows is the count that unite reports.
    printLine(
        QStringLiteral("Объединение ") + out.table + QStringLiteral(" (результат ") +
        QString::number(out.resultId) +
        (out.registered ? QStringLiteral(", зарегистрирован") : QStringLiteral(", обновлен")) +
        QStringLiteral("), записей: ") + QString::number(out.rows));

    const OutputNames names = deriveOutputNames(QFileInfo(save).absoluteFilePath());
    // The file name is built from the save path derived from PATH plus the union's table name, so
    // the same PATH and table always give the same file.
    const QString file = unions::unionFilePath(names.savePath, out.table);
    // writeUnion writes the freshly filled table with numbered lines and reports through the same
    // sink as unite.
    unions::writeUnion(store, *op, out.table, file, unions::LineStyle::Numbered, sink);
    printLine(QDir::toNativeSeparators(file));
    printLine(unions::kFileCreated);
    return 0;
}

}  // namespace

const BatchCommand uniteCommand = {
    "unite", "--save PATH (--words | --pos | --sentences) ID1 ID2",
    "Объединение двух зарегистрированных результатов, как в окне \"Операции над "
    "результатами обработки\": --words - словники по словам, --pos - словники с учетом "
    "частей речи, --sentences - списки предложений. Таблица объединения заполняется "
    "заново, регистрируется (если она еще не зарегистрирована) и записывается в файл, "
    "как кнопкой \"Вывод в файл\": имя файла строится из пути PATH, имени таблицы и "
    "\".unn\".",
    &runUnite};

}  // namespace quillon::batch
