#pragma once
// Any result table as CSV, for spreadsheets and statistics packages.
//
// The format is RFC 4180: a header row of the table's column names, then one
// record per row in the order the database returns SELECT * (the order of
// the row-line export); fields separated by commas, records ended by CR LF;
// a field holding a comma, a double quote, CR or LF is put in double quotes
// and its quotes are doubled. Text is UTF-8 (no byte-order mark); integers in
// decimal; floating-point values with a point and the fewest digits that read
// back as the same value; NULL as an empty field. Trailing blanks of the
// fixed-length text columns (the CHAR columns of the schema: words, names)
// are left out; text columns (sentences) are written as stored.
//
// Rows are streamed: memory stays bounded whatever the table's size.

#include <QByteArray>
#include <QString>

#include "core/CommandSink.h"
#include "store/Store.h"

class QIODevice;

namespace quillon::store {

// Writes table as CSV to out (open for writing). Reports progress over the
// rows to sink when given. Returns the number of rows written (the header
// not counted). Throws Error when the name is not a plain identifier, the
// table cannot be read or out cannot be written (what was written stays).
qint64 writeCsv(Store& store, const QString& table, QIODevice& out, CommandSink* sink = nullptr);

// The same into the file at path (replaced). The Error of a file that cannot
// be written names the file and the system's reason.
qint64 exportCsv(Store& store, const QString& table, const QString& path,
                 CommandSink* sink = nullptr);

// Appends one field to a CSV record by the rules above: quoted, quotes
// doubled, when it holds a comma, a double quote, CR or LF.
void appendCsvField(QByteArray& line, const QByteArray& text);

// The column names of table that hold fixed-length text (CHAR), from the
// schema's column list of its kind; empty for a table the schema does not
// describe.
QStringList fixedTextColumns(const QString& table);

}  // namespace quillon::store
