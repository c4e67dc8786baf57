#pragma once
// "Экспорт в CSV…" of the Results mode, without the menu item itself, in two
// steps: the panel that shows a result chooses the file on the GUI thread,
// then writes it where long commands run (the window's background runner).
// The panel says "Файл успешно создан!" once the file is written.

#include <QString>
#include <optional>

#include "core/CommandSink.h"
#include "core/Session.h"

class QWidget;

namespace quillon {

class Workbench;
namespace store {
class Store;
}

// One CSV export: the result's table and the file it goes to.
struct CsvExportJob {
    QString table;
    QString path;
};

// Offers a file name in a save dialog: the export file name of the result's
// kind with ".csv" once a save path is chosen, else the table's name. Returns
// nothing when the user cancels. Throws Error "Таблица недоступна!" when the
// result's table no longer exists. GUI thread.
std::optional<CsvExportJob> chooseResultCsv(QWidget* parent, Workbench& workbench,
                                            const Result& result);

// Writes the table as CSV (store/CsvExport.h) with progress and status texts
// to sink. Throws Error naming the file when it cannot be written. Any thread,
// with a store of its own.
void writeResultCsv(store::Store& store, const CsvExportJob& job, CommandSink& sink);

}  // namespace quillon
