#pragma once
// The numbers behind every plot, computed without widgets from the tables the
// statistics and the analysis already produced (never re-read from their text
// output): the rank-frequency curve with its fitted Zipf exponent, the
// frequency spectrum and the part-of-speech shares of a vocabulary, and the
// shapes of the letter plots (letter bars, the letters x positions heat map,
// the word-length distribution), which the letter statistics fill from their
// own tables (letters/LetterPlots.h).
//
// Everything here is plain data; functions are pure and thread-safe, except
// loadResult, which reads the store on the calling thread.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace quillon::store {
class Store;
}

namespace quillon::plots {

// One bar per letter, in the order of the frequency table (descending count).
struct LetterBars {
    QStringList letters;          // the letters as the table prints them
    std::vector<double> percent;  // the table's percentages
    std::vector<std::int64_t> counts;
};

// Share (percent) of each letter at each position among the words long
// enough to have that position (a word of L letters has positions 1..L):
// value(l, p) for letter l in alphabet order and position index p
// (0..positions - 1).
struct HeatMap {
    QStringList letters;  // alphabet order
    int positions = 0;
    std::vector<double> share;        // letter-major: share[l * positions + p]
    std::vector<std::int64_t> words;  // words reaching each position
    double value(int letter, int position) const { return share[letter * positions + position]; }
    // How dark a cell is drawn, 0 (white) to 1 (darkest): its share relative
    // to the largest share at the same position, so that the few long words
    // reaching a far position set the scale of that position only.
    double shade(int letter, int position) const;
};

// Words of each length 1..n (the last bar: n letters or more), and the
// average word length.
struct LengthDistribution {
    std::vector<std::int64_t> words;  // words[L - 1]
    double average = 0;
};

// Least squares of log10(frequency) on log10(rank): frequency ~ C / rank^s.
// exponent is s (minus the slope), intercept log10 C, r2 the coefficient of
// determination. Fewer than two points, or all ranks with one frequency, give
// a fit with points < 2 or r2 = 0 and exponent 0.
struct ZipfFit {
    double exponent = 0;
    double intercept = 0;
    double r2 = 0;
    int points = 0;
};

// Frequencies by rank (rank 1 first, descending), with the fit over every
// rank with a positive frequency.
struct RankFrequency {
    std::vector<std::int64_t> frequency;  // frequency[rank - 1]
    ZipfFit fit;
};
// Sorts the given word frequencies descending and fits them.
RankFrequency rankFrequency(std::vector<std::int64_t> frequencies);
ZipfFit fitZipf(const std::vector<std::int64_t>& descendingFrequencies);

// The frequency spectrum: for each frequency f, how many words occur f times,
// by ascending f.
struct SpectrumPoint {
    std::int64_t frequency = 0;
    std::int64_t words = 0;
};
using Spectrum = std::vector<SpectrumPoint>;
// The word frequencies the spectrum stands for, one per word (descending).
std::vector<std::int64_t> expandSpectrum(const Spectrum& spectrum);

// Words of a vocabulary grouped by their type code, the largest group first
// (equal groups by code), each with the name the code is written out as
// (store/ColumnCaptions.h: "существительное", "код 6" for an unknown code).
struct PartOfSpeechShares {
    std::vector<int> codes;
    QStringList names;
    std::vector<std::int64_t> words;
    std::vector<double> percent;
};
PartOfSpeechShares partOfSpeechShares(const std::vector<int>& typeCodes);

// A stored result read for plotting. Vocabularies (kinds 0, 1) give one
// frequency and type code per word; the frequency distribution (kind 7)
// gives its spectrum.
struct StoredResult {
    int id = 0;
    int kind = 0;
    QString table;
    std::vector<std::int64_t> frequencies;  // vocabularies: one per word
    std::vector<int> typeCodes;             // vocabularies: one per word
    Spectrum spectrum;                      // kind 7
    bool isVocabulary() const { return kind == 0 || kind == 1; }
};
// Reads the result with this Results id. Throws quillon::Error when no such
// result exists, when its kind has no plots (only 0, 1 and 7 do), or on a
// database failure.
StoredResult loadResult(store::Store& store, int resultId);

// The rank-frequency curve of a stored vocabulary or frequency distribution.
RankFrequency rankFrequency(const StoredResult& result);

// "s = 1.020, R² = 0.980" (decimals digits, a point as separator), as charts
// and the batch tool show the fit.
QString fitText(const ZipfFit& fit, int decimals = 3);

}  // namespace quillon::plots
