#pragma once
// The sorts of the analysis, both by the program's one Shell sort
// (core/ShellSort.h), whose tie order decides the stored ids.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "analysis/Records.h"
#include "core/ShellSort.h"
#include "core/Words.h"

namespace quillon::analysis {

// Sorts the first n vocabulary entries by descending friquency. n is clamped
// to the list's size.
inline void SortByFrequency(WordList& list, std::ptrdiff_t n) {
    n = std::min(n, static_cast<std::ptrdiff_t>(list.size()));
    shellSortDescending(
        n, [&list](std::ptrdiff_t i) { return list[static_cast<std::size_t>(i)].friquency; },
        [&list](std::ptrdiff_t i, std::ptrdiff_t j) {
            std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
        });
}

// Sorts the whole connection list by descending weight.
inline void SortConnections(std::vector<SVJAZ>& list) {
    shellSortDescending(
        static_cast<std::ptrdiff_t>(list.size()),
        [&list](std::ptrdiff_t i) { return list[static_cast<std::size_t>(i)].weight; },
        [&list](std::ptrdiff_t i, std::ptrdiff_t j) {
            std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
        });
}

}  // namespace quillon::analysis
