// quillon-batch letters: the letter frequencies and the positional statistics
// of a text, written to letters files 1 and 2 as the Statistics menu writes
// them.

#include "BatchCommand.h"
#include "core/LibraryBinding.h"
#include "letters/LettersCommands.h"
#include "letters/PositionalFrequency.h"

namespace quillon::batch {

namespace {

// Runs the letters command on one text file. The --save path and the encoding option give a
// session whose lettersFile holds both output names. The letter frequencies are written first and
// the positional statistics second, and each file name is printed once its step returns. Returns
// 0; every problem leaves as an exception.
int runLetters(const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args, {QStringLiteral("--save"), QStringLiteral("--encoding")});
    const QString save = saveOption(parsed);
    if (parsed.operands.size() != 1)
        throw UsageError(QStringLiteral("нужен ровно один файл текста"));
    Session session = sessionFor(parsed.operands[0], save, encodingOption(parsed));

    const LibraryBinding& library = usableLibrary();
    warnLibraryProblems(library);

    letters::TextAreas areas;
    TerminalSink sink;
    letters::LettersCommands commands(session, library.api(), areas, sink);
    commands.letterFrequency();
    // Notices that letterFrequency left in areas are printed as errors, but they do not stop the
    // command, and the positional step still runs.
    for (const QString& notice : areas.notices)
        printError(notice);
    printLine(QStringLiteral("Результаты сохранены в файл: ") + session.lettersFile[0]);
    // At this point file 1 is already written. A text with no Russian letter makes the positional
    // step throw NoLettersError, which becomes an Error naming file 2 as not written.
    try {
        commands.positionalFrequency();
    } catch (const letters::NoLettersError&) {
        throw Error(QStringLiteral("в тексте нет ни одной русской буквы: средняя длина слова "
                                   "не определена, файл ") +
                    session.lettersFile[1] + QStringLiteral(" не записан"));
    }
    printLine(QStringLiteral("Результаты сохранены в файл: ") + session.lettersFile[1]);
    return 0;
}

}  // namespace

const BatchCommand lettersCommand = {
    "letters", "--save PATH [--encoding ENC] TEXT",
    "Частоты букв и частоты букв по позициям текста TEXT (UTF-8, Windows-1251, KOI8-R или CP866: "
    "кодировка определяется сама, --encoding задает ее). Файлы имен "
    "PATH без расширения + \"_1.frq\" и \"_2.frq\" записываются так же, как их "
    "записывают пункты меню \"Статистика\" программы.",
    &runLetters};

}  // namespace quillon::batch
