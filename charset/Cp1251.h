#pragma once
// Windows-1251, KOI8-R and CP866 with the standard library alone: the one
// table of Windows-1251's upper half, the conversions between UTF-8 and
// Windows-1251 built on it, and the upper halves of KOI8-R and CP866 as
// Windows-1251 bytes. Header-only and free of Qt, so that Lexavar's tests and
// the dictionary check include it as they are; core/Cp1251.h gives Qt's
// strings the same conversion and the text reader (core/TextFile.h) converts
// with these tables.
//
// The rules everywhere: a byte Windows-1251 leaves undefined (0x98) decodes
// to U+FFFD; a character it cannot encode, and each byte of malformed UTF-8,
// becomes the replacement ('?'); a character beyond U+FFFF becomes two, as
// its two UTF-16 units would.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillon::charset {

inline constexpr char16_t kUndefined = 0xFFFD;

// Unicode of the bytes 0x80..0xFF; bytes below 0x80 are ASCII.
inline constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Windows-1251 bytes of the upper halves of KOI8-R and CP866; 0: none.
inline constexpr std::array<unsigned char, 128> kKoi8rToCp1251 = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x00, 0xB0, 0x00, 0xB7, 0x00,
    0x00, 0x00, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xA8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA9,
    0xFE, 0xE0, 0xE1, 0xF6, 0xE4, 0xE5, 0xF4, 0xE3, 0xF5, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE,
    0xEF, 0xFF, 0xF0, 0xF1, 0xF2, 0xF3, 0xE6, 0xE2, 0xFC, 0xFB, 0xE7, 0xF8, 0xFD, 0xF9, 0xF7, 0xFA,
    0xDE, 0xC0, 0xC1, 0xD6, 0xC4, 0xC5, 0xD4, 0xC3, 0xD5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE,
    0xCF, 0xDF, 0xD0, 0xD1, 0xD2, 0xD3, 0xC6, 0xC2, 0xDC, 0xDB, 0xC7, 0xD8, 0xDD, 0xD9, 0xD7, 0xDA,
};
inline constexpr std::array<unsigned char, 128> kCp866ToCp1251 = {
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
    0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2, 0xB0, 0x00, 0xB7, 0x00, 0xB9, 0xA4, 0x00, 0xA0,
};

// The Windows-1251 byte of a code point of 0x80 or more; 0 when Windows-1251
// has none. Every such character of the code page lies in U+0080..U+04FF or
// U+2000..U+21FF.
inline unsigned char cp1251Byte(char32_t c) {
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<unsigned char>(0xC0 + (c - 0x0410));
    struct Table {
        std::array<unsigned char, 0x500> low{};
        std::array<unsigned char, 0x200> punctuation{};
        Table() {
            for (int b = 0x80; b < 0x100; ++b) {
                const char16_t u = kCp1251High[static_cast<std::size_t>(b - 0x80)];
                if (u < 0x500)
                    low[u] = static_cast<unsigned char>(b);
                else if (u >= 0x2000 && u < 0x2200)
                    punctuation[u - 0x2000] = static_cast<unsigned char>(b);
            }
        }
    };
    static const Table table;
    if (c < 0x500)
        return c < 0x80 ? 0 : table.low[c];
    if (c >= 0x2000 && c < 0x2200)
        return table.punctuation[c - 0x2000];
    return 0;
}

// The first byte of a UTF-8 sequence: the sequence's length (2 to 4; 0 for a
// byte that starts none), the code point bits the byte gives, and the bounds
// of the byte after it (the later ones lie in 0x80..0xBF).
struct Utf8Lead {
    int length = 0;
    char32_t bits = 0;
    unsigned char lo = 0x80, hi = 0xBF;
};

inline Utf8Lead utf8Lead(unsigned char b) {
    Utf8Lead lead;
    if (b >= 0xC2 && b <= 0xDF) {
        lead.length = 2;
        lead.bits = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        lead.length = 3;
        lead.bits = b & 0x0F;
        if (b == 0xE0)
            lead.lo = 0xA0;
        else if (b == 0xED)
            lead.hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        lead.length = 4;
        lead.bits = b & 0x07;
        if (b == 0xF0)
            lead.lo = 0x90;
        else if (b == 0xF4)
            lead.hi = 0x8F;
    }
    return lead;
}

// The length of the well-formed UTF-8 sequence at s[i] (1 to 4) with its code
// point in *c; 0 when the bytes there are not one.
inline int decodeUtf8(std::string_view s, std::size_t i, char32_t* c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) {
        *c = b;
        return 1;
    }
    const Utf8Lead lead = utf8Lead(b);
    const int length = lead.length;
    char32_t cp = lead.bits;
    const unsigned char lo = lead.lo, hi = lead.hi;
    if (length == 0 || i + static_cast<std::size_t>(length) > s.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char t = byte(i + static_cast<std::size_t>(k));
        if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF))
            return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    *c = cp;
    return length;
}

// Appends UTF-8 text as Windows-1251 (see the rules above); returns how many
// replacements it made.
inline std::size_t appendUtf8AsCp1251(std::string_view utf8, std::string& out,
                                      char replacement = '?') {
    std::size_t replaced = 0;
    out.reserve(out.size() + utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t c = 0;
        const int length = decodeUtf8(utf8, i, &c);
        if (length == 0) {
            out += replacement;
            ++replaced;
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(length);
        if (const unsigned char mapped = cp1251Byte(c)) {
            out += static_cast<char>(mapped);
            continue;
        }
        out += replacement;
        ++replaced;
        if (c > 0xFFFF) {
            out += replacement;
            ++replaced;
        }
    }
    return replaced;
}

inline std::string utf8ToCp1251(std::string_view utf8) {
    std::string out;
    appendUtf8AsCp1251(utf8, out);
    return out;
}

// Appends Windows-1251 bytes as UTF-8.
inline void appendCp1251AsUtf8(std::string_view bytes, std::string& out) {
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        const char32_t c = b < 0x80 ? b : kCp1251High[b - 0x80];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

// Windows-1251 bytes as UTF-8.
inline std::string cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    appendCp1251AsUtf8(bytes, out);
    return out;
}

}  // namespace quillon::charset
