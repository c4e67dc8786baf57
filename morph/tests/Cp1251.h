#pragma once
// Test helpers: Russian test texts are written in UTF-8 in the sources and
// handed to Lexavar as Windows-1251 bytes (charset/Cp1251.h, the one
// conversion of the tree).
#include <string>
#include <string_view>

#include "charset/Cp1251.h"

namespace lexavar::test {

inline std::string Cp(std::string_view utf8) {
    return quillon::charset::utf8ToCp1251(utf8);
}

inline std::string Utf(std::string_view cp1251) {
    return quillon::charset::cp1251ToUtf8(cp1251);
}

}  // namespace lexavar::test
