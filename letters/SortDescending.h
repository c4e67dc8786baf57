#pragma once
// The descending sort of the letter statistics: the program's one Shell sort
// (core/ShellSort.h) over a value array with a companion array. Its tie order
// decides the order in which letters with equal counts are shown, so it is
// part of the output files.

#include <cstddef>
#include <utility>

#include "core/ShellSort.h"

namespace quillon::letters {

// Sorts values[0..n) in place into descending order and applies every
// exchange to companions[0..n) as well. Not stable.
template <class Value, class Companion>
void SortDescending(Value* values, Companion* companions, int n) {
    shellSortDescending(
        n, [values](std::ptrdiff_t i) { return values[i]; },
        [values, companions](std::ptrdiff_t i, std::ptrdiff_t j) {
            std::swap(values[i], values[j]);
            std::swap(companions[i], companions[j]);
        });
}

}  // namespace quillon::letters
