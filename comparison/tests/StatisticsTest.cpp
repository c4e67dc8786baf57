// The statistics against figures worked out by hand from their definitions:
// a study corpus of 1000 tokens against a reference of 100000, a zero count
// on either side, equal relative frequencies; three texts of 10, 100 and 1000
// tokens, a word in every text and words in one text only.

#include <gtest/gtest.h>

#include <cmath>

#include "comparison/Statistics.h"

using namespace quillon::comparison;

namespace {

constexpr double kTolerance = 1e-9;

TEST(Keyness, HandComputedFixture) {
    struct Case {
        double fa, fb;
        double g2, percentDiff, logRatio, p;
    };
    const double nA = 1000, nB = 100000;
    const Case cases[] = {
        // Absent from the reference: fB taken as 0.5 for %DIFF and Log Ratio.
        // G² = 2·10·ln(10 / (1000·10/101000)) = 20·ln 101.
        {10, 0, 20 * std::log(101.0), 100 * (0.01 - 0.000005) / 0.000005, std::log2(2000.0),
         std::erfc(std::sqrt(10 * std::log(101.0)))},
        // Absent from the study: negative G² = −2·300·ln(300 / (100000·300/101000)).
        {0, 300, -600 * std::log(1.01), 100 * (0.0005 - 0.003) / 0.003, std::log2(0.5 / 3.0),
         std::erfc(std::sqrt(300 * std::log(1.01)))},
        // The same relative frequency on both sides.
        {5, 500, 0, 0, 0, 1},
        // Key: 2·(20·ln(20/EA) + 100·ln(100/EB)), EA = 120000/101000.
        {20, 100,
         2 * (20 * std::log(20 / (120000.0 / 101000)) +
              100 * std::log(100 / (12000000.0 / 101000))),
         1900, std::log2(20.0), 0},
    };
    for (const Case& c : cases) {
        const Keyness k = keyness(c.fa, c.fb, nA, nB);
        SCOPED_TRACE(testing::Message() << "fA=" << c.fa << " fB=" << c.fb);
        EXPECT_NEAR(k.g2, c.g2, kTolerance);
        EXPECT_NEAR(k.percentDiff, c.percentDiff, kTolerance);
        EXPECT_NEAR(k.logRatio, c.logRatio, kTolerance);
        const double p = c.p != 0 ? c.p : std::erfc(std::sqrt(std::abs(c.g2) / 2));
        EXPECT_NEAR(k.p, p, kTolerance);
    }
    // Printed values of the same figures, as a second hand check.
    EXPECT_NEAR(keyness(10, 0, nA, nB).g2, 92.30241033682519, kTolerance);
    EXPECT_NEAR(keyness(0, 300, nA, nB).g2, -5.970198511900855, kTolerance);
    EXPECT_NEAR(keyness(0, 300, nA, nB).p, 0.014549642815268852, kTolerance);
    EXPECT_NEAR(keyness(20, 100, nA, nB).g2, 78.46019671637089, kTolerance);
}

TEST(Keyness, ChiSquareSurvivalAtKnownCriticalValues) {
    EXPECT_NEAR(chiSquare1Survival(3.841458820694124), 0.05, 1e-12);
    EXPECT_NEAR(chiSquare1Survival(6.634896601021214), 0.01, 1e-12);
    EXPECT_NEAR(chiSquare1Survival(10.827566170662733), 0.001, 1e-12);
    EXPECT_EQ(chiSquare1Survival(0), 1.0);
}

TEST(DispersionFigures, HandComputedFixture) {
    const std::vector<std::int64_t> sizes = {10, 100, 1000};
    struct Case {
        std::vector<std::int64_t> v;
        int range;
        double d, dp, dpNorm;
    };
    // Expected shares 10/1110, 100/1110, 1000/1110; the smallest 1/111.
    const Case cases[] = {
        // In every text: p = 0.1, 0.05, 0.02; mean 0.17/3.
        {{1, 5, 20},
         3,
         1 - (std::sqrt(((0.1 - 0.17 / 3) * (0.1 - 0.17 / 3) +
                         (0.05 - 0.17 / 3) * (0.05 - 0.17 / 3) +
                         (0.02 - 0.17 / 3) * (0.02 - 0.17 / 3)) /
                        3) /
              (0.17 / 3)) /
                 std::sqrt(2.0),
         0.5 * (std::abs(1 / 26.0 - 10 / 1110.0) + std::abs(5 / 26.0 - 100 / 1110.0) +
                std::abs(20 / 26.0 - 1000 / 1110.0)),
         0.5 *
             (std::abs(1 / 26.0 - 10 / 1110.0) + std::abs(5 / 26.0 - 100 / 1110.0) +
              std::abs(20 / 26.0 - 1000 / 1110.0)) /
             (1 - 10 / 1110.0)},
        // Only in the largest text: DP = 110/1110, DPnorm = 110/1100.
        {{0, 0, 7}, 1, 0, 110 / 1110.0, 0.1},
        // Only in the smallest text: as concentrated as it can be.
        {{3, 0, 0}, 1, 0, 1100 / 1110.0, 1},
    };
    for (const Case& c : cases) {
        const Dispersion d = dispersion(c.v, sizes);
        SCOPED_TRACE(testing::Message() << c.v[0] << "," << c.v[1] << "," << c.v[2]);
        EXPECT_EQ(d.range, c.range);
        EXPECT_NEAR(d.juillandD, c.d, kTolerance);
        EXPECT_NEAR(d.dp, c.dp, kTolerance);
        EXPECT_NEAR(d.dpNorm, c.dpNorm, kTolerance);
    }
    EXPECT_NEAR(dispersion({1, 5, 20}, sizes).juillandD, 0.5882352941176472, kTolerance);
    EXPECT_NEAR(dispersion({1, 5, 20}, sizes).dp, 0.13167013167013167, kTolerance);

    // One text: range and DP only.
    const Dispersion one = dispersion({4}, {50});
    EXPECT_EQ(one.range, 1);
    EXPECT_EQ(one.dp, 0);
    EXPECT_TRUE(std::isnan(one.juillandD));
    EXPECT_TRUE(std::isnan(one.dpNorm));
}

}  // namespace
