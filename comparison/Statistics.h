#pragma once
// The statistics of corpus comparison, as pure functions of counts.
//
// Keyness of a word with frequency fA in a study corpus of nA tokens and fB
// in a reference corpus of nB tokens (Dunning 1993; Gabrielatos & Marchi
// 2012; Hardie 2014):
//   expected  EA = nA (fA + fB) / (nA + nB),  EB = nB (fA + fB) / (nA + nB)
//   G²        = 2 (fA ln(fA / EA) + fB ln(fB / EB)), a term with f = 0 being 0;
//               given the sign of fA / nA − fB / nB (negative: the word is
//               relatively rarer in the study corpus)
//   p         = P(χ²₁ ≥ |G²|) = erfc(√(|G²| / 2))
//   %DIFF     = 100 (fA' / nA − fB' / nB) / (fB' / nB)
//   Log Ratio = log₂((fA' / nA) / (fB' / nB))
// where f' = f, except that a zero count is replaced by 0.5 (so %DIFF and
// Log Ratio stay finite for a word absent from one corpus).
//
// Dispersion of a word over n texts, with frequency v_i in text i of size s_i
// (f = Σ v_i, S = Σ s_i) (Juilland & Chang-Rodriguez 1964; Gries 2008;
// Lijffijt & Gries 2012):
//   range   = the number of texts with v_i > 0
//   D       = 1 − (σ(p) / mean(p)) / √(n − 1), p_i = v_i / s_i, σ the
//             population standard deviation; undefined (NaN) for n < 2
//   DP      = ½ Σ |v_i / f − s_i / S|
//   DPnorm  = DP / (1 − min_i s_i / S); undefined (NaN) for n < 2
//
// Pure; safe on any thread.

#include <cstdint>
#include <vector>

namespace quillon::comparison {

// The count put in place of a zero in %DIFF and Log Ratio.
inline constexpr double kZeroCorrection = 0.5;

struct Keyness {
    double g2 = 0;  // signed log-likelihood
    double p = 1;   // p-value of |g2|, one degree of freedom
    double percentDiff = 0;
    double logRatio = 0;
};

// The figures of one word; nA and nB must be positive, fA + fB > 0.
Keyness keyness(double fA, double fB, double nA, double nB);

// P(χ²₁ ≥ x) for x ≥ 0.
double chiSquare1Survival(double x);

struct Dispersion {
    int range = 0;
    double juillandD = 0;  // NaN for fewer than two texts
    double dp = 0;
    double dpNorm = 0;  // NaN for fewer than two texts
};

// frequencies[i] and sizes[i] of text i; every size positive, at least one
// frequency positive.
Dispersion dispersion(const std::vector<std::int64_t>& frequencies,
                      const std::vector<std::int64_t>& sizes);

}  // namespace quillon::comparison
