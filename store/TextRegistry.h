#pragma once
// Registration of a chosen text in ProccessedTexts. A text is known by its
// file name alone: choosing a name seen before keeps its id and only renews
// its date; a new name gets MAX(id) + 1. The table is created when missing.
// The whole step runs in one write transaction, so two processes registering
// texts at once never share an id. Throws quillon::Error on a database error
// or an empty name; nothing is changed then.
//
// The registered results (Results rows) are read back here as well.

#include <QString>
#include <optional>

#include "core/Session.h"

namespace quillon::store {

class Store;

// Registers the text and returns its id.
int registerText(store::Store& store, const QString& fileName);

// The part of a path after its last folder separator ('/' or '\').
QString textFileName(const QString& path);

// The Results row with this id; nullopt when there is none (or no Results
// table). Throws quillon::Error on a database error.
std::optional<Result> findResult(Store& store, int id);

}  // namespace quillon::store
