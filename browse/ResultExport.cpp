/*
 * Writes a result table to a file in Windows-1251 and looks results up by number. exportTable
 * reads every row in id order, formats each column with appendField, and buffers the encoded
 * lines. It flushes them through a QSaveFile, so the file at the target path changes only when
 * commit succeeds. exportResult finds the table and the session's output path for the result's
 * kind, then calls exportTable.
 */
#include "browse/ResultExport.h"

#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "browse/ResultKinds.h"
#include "browse/ResultsBrowser.h"
#include "core/Cp1251.h"
#include "core/Error.h"
#include "store/Store.h"

namespace quillon::browse {

namespace {

// Flush threshold: the buffer is written once it reaches 64 KiB, and the extra 4096 bytes reserved
// give the line that crosses the threshold room to fit without a reallocation.
constexpr qsizetype kBufferBytes = 1 << 16;

Error fileError(const QString& what, const QString& path, const QString& reason) {
    return Error(what + QLatin1Char(' ') + path + QStringLiteral(": ") + reason);
}

}  // namespace

qint64 exportTable(store::Store& store, const QString& table, const QString& path,
                   CommandSink& sink, const QLocale& locale) {
    // The table name is spliced into SQL, so it must pass the identifier check first; the count
    // only sizes the progress rule.
    store::Store::requireIdentifier(table);
    const qint64 total =
        store.queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + table + QLatin1Char(';'));

    // QSaveFile writes to a side file. cancelWriting on every error path discards the partial
    // output, and only the commit below replaces the file at path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw fileError(QStringLiteral("Не удалось создать файл"), path, file.errorString());
    }
    sink.status(QStringLiteral("Запись файла ") + path);
    ProgressRule progress(sink, static_cast<int>(total));

    QSqlQuery rows(store.database());
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id;"))) {
        file.cancelWriting();
        throw Error(QStringLiteral("Ошибка базы данных: ") + rows.lastError().text());
    }
    const int columns = rows.record().count();

    QByteArray buffer;
    buffer.reserve(kBufferBytes + 4096);
    QString line;
    const auto writeOut = [&] {
        if (file.write(buffer) != buffer.size()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            throw fileError(QStringLiteral("Не удалось записать файл"), path, reason);
        }
        buffer.clear();
    };

    qint64 written = 0;
    while (rows.next()) {
        // Progress never advances past the counted total, even if more rows are read than COUNT(*)
        // reported.
        if (written < total) {
            progress.advance(static_cast<int>(written));
        }
        line.clear();
        for (int c = 0; c < columns; ++c) {
            appendField(line, rows.value(c), locale);
        }
        buffer += toCp1251(line);
        buffer += kLineBreak;
        ++written;
        if (buffer.size() >= kBufferBytes) {
            writeOut();
        }
    }
    // This tells a query error that ended the loop early apart from the normal end of rows, so a
    // truncated table is never committed.
    if (rows.lastError().isValid()) {
        file.cancelWriting();
        throw Error(QStringLiteral("Ошибка базы данных: ") + rows.lastError().text());
    }
    // Writes whatever is left below the threshold; this is empty when the last row ended exactly
    // on a flush.
    writeOut();
    if (!file.commit()) {
        throw fileError(QStringLiteral("Не удалось записать файл"), path, file.errorString());
    }
    sink.progressReset(0);
    return written;
}

QString exportResult(store::Store& store, const Session& session, const Result& result,
                     CommandSink& sink, const QLocale& locale) {
    const QString table = checkedTable(store, result.name);
    // The file name comes from the session for the result's kind, not from the user; the path is
    // returned so that the caller can report it.
    const QString path = session.OutputFileForType(result.typeId);
    exportTable(store, table, path, sink, locale);
    return path;
}

Result resultById(store::Store& store, int id) {
    // A database without a Results registry has no results, so any id then gets the same error as
    // an unknown one.
    if (store.tableExists(QStringLiteral("Results"))) {
        QSqlQuery q = store.exec(
            QStringLiteral("SELECT id, name, textId, typeId, parent1Id, parent2Id FROM Results "
                           "WHERE id=?;"),
            {id});
        if (q.next()) {
            Result r;
            r.id = q.value(0).toInt();
            r.name = q.value(1).toString();
            r.textId = q.value(2).toInt();
            r.typeId = q.value(3).toInt();
            r.parent1Id = q.value(4).toInt();
            r.parent2Id = q.value(5).toInt();
            return r;
        }
    }
    throw Error(QStringLiteral("Нет результата с номером ") + QString::number(id));
}

}  // namespace quillon::browse
