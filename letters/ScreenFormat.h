#pragma once
// The letter tables as the window shows them, apart from the letters files
// (which keep the regional separator, fifteen digits and the display row's
// ъ, ы, ь): every letter a capital, decimals with a comma whatever the
// system's locale and two digits after it, columns aligned for a fixed-width
// font.

#include <QLocale>
#include <QString>
#include <string_view>

#include "core/Cp1251.h"
#include "core/NumberFormat.h"
#include "letters/LetterTable.h"

namespace quillon::letters {

// "11,28": a decimal comma and `decimals` digits after it, no group separator.
inline QString screenDecimal(double value, int decimals = 2) {
    return quillon::screenDecimal(value, decimals);
}

// The capital of letter position p (0..31).
inline QString screenLetter(int position) {
    const char byte = static_cast<char>(capitalByte(position));
    return fromCp1251(std::string_view(&byte, 1));
}

}  // namespace quillon::letters
