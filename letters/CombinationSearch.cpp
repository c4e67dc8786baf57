#include "CombinationSearch.h"

#include "LetterTable.h"

namespace quillon::letters {

namespace {

// A Windows-1251 byte with the case of a Russian letter folded to lower case.
constexpr unsigned char folded(unsigned char b) {
    if (b >= 0xC0 && b <= 0xDF)
        return static_cast<unsigned char>(b + 0x20);
    return b == kYoCapital ? kYoSmall : b;
}

bool isSearchCharacter(char16_t u) {
    if ((u >= u'\u0410' && u <= u'\u044F') || u == u'\u0401' || u == u'\u0451')
        return true;
    switch (u) {
        case u' ':
        case u',':
        case u'.':
        case u';':
        case u':':
        case u'!':
        case u'?':
            return true;
        default:
            return false;
    }
}

}  // namespace

QString searchStringProblem(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("строка для поиска пуста, введите буквы для поиска");
    for (const QChar c : text) {
        if (isSearchCharacter(c.unicode()))
            continue;
        const QString shown =
            c == QLatin1Char('\t') ? QStringLiteral("табуляция")
            : c.isPrint()          ? QStringLiteral("«") + c + QStringLiteral("»")
                          : QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        return QStringLiteral(
                   "недопустимый символ %1 в строке «%2»; искать можно русские буквы, "
                   "пробел, точку, запятую, точку с запятой, двоеточие, "
                   "восклицательный и вопросительный знаки")
            .arg(shown, text);
    }
    return {};
}

bool isSearchStringAllowed(const QString& text) {
    return searchStringProblem(text).isEmpty();
}

CombinationCounter::CombinationCounter(std::string_view pattern)
    : pattern_(pattern), fallback_(pattern.size(), 0) {
    for (char& c : pattern_)
        c = static_cast<char>(folded(static_cast<unsigned char>(c)));
    // The failure function of Knuth, Morris and Pratt: after a mismatch the
    // scan goes on with the longest prefix that is also a suffix of what was
    // matched, which is where the attempts that started later stand.
    for (std::size_t i = 1, k = 0; i < pattern_.size(); ++i) {
        while (k > 0 && pattern_[i] != pattern_[k])
            k = fallback_[k - 1];
        if (pattern_[i] == pattern_[k])
            ++k;
        fallback_[i] = k;
    }
}

void CombinationCounter::add(const char* data, qsizetype size) {
    const std::size_t n = pattern_.size();
    if (n == 0)
        return;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = static_cast<char>(folded(static_cast<unsigned char>(data[i])));
        while (matched_ > 0 && pattern_[matched_] != c)
            matched_ = fallback_[matched_ - 1];
        if (pattern_[matched_] == c && ++matched_ == n) {
            ++count_;
            matched_ = 0;  // occurrences do not overlap
        }
    }
}

std::int64_t countCombination(const QByteArray& text, std::string_view pattern) {
    CombinationCounter counter(pattern);
    counter.add(text.constData(), text.size());
    return counter.count();
}

}  // namespace quillon::letters
