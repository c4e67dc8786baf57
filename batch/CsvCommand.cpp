// quillon-batch export --format csv: one result table of the program's
// database as a CSV file (store/CsvExport.h), for spreadsheets and R.

#include <QVariantList>

#include "BatchCommand.h"
#include "store/CsvExport.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace quillon::batch {

namespace {

int runExport(const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args, {QStringLiteral("--save"), QStringLiteral("--format"),
                         QStringLiteral("--result"), QStringLiteral("--table")});
    // Everything comes through options, so any operand is a usage error.
    if (!parsed.operands.isEmpty())
        throw UsageError(QStringLiteral("лишние аргументы: ") + parsed.operands.join(u' '));
    // --save is read directly here, not through saveOption, and its absence gives this command's
    // own message.
    const auto save = parsed.value(QStringLiteral("--save"));
    if (!save)
        throw UsageError(QStringLiteral("не указан файл для сохранения (--save PATH)"));
    // A missing --format becomes an empty string, which fails the same check as a wrong value.
    // Only exactly "csv" passes.
    const QString format = parsed.value(QStringLiteral("--format")).value_or(QString());
    if (format != QLatin1String("csv"))
        throw UsageError(QStringLiteral("нужен --format csv"));
    const auto result = parsed.value(QStringLiteral("--result"));
    const auto table = parsed.value(QStringLiteral("--table"));
    // has_value() is equal on both sides exactly when both or neither of --result and --table are
    // given; both cases are rejected.
    if (result.has_value() == table.has_value())
        throw UsageError(QStringLiteral("нужен ровно один из --result ID и --table NAME"));

    store::Store store(store::Settings::fromEnvironment());
    QString name;
    if (result) {
        bool ok = false;
        const int id = result->toInt(&ok);
        if (!ok)
            throw UsageError(QStringLiteral("--result: нужен номер результата"));
        // The Results table is checked first, so a database without it gets a clear error instead
        // of a failed query.
        if (!store.tableExists(store::schema::kResults))
            throw Error(QStringLiteral("в базе данных нет результатов"));
        // The stored name is trimmed before use. An empty name is treated as "no such result".
        name =
            store.queryText(QStringLiteral("SELECT name FROM Results WHERE id=?"), {id}).trimmed();
        if (name.isEmpty())
            throw Error(QStringLiteral("нет результата ") + *result);
    } else {
        name = table->trimmed();
    }
    // Both branches end at this check, so a name given with --table is verified in the same way as
    // one looked up by id.
    if (!store.tableExists(name))
        throw Error(QStringLiteral("Таблица недоступна! (") + name + QLatin1Char(')'));
    // exportCsv returns the number of rows written, and that count is echoed in the summary line.
    const qint64 rows = store::exportCsv(store, name, *save);
    printLine(QStringLiteral("Таблица %1, строк: %2, сохранена в файл: %3")
                  .arg(name)
                  .arg(rows)
                  .arg(*save));
    return 0;
}

}  // namespace

const BatchCommand exportCommand = {
    "export", "--format csv --save FILE (--result ID | --table NAME)",
    "Таблица результата (номер ID в Results или имя NAME) в файл FILE в формате CSV "
    "(RFC 4180): строка имен столбцов, затем строки таблицы; UTF-8, десятичная точка, "
    "кавычки удваиваются, хвостовые пробелы слов не пишутся. База данных та же, что у "
    "программы.",
    &runExport};

}  // namespace quillon::batch
