// quillon-batch search: the usage examples and the connections of a word in
// an analysed text, written to the "_search.sen" and "_search.wrd" files as
// the two "Сохранить в файл" buttons of the search mode write them.

#include <QFileInfo>

#include "BatchCommand.h"
#include "core/LibraryBinding.h"
#include "core/OutputNames.h"
#include "search/WordSearch.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace quillon::batch {

namespace {

// Names are compared with surrounding whitespace trimmed on both sides, so a padded stored name
// still matches. When names repeat, the first in listTexts order wins; no match throws instead of
// returning an id.
int textIdOf(store::Store& store, const QString& name) {
    for (const search::TextEntry& text : search::listTexts(store)) {
        if (text.name.trimmed() == name.trimmed()) {
            return text.id;
        }
    }
    throw Error(QStringLiteral("текст ") + name +
                QStringLiteral(" не найден среди обработанных (quillon-batch analyse)"));
}

int runSearch(const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--save")});
    const QString save = saveOption(parsed);
    if (parsed.operands.size() != 2) {
        throw UsageError(QStringLiteral("нужны имя обработанного текста и слово"));
    }
    // The absolute form of --save is used, so a relative PATH is resolved against the current
    // folder before the output names are derived.
    const OutputNames names = deriveOutputNames(QFileInfo(save).absoluteFilePath());

    const LibraryBinding& library = usableDictionary();
    warnLibraryProblems(library);

    store::Store store(store::Settings::fromEnvironment());
    // The text is resolved before the search, so an unknown name ends the command before any file
    // is written.
    const int textId = textIdOf(store, parsed.operands[0]);
    QuietSink sink;
    const search::SearchOutcome outcome =
        search::runSearch(library.api(), store, sink, textId, parsed.operands[1]);
    // A failed search does not throw. Its reason is printed, both files are still written with
    // what was found, and the exit code becomes 1.
    if (outcome.failed) {
        printError(search::unavailableMessage() + QStringLiteral(": ") + outcome.failure);
    }
    printLine(outcome.finalStatus);
    // The examples file is written before the connections file, and each path is printed only
    // after its file is written.
    search::writeExamplesFile(names.exports[8], outcome.exampleLines());
    printLine(QStringLiteral("Примеры употребления сохранены в файл: ") + names.exports[8]);
    search::writeConnectionsFile(names.exports[9], outcome.connections);
    printLine(QStringLiteral("Связи слова сохранены в файл: ") + names.exports[9]);
    return outcome.failed ? 1 : 0;
}

}  // namespace

const BatchCommand searchCommand = {
    "search", "--save PATH TEXT_NAME WORD",
    "Поиск примеров употребления и связей слова WORD в обработанном тексте с именем "
    "TEXT_NAME (как в списке текстов режима \"Поиск\"). Файлы PATH без расширения + "
    "\"_search.sen\" и \"_search.wrd\" записываются так же, как их записывают кнопки "
    "\"Сохранить в файл\" режима \"Поиск\". Если результаты текста недоступны, файлы "
    "записываются с тем, что найдено, и код завершения равен 1.",
    &runSearch};

}  // namespace quillon::batch
