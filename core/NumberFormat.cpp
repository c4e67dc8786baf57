/*
 * Writes a double in the general format of the statistics. snprintf rounds it to 15 significant
 * digits in exponent form, and the text is then rebuilt from the digit string and the exponent.
 * NaN, the infinities and zero get fixed texts first. The sign is kept apart from the digits, and
 * the locale supplies only the decimal point.
 */
#include "core/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillon {

QString formatGeneral(double value, const QLocale& locale) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, correctly rounded: d.dddddddddddddde±x
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string s(buf);
    const bool negative = s[0] == '-';
    if (negative)
        s.erase(0, 1);
    const auto ePos = s.find('e');
    const int exponent = std::atoi(s.c_str() + ePos + 1);
    // Joins the lead digit with the 14 after the point: "1.23450000000000e+02" gives
    // "123450000000000", which is trimmed to "12345", with exponent 2.
    std::string digits = s.substr(0, 1) + s.substr(2, ePos - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const QString point = locale.decimalPoint();
    QString out = negative ? QStringLiteral("-") : QString();
    // With exponent 2 and digits 12345, intDigits is 3, giving "123" + point + "45". With exponent
    // -3 and digits 25, two zeros follow the point, giving "0,0025" in a comma locale.
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            out += QLatin1Char('0') + point + QString(-exponent - 1, QLatin1Char('0')) +
                   QString::fromLatin1(digits.c_str());
        } else {
            const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= intDigits) {
                out += QString::fromLatin1(digits.c_str()) +
                       QString(static_cast<int>(intDigits - digits.size()), QLatin1Char('0'));
            } else {
                out += QString::fromLatin1(digits.substr(0, intDigits).c_str()) + point +
                       QString::fromLatin1(digits.substr(intDigits).c_str());
            }
        }
    } else {
        out += QString::fromLatin1(digits.substr(0, 1).c_str());
        if (digits.size() > 1)
            out += point + QString::fromLatin1(digits.substr(1).c_str());
        out += QLatin1Char('E');
        out += exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
        out += QString::number(std::abs(exponent));
    }
    return out;
}

}  // namespace quillon
