// Counting and sorting of the letter statistics, without files.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "core/Cp1251.h"
#include "letters/CombinationSearch.h"
#include "letters/LetterFrequency.h"
#include "letters/LetterPlots.h"
#include "letters/LetterTable.h"
#include "letters/PositionalFrequency.h"
#include "letters/SortDescending.h"
#include "letters/TextInput.h"
#include "tests/support/FakeDictionary.h"

using namespace quillon;
using namespace quillon::letters;

namespace {

// Converts a UTF-16 literal to the Windows-1251 bytes the counting functions take.
QByteArray cp(const char16_t* text) {
    return toCp1251(QString::fromUtf16(text));
}

// Letters of an order as one string of display letters.
template <class Order>
QString lettersOf(const Order& order) {
    // Maps each letter index of an order to its display byte, then decodes that single byte. ъ, ы
    // and ь come out lowercase, as in kAlphabet.
    QString s;
    for (int p : order) {
        const char c = static_cast<char>(displayByte(p));
        s += fromCp1251(std::string_view(&c, 1));
    }
    return s;
}

// The 32 letters in table order. This is also the order an empty text keeps, so it is the expected
// order of any position with no letters.
const QString kAlphabet = QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩъыьЭЮЯ");

}  // namespace

TEST(SortDescending, OrdersValuesAndCarriesCompanions) {
    int values[] = {1, 3, 2, 3};
    int companions[] = {10, 11, 12, 13};
    // The two 3s keep their input order here (11 before 13). The "я" case below shows that ties as
    // a whole do not stay in alphabet order.
    SortDescending(values, companions, 4);
    EXPECT_EQ(std::vector<int>(values, values + 4), (std::vector<int>{3, 3, 2, 1}));
    EXPECT_EQ(std::vector<int>(companions, companions + 4), (std::vector<int>{11, 13, 12, 10}));
}

TEST(LetterFrequency, CountsAndOrder) {
    struct Case {
        const char16_t* text;
        // order lists the display letters expected at the front of t.order; leadingCounts are the
        // first values of t.counts. The counts are sorted together with the order, so they descend
        // too.
        const char16_t* order;  // display letters, descending count
        std::vector<std::int64_t> leadingCounts;
        std::int64_t total;
    } cases[] = {
        {u"", u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩъыьЭЮЯ", {0}, 0},
        {u"abc 123, .!?\r\n\t", u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩъыьЭЮЯ", {0}, 0},
        // The tie order of SortDescending, not the alphabet.
        {u"я", u"ЯАВГДБЖЗИЙКЛМНОПРСЕУФХЦЧШЩъыьЭЮТ", {1, 0}, 1},
        {u"аб", u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩъыьЭЮЯ", {1, 1, 0}, 2},
        // Ё and ё count as Е; both cases together.
        {u"Ёё еЕ", u"Е", {4, 0}, 4},
        {u"Ъъ", u"ъ", {2, 0}, 2},
    };
    for (const Case& c : cases) {
        // Each case compares only as many letters and counts as it lists; the rest of the table is
        // not checked.
        const FrequencyTable t = letterFrequencies(cp(c.text));
        const QString expected = QString::fromUtf16(c.order);
        EXPECT_EQ(lettersOf(t.order).left(expected.size()), expected)
            << QString::fromUtf16(c.text).toStdString();
        for (size_t i = 0; i < c.leadingCounts.size(); ++i)
            EXPECT_EQ(t.counts[i], c.leadingCounts[i]);
        EXPECT_EQ(t.total, c.total);
    }
}

TEST(LetterFrequency, RowsShowLetterCountAndSinglePrecisionPercent) {
    const auto row = [](const QStringList& output, const QString& letter) {
        // value(0) yields an empty string when no line starts with the letter and a space. A
        // missing row then fails the comparison instead of reading out of range.
        return output.filter(QRegularExpression("^" + letter + " ")).value(0);
    };
    const AreaLines lines =
        frequencyLines(letterFrequencies(cp(u"ааб ь")), QStringLiteral("/t/a.txt"), QLocale::c());
    EXPECT_EQ(lines.message,
              (QStringList{"Частотные характеристики встречаемости букв",
                           "Файл исходных текстов: /t/a.txt", "Всего использовалось букв: 4"}));
    ASSERT_EQ(lines.output.size(), 33);
    EXPECT_EQ(lines.output[0], "Буква  Кол-во       %");
    EXPECT_EQ(lines.output[1], "А         2       50");
    EXPECT_EQ(row(lines.output, "ь"), "ь         1       25");
    EXPECT_EQ(lines.output.last().right(9), "0       0");

    const FrequencyTable third = letterFrequencies(cp(u"абб"));
    // 1 of 3 prints as 33.3333320617676: the percentage is held in single precision and printed
    // with 15 significant digits.
    EXPECT_EQ(row(frequencyLines(third, {}, QLocale::c()).output, "А"),
              "А         1       33.3333320617676");
    EXPECT_EQ(row(frequencyLines(third, {}, QLocale(QLocale::Russian)).output, "А"),
              "А         1       33,3333320617676");
}

// The window shows the tables with capitals only, two decimals after a comma
// whatever the locale, and every column right-aligned; the letters files keep
// their own form (above).
TEST(LetterFrequency, ScreenRowsAreCapitalsWithTwoDecimalsInAlignedColumns) {
    // 99999 × о, then ъыь, then аб three times: 100008 letters in all. О is 99999/100008 ≈
    // 99.991%, shown as 99,99, and А is 3/100008, shown as 0,00.
    const QString text = QStringLiteral("о").repeated(99999) + QStringLiteral("ъыь") +
                         QStringLiteral("аб").repeated(3);
    const FrequencyTable table = letterFrequencies(toCp1251(text));
    const AreaLines lines = frequencyScreenLines(table, QStringLiteral("/t/a.txt"));
    EXPECT_EQ(lines.message, frequencyLines(table, QStringLiteral("/t/a.txt")).message);
    ASSERT_EQ(lines.output.size(), 33);
    EXPECT_EQ(lines.output.mid(0, 3), (QStringList{"Буква  Кол-во       %", "О       99999   99,99",
                                                   "А           3    0,00"}));
    // The count column widens to fit 99999, and every row is padded to the header's length.
    for (const QString& line : lines.output)
        EXPECT_EQ(line.size(), lines.output[0].size()) << line.toStdString();
    for (const char16_t* letter : {u"Ъ", u"Ы", u"Ь"})
        EXPECT_EQ(
            lines.output
                .filter(QRegularExpression(QStringLiteral("^") + QString::fromUtf16(letter) + " "))
                .size(),
            1);
    EXPECT_TRUE(lines.output.filter(QRegularExpression("^[ъыь]")).isEmpty());

    // An empty text has a total of 0. The rows still show 0 and 0,00 rather than failing on the
    // division.
    const AreaLines empty = frequencyScreenLines(letterFrequencies({}), {});
    EXPECT_EQ(empty.output[0], "Буква  Кол-во       %");
    EXPECT_EQ(empty.output[1], "А           0    0,00");
}

TEST(TextInput, CrLfReadAsOneLineBreak) {
    // CR LF becomes LF. A lone CR, a CR directly before a CR LF, and a final CR all stay.
    EXPECT_EQ(toTextMode("a\r\nb\rc\r\r\n\r"), QByteArray("a\nb\rc\r\n\r"));

    // A pair split across the reader's chunks is still one line break.
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // (1 << 20) − 1 bytes of 'x' put the CR at the last byte of the first 1 MiB chunk and its LF
    // at the start of the next. The file is (1 << 20) + 2 bytes and must read back one byte
    // shorter.
    f.write(QByteArray((1 << 20) - 1, 'x') + "\r\n\r");
    f.close();
    QByteArray read;
    ASSERT_TRUE(readTextMode(path, TextEncoding::Detect,
                             [&](const char* d, qsizetype n) { read.append(d, n); }));
    EXPECT_EQ(read.size(), (1 << 20) + 1);
    // The trailing lone CR is held as pending after the last chunk and is passed on at the end.
    EXPECT_EQ(read.right(2), QByteArray("\n\r"));

    EXPECT_FALSE(readTextMode(dir.filePath("missing.txt"), TextEncoding::Detect,
                              [](const char*, qsizetype) {}));
    // A folder counts as a file that cannot be opened: false, without an exception.
    EXPECT_FALSE(readTextMode(dir.path(), TextEncoding::Detect, [](const char*, qsizetype) {}));
}

TEST(PositionalFrequency, MamaMylaRamu) {
    const LexavarApi api = test::fakeDictionary(
        {cp(u"мама").toStdString(), cp(u"мыла").toStdString(), cp(u"раму").toStdString()});
    const PositionalTable t = positionalFrequencies(cp(u"Мама мыла раму."), api);
    for (int p = 0; p < kPositions; ++p)
        EXPECT_EQ(t.totals[p], p < 4 ? 3 : 0) << p;
    // At position 1, М (2) and Р (1) lead; the other letters follow in the tie order of
    // SortDescending. Position 5 has no letters and keeps the alphabet.
    EXPECT_EQ(lettersOf(t.order[0]), QStringLiteral("МРБВАЕЖЗДЙКЛИНОПГСТУФХЦЧШЩъыьЭЮЯ"));
    EXPECT_EQ(lettersOf(t.order[4]), kAlphabet);
    EXPECT_DOUBLE_EQ(t.averageLength, 4);
    // dictionaryIndex is the length minus one: 3 for four letters. The first longest dictionary
    // word is kept with its capital.
    EXPECT_EQ(t.dictionaryIndex, 3);
    EXPECT_EQ(fromCp1251(t.dictionaryWord), "Мама");

    const AreaLines lines = positionalLines(t, QStringLiteral("/t/m.txt"), QLocale::c());
    EXPECT_EQ(lines.message,
              (QStringList{"Частотные характеристики встречаемости букв по позициям",
                           "Файл исходных текстов: /t/m.txt", "Средняя длина слова в текстах: 4",
                           "Максимальная длина слова в текстах: 4",
                           "Максимальное слово в текстах: Мама"}));
    ASSERT_EQ(lines.output.size(), 30 * 34);
    EXPECT_EQ(lines.output.mid(0, 5),
              (QStringList{"Позиция №1", "Буква       %", "М         66.6666666666667",
                           "Р         33.3333333333333", "Б         0"}));
    EXPECT_EQ(lines.output[34 * 29], "Позиция №30");
    EXPECT_EQ(positionalLines(t, {}, QLocale(QLocale::Russian)).output[2],
              "М         66,6666666666667");
}

TEST(PositionalFrequency, ScreenRowsAreCapitalsWithTwoDecimals) {
    const LexavarApi api = test::fakeDictionary({});
    // The lengths are 4, 4, 4 and 1: average 13/4 = 3.25. At position 1, М is 2 of 4 words and Р
    // and Ъ are 1 each.
    const PositionalTable t = positionalFrequencies(cp(u"Мама мыла раму. Ъ"), api);
    const AreaLines lines = positionalScreenLines(t, QStringLiteral("/t/m.txt"));
    EXPECT_EQ(lines.message[2], "Средняя длина слова в текстах: 3,25");
    EXPECT_EQ(lines.message.mid(3), positionalLines(t, QStringLiteral("/t/m.txt")).message.mid(3));
    ASSERT_EQ(lines.output.size(), 30 * 34);
    EXPECT_EQ(lines.output.mid(0, 5), (QStringList{"Позиция №1", "Буква       %", "М       50,00",
                                                   "Р       25,00", "Ъ       25,00"}));
    // Position 30 is reached by no word. Its first row is А at 0,00, in alphabet order.
    EXPECT_EQ(lines.output[34 * 29 + 2], "А        0,00");
}

TEST(PositionalFrequency, WordsAndLongestWords) {
    struct Case {
        const char* name;
        const char16_t* text;
        // totals counts the words reaching each position. The Index fields are a longest word's
        // length minus one. A nullptr word means the field still holds 30 blanks, as when nothing
        // was recorded.
        std::vector<std::int64_t> totals;  // positions 1.. until the rest are 0
        int dictionaryIndex;
        const char16_t* dictionaryWord;  // nullptr: still the 30 blanks
        int otherIndex;
        const char16_t* otherWord;
    } cases[] = {
        {"hyphen splits", u"красно-белый ", {2, 2, 2, 2, 2, 1}, 0, nullptr, 5, u"красно"},
        {"tab, digit, bracket inside",
         u"ма\tм1а(ма) ",
         {1, 1, 1, 1, 1, 1},
         5,
         u"мамама",
         0,
         nullptr},
        {"tie keeps the earlier", u"мыла мама ", {2, 2, 2, 2}, 3, u"мыла", 0, nullptr},
        {"Ё counts as Е, stays ё", u"ёлка\n", {1, 1, 1, 1}, 0, nullptr, 3, u"ёлка"},
        {"one-letter words only", u"я и а.", {3}, 0, nullptr, 0, nullptr},
        {"open word at the end", u"мама", {1, 1, 1, 1}, 0, nullptr, 0, nullptr},
        {"lone CR does not end", u"ма\rма\r\n", {1, 1, 1, 1}, 3, u"мама", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LexavarApi api = test::fakeDictionary(
            {cp(u"мама").toStdString(), cp(u"мыла").toStdString(), cp(u"мамама").toStdString()});
        const PositionalTable t = positionalFrequencies(cp(c.text), api);
        for (int p = 0; p < kPositions; ++p)
            EXPECT_EQ(t.totals[p], p < int(c.totals.size()) ? c.totals[p] : 0) << p;
        EXPECT_EQ(t.dictionaryIndex, c.dictionaryIndex);
        EXPECT_EQ(t.otherIndex, c.otherIndex);
        // 30 spaces are the state of a word field that no word has filled.
        const std::string blanks(30, ' ');
        EXPECT_EQ(t.dictionaryWord, c.dictionaryWord ? cp(c.dictionaryWord).toStdString() : blanks);
        EXPECT_EQ(t.otherWord, c.otherWord ? cp(c.otherWord).toStdString() : blanks);
    }
}

TEST(PositionalFrequency, FigureLinesWhenNoLongDictionaryWord) {
    const LexavarApi api = test::fakeDictionary({});
    // The words are of lengths 2, 1 and 1: average 4/3. Ё counts as the sixth letter of the table,
    // Е, at position 1: 1 of 3 words.
    const PositionalTable t = positionalFrequencies(cp(u"Ёж и я\n"), api);
    EXPECT_DOUBLE_EQ(t.percent[0][5], 100.0 / 3);  // Ё at the first position counts as Е
    const QStringList m = positionalLines(t, {}, QLocale::c()).message;
    // No dictionary word is found, so the dictionary maximum is 1 and its word stays blank. The
    // extra two lines report the longer word that is not in the dictionary, Ёж, with its ё.
    EXPECT_EQ(m.mid(2), (QStringList{"Средняя длина слова в текстах: 1.33333333333333",
                                     "Максимальная длина слова в текстах: 1",
                                     "Максимальное слово в текстах: " + QString(30, ' '),
                                     "Максимальная длина 'слова' в текстах: 2",
                                     "Максимальное слово в текстах: Ёж"}));
}

TEST(PositionalFrequency, LettersPastTheThirtiethCountNowhere) {
    const LexavarApi api = test::fakeDictionary({});
    const QByteArray longWord(35, static_cast<char>(0xE0));  // 35 × а
    // Positions 1 and 2 are reached by both words; positions 3 to 30 only by the long one. Its
    // letters 31 to 35 are counted at no position, so counts[29][0] gets one а.
    const PositionalTable t = positionalFrequencies(longWord + " " + cp(u"бб "), api);
    EXPECT_EQ(t.totals[0], 2);
    EXPECT_EQ(t.totals[1], 2);
    EXPECT_EQ(t.totals[2], 1);
    EXPECT_EQ(t.totals[29], 1);
    EXPECT_EQ(t.counts[29][0], 1);
    // The overlong word is not looked up; it holds its first 30 letters.
    EXPECT_EQ(t.otherIndex, 29);
    EXPECT_EQ(t.otherWord, std::string(30, static_cast<char>(0xE0)));
    // Only бб reaches the dictionary; the 35-letter word is never looked up.
    EXPECT_EQ(test::fakeLookups(), 1);  // бб only
}

TEST(PositionalFrequency, TextWithoutLettersHasNoAverage) {
    const LexavarApi api = test::fakeDictionary({});
    EXPECT_THROW(positionalFrequencies("123 abc, ...\r\n", api), NoLettersError);
    // With no word, there is no average: both a letterless text and an empty one throw
    // NoLettersError.
    EXPECT_THROW(positionalFrequencies("", api), NoLettersError);
}

// The count a reader makes by hand: left to right, an occurrence found is
// skipped whole, an attempt that fails starts again one byte after its start.
static std::int64_t naiveCount(const QByteArray& text, const QByteArray& pattern) {
    // Both sides pass through fold before comparing, so the hand count treats bytes alike where
    // the cases below expect countCombination to (for example, capital and small letters).
    const auto fold = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xC0 && b <= 0xDF)
            return static_cast<unsigned char>(b + 0x20);
        return b == 0xA8 ? static_cast<unsigned char>(0xB8) : b;
    };
    if (pattern.isEmpty())
        return 0;
    std::int64_t count = 0;
    qsizetype i = 0;
    // Stops once the pattern would run past the end, so a partial match at the end of the text
    // never counts.
    while (i + pattern.size() <= text.size()) {
        qsizetype k = 0;
        while (k < pattern.size() && fold(text[i + k]) == fold(pattern[k]))
            ++k;
        // A full match skips its whole length, so occurrences never overlap ("ааааа" with "аа"
        // gives 2). A failed attempt moves on by one byte only.
        if (k == pattern.size()) {
            ++count;
            i += k;
        } else {
            ++i;
        }
    }
    return count;
}

TEST(CombinationSearch, CountsNonOverlappingAcrossChunks) {
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        std::int64_t count;
    } cases[] = {
        {u"ОВ Ов оВ ов", u"ов", 4},
        // A failed attempt does not hide an occurrence that starts inside it.
        {u"поовод", u"оов", 1},
        {u"оов", u"ов", 1},
        {u"о о в", u"о в", 1},
        {u"абабав", u"абав", 1},
        {u"ааб", u"аб", 1},
        // Occurrences do not overlap.
        {u"ааа", u"а", 3},
        {u"ааааа", u"аа", 2},
        {u"абов", u"ов", 1},  // ends exactly at the end of the text
        {u"або", u"ов", 0},   // would run past the end
        {u"да, да, нет", u"а, ", 2},
        {u"", u"а", 0},
        {u"аб\nв", u"", 0},  // an empty string is found nowhere
        {u"ъЪ ЯЯя", u"яя", 1},
        {u"Ёж и ёлка, не елка", u"ё", 2},  // Ё and ё alike, е apart
        {u"ещё ЕЩЁ", u"щё", 2},
    };
    for (const Case& c : cases) {
        const QByteArray text = cp(c.text);
        const std::string pattern = cp(c.pattern).toStdString();
        const std::string what = QString::fromUtf16(c.text).toStdString() + " / " +
                                 QString::fromUtf16(c.pattern).toStdString();
        // Each case is checked three ways: the whole text at once, the hand count, and a
        // CombinationCounter fed one byte at a time. The last puts a chunk boundary inside every
        // occurrence.
        EXPECT_EQ(countCombination(text, pattern), c.count) << what;
        EXPECT_EQ(naiveCount(text, QByteArray::fromStdString(pattern)), c.count) << what;
        CombinationCounter bytewise(pattern);
        for (char b : text)
            bytewise.add(&b, 1);
        EXPECT_EQ(bytewise.count(), c.count) << what << " byte by byte";
    }
}

// Texts and patterns over a few letters, where borders and near misses are
// frequent, counted in chunks of every size against the hand count.
TEST(CombinationSearch, AgreesWithTheHandCount) {
    // Capital and small о, в, a space and а. With so few symbols, partial matches and matches
    // split across chunks occur often.
    const QByteArray letters = cp(u"оОв а");
    std::uint32_t seed = 12345;
    // A fixed seed makes all 400 rounds the same on every run. The shift drops the low bits, which
    // vary least in such a generator.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 400; ++round) {
        QByteArray text, pattern;
        // Texts are 0 to 39 bytes long, patterns 1 to 4, and chunks 1 to 7, so empty texts and
        // chunks longer than the text both occur.
        for (int i = 0, n = static_cast<int>(next() % 40); i < n; ++i)
            text += letters[next() % letters.size()];
        for (int i = 0, n = 1 + static_cast<int>(next() % 4); i < n; ++i)
            pattern += letters[next() % letters.size()];
        const std::int64_t expected = naiveCount(text, pattern);
        const qsizetype chunk = 1 + next() % 7;
        CombinationCounter counter(pattern.toStdString());
        for (qsizetype at = 0; at < text.size(); at += chunk)
            counter.add(text.constData() + at, std::min(chunk, text.size() - at));
        // ASSERT stops at the first disagreement and reports the text and chunk size, so the case
        // can be reproduced.
        ASSERT_EQ(counter.count(), expected)
            << QString::fromLocal8Bit(text).toStdString() << " chunk " << chunk;
    }
}

TEST(CombinationSearch, RefusedStringsSayWhy) {
    // Letters of both cases, ё, the space and common punctuation are accepted: the reason string
    // stays empty.
    for (const char16_t* ok : {u"ов", u" ,.;:!?", u"АЯая", u"ё", u"Ёж"})
        EXPECT_TRUE(searchStringProblem(QString::fromUtf16(ok)).isEmpty());
    struct Bad {
        const char16_t* text;
        const char16_t* named;  // what the message shows
    } bad[] = {
        {u"", u"пуста"},         {u"19", u"«1»"},  {u"а-б", u"«-»"}, {u"a", u"«a»"},
        {u"ов\t", u"табуляция"}, {u"中", u"«中»"}, {u"\"", u"«\"»"}, {u"ў", u"«ў»"},
    };
    for (const Bad& b : bad) {
        const QString problem = searchStringProblem(QString::fromUtf16(b.text));
        EXPECT_TRUE(problem.contains(QString::fromUtf16(b.named))) << problem.toStdString();
        // The reason has no colon, because the command puts it after "Ошибка: " and the message
        // must keep a single colon.
        EXPECT_FALSE(problem.contains(QLatin1Char(':'))) << problem.toStdString();
        EXPECT_FALSE(isSearchStringAllowed(QString::fromUtf16(b.text)));
    }
}

TEST(LetterPlots, LetterBarsFollowTheTableRows) {
    const FrequencyTable table = letterFrequencies(cp(u"Ёжик в тумане: ещё один ёжик, и ещё. ЪЫЬ"));
    const AreaLines lines = frequencyScreenLines(table, "t.txt");
    const plots::LetterBars bars = letterBars(table);
    ASSERT_EQ(bars.letters.size(), 32);
    for (int i = 0; i < 32; ++i) {
        // The bars follow the table's rows. percent is indexed by letter, so it is read through
        // order; counts is already in row order.
        EXPECT_EQ(bars.percent[i], table.percent[table.order[i]]) << i;
        EXPECT_EQ(bars.counts[i], table.counts[i]) << i;
        // Each screen row split on spaces gives the capital letter and its count. These must match
        // the bar at the same rank.
        const QStringList row = lines.output[i + 1].split(' ', Qt::SkipEmptyParts);
        EXPECT_EQ(row[0], bars.letters[i]) << i;
        EXPECT_EQ(row[1].toLongLong(), bars.counts[i]) << i;
    }
    EXPECT_EQ(bars.letters[0], QStringLiteral("Е"));  // Ё counted as Е
}

TEST(LetterPlots, HeatMapAndLengthsFromThePositionalTable) {
    const LexavarApi api = test::fakeDictionary({});
    // Lengths 4, 4, 4, 1, 3, 5, and one word of 35 letters.
    const QByteArray text = cp(u"Мама мыла раму. Я иду домой ") + cp(u"а").repeated(35);
    const PositionalTable table = positionalFrequencies(text, api);

    const plots::HeatMap map = positionHeatMap(table);
    ASSERT_EQ(map.letters.size(), 32);
    for (int l = 0; l < 32; ++l)
        for (int p = 0; p < kPositions; ++p)
            ASSERT_EQ(map.value(l, p), table.percent[p][l]) << l << ' ' << p;
    EXPECT_EQ(map.letters[0], QStringLiteral("А"));
    EXPECT_DOUBLE_EQ(map.value(0, 1), 50.0);  // мАма, рАму, аА...: 3 of the 6 words reaching 2

    const plots::LengthDistribution lengths = lengthDistribution(table);
    // One bin per length from 1 to 30. The last bin also takes the 35-letter word.
    ASSERT_EQ(lengths.words.size(), 30u);
    std::vector<std::int64_t> expected(30, 0);
    expected[0] = 1;
    expected[2] = 1;
    expected[3] = 3;
    expected[4] = 1;
    expected[29] = 1;  // 30 letters or more
    EXPECT_EQ(lengths.words, expected);
    EXPECT_EQ(lengths.average, table.averageLength);
}

// One long word is all there is at its far positions; the shades of the
// other positions keep their own scale.
TEST(LetterPlots, OneLongWordRulesOnlyItsOwnPositions) {
    const LexavarApi api = test::fakeDictionary({});
    // Six words. Only the 24-letter word reaches position 24, so ж has 100% there.
    const QByteArray text = cp(u"кот кит кот сом сок ") + cp(u"ж").repeated(24);
    const plots::HeatMap map = positionHeatMap(positionalFrequencies(text, api));
    const int k = static_cast<int>(map.letters.indexOf(QStringLiteral("К")));
    const int s = static_cast<int>(map.letters.indexOf(QStringLiteral("С")));
    const int o = static_cast<int>(map.letters.indexOf(QStringLiteral("О")));
    const int zh = static_cast<int>(map.letters.indexOf(QStringLiteral("Ж")));
    EXPECT_DOUBLE_EQ(map.value(zh, 23), 100.0);
    EXPECT_DOUBLE_EQ(map.shade(zh, 23), 1.0);
    // Position 1: К 3 of 6 words, С 2, Ж 1.
    EXPECT_DOUBLE_EQ(map.shade(k, 0), 1.0);
    EXPECT_DOUBLE_EQ(map.shade(s, 0), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(map.shade(zh, 0), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(map.shade(o, 1), 1.0);
    EXPECT_DOUBLE_EQ(map.shade(k, 1), 0.0);
    EXPECT_EQ(map.words[23], 1);
    // The map labels letters as capitals only, so no lowercase ъ, ы or ь appears.
    EXPECT_EQ(map.letters.filter(QRegularExpression("^[ъыь]$")), QStringList());
}
