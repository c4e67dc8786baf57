#include "results/gui/CsvExportAction.h"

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
    if (!store::Store::isPlainIdentifier(table) || !store.tableExists(table))
        throw Error(QStringLiteral("Таблица недоступна!"));
    const Session& session = workbench.session();
    const QString preset =
        (session.savePathChosen ? session.OutputFileForType(result.typeId) : table) +
        QStringLiteral(".csv");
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
