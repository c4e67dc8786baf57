#pragma once
// Dispersion: how evenly each word spreads over the texts of a category.
//
// The texts are those filed under the category (any user) that have a full
// vocabulary (words_all_ + text id) with a positive sum of frequencies; a
// text without one is left out and named in skipped. A text's size is that
// sum. For every word (normal form and part of speech) of the union of their
// vocabularies the table dispersion_ + category id holds its frequency in all
// texts together (friquency), range (textrange), Juilland's D (juilland),
// Gries's DP (dp) and DPnorm (dpnorm) as comparison/Statistics.h gives them,
// then its frequency in each text (column f_ + text id, by text id); D and
// DPnorm are NULL for a category of one text. Rows are numbered from 1 by
// frequency descending, then by the word's bytes and type. The table is
// registered as kind 14 "Распределение по текстам" (text id -1, parents 0,
// operation 1), once.
//
// Errors: Error when there is no category of that name, or none of its texts
// has a vocabulary; Error with the database's message otherwise. A failed
// computation leaves the previous table as it was.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/CommandSink.h"

namespace quillon::store {
class Store;
}

namespace quillon::dispersion {

struct Outcome {
    QString table;
    int resultId = 0;
    int rows = 0;
    std::vector<int> textIds;  // the texts taken, by id
    QStringList skipped;       // texts of the category left out (no vocabulary)
};

// The id of the category with this name (blanks around it ignored); Error
// "Категория NAME не найдена." when there is none.
int categoryId(store::Store& store, const QString& name);

// "dispersion_" + category id.
QString tableName(int categoryId);

Outcome compute(store::Store& store, int categoryId, CommandSink& sink);

// The per-text columns of a stored dispersion table, in their order: the
// column (f_ + text id), the text's id and its name (the id written out when
// the text is no longer registered). Error when the table cannot be read.
struct TextColumn {
    QString column;
    int textId = 0;
    QString name;
};
std::vector<TextColumn> textColumns(store::Store& store, const QString& table);

}  // namespace quillon::dispersion
