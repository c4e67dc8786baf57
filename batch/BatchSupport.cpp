/*
 * Shared helpers for the batch commands: argument parsing, session setup, lookups that turn bad
 * input into UsageError or Error, output to stdout and stderr in the local 8-bit encoding, the
 * Ctrl+C flag and the redrawn progress line. The SIGINT handler only sets a flag; interrupted()
 * reads it, and the sinks and commands poll it between units. parseArgs appends to the options and
 * values lists together, so ParsedArgs::value can read a value at the same index as its option
 * name.
 */
#include <signal.h>  // sigaction
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>

#include "BatchCommand.h"
#include "core/OutputNames.h"
#include "core/SystemErrors.h"
#include "core/TextChoice.h"
#include "core/TextFile.h"
#include "store/TextRegistry.h"

namespace quillon::batch {

namespace {
// volatile sig_atomic_t is the type a signal handler may write and the program may then read.
volatile std::sig_atomic_t interruptFlag = 0;

extern "C" void onInterrupt(int) {
    interruptFlag = 1;
}
}  // namespace

void installInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default disposition after the first delivery, so the second SIGINT
    // ends the process.
    action.sa_flags = SA_RESETHAND;  // a second Ctrl+C ends the process
    sigaction(SIGINT, &action, nullptr);
}

bool interrupted() {
    return interruptFlag != 0;
}

std::optional<QString> ParsedArgs::value(const QString& option) const {
    // The last occurrence wins: "--save a --save b" gives "b".
    const qsizetype i = options.lastIndexOf(option);
    if (i < 0)
        return std::nullopt;
    return values[i];
}

ParsedArgs parseArgs(const QStringList& args, const QStringList& knownOptions,
                     const QStringList& knownFlags) {
    ParsedArgs parsed;
    bool operandsOnly = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // After a bare "--", every argument is an operand, even one starting with "--"; "-x" is
        // always an operand.
        if (operandsOnly || !a.startsWith(QLatin1String("--"))) {
            parsed.operands << a;
        } else if (a == QLatin1String("--")) {
            operandsOnly = true;
        } else {
            QString name = a, value;
            // The split is at the first '=': "--save=out.txt" gives "--save" and "out.txt";
            // "--save=" gives an empty value, which is rejected below.
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            if (eq > 0) {
                name = a.left(eq);
                value = a.mid(eq + 1);
            }
            if (knownFlags.contains(name)) {
                // Any '=' makes it an error, even "--flag=" with nothing after it.
                if (eq >= 0)
                    throw UsageError(QStringLiteral("параметр ") + name +
                                     QStringLiteral(" не принимает значения"));
                parsed.flags << name;
                continue;
            }
            if (!knownOptions.contains(name))
                throw UsageError(QStringLiteral("неизвестный параметр ") + name);
            if (eq < 0) {
                if (i + 1 >= args.size())
                    throw UsageError(QStringLiteral("после ") + name +
                                     QStringLiteral(" нужно значение"));
                // The next argument is taken as the value whatever it looks like: in "--save --x",
                // "--x" becomes the path.
                value = args[++i];
            }
            if (value.isEmpty())
                throw UsageError(QStringLiteral("пустое значение параметра ") + name);
            parsed.options << name;
            parsed.values << value;
        }
    }
    return parsed;
}

Session sessionFor(const QString& textFile, const QString& savePath, TextEncoding encoding) {
    Session session;
    chooseTextFile(session, textFile, encoding);
    // The encoding is known only after chooseTextFile has read the file or decided it.
    if (session.textEncoding != TextEncoding::Windows1251)
        printError(QStringLiteral("Кодировка текста ") + session.textFileName +
                   QStringLiteral(": ") + encodingName(session.textEncoding));
    // A relative save path is resolved against the current directory before the output names are
    // derived.
    applyOutputNames(session, deriveOutputNames(QFileInfo(savePath).absoluteFilePath()));
    return session;
}

TextEncoding encodingOption(const ParsedArgs& parsed) {
    const auto name = parsed.value(QStringLiteral("--encoding"));
    if (!name)
        return TextEncoding::Detect;
    const auto encoding = encodingFromName(*name);
    if (!encoding)
        throw UsageError(QStringLiteral("неизвестная кодировка ") + *name +
                         QStringLiteral(" (допустимы utf-8, windows-1251, koi8-r, cp866, auto)"));
    return *encoding;
}

int resultIdOf(const QString& operand) {
    bool ok = false;
    const int id = operand.toInt(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("номер результата должен быть целым числом: ") + operand);
    return id;
}

Result registeredResult(store::Store& store, int id) {
    const auto found = store::findResult(store, id);
    if (!found)
        throw Error(QStringLiteral("нет результата с номером ") + QString::number(id));
    return *found;
}

QString writeLockLine() {
    const store::Store::WriteLockTimes times = store::Store::writeLockTimes();
    // The times are divided by 1e9 to show seconds with one decimal: 1500000000 shows as 1.5.
    return QStringLiteral(
               "Запись в базу: ожидание блокировки записи %1 с, запись под ней %2 с "
               "(сумма по потокам)")
        .arg(times.waited / 1e9, 0, 'f', 1)
        .arg(times.held / 1e9, 0, 'f', 1);
}

// Whether stderr is a terminal is decided once, when the object is constructed.
ProgressLine::ProgressLine() : terminal_(isatty(fileno(stderr)) == 1) {}

void ProgressLine::draw(const QString& text) {
    if (!terminal_) {
        return;
    }
    // \r returns to the line start and ESC[K erases the rest, so a shorter text leaves no tail of
    // the previous one.
    std::fputs((QLatin1Char('\r') + text + QStringLiteral("\x1b[K")).toLocal8Bit().constData(),
               stderr);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressLine::clear() {
    // Writes only after a draw, so nothing reaches a non-terminal stderr or a line never drawn.
    if (drawn_) {
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }
}

QString timeLeftText(qint64 elapsedMs, qint64 finished, qint64 remaining) {
    if (remaining <= 0) {
        return QStringLiteral("0:00");
    }
    if (finished <= 0) {
        return QStringLiteral("--:--");
    }
    // The average time per finished unit, times the remaining units: 30000 ms, 3 finished, 5
    // remaining gives 50 s, "0:50"; 125 s gives "2:05".
    const qint64 seconds = elapsedMs * remaining / finished / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void printLine(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    // stdout is flushed per line so the output appears promptly when it goes to a pipe.
    std::fflush(stdout);
}

void printError(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

QString saveOption(const ParsedArgs& parsed) {
    const auto save = parsed.value(QStringLiteral("--save"));
    if (!save)
        throw UsageError(QStringLiteral("не указан путь для сохранения (--save PATH)"));
    return *save;
}

const LibraryBinding& usableLibrary() {
    const LibraryBinding& library = LibraryBinding::process();
    if (!library.usable())
        throw Error(QStringLiteral("библиотека Lexavar недоступна: ") +
                    library.problems().join(QLatin1Char(' ')));
    return library;
}

const LibraryBinding& usableDictionary() {
    // Checking the library first means an unusable library reports its own problems, not the
    // dictionary's.
    const LibraryBinding& library = usableLibrary();
    if (!library.dictionaryUsable())
        throw Error(library.dictionaryProblem());
    return library;
}

void warnLibraryProblems(const LibraryBinding& library) {
    for (const QString& problem : library.problems())
        printError(QStringLiteral("предупреждение: ") + problem);
}

}  // namespace quillon::batch
