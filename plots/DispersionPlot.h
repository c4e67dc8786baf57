#pragma once
// The data of the dispersion plot: where a word occurs along each text, from
// the texts' token indexes (tokens_ + text id, see store/Schema.h).
//
// A text's length is the number of its word units (every unit of the index
// that is not punctuation); an occurrence is a word unit whose normal form is
// the word (compared in small letters with е for ё), at its place among the
// word units (from 0). One strip per text, in the order given.
//
// Errors: Error naming the text when it has no token index; Error when no
// processed text or category has the given name; Error with the database's
// message otherwise.

#include <QString>
#include <cstdint>
#include <vector>

namespace quillon::store {
class Store;
}

namespace quillon::plots {

struct DispersionStrip {
    int textId = 0;
    QString text;  // the text's name
    std::int64_t length = 0;
    std::vector<std::int64_t> positions;
};

// The word as occurrences are compared: small letters, е for ё, no blanks
// around it.
QString dispersionKey(const QString& word);

std::vector<DispersionStrip> dispersionStrips(store::Store& store, const std::vector<int>& textIds,
                                              const QString& word);

// The processed text of this name (blanks around it ignored).
int textIdByName(store::Store& store, const QString& name);
// The texts filed under the category of this name, by id.
std::vector<int> textsOfCategory(store::Store& store, const QString& name);

}  // namespace quillon::plots
