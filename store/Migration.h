#pragma once
// Moving a database onto another: every table Quillon keeps (accounts and
// their id mark, texts, categories, filings, the registry and every
// registered result table) copied to an empty target, with ids, names and
// rows identical. Rows stream in the target's bulk path (RowWriter.h).
//
// The target must hold none of those tables: a target that does is refused
// before anything is written. The copy runs in one write transaction of the
// target, so a failure leaves the target as it was. Tables a dead analysis
// left under a temporary name, and tables not registered, are not copied.
//
// Errors: quillon::Error with a message for the user. progress is called
// with one line per table (may be empty). The stores must be distinct
// databases.

#include <QString>
#include <functional>

#include "store/Store.h"

namespace quillon::store {

// Returns the number of tables copied.
int migrate(Store& source, Store& target, const std::function<void(const QString&)>& progress);

}  // namespace quillon::store
