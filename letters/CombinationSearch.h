#pragma once
// Letter-combination search: how often a string of Russian letters (with
// blanks and some punctuation) occurs in a text, either case of each letter
// matching (Ё and ё match each other). Occurrences never overlap: the text is
// scanned left to right, an attempt that fails starts again at the byte after
// its own start, and a found combination is skipped whole. а in ааа is found
// three times, аа in ааа once, аб in ааб once.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::letters {

// Empty when the string may be searched for; otherwise what is wrong with it,
// in one Russian sentence without a trailing full stop. A search string is not
// empty and holds only Russian letters (Ё/ё included) and the seven
// characters blank , . ; : ! ?
QString searchStringProblem(const QString& text);
bool isSearchStringAllowed(const QString& text);

// Counts one combination over text fed in chunks (text-mode bytes; CR LF
// already folded). An empty combination is found nowhere.
class CombinationCounter {
  public:
    // pattern: Windows-1251 bytes of an allowed search string.
    explicit CombinationCounter(std::string_view pattern);
    void add(const char* data, qsizetype size);
    std::int64_t count() const { return count_; }

  private:
    std::string pattern_;                // the string, letters in lower case
    std::vector<std::size_t> fallback_;  // longest proper border of each prefix
    std::size_t matched_ = 0;
    std::int64_t count_ = 0;
};

std::int64_t countCombination(const QByteArray& text, std::string_view pattern);

}  // namespace quillon::letters
