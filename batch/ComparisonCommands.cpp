// quillon-batch keywords and dispersion: the comparison of corpora
// (comparison/), stored and registered as the window stores them, and written
// as CSV beside the save path.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "BatchCommand.h"
#include "comparison/Dispersion.h"
#include "comparison/Keywords.h"
#include "core/OutputNames.h"
#include "core/SystemErrors.h"
#include "store/CsvExport.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "store/TextRegistry.h"

namespace quillon::batch {
namespace {

// The file beside the save path: its base, the table's name and ".csv".
QString csvPath(const QString& save, const QString& table) {
    // The save path is made absolute before the names are derived, so the CSV lands beside it
    // whatever the working directory is.
    return deriveOutputNames(QFileInfo(save).absoluteFilePath()).base + table +
           QStringLiteral(".csv");
}

QString number(double value) {
    // Shortest form that reads back to the same double: 0.1 prints as "0.1", and no fixed number
    // of decimals is forced.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString csvField(const QString& text) {
    // A field is quoted only if it holds a comma, a double quote, LF or CR. Inner quotes are
    // doubled, so ab"c becomes "ab""c", while a plain word passes through unchanged.
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Builds the whole table in one UTF-8 buffer, with CRLF after the header and after each row, and
// writes it in one call. Truncate replaces any earlier file at the path.
void writeKeywords(const QString& path, const std::vector<keywords::Row>& rows) {
    QFile file(path);
    // The Error is built only when a step fails, so fileErrorText reports the file's state at that
    // moment, whether the open or the write failed.
    const auto fail = [&] {
        return Error(QStringLiteral("Не удалось записать файл %1: %2")
                         .arg(QDir::toNativeSeparators(path), fileErrorText(file)));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw fail();
    }
    QByteArray out("word,type,fa,fb,na,nb,g2,pdiff,logratio,p\r\n");
    for (const keywords::Row& r : rows) {
        out += QStringList({csvField(r.word), QString::number(r.type), QString::number(r.fa),
                            QString::number(r.fb), QString::number(r.na), QString::number(r.nb),
                            number(r.g2), number(r.percentDiff), number(r.logRatio), number(r.p)})
                   .join(u',')
                   .toUtf8();
        out += "\r\n";
    }
    // A short write and a failed flush both throw. The file may then be left partly written.
    if (file.write(out) != out.size() || !file.flush()) {
        throw fail();
    }
}

int runKeywords(const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args,
                                        {QStringLiteral("--save"), QStringLiteral("--min"),
                                         QStringLiteral("--p"), QStringLiteral("--type")},
                                        {QStringLiteral("--bonferroni")});
    const QString save = saveOption(parsed);
    if (parsed.operands.size() != 2) {
        throw UsageError(QStringLiteral("нужны номера двух результатов: изучаемого и эталонного"));
    }
    // Any filter field not given on the command line keeps its default from keywords::Filter.
    keywords::Filter filter;
    if (const auto value = parsed.value(QStringLiteral("--min"))) {
        bool ok = false;
        filter.minStudy = value->toLongLong(&ok);
        if (!ok || filter.minStudy < 0) {
            throw UsageError(QStringLiteral("--min: нужно целое число не меньше 0"));
        }
    }
    if (const auto value = parsed.value(QStringLiteral("--p"))) {
        bool ok = false;
        filter.p = value->toDouble(&ok);
        // Written as a negation, so a NaN value is also rejected: every comparison with NaN is
        // false.
        if (!ok || !(filter.p > 0 && filter.p <= 1)) {
            throw UsageError(QStringLiteral("--p: нужно число больше 0 и не больше 1"));
        }
    }
    if (const auto value = parsed.value(QStringLiteral("--type"))) {
        bool ok = false;
        // Any integer is accepted here; the value is not range-checked against known
        // part-of-speech codes.
        filter.type = value->toInt(&ok);
        if (!ok) {
            throw UsageError(QStringLiteral("--type: нужен код части речи (целое число)"));
        }
    }
    filter.bonferroni = parsed.flag(QStringLiteral("--bonferroni"));
    // Both ids are parsed before the store opens, so a malformed id fails as a usage error without
    // touching the database.
    const int studyId = resultIdOf(parsed.operands[0]);
    const int referenceId = resultIdOf(parsed.operands[1]);

    store::Store store(store::Settings::fromEnvironment());
    const Result study = registeredResult(store, studyId);
    const Result reference = registeredResult(store, referenceId);
    QuietSink sink;
    // compute never sees the filter. It stores every word, and the filter is applied only when the
    // stored table is read back below. So the "words" count printed next can be larger than the
    // selected count printed after the CSV is written.
    const keywords::Outcome out = keywords::compute(store, study, reference, sink);
    // A refused comparison ends the command with the fixed refusal text, before anything is
    // printed or written.
    if (out.refused) {
        throw Error(keywords::kRefusal);
    }
    printLine(
        QStringLiteral("Ключевые слова %1 (результат %2, %3): слов %4, N_A = %5, N_B = %6")
            .arg(out.table, QString::number(out.resultId),
                 out.registered ? QStringLiteral("зарегистрирован") : QStringLiteral("обновлен"),
                 QString::number(out.rows), QString::number(out.studySize),
                 QString::number(out.referenceSize)));
    const std::vector<keywords::Row> rows = keywords::read(store, out.table, filter);
    const QString path = csvPath(save, out.table);
    writeKeywords(path, rows);
    printLine(QStringLiteral("Отобрано слов: ") + QString::number(rows.size()));
    printLine(QDir::toNativeSeparators(path));
    return 0;
}

int runDispersion(const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args, {QStringLiteral("--save"), QStringLiteral("--category")});
    const QString save = saveOption(parsed);
    // --category is required even though it is an option, and any operand is rejected with the
    // same message.
    const auto category = parsed.value(QStringLiteral("--category"));
    if (!category || !parsed.operands.isEmpty()) {
        throw UsageError(QStringLiteral("нужна категория (--category NAME) и ничего больше"));
    }
    store::Store store(store::Settings::fromEnvironment());
    const int id = dispersion::categoryId(store, *category);
    QuietSink sink;
    const dispersion::Outcome out = dispersion::compute(store, id, sink);
    // Skipped texts go to the error stream, one line each, but do not stop the run. The table is
    // still built from the texts that were analysed.
    for (const QString& text : out.skipped) {
        printError(
            QStringLiteral("Текст %1 не проанализирован (нет словника) и не учтен.").arg(text));
    }
    printLine(QStringLiteral("Распределение по текстам %1 (результат %2): слов %3, текстов %4")
                  .arg(out.table, QString::number(out.resultId), QString::number(out.rows),
                       QString::number(out.textIds.size())));
    const QString path = csvPath(save, out.table);
    // Unlike keywords, nothing is filtered here: store::exportCsv writes the stored table straight
    // to the file.
    store::exportCsv(store, out.table, path);
    printLine(QDir::toNativeSeparators(path));
    return 0;
}

}  // namespace

const BatchCommand keywordsCommand = {
    "keywords", "--save PATH [--min F] [--p P] [--bonferroni] [--type CODE] ID_A ID_B",
    "Ключевые слова изучаемого словника ID_A (словник или объединение словников) на фоне "
    "эталонного ID_B: для каждого слова обоих частоты f_A и f_B, объемы N_A и N_B, "
    "логарифмическое правдоподобие G2 со знаком (Dunning 1993), %DIFF (Gabrielatos, Marchi "
    "2012), Log Ratio (Hardie 2014; нулевая частота заменяется на 0,5) и p-значение G2 "
    "(хи-квадрат с одной степенью свободы), по убыванию G2. Таблица keywords_A_B "
    "регистрируется как \"Ключевые слова\" с обоими результатами в качестве родителей. "
    "Отобранные слова (f_A не меньше F, p не больше P, с --bonferroni - не больше P, "
    "деленного на число слов, часть речи CODE) записываются в CSV-файл: путь PATH без "
    "расширения, имя таблицы и \".csv\".",
    &runKeywords};

const BatchCommand dispersionCommand = {
    "dispersion", "--save PATH --category NAME",
    "Распределение по текстам слов категории NAME: для каждого слова объединения полных "
    "словников ее текстов частота в каждом тексте, диапазон (число текстов), D Жюйана "
    "(Juilland, Chang-Rodriguez 1964) и DP Гриса с нормировкой (Gries 2008; Lijffijt, Gries "
    "2012), с объемами текстов как ожидаемыми долями. Таблица dispersion_ + номер категории "
    "регистрируется как \"Распределение по текстам\" и записывается в CSV-файл: путь PATH без "
    "расширения, имя таблицы и \".csv\". Непроанализированные тексты называются и не "
    "учитываются.",
    &runDispersion};

}  // namespace quillon::batch
