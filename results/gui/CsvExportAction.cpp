/*
 * Splits the CSV export of a result in two steps. chooseResultCsv checks the table and asks for a
 * path on the GUI thread, then returns both as plain strings. writeResultCsv takes the store of
 * the thread it runs on and hands them to store::exportCsv, between two status texts.
 */
#include "results/gui/CsvExportAction.h"

#include <QDir>
#include <QFileInfo>

#include "core/Error.h"
#include "shell/FileDialogs.h"
#include "shell/Workbench.h"
#include "store/CsvExport.h"
#include "store/Store.h"

namespace quillon {

std::optional<CsvExportJob> chooseResultCsv(QWidget* parent, Workbench& workbench,
                                            const Result& result) {
    store::Store& store = workbench.requireStore();
    const QString table = result.name.trimmed();
    // The same tests as browse::checkedTable, but both failures give the one message.
    if (!store::Store::isPlainIdentifier(table) || !store.tableExists(table))
        throw Error(QStringLiteral("Таблица недоступна!"));
    const Session& session = workbench.session();
    // The kind's export file with ".csv" in place of its own suffix
    // (anna_all.wrd -> anna_all.csv), or the table's name.
    QString preset = table + QStringLiteral(".csv");
    if (session.savePathChosen) {
        const QFileInfo file(session.OutputFileForType(result.typeId));
        // completeBaseName drops only the last suffix, so a.b.wrd gives a.b.csv in the same
        // folder.
        preset = file.dir().filePath(file.completeBaseName() + QStringLiteral(".csv"));
    }
    const QString path = workbench.fileDialogs().saveFile(parent, preset);
    if (path.isEmpty())
        return std::nullopt;
    return CsvExportJob{table, path};
}

void writeResultCsv(store::Store& store, const CsvExportJob& job, CommandSink& sink) {
    sink.status(QStringLiteral("Экспорт в CSV..."));
    store::exportCsv(store, job.table, job.path, &sink);
    sink.status(QStringLiteral("Экспорт в CSV завершен"));
}

}  // namespace quillon
