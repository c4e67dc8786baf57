#pragma once
// Choosing a text outside the window's file dialog (the batch tool, the
// analysis of a folder).

#include <QString>

#include "core/Session.h"
#include "core/TextEncoding.h"

namespace quillon {

// Makes the file at path the session's text: its absolute path, file name and
// encoding (the given one, or the one the text reader decides). Throws Error
// naming the reason when the file cannot be opened or is not text; the
// session is then unchanged. Registration and the output names are the
// caller's.
void chooseTextFile(Session& session, const QString& path,
                    TextEncoding encoding = TextEncoding::Detect);

}  // namespace quillon
