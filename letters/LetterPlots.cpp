/*
 * Turns the letter tables into plot data: bars in the frequency table's sorted order, a
 * letter-by-position share grid in alphabet order, and word counts for each exact length; each
 * function only reads its table and builds a new value.
 */
#include "letters/LetterPlots.h"

#include "core/Cp1251.h"
#include "letters/LetterTable.h"

namespace quillon::letters {

namespace {

// Plots name the letters as the window's tables do: all capitals.
QString letterName(int position) {
    const char byte = static_cast<char>(capitalByte(position));
    return fromCp1251(std::string_view(&byte, 1));
}

}  // namespace

plots::LetterBars letterBars(const FrequencyTable& table) {
    plots::LetterBars bars;
    for (int i = 0; i < kLetterCount; ++i) {
        // order[i] is the letter whose count sits at counts[i], but percent is indexed by letter,
        // so the share is looked up through that letter while the count is taken at i.
        const int letter = table.order[i];
        bars.letters << letterName(letter);
        bars.percent.push_back(table.percent[letter]);
        bars.counts.push_back(table.counts[i]);
    }
    return bars;
}

plots::HeatMap positionHeatMap(const PositionalTable& table) {
    plots::HeatMap map;
    map.positions = kPositions;
    // Row-major by letter: the cell of letter l at position p sits at l * 30 + p, so letter 2 at
    // position 4 is cell 64.
    map.share.resize(static_cast<size_t>(kLetterCount) * map.positions);
    for (int l = 0; l < kLetterCount; ++l) {
        map.letters << letterName(l);
        for (int p = 0; p < map.positions; ++p)
            map.share[l * map.positions + p] = table.percent[p][l];
    }
    map.words.assign(table.totals.begin(), table.totals.end());
    return map;
}

plots::LengthDistribution lengthDistribution(const PositionalTable& table) {
    plots::LengthDistribution d;
    d.average = table.averageLength;
    for (int p = 0; p < kPositions; ++p) {
        // totals[p] counts words with at least p + 1 letters, so removing totals[p + 1] leaves
        // words of exactly p + 1 letters (totals 10 and 7 give 3 one-letter words); the last
        // position has nothing to remove and keeps every word that reached 30 letters.
        const std::int64_t longer = p + 1 < kPositions ? table.totals[p + 1] : 0;
        d.words.push_back(table.totals[p] - longer);
    }
    return d;
}

}  // namespace quillon::letters
