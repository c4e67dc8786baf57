/*
 * Each command follows one sequence: it sets a status text, drops its kept table, streams the
 * session's text through a counter with a cancellation check on each chunk, then shows and writes
 * the result. The frequency and positional commands go through showAndSave, which shows the
 * screen-formatted lines and writes the locale-formatted ones. The search instead adds one output
 * line and rewrites letters file 3 from the whole output area.
 */
#include "LettersCommands.h"

#include "CombinationSearch.h"
#include "LetterFrequency.h"
#include "LettersFile.h"
#include "PositionalFrequency.h"
#include "TextInput.h"
#include "core/Cp1251.h"
#include "core/Error.h"

namespace quillon::letters {

namespace {
const QString kSavedTo = QStringLiteral("Результаты сохранены в файл: ");
const QString kOpenFailed = QStringLiteral("Ошибка открытия файла");
}  // namespace

LettersCommands::LettersCommands(Session& session, const LexavarApi& api, StatisticsView& view,
                                 CommandSink& sink, QLocale locale)
    : session_(session), api_(api), view_(view), sink_(sink), locale_(std::move(locale)) {}

void LettersCommands::showAndSave(const AreaLines& shown, AreaLines saved, const QString& file) {
    // The output area shows the screen table, while saved.output becomes what outputLines()
    // returns afterwards.
    view_.setAreas(shown.message, shown.output, saved.output);
    // saved is a local copy, so adding the saved-to line changes neither the caller's lines nor
    // the shown ones.
    saved.message << kSavedTo + file;
    // The saved-to line is shown only once the file holds it: a failed write
    // leaves no claim behind.
    writeFileBytes(file, lettersFileBytes(saved.message, saved.output));
    view_.addMessageLine(saved.message.back());
}

void LettersCommands::letterFrequency() {
    sink_.status(QStringLiteral("Идет расчет частот букв..."));
    // Dropped before counting, so a cancellation or error thrown while reading leaves no table
    // from an earlier run.
    lastFrequencies_.reset();
    LetterCounter counter;
    if (!readTextMode(session_.textPath, session_.textEncoding, [&](const char* d, qsizetype n) {
            throwIfCancelled(sink_);
            counter.add(d, n);
        }))
        view_.notify(kOpenFailed + QLatin1Char('!'));
    lastFrequencies_ = counter.table();
    showAndSave(frequencyScreenLines(*lastFrequencies_, session_.textPath),
                frequencyLines(*lastFrequencies_, session_.textPath, locale_),
                session_.lettersFile[0]);
    sink_.status(QStringLiteral("Расчет частот букв завершен"));
}

void LettersCommands::positionalFrequency() {
    sink_.status(QStringLiteral("Идет расчет частот букв по позициям..."));
    lastPositions_.reset();
    PositionalCounter counter(api_);
    if (!readTextMode(session_.textPath, session_.textEncoding, [&](const char* d, qsizetype n) {
            throwIfCancelled(sink_);
            counter.add(d, n);
        }))
        throw Error(kOpenFailed);
    // finish throws NoLettersError for a text without letters, which leaves lastPositions_ empty.
    lastPositions_ = counter.finish();
    showAndSave(positionalScreenLines(*lastPositions_, session_.textPath),
                positionalLines(*lastPositions_, session_.textPath, locale_),
                session_.lettersFile[1]);
    sink_.status(QStringLiteral("Расчет частот букв по позициям завершен"));
}

bool LettersCommands::searchCombination(const QString& combination) {
    sink_.status(QStringLiteral("Идет поиск"));
    // The header lines are written only while searchStarted is false; it is set even when the
    // string is then rejected, so a rejected first search still writes the headers, and only once.
    if (!session_.searchStarted) {
        view_.setAreas(
            {QStringLiteral("Файл исходных текстов: ") + session_.textPath,
             QStringLiteral("Результаты сохраняютмся в файл: ") + session_.lettersFile[2]},
            {});
    }
    session_.searchStarted = true;
    if (const QString problem = searchStringProblem(combination); !problem.isEmpty()) {
        view_.addMessageLine(QStringLiteral("Ошибка: ") + problem);
        return false;
    }
    // The counter matches bytes, so the combination is converted to Windows-1251 first.
    CombinationCounter counter(toCp1251String(combination));
    if (!readTextMode(session_.textPath, session_.textEncoding, [&](const char* d, qsizetype n) {
            throwIfCancelled(sink_);
            counter.add(d, n);
        }))
        throw Error(kOpenFailed);
    // Two blanks separate the string from its count, as in "ст  42"; the line is added before the
    // write, so file 3 holds every result of the search session so far.
    view_.addOutputLine(combination + QStringLiteral("  ") + QString::number(counter.count()));
    writeFileBytes(session_.lettersFile[2], areaTextBytes(view_.outputLines()));
    sink_.status(QStringLiteral("Поиск завершен"));
    return true;
}

}  // namespace quillon::letters
