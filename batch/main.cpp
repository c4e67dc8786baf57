// quillon-batch: Quillon's commands without the window. It links the cores,
// and the charts' drawing (plots/Charts.h) for "plot" only, never the shell,
// a panel or a message box: that command alone starts a QApplication (on
// the offscreen platform when there is no display); every other command
// runs on a QCoreApplication. "letters" and "combination"
// write the letters files and touch no database; "analyse" stores its results
// in the program's database (the same setting as the program:
// QUILLON_DATABASE, the settings file, the embedded default) and, with
// --user, files the texts for that account (no password: whoever may open
// the database may file texts).
//
//   quillon-batch COMMAND [ARGUMENTS]
//   quillon-batch --help | COMMAND --help
//
// Exit codes: 0 done, 1 a command failed (unreadable text, unwritable file,
// missing library, database error), 2 bad arguments, 130 stopped by Ctrl+C.

#include <QApplication>
#include <QCoreApplication>
#include <cstring>
#include <exception>
#include <memory>

#include "BatchCommand.h"
#include "core/QtTranslations.h"
#include "store/Store.h"

using namespace quillon;
using namespace quillon::batch;

namespace {

// Every command of the tool, in the order the help lists them.
const BatchCommand* const kCommands[] = {
    &lettersCommand,    &combinationCommand, &analyseCommand,      &uniteCommand,
    &propertiesCommand, &searchCommand,      &migrateCommand,      &resultsCommand,
    &exportCommand,     &plotCommand,        &collocationsCommand, &kwicCommand,
    &ngramsCommand,     &keywordsCommand,    &dispersionCommand,   &queueCommand,
};

QString usageOf(const BatchCommand& c) {
    return QStringLiteral("  quillon-batch ") + QString::fromUtf8(c.name) + QLatin1Char(' ') +
           QString::fromUtf8(c.synopsis);
}

void printHelp() {
    printLine(QStringLiteral("Команды Quillon без окна программы.\n\nИспользование:"));
    for (const BatchCommand* c : kCommands)
        printLine(usageOf(*c));
    printLine(QStringLiteral("  quillon-batch КОМАНДА --help\n"));
    for (const BatchCommand* c : kCommands)
        printLine(QString::fromUtf8(c->name) + QStringLiteral(": ") +
                  QString::fromUtf8(c->description));
    printLine(QStringLiteral(
        "\nКоды завершения: 0 - готово, 1 - ошибка выполнения, 2 - неверные аргументы, "
        "130 - прервано (Ctrl+C)."));
}

// Charts need a QApplication; without a display it draws offscreen.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "plot") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
            qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillon-batch"));
    installQtTranslations(*app);  // Qt's error texts (database drivers) in Russian
    QStringList args = QCoreApplication::arguments().mid(1);
    const auto isHelp = [](const QString& a) {
        return a == QLatin1String("--help") || a == QLatin1String("-h");
    };
    if (args.isEmpty()) {
        printError(
            QStringLiteral("quillon-batch: не указана команда (справка: quillon-batch --help)"));
        return 2;
    }
    if (isHelp(args[0])) {
        printHelp();
        return 0;
    }
    const QString name = args.takeFirst();
    const BatchCommand* command = nullptr;
    for (const BatchCommand* c : kCommands)
        if (name == QLatin1String(c->name))
            command = c;
    if (!command) {
        printError(QStringLiteral("quillon-batch: неизвестная команда ") + name +
                   QStringLiteral(" (справка: quillon-batch --help)"));
        return 2;
    }
    if (!args.isEmpty() && isHelp(args[0])) {
        printLine(QStringLiteral("Использование:\n") + usageOf(*command) + QLatin1Char('\n'));
        printLine(QString::fromUtf8(command->description));
        return 0;
    }
    installInterruptHandler();
    // A wait for another process's lock is told on the terminal, whatever
    // the command.
    store::Store::setDefaultWaitNotice([](const QString& line) { printError(line); });
    // Ctrl+C also gives up a wait for that lock.
    store::Store::setDefaultWaitCancelled(&interrupted);
    try {
        return command->run(args);
    } catch (const Cancelled&) {
        printError(QStringLiteral("quillon-batch ") + name + QStringLiteral(": ") +
                   cancelledText());
        return kInterruptedExit;
    } catch (const UsageError& e) {
        printError(QStringLiteral("quillon-batch ") + name + QStringLiteral(": ") + e.message());
        printError(QStringLiteral("Использование:\n") + usageOf(*command));
        return 2;
    } catch (const Error& e) {
        printError(QStringLiteral("quillon-batch ") + name + QStringLiteral(": ") + e.message());
        return 1;
    } catch (const std::exception& e) {
        printError(QStringLiteral("quillon-batch ") + name + QStringLiteral(": ") +
                   QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
