// quillon-batch plot: the plots of the Statistics mode for a text file and
// those of a stored result, written as PNG or SVG without a window.

#include <QFileInfo>
#include <memory>

#include "BatchCommand.h"
#include "core/LibraryBinding.h"
#include "letters/LetterFrequency.h"
#include "letters/LetterPlots.h"
#include "letters/PositionalFrequency.h"
#include "letters/TextInput.h"
#include "plots/Charts.h"
#include "plots/PlotData.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace quillon::batch {

namespace {

// Counts the letters of the file at path, read with encoding detection, feeding each chunk to the
// LetterCounter. A file that cannot be opened becomes an Error carrying the path.
letters::FrequencyTable letterTable(const QString& path) {
    letters::LetterCounter counter;
    if (!letters::readTextMode(path, TextEncoding::Detect,
                               [&](const char* d, qsizetype n) { counter.add(d, n); }))
        throw Error(QStringLiteral("Ошибка открытия файла ") + path);
    return counter.table();
}

// Reads the same way as letterTable, but the positional counter needs the library's api, so
// usableLibrary is called here. It is reached only for positions and lengths plots.
letters::PositionalTable positionTable(const QString& path) {
    const LibraryBinding& library = usableLibrary();
    letters::PositionalCounter counter(library.api());
    if (!letters::readTextMode(path, TextEncoding::Detect,
                               [&](const char* d, qsizetype n) { counter.add(d, n); }))
        throw Error(QStringLiteral("Ошибка открытия файла ") + path);
    // finish() throws NoLettersError when the text had no Russian letter. It is rethrown as an
    // Error naming the file, so the caller reports it like any other failure.
    try {
        return counter.finish();
    } catch (const letters::NoLettersError&) {
        throw Error(QStringLiteral("в тексте нет ни одной русской буквы: ") + path);
    }
}

// Sorts the plot kind, the first operand, into three families. Text plots (letters, positions,
// lengths) read a file. Result plots (zipf, spectrum, pos) load a stored result by --result.
// dispersion reads word positions from the database. Each family ends by laying the widget out off
// screen and saving it to --out, then returns 0.
int runPlot(const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args, {QStringLiteral("--out"), QStringLiteral("--result"),
                         QStringLiteral("--text"), QStringLiteral("--category")});
    if (parsed.operands.isEmpty())
        throw UsageError(QStringLiteral("не указан вид графика"));
    const QString kind = parsed.operands[0];
    const auto out = parsed.value(QStringLiteral("--out"));
    if (!out)
        throw UsageError(QStringLiteral("не указан файл графика (--out FILE)"));
    // The output format follows the suffix of --out, compared in lower case, so "plot.PNG" is
    // accepted. Any other suffix is refused before any file or database is read.
    const QString suffix = QFileInfo(*out).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg"))
        throw UsageError(QStringLiteral("файл графика должен оканчиваться на .png или .svg: ") +
                         *out);

    const bool ofText = kind == QLatin1String("letters") || kind == QLatin1String("positions") ||
                        kind == QLatin1String("lengths");
    const bool ofResult = kind == QLatin1String("zipf") || kind == QLatin1String("spectrum") ||
                          kind == QLatin1String("pos");
    const bool ofTokens = kind == QLatin1String("dispersion");
    if (ofTokens) {
        const auto text = parsed.value(QStringLiteral("--text"));
        const auto category = parsed.value(QStringLiteral("--category"));
        // Exactly one of --text and --category must be given: comparing the two has_value results
        // catches both neither and both. The word is the second operand, and --result is not
        // allowed here.
        if (text.has_value() == category.has_value() || parsed.operands.size() != 2 ||
            parsed.value(QStringLiteral("--result")))
            throw UsageError(
                QStringLiteral("для графика dispersion нужны --text NAME или "
                               "--category NAME и слово"));
        store::Store store(store::Settings::fromEnvironment());
        // A text name yields a one-element list. A category yields all its texts, and an empty
        // list can only come from a category, which the next check refuses.
        const std::vector<int> texts = text ? std::vector<int>{plots::textIdByName(store, *text)}
                                            : plots::textsOfCategory(store, *category);
        if (texts.empty())
            throw Error(QStringLiteral("в категории ") + *category +
                        QStringLiteral(" нет текстов"));
        const std::vector<plots::DispersionStrip> strips =
            plots::dispersionStrips(store, texts, parsed.operands[1]);
        // Occurrences are summed in 64 bits across every strip, and the total is printed together
        // with the number of strips.
        std::int64_t hits = 0;
        for (const plots::DispersionStrip& s : strips)
            hits += static_cast<std::int64_t>(s.positions.size());
        printLine(QStringLiteral("Вхождений: ") + QString::number(hits) +
                  QStringLiteral(", текстов: ") + QString::number(strips.size()));
        std::unique_ptr<QWidget> plot(plots::dispersionChart(strips, parsed.operands[1]));
        // The image height grows with the strip count: 60 pixels plus 40 per strip. For example, 3
        // texts give a 1000×180 image.
        plots::layOutOffscreen(plot.get(), QSize(1000, 60 + 40 * static_cast<int>(strips.size())));
        plots::savePlot(plot.get(), *out);
        printLine(QStringLiteral("График сохранен в файл: ") + *out);
        return 0;
    }
    // This check comes after the dispersion branch because dispersion is neither a text kind nor a
    // result kind.
    if (!ofText && !ofResult)
        throw UsageError(QStringLiteral("неизвестный вид графика: ") + kind);

    std::unique_ptr<QWidget> plot;
    if (ofText) {
        // Text plots take exactly one operand after the kind, the text file, and give --result as
        // a usage error.
        if (parsed.operands.size() != 2 || parsed.value(QStringLiteral("--result")))
            throw UsageError(QStringLiteral("для графика ") + kind +
                             QStringLiteral(" нужен ровно один файл текста"));
        const QString text = parsed.operands[1];
        if (kind == QLatin1String("letters")) {
            plot.reset(plots::letterChart(letters::letterBars(letterTable(text))));
        } else {
            // positions and lengths both come from one positional table, read once. positions
            // draws it as a heat map and lengths as a word-length distribution.
            const letters::PositionalTable table = positionTable(text);
            plot.reset(kind == QLatin1String("positions")
                           ? plots::heatMapView(letters::positionHeatMap(table))
                           : plots::lengthChart(letters::lengthDistribution(table)));
        }
    } else {
        const auto idText = parsed.value(QStringLiteral("--result"));
        // Result plots take no operand besides the kind, and the id must come from --result,
        // parsed by resultIdOf.
        if (!idText || parsed.operands.size() != 1)
            throw UsageError(QStringLiteral("для графика ") + kind +
                             QStringLiteral(" нужен номер результата (--result ID)"));
        const int id = resultIdOf(*idText);
        store::Store store(store::Settings::fromEnvironment());
        const plots::StoredResult result = plots::loadResult(store, id);
        if (kind == QLatin1String("zipf")) {
            const plots::RankFrequency curve = plots::rankFrequency(result);
            // The fit text is printed before the chart is built, with 6 as the digit argument of
            // fitText.
            printLine(plots::fitText(curve.fit, 6));
            plot.reset(plots::zipfChart(curve));
        } else if (kind == QLatin1String("spectrum")) {
            // A spectrum is only drawn for a frequency result (KindFrequency). Any other kind is
            // an Error that names the result id.
            if (result.kind != store::KindFrequency)
                throw Error(QStringLiteral("частотный спектр строится для частотного "
                                           "распределения (тип 7), а результат ") +
                            QString::number(id) + QStringLiteral(" другого типа"));
            plot.reset(plots::spectrumChart(result.spectrum));
        } else {
            // Part-of-speech shares need a vocabulary result; other types are refused the same
            // way.
            if (!result.isVocabulary())
                throw Error(QStringLiteral("части речи строятся для словника (типы 0, 1), а "
                                           "результат ") +
                            QString::number(id) + QStringLiteral(" другого типа"));
            plot.reset(plots::partOfSpeechChart(plots::partOfSpeechShares(result.typeCodes)));
        }
    }
    // Text and result plots take layOutOffscreen's default size, while dispersion passes its own
    // size computed from the strip count.
    plots::layOutOffscreen(plot.get());
    plots::savePlot(plot.get(), *out);
    printLine(QStringLiteral("График сохранен в файл: ") + *out);
    return 0;
}

}  // namespace

const BatchCommand plotCommand = {
    "plot",
    "(letters | positions | lengths) TEXT --out FILE | (zipf | spectrum | pos) --result ID --out "
    "FILE | dispersion (--text NAME | --category NAME) WORD --out FILE",
    "График в файл FILE (.png или .svg по расширению): частоты букв, буквы по позициям или "
    "длины слов текста TEXT; ранг - частота (показатель Ципфа и R² выводятся), частотный "
    "спектр (тип 7) или части речи (словник) сохраненного результата с номером ID; "
    "распределение слова WORD (нормальная форма) по обработанному тексту NAME или по текстам "
    "категории NAME: полоса на текст длиной в его число слов с отметкой у каждого вхождения "
    "(по индексу словоупотреблений tokens_ + номер текста).",
    &runPlot};

}  // namespace quillon::batch
