#pragma once
// Reading of CoNLL-U treebanks for the context model's tools: sentences of
// tokens (form, lemma, part of speech), spellings in Windows-1251, and the
// correspondence of UD parts of speech to the dictionary's type codes.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace lexavar::conllu {

struct Token {
    std::string form;   // UTF-8, as in the file
    std::string lemma;  // UTF-8
    std::string pos;    // UD part of speech
    bool spaceAfter = true;
};
using Sentence = std::vector<Token>;

// Reads the next sentence (multi-word and empty-node lines are skipped);
// false at the end of the stream.
inline bool ReadSentence(std::istream& in, Sentence& out) {
    out.clear();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty()) {
            if (!out.empty())
                return true;
            continue;
        }
        if (line[0] == '#')
            continue;
        std::vector<std::string_view> col;
        std::string_view rest(line);
        while (col.size() < 10) {
            const std::size_t tab = rest.find('\t');
            col.push_back(rest.substr(0, tab));
            if (tab == std::string_view::npos)
                break;
            rest.remove_prefix(tab + 1);
        }
        if (col.size() < 4 || col[0].find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        Token t;
        t.form = col[1];
        t.lemma = col[2];
        t.pos = col[3];
        t.spaceAfter = !(col.size() > 9 && col[9].find("SpaceAfter=No") != std::string_view::npos);
        out.push_back(std::move(t));
    }
    return !out.empty();
}

// One character of UTF-8 at s[k]; its code point, or -1 when malformed.
inline long NextCodePoint(std::string_view s, std::size_t& k) {
    const unsigned char c = static_cast<unsigned char>(s[k]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
        ++k;
        return -1;
    }
    long cp = extra == 0 ? c : c & (0x3F >> extra);
    ++k;
    for (; extra > 0; --extra, ++k) {
        if (k >= s.size() || (static_cast<unsigned char>(s[k]) >> 6) != 2)
            return -1;
        cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    }
    return cp;
}

// The Windows-1251 byte of a code point, or 0 when it has none here.
inline unsigned char Cp1251(long cp) {
    if (cp > 0 && cp < 0x80)
        return static_cast<unsigned char>(cp);
    if (cp >= 0x410 && cp <= 0x44F)
        return static_cast<unsigned char>(cp - 0x410 + 0xC0);
    switch (cp) {
        case 0x401:
            return 0xA8;
        case 0x451:
            return 0xB8;
        case 0xAB:
            return 0xAB;
        case 0xBB:
            return 0xBB;
        case 0xA0:
            return 0xA0;
        case 0x2013:
            return 0x96;
        case 0x2014:
            return 0x97;
        case 0x2026:
            return 0x85;
        case 0x201E:
            return 0x84;
        case 0x201C:
            return 0x93;
        case 0x201D:
            return 0x94;
        case 0x2018:
            return 0x91;
        case 0x2019:
            return 0x92;
        case 0x2116:
            return 0xB9;
        default:
            return 0;
    }
}

// UTF-8 to Windows-1251; characters without a byte become `missing`. Returns
// false when there was such a character.
inline bool ToCp1251(std::string_view utf8, std::string& out, char missing = ' ') {
    out.clear();
    bool all = true;
    for (std::size_t k = 0; k < utf8.size();) {
        const unsigned char b = Cp1251(NextCodePoint(utf8, k));
        if (!b)
            all = false;
        out.push_back(b ? static_cast<char>(b) : missing);
    }
    return all;
}

inline std::string ToUtf8(std::string_view cp) {
    std::string out;
    for (const char ch : cp) {
        const unsigned char c = static_cast<unsigned char>(ch);
        long u = c;
        if (c >= 0xC0)
            u = 0x410 + (c - 0xC0);
        else if (c == 0xA8)
            u = 0x401;
        else if (c == 0xB8)
            u = 0x451;
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// Lower case, ё read as е (Windows-1251).
inline std::string Folded(std::string_view cp) {
    std::string s(cp);
    for (char& ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0xC0 && c <= 0xDF)
            ch = static_cast<char>(c + 0x20);
        else if (c == 0xA8 || c == 0xB8)
            ch = '\xE5';
        else if (c >= 'A' && c <= 'Z')
            ch = static_cast<char>(c + 0x20);
    }
    return s;
}

// A word of Cyrillic letters (and hyphens), in Windows-1251.
inline bool IsCyrillicWord(std::string_view cp) {
    bool letter = false;
    for (const char ch : cp) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0xC0 || c == 0xA8 || c == 0xB8)
            letter = true;
        else if (c != '-')
            return false;
    }
    return letter;
}

// The dictionary's type codes that stand for a UD part of speech, the usual
// one first (see data/README). Empty for PUNCT, SYM and X.
inline std::vector<int> TypesOfPos(std::string_view pos) {
    if (pos == "NOUN")
        return {1, 23, 3, 4};
    if (pos == "PROPN")
        return {3, 4, 23, 1};
    if (pos == "ADJ")
        return {5, 21, 7};
    if (pos == "VERB" || pos == "AUX")
        return {7};
    if (pos == "ADV")
        return {8, 10, 0};
    if (pos == "ADP")
        return {2};
    if (pos == "CCONJ" || pos == "SCONJ")
        return {17};
    if (pos == "PART")
        return {18};
    if (pos == "INTJ")
        return {19};
    if (pos == "PRON")
        return {20, 21};
    if (pos == "DET")
        return {21, 20};
    if (pos == "NUM")
        return {9, 5};
    return {};
}

}  // namespace lexavar::conllu
