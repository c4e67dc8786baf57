/*
 * Answers NormolWord from a word set kept in file-scope globals and counts every call; each
 * fakeDictionary call resets both the set and the count.
 */
#include "tests/support/FakeDictionary.h"

#include <set>

namespace quillon::letters::test {

namespace {
std::set<std::string> gWords;
int gLookups = 0;

int fakeNormolWord(const char* word) {
    ++gLookups;
    std::string folded(word);
    for (char& c : folded) {
        const auto b = static_cast<unsigned char>(c);
        // Only bytes 0xC0 to 0xDF change: adding 0x20 turns 0xC0 into 0xE0.
        if (b >= 0xC0 && b <= 0xDF)
            c = static_cast<char>(b + 0x20);
    }
    return gWords.count(folded) ? 1 : 0;
}
}  // namespace

LexavarApi fakeDictionary(std::initializer_list<std::string> words) {
    gWords = words;
    gLookups = 0;
    LexavarApi api;
    api.NormolWord = &fakeNormolWord;
    return api;
}

int fakeLookups() {
    return gLookups;
}

}  // namespace quillon::letters::test
