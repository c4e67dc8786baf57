// quillon-batch migrate: the program's database copied whole to an empty
// one, typically the embedded file to a PostgreSQL server.
#include "BatchCommand.h"
#include "store/Migration.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace quillon::batch {
namespace {

// Copies the database named by the environment into the one given by --to. Each line that migrate
// reports is printed, and the count of copied tables comes last. Returns 0; every problem leaves
// as an exception.
int runMigrate(const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--to")});
    const auto to = parsed.value(QStringLiteral("--to"));
    if (!to) {
        throw UsageError(QStringLiteral("не указана база назначения (--to URL)"));
    }
    // Every operand is refused; the command takes only the --to option.
    if (!parsed.operands.isEmpty()) {
        throw UsageError(QStringLiteral("лишние аргументы: ") + parsed.operands.join(u' '));
    }
    const store::Settings targetSettings = store::Settings::parse(*to);
    // A password written inside the URL is refused outright rather than used, since the command
    // line is visible to other users. It must come from the password file or password_file
    // instead.
    if (!targetSettings.password.isEmpty()) {
        throw UsageError(QStringLiteral(
            "пароль в адресе виден другим пользователям в списке процессов; укажите его в "
            "файле паролей (~/.pgpass, PGPASSFILE) или ключом password_file"));
    }
    const store::Settings sourceSettings = store::Settings::fromEnvironment();
    // Source and target count as the same database only when their describe() texts are equal.
    // That one comparison is all that keeps a database from being copied onto itself.
    if (sourceSettings.describe() == targetSettings.describe()) {
        throw UsageError(QStringLiteral("база назначения совпадает с текущей"));
    }
    store::Store source(sourceSettings);
    store::Store target(targetSettings);
    printLine(QStringLiteral("Перенос из %1 в %2")
                  .arg(sourceSettings.describe(), targetSettings.describe()));
    // Ctrl+C stops it after the table being copied; the target's one
    // transaction is rolled back, so it stays empty.
    const int tables = store::migrate(source, target, [](const QString& line) {
        printLine(line);
        // interrupted() is checked only after each reported line, so Ctrl+C takes effect at the
        // next line. Cancelled then leaves migrate, and the command ends without printing the
        // table count.
        if (interrupted()) {
            throw Cancelled();
        }
    });
    printLine(QStringLiteral("Перенесено таблиц: %1").arg(tables));
    return 0;
}

}  // namespace

const BatchCommand migrateCommand = {
    "migrate", "--to URL",
    "Переносит базу данных программы (учетные записи, тексты, разделы, подшивки, "
    "реестр результатов и все зарегистрированные таблицы результатов) в пустую базу "
    "URL (файл SQLite или postgresql://...) с теми же номерами, именами и строками. "
    "База, в которой уже есть таблицы программы, не принимается. Пароль сервера "
    "берется из файла паролей (~/.pgpass, PGPASSFILE) или ключа password_file, "
    "не из адреса.",
    &runMigrate};

}  // namespace quillon::batch
