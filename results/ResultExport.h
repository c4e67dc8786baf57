#pragma once
// Writing a result table to a text file as row lines (see ResultKinds.h), in
// Windows-1251, each line ending in CR LF: what "Создать файл" and "Печать" of
// the Results mode and quillon-batch export write.
//
// The rows are streamed in id order and never held in memory together; the
// lines reach the file in blocks of 64 KiB (the same bytes as a flush after
// every line). The table's statement is prepared before the file is opened,
// so a table that cannot be read leaves an earlier file as it was. A failure
// (the file cannot be created or written, a database error part way) throws
// quillon::Error and removes the half-written file; a file error's message
// names the file and the system's reason.
//
// Progress: the status line names the file, the progress bar follows the
// common rule over the table's row count, and is emptied at the start and at
// the end. One thread (the one that owns the store's connection).

#include <QLocale>
#include <QString>

#include "core/CommandSink.h"
#include "core/Session.h"

namespace quillon::store {
class Store;
}

namespace quillon::browse {

// Writes every row of the table (a checked plain identifier, see
// checkedTable) to path. Returns the number of rows written.
qint64 exportTable(store::Store& store, const QString& table, const QString& path,
                   CommandSink& sink, const QLocale& locale = QLocale::system());

// Writes a registered result to the export file of its kind in the session
// (Session::OutputFileForType); the table is checked first. Returns the file
// written.
QString exportResult(store::Store& store, const Session& session, const Result& result,
                     CommandSink& sink, const QLocale& locale = QLocale::system());

// The registered result with this id; throws Error when there is none.
Result resultById(store::Store& store, int id);

}  // namespace quillon::browse
