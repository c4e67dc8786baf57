// quillon-batch collocations: the association measures of an analysed text's
// word pairs (the table collocations_ + text id, made on first request), the
// first pairs by a measure printed as tab-separated lines.

#include "BatchCommand.h"
#include "measures/Collocations.h"
#include "search/WordSearch.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace quillon::batch {

namespace {

// Scans the analysed texts from search::listTexts in order and trims both names before comparing,
// so "Novel " matches "Novel". If two texts share a trimmed name, the first one listed wins. When
// nothing matches it throws Error instead of returning an id.
int textIdByName(store::Store& store, const QString& name) {
    for (const search::TextEntry& text : search::listTexts(store)) {
        if (text.name.trimmed() == name.trimmed()) {
            return text.id;
        }
    }
    throw Error(QStringLiteral("текст ") + name +
                QStringLiteral(" не найден среди обработанных (quillon-batch analyse)"));
}

// Prints exactly four decimals, so 3.14159265 becomes "3.1416", and every measure column has the
// same shape.
QString figure(double value) {
    return QString::number(value, 'f', 4);
}

int runCollocations(const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--top"), QStringLiteral("--by")});
    if (parsed.operands.size() != 1) {
        throw UsageError(QStringLiteral("нужно имя обработанного текста"));
    }
    // Without --top, 20 pairs are printed. An explicit 0 passes the check and goes unchanged to
    // collocations::top, which per the help means all pairs.
    int top = 20;
    if (const auto value = parsed.value(QStringLiteral("--top"))) {
        bool ok = false;
        top = value->toInt(&ok);
        if (!ok || top < 0) {
            throw UsageError(QStringLiteral("--top: нужно целое число не меньше 0 (0 - все пары)"));
        }
    }
    // The measure name is checked against collocations::measureNames() before the store is opened,
    // so a misspelled measure fails as a usage error and leaves the database untouched.
    const QString by = parsed.value(QStringLiteral("--by")).value_or(QStringLiteral("logdice"));
    if (!collocations::measureNames().contains(by)) {
        throw UsageError(QStringLiteral("--by: неизвестная мера %1 (известны: %2)")
                             .arg(by, collocations::measureNames().join(QStringLiteral(", "))));
    }
    store::Store store(store::Settings::fromEnvironment());
    const int textId = textIdByName(store, parsed.operands[0]);
    const QuietSink stop{};
    // ensure must run before top so the table exists when it is read. The QuietSink is passed as
    // the stop signal for that work.
    collocations::ensure(store, textId, &stop);
    // The header order must match the field order in the loop below, or the columns will be
    // mislabelled.
    printLine(QStringLiteral("word1\tword2\tweight\tfxy\tfx\tfy\tmi\tt\tlogdice\tll\tjaccard"));
    for (const collocations::Row& r : collocations::top(store, textId, by, top)) {
        // A row without a weight prints an empty field, so every line still has eleven
        // tab-separated columns.
        printLine(QStringList({r.word1, r.word2, r.weight ? QString::number(*r.weight) : QString(),
                               QString::number(r.fxy), QString::number(r.fx), QString::number(r.fy),
                               figure(r.m.mi), figure(r.m.t), figure(r.m.logDice), figure(r.m.ll),
                               figure(r.m.jaccard)})
                      .join(QLatin1Char('\t')));
    }
    return 0;
}

}  // namespace

const BatchCommand collocationsCommand = {
    "collocations", "TEXT_NAME [--top N] [--by MEASURE]",
    "Меры связи слов обработанного текста с именем TEXT_NAME: таблица collocations_ + номер "
    "текста (тип результата 11, \"Меры связи слов\"), вычисляемая при первом запросе из "
    "таблицы пар слов. Выводит первые N пар (по умолчанию 20, 0 - все) по мере MEASURE "
    "(logdice по умолчанию, mi, t, ll, jaccard, fxy, weight) строками через табуляцию.",
    &runCollocations};

}  // namespace quillon::batch
