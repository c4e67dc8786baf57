#pragma once
// "Экспорт в CSV…" of the Results mode, without the menu item itself: the
// panel that shows a result calls it with the result shown. It offers a file
// name in a save dialog (the export file name of the result's kind with
// ".csv" once a save path is chosen, else the table's name), writes the
// table as CSV (store/CsvExport.h) with progress to sink, and says "Файл
// успешно создан!".
//
// Returns false when the user cancels (nothing is written). Throws Error when
// the result's table no longer exists ("Таблица недоступна!") or the file
// cannot be written (the message names it); the caller's guarded wiring
// shows it. Call from the GUI thread.

#include "core/CommandSink.h"
#include "core/Session.h"

class QWidget;

namespace quillon {

class Workbench;

bool exportResultCsv(QWidget* parent, Workbench& workbench, const Result& result,
                     CommandSink& sink);

}  // namespace quillon
