/*
 * Counts letters by their position in each word. PositionalCounter keeps a running
 * PositionalTable: add stores each letter at the next position and in a 30-byte word buffer,
 * endWord tests the finished word against the longest words so far, and finish derives totals,
 * percentages, sorted orders and the average from a copy. The table is then formatted as
 * letters-file lines with locale numbers or as screen lines with fixed two-decimal figures.
 */
#include "PositionalFrequency.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "LetterTable.h"
#include "ScreenFormat.h"
#include "SortDescending.h"
#include "core/Cp1251.h"
#include "core/NumberFormat.h"

namespace quillon::letters {

namespace {

// Only these bytes close a word; any other byte that is not a letter is skipped without ending it.
inline constexpr std::array<bool, 256> kWordEnd = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : {' ', '\n', '-', '.', ',', ';', ':', '!', '?', '"'})
        t[c] = true;
    return t;
}();

}  // namespace

PositionalCounter::PositionalCounter(const LexavarApi& api) : api_(api) {
    // The buffer starts as 30 blanks and a terminator; the blanks fill the positions past the
    // current word.
    std::memset(word_, ' ', kPositions);
    word_[kPositions] = '\0';
    // Orders start as 0..31 so that sorting the counts permutes letter indexes.
    for (auto& order : t_.order)
        std::iota(order.begin(), order.end(), 0);
}

void PositionalCounter::add(const char* data, qsizetype size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = p[i];
        const int l = kCountedLetterOfByte[b];
        if (l >= 0) {
            // index_ advances before use, so the first letter of a word goes to position 0; once
            // it reaches 29, further letters only mark the word overlong.
            if (index_ < kPositions - 1) {
                ++index_;
                ++t_.counts[index_][l];
                // The original byte is stored, so ё stays ё and case is kept, while the count used
                // position Е.
                word_[index_] = static_cast<char>(b);
            } else {
                overlong_ = true;
            }
        } else if (kWordEnd[b]) {
            // Runs for every delimiter, repeated ones included; with index_ at -1 no record index
            // (0 or more) is smaller, so nothing is looked up.
            endWord();
        }
    }
}

void PositionalCounter::endWord() {
    const int i = index_;
    // A lookup is made only when the word beats at least one record: with records at indexes 3 and
    // 5, a six-letter word (i = 5) beats only the other record and counts only if unknown. Equal
    // length never replaces a record.
    if (i > t_.dictionaryIndex || i > t_.otherIndex) {
        // Terminates after the last letter so NormolWord sees only this word; at i = 29 it
        // rewrites the terminator already at word_[30].
        word_[i + 1] = '\0';
        bool known = false;
        if (!overlong_) {
            // A missing NormolWord is reported only when a lookup is actually needed.
            if (!api_.NormolWord)
                throw Error(
                    QStringLiteral("Библиотека Lexavar не подключена: нет функции NormolWord"));
            known = api_.NormolWord(word_) != 0;
        }
        if (i > t_.dictionaryIndex && known) {
            t_.dictionaryIndex = i;
            t_.dictionaryWord.assign(word_, static_cast<size_t>(i + 1));
        } else if (i > t_.otherIndex && !known) {
            t_.otherIndex = i;
            t_.otherWord.assign(word_, static_cast<size_t>(i + 1));
        }
    }
    // Resets buffer, index and flag so the next word starts at position 0.
    std::memset(word_, ' ', kPositions);
    word_[kPositions] = '\0';
    index_ = -1;
    overlong_ = false;
}

PositionalTable PositionalCounter::finish() {
    // Works on a copy, so the counter's own counts stay unsorted and indexed by letter.
    PositionalTable t = t_;
    for (int p = 0; p < kPositions; ++p) {
        t.totals[p] = std::accumulate(t.counts[p].begin(), t.counts[p].end(), std::int64_t(0));
        // A position no word reached keeps 0 percent instead of dividing by zero.
        if (t.totals[p] != 0)
            for (int l = 0; l < kLetterCount; ++l)
                t.percent[p][l] = double(t.counts[p][l]) * 100.0 / double(t.totals[p]);
        // Sorted after the percentages, which stay indexed by letter while counts are now by rank.
        SortDescending(t.counts[p].data(), t.order[p].data(), kLetterCount);
    }
    // totals[0] is the number of words with at least one letter, so zero means the text held no
    // letter.
    if (t.totals[0] == 0)
        throw NoLettersError();
    // Words of exactly L letters, times L, for L up to 29; words that fill
    // all 30 positions count among the words but add nothing to the sum.
    double sum = 0;
    for (int L = 1; L < kPositions; ++L)
        sum += double(L) * double(t.totals[L - 1] - t.totals[L]);
    t.averageLength = sum / double(t.totals[0]);
    return t;
}

PositionalTable positionalFrequencies(const QByteArray& text, const LexavarApi& api) {
    PositionalCounter counter(api);
    counter.add(text.constData(), text.size());
    return counter.finish();
}

AreaLines positionalLines(const PositionalTable& t, const QString& textPath,
                          const QLocale& locale) {
    AreaLines lines;
    lines.message << QStringLiteral("Частотные характеристики встречаемости букв по позициям")
                  << QStringLiteral("Файл исходных текстов: ") + textPath;
    // Labels use the display byte (ъ, ы, ь in lower case) padded with nine blanks.
    QString letters[kLetterCount];
    for (int l = 0; l < kLetterCount; ++l) {
        const char c = static_cast<char>(displayByte(l));
        letters[l] = fromCp1251(std::string_view(&c, 1)) + QStringLiteral("         ");
    }
    // Thirty positions, each with two header lines and 32 rows, make 1920 lines.
    lines.output.reserve(kPositions * 34);
    for (int p = 0; p < kPositions; ++p) {
        lines.output << QStringLiteral("Позиция №") + QString::number(p + 1)
                     << QStringLiteral("Буква       %");
        for (int i = 0; i < kLetterCount; ++i) {
            const int l = t.order[p][i];
            lines.output << letters[l] + formatGeneral(t.percent[p][l], locale);
        }
    }
    lines.message << QStringLiteral("Средняя длина слова в текстах: ") +
                         formatGeneral(t.averageLength, locale)
                  << QStringLiteral("Максимальная длина слова в текстах: ") +
                         QString::number(t.dictionaryIndex + 1)
                  << QStringLiteral("Максимальное слово в текстах: ") +
                         fromCp1251(t.dictionaryWord);
    // The second record is printed only when the longest word outside the dictionary is at least
    // as long as the dictionary one.
    if (t.dictionaryIndex <= t.otherIndex)
        lines.message << QStringLiteral("Максимальная длина 'слова' в текстах: ") +
                             QString::number(t.otherIndex + 1)
                      << QStringLiteral("Максимальное слово в текстах: ") + fromCp1251(t.otherWord);
    return lines;
}

AreaLines positionalScreenLines(const PositionalTable& t, const QString& textPath) {
    // Reuses the message lines, replaces the average with its screen form and rebuilds the output
    // with screen formatting.
    AreaLines lines = positionalLines(t, textPath, QLocale::c());
    lines.output.clear();
    const QString average = QStringLiteral("Средняя длина слова в текстах: ");
    for (QString& line : lines.message)
        if (line.startsWith(average))
            line = average + screenDecimal(t.averageLength);
    // The width of "100,00", the widest percentage, so every figure and the "%" header align
    // right.
    const qsizetype percentWidth = screenDecimal(100).size();
    for (int p = 0; p < kPositions; ++p) {
        lines.output << QStringLiteral("Позиция №") + QString::number(p + 1)
                     << QStringLiteral("Буква  ") +
                            QStringLiteral("%").rightJustified(percentWidth);
        for (int i = 0; i < kLetterCount; ++i) {
            const int l = t.order[p][i];
            // Letter padded to five plus two blanks gives seven characters, the width of "Буква  "
            // in the header.
            lines.output << screenLetter(l).leftJustified(5) + QStringLiteral("  ") +
                                screenDecimal(t.percent[p][l]).rightJustified(percentWidth);
        }
    }
    return lines;
}

}  // namespace quillon::letters
