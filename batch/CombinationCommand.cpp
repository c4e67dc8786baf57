// quillon-batch combination: one combination search after another in a text,
// written to letters file 3 as the combination field of the Statistics mode
// writes it.

#include "BatchCommand.h"
#include "core/LexavarApi.h"
#include "letters/CombinationSearch.h"
#include "letters/LettersCommands.h"

namespace quillon::batch {

namespace {

int runCombination(const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args, {QStringLiteral("--save"), QStringLiteral("--encoding")});
    const QString save = saveOption(parsed);
    // The first operand is the text file and every later operand is a search string. At least one
    // string is required.
    if (parsed.operands.size() < 2)
        throw UsageError(QStringLiteral("нужны файл текста и хотя бы одна строка для поиска"));
    const QStringList strings = parsed.operands.mid(1);
    // Every string is checked before the session is opened, so one bad string stops the run before
    // anything is read or written.
    for (const QString& s : strings)
        if (const QString problem = letters::searchStringProblem(s); !problem.isEmpty())
            throw UsageError(problem);
    Session session = sessionFor(parsed.operands[0], save, encodingOption(parsed));

    letters::TextAreas areas;
    TerminalSink sink;
    const LexavarApi noLibrary;  // the search needs no dictionary
    letters::LettersCommands commands(session, noLibrary, areas, sink);
    // The searches run in argument order over the same areas. Their lines pile up in areas.output
    // and are printed together once all searches finish.
    for (const QString& s : strings)
        commands.searchCombination(s);
    for (const QString& line : areas.output)
        printLine(line);
    // Index 2 is the third entry of lettersFile, the file the searches were written to.
    printLine(QStringLiteral("Результаты сохранены в файл: ") + session.lettersFile[2]);
    return 0;
}

}  // namespace

const BatchCommand combinationCommand = {
    "combination", "--save PATH [--encoding ENC] TEXT STRING...",
    "Число вхождений каждой строки STRING в текст TEXT (кодировка определяется сама или задается "
    "--encoding), без учета "
    "регистра, по очереди. Файл PATH без расширения + \"_3.frq\" записывается так же, "
    "как после поиска каждой строки кнопкой \"Найти\" в режиме \"Статистика\".",
    &runCombination};

}  // namespace quillon::batch
