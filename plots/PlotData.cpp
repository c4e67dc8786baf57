/*
 * Computes the numbers behind the plots from plain vectors, and reads stored results for them.
 * loadResult fills either per-word frequencies and type codes or a spectrum from a result's table.
 * rankFrequency turns either form into descending per-word frequencies, expanding a spectrum
 * first, and fitZipf fits them on log-log axes. partOfSpeechShares groups type codes,
 * HeatMap::shade scales cells per position, and fitText formats a fit.
 */
#include "plots/PlotData.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/Cp1251.h"
#include "core/Error.h"
#include "store/ColumnCaptions.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/TextRegistry.h"

namespace quillon::plots {

// Rank is the index plus one even for skipped non-positive frequencies, so zeros never shift later
// ranks; e.g. 100, 50 give x 0 and 0.301, y 2 and 1.699, slope -1, exponent 1, intercept 2, R² 1.
ZipfFit fitZipf(const std::vector<std::int64_t>& descending) {
    ZipfFit fit;
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    int n = 0;
    for (size_t i = 0; i < descending.size(); ++i) {
        if (descending[i] <= 0)
            continue;
        const double x = std::log10(static_cast<double>(i + 1));
        const double y = std::log10(static_cast<double>(descending[i]));
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        ++n;
    }
    fit.points = n;
    if (n < 2)
        return fit;
    // These are the centred sums, n times the variances and covariance, used in place of separate
    // means.
    const double vx = sxx - sx * sx / n;
    const double vy = syy - sy * sy / n;
    const double cxy = sxy - sx * sy / n;
    // Leaves exponent and r2 at zero, with points already set, instead of dividing by zero.
    if (vx <= 0)
        return fit;
    // Equal frequencies everywhere (up to rounding): a flat line explains
    // everything there is.
    const bool flat = vy <= 1e-12 * (syy + 1.0);
    // With frequencies 5, 5, 5 the slope is forced to 0, the intercept is log10 5 and R² is 1.
    const double slope = flat ? 0.0 : cxy / vx;
    // Keeps the exponent at +0 rather than negating a zero slope into -0.
    fit.exponent = slope == 0.0 ? 0.0 : -slope;
    fit.intercept = (sy - slope * sx) / n;
    // The clamp holds R² within 0..1 despite rounding.
    fit.r2 = flat ? 1.0 : std::clamp(cxy * cxy / (vx * vy), 0.0, 1.0);
    return fit;
}

RankFrequency rankFrequency(std::vector<std::int64_t> frequencies) {
    std::sort(frequencies.begin(), frequencies.end(), std::greater<>());
    RankFrequency r;
    // The fit must be taken before the vector is moved into the result.
    r.fit = fitZipf(frequencies);
    r.frequency = std::move(frequencies);
    return r;
}

// Each point contributes `words` copies of its frequency, with negative counts taken as none: {1,
// 3}, {5, 1} give 5, 1, 1, 1.
std::vector<std::int64_t> expandSpectrum(const Spectrum& spectrum) {
    std::vector<std::int64_t> out;
    for (auto it = spectrum.rbegin(); it != spectrum.rend(); ++it)
        out.insert(out.end(), static_cast<size_t>(std::max<std::int64_t>(it->words, 0)),
                   it->frequency);
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

double HeatMap::shade(int letter, int position) const {
    double top = 0;
    for (int l = 0; l < letters.size(); ++l)
        top = std::max(top, value(l, position));
    // A column with no positive share shades every cell 0 instead of dividing by zero; shares 20
    // and 5 at one position shade 1.0 and 0.25.
    return top > 0 ? value(letter, position) / top : 0.0;
}

PartOfSpeechShares partOfSpeechShares(const std::vector<int>& typeCodes) {
    std::map<int, std::int64_t> groups;
    for (int code : typeCodes)
        ++groups[code];
    // The map already orders groups by code, so the stable sort by descending count leaves ties in
    // ascending code; empty input gives empty shares.
    std::vector<std::pair<int, std::int64_t>> sorted(groups.begin(), groups.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    PartOfSpeechShares shares;
    const double total = static_cast<double>(typeCodes.size());
    for (const auto& [code, words] : sorted) {
        shares.codes.push_back(code);
        shares.names << store::partOfSpeechTitle(code);
        shares.words.push_back(words);
        shares.percent.push_back(100.0 * static_cast<double>(words) / total);
    }
    return shares;
}

StoredResult loadResult(store::Store& store, int resultId) {
    const auto row = store::findResult(store, resultId);
    if (!row)
        throw Error(QStringLiteral("нет результата с номером ") + QString::number(resultId));
    StoredResult r;
    r.id = resultId;
    r.kind = row->typeId;
    r.table = row->name.trimmed();
    // The trimmed table name is checked before it is pasted into the SQL below.
    store::Store::requireIdentifier(r.table);
    if (!store.tableExists(r.table))
        throw Error(QStringLiteral("Таблица недоступна! ") + r.table);
    if (r.isVocabulary()) {
        QSqlQuery q = store.exec(QStringLiteral("SELECT friquency, type FROM ") +
                                 store.quoted(r.table) + QStringLiteral(" ORDER BY id;"));
        while (q.next()) {
            r.frequencies.push_back(q.value(0).toLongLong());
            r.typeCodes.push_back(q.value(1).toInt());
        }
    } else if (r.kind == store::KindFrequency) {
        // Sorting by frequency gives the spectrum in the ascending order Spectrum expects.
        QSqlQuery q = store.exec(QStringLiteral("SELECT friquency, wordsnumber FROM ") +
                                 store.quoted(r.table) + QStringLiteral(" ORDER BY friquency;"));
        while (q.next())
            r.spectrum.push_back({q.value(0).toLongLong(), q.value(1).toLongLong()});
    } else {
        throw Error(QStringLiteral("для результата типа \"") + store::kindDisplayName(r.kind) +
                    QStringLiteral("\" графиков нет: они строятся для словников и частотного "
                                   "распределения"));
    }
    return r;
}

RankFrequency rankFrequency(const StoredResult& result) {
    // Both forms yield one frequency per word, so a vocabulary and its frequency distribution give
    // the same curve.
    return result.isVocabulary() ? rankFrequency(result.frequencies)
                                 : rankFrequency(expandSpectrum(result.spectrum));
}

QString fitText(const ZipfFit& fit, int decimals) {
    return QStringLiteral("s = ") + QString::number(fit.exponent, 'f', decimals) +
           QStringLiteral(", R² = ") + QString::number(fit.r2, 'f', decimals);
}

}  // namespace quillon::plots
