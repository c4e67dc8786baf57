#pragma once
// The one descending Shell sort of the program (gaps h = 3h + 1: 1, 4, 13,
// 40, ...). Its exact steps decide the order of entries with equal keys: the
// order of letters with equal counts in the letters files, and the stored ids
// of every vocabulary and network row. So it is kept step for step rather
// than replaced by std::sort, and every sorted list of the program goes
// through it.
//
// Tie rule: two entries are exchanged only when the later one has the
// strictly greater key; whole entries (and their companions) move together.

#include <cstddef>
#include <utility>

namespace quillon {

// Sorts positions [0, n) by descending key(i). swap(i, j) exchanges the
// entries at positions i and j (and whatever travels with them). key must
// read the current contents, so it sees every exchange made so far.
template <typename Key, typename Swap>
void shellSortDescending(std::ptrdiff_t n, Key key, Swap swap) {
    std::ptrdiff_t h = 1;
    while (h < n) {
        h = 3 * h + 1;
    }
    while (h > 0) {
        h /= 3;
        if (h == 0) {
            break;  // the pass with gap 0 changes nothing
        }
        for (std::ptrdiff_t i = 0; i < n - h; ++i) {
            for (std::ptrdiff_t j = i + h; j - h >= 0 && key(j - h) < key(j); j -= h) {
                swap(j, j - h);
            }
        }
    }
}

}  // namespace quillon
