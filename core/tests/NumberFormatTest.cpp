// The general number format of the statistics and the result exports.
#include <gtest/gtest.h>

#include <QLocale>

#include "core/NumberFormat.h"

using namespace quillon;

TEST(NumberFormat, GeneralFormatWith15Digits) {
    // Each case is formatted under two locales: the C locale, which uses a decimal point, and
    // Russian, which uses a decimal comma.
    const QLocale point = QLocale::c();
    const QLocale comma(QLocale::Russian, QLocale::Russia);
    struct Case {
        double value;
        // Cases marked single are narrowed to float before formatting, so the float's stored value
        // shows through the 15 digits: 100/3 gives 33.3333320617676 and 0.1 gives
        // 0.100000001490116.
        bool single;  // formatted from a 32-bit float
        const char* expected;
    } cases[] = {
        {100, true, "100"},
        {62.5, true, "62.5"},
        {100.0 / 3, true, "33.3333320617676"},
        {100.0 / 3, false, "33.3333333333333"},
        {200.0 / 3, false, "66.6666666666667"},
        {0.1, true, "0.100000001490116"},
        {0, false, "0"},
        {4, false, "4"},
        {0.0001, false, "0.0001"},
        {0.00001, false, "0.00001"},
        {0.000001, false, "1E-6"},
        {123456789012345, false, "123456789012345"},
        {1e15, false, "1E+15"},
        {1234.5, false, "1234.5"},  // never a group separator
    };
    for (const Case& c : cases) {
        const QString p = c.single ? formatGeneral(static_cast<float>(c.value), point)
                                   : formatGeneral(c.value, point);
        const QString r = c.single ? formatGeneral(static_cast<float>(c.value), comma)
                                   : formatGeneral(c.value, comma);
        EXPECT_EQ(p, QString::fromLatin1(c.expected)) << c.expected;
        // The Russian text must equal the C text with only the point turned into a comma: 1234.5
        // becomes 1234,5 with no group separator, and 1E-6 stays as it is.
        EXPECT_EQ(r, QString::fromLatin1(c.expected).replace('.', ',')) << c.expected;
    }
}
