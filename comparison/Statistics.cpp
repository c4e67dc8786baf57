/*
 * Computes keyness of one word across two corpora and dispersion of one word across texts, as
 * stateless functions over counts. keyness gets expected counts from the pooled frequency, signs
 * G² by which corpus uses the word relatively more, and takes p from chiSquare1Survival.
 * dispersion makes one pass for totals, the smallest size and range, a second for DP and the mean
 * proportion, and a third for the variance behind D.
 */
#include "comparison/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon::comparison {
namespace {

// One log-likelihood term. A zero observed count adds nothing, which also keeps log(0) out of the
// sum.
double term(double observed, double expected) {
    return observed > 0 ? observed * std::log(observed / expected) : 0.0;
}

double corrected(double f) {
    return f > 0 ? f : kZeroCorrection;
}

}  // namespace

double chiSquare1Survival(double x) {
    // χ² with one degree of freedom is Z², so P(Z² ≥ x) = P(|Z| ≥ √x) = erfc(√(x/2)). Any
    // non-positive x gives 1.
    return x <= 0 ? 1.0 : std::erfc(std::sqrt(x / 2.0));
}

Keyness keyness(double fA, double fB, double nA, double nB) {
    Keyness k;
    const double total = nA + nB;
    const double eA = nA * (fA + fB) / total;
    const double eB = nB * (fA + fB) / total;
    // For example, fA = 10 of nA = 1000 against fB = 0 of nB = 100000 gives eA = 10/101, and the
    // fB term is 0, so G² = 20 ln 101 ≈ 92.3. G² cannot be negative in exact arithmetic, so max
    // only removes rounding below zero.
    const double g2 = std::max(0.0, 2.0 * (term(fA, eA) + term(fB, eB)));
    k.g2 = fA / nA < fB / nB ? -g2 : g2;
    k.p = chiSquare1Survival(g2);
    const double relA = corrected(fA) / nA;
    const double relB = corrected(fB) / nB;
    // With the same counts relB uses 0.5, so relA = 0.01 and relB = 5e-6, giving %DIFF 199900 and
    // Log Ratio log₂ 2000 ≈ 10.97.
    k.percentDiff = 100.0 * (relA - relB) / relB;
    k.logRatio = std::log2(relA / relB);
    return k;
}

Dispersion dispersion(const std::vector<std::int64_t>& frequencies,
                      const std::vector<std::int64_t>& sizes) {
    Dispersion d;
    const std::size_t n = frequencies.size();
    double f = 0;
    double total = 0;
    double minSize = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        f += static_cast<double>(frequencies[i]);
        total += static_cast<double>(sizes[i]);
        minSize = std::min(minSize, static_cast<double>(sizes[i]));
        if (frequencies[i] > 0) {
            ++d.range;
        }
    }
    double meanP = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = static_cast<double>(frequencies[i]);
        const double s = static_cast<double>(sizes[i]);
        d.dp += std::abs(v / f - s / total);
        meanP += v / s;
    }
    d.dp /= 2.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only D and DPnorm need two texts: D divides by √(n − 1), and with one text DPnorm would
    // divide by 1 − S/S = 0. Range and DP are already set and are kept.
    if (n < 2) {
        d.juillandD = nan;
        d.dpNorm = nan;
        return d;
    }
    meanP /= static_cast<double>(n);
    double variance = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double diff =
            static_cast<double>(frequencies[i]) / static_cast<double>(sizes[i]) - meanP;
        variance += diff * diff;
    }
    variance /= static_cast<double>(n);
    // For example, frequencies {3, 0} in sizes {10, 100} give p = {0.3, 0} with mean 0.15 and σ
    // 0.15, so D = 0. DP = 100/110, and DPnorm = (100/110)/(1 − 10/110) = 1.
    d.juillandD = 1.0 - (std::sqrt(variance) / meanP) / std::sqrt(static_cast<double>(n) - 1.0);
    d.dpNorm = d.dp / (1.0 - minSize / total);
    return d;
}

}  // namespace quillon::comparison
