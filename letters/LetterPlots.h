#pragma once
// The plots of the letter statistics (plots/PlotData.h), from their tables:
// one bar per letter in the frequency table's order, the letters x positions
// heat map (32 letters in alphabet order, 30 positions) and the word lengths
// 1..30 (the last: 30 letters or more). Pure functions, any thread.

#include "letters/LetterFrequency.h"
#include "letters/PositionalFrequency.h"
#include "plots/PlotData.h"

namespace quillon::letters {

plots::LetterBars letterBars(const FrequencyTable& table);
plots::HeatMap positionHeatMap(const PositionalTable& table);
plots::LengthDistribution lengthDistribution(const PositionalTable& table);

}  // namespace quillon::letters
