/*
 * Loads the morphology library once per process and reports each failure to the user as a Russian
 * sentence rather than as an exception. bind loads the file and resolves the eleven required
 * entries through resolve, which collects the names that fail. It also looks up the two optional
 * prediction entries, checks each dictionary file with dictionaryFileProblem and then calls Start
 * with the three encoded paths. A load failure or a missing entry returns early with usable_
 * false. A dictionary failure still sets usable_, so only dictionaryUsable() turns false.
 * process() keeps a single static binding.
 */
#include "core/LibraryBinding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include "core/Paths.h"

namespace quillon {

namespace {

// Casts the looked-up symbol to the slot's function-pointer type. A null result leaves the slot
// null and records the export name, so every missing entry is reported together, not just the
// first.
template <typename Fn>
void resolve(QLibrary& library, const char* name, Fn& slot, QStringList& missing) {
    slot = reinterpret_cast<Fn>(library.resolve(name));
    if (!slot) {
        missing << QString::fromLatin1(name);
    }
}

}  // namespace

QStringList LibraryBinding::dictionaryFiles() {
    return {QStringLiteral("main.dic"), QStringLiteral("end.mdl"), QStringLiteral("types.chn")};
}

LibraryBinding LibraryBinding::bind(const QString& libraryFile, const QString& dataDir) {
    LibraryBinding binding;
    binding.libraryFile_ = libraryFile;
    const QString unavailable = QStringLiteral(" Команды, которым нужна библиотека, недоступны.");

    // Kept for the life of the process: the entry points must stay valid.
    auto* library = new QLibrary(libraryFile);
    // The existence check comes first, so a missing file gets its own wording; load() runs only
    // when the file exists.
    if (!QFileInfo::exists(libraryFile) || !library->load()) {
        const QString reason = QFileInfo::exists(libraryFile) ? library->errorString()
                                                              : QStringLiteral("файл не найден");
        binding.problems_ << QStringLiteral(
                                 "Не удалось загрузить библиотеку морфологического "
                                 "анализа %1 (%2).")
                                     .arg(QDir::toNativeSeparators(libraryFile), reason) +
                                 unavailable;
        // The early return happens before any entry is resolved, so no function pointer from this
        // library outlives the delete.
        delete library;
        return binding;
    }

    LexavarApi& api = binding.api_;
    QStringList missing;
    resolve(*library, "Start", api.Start, missing);
    resolve(*library, "GrafAnalysFile", api.GrafAnalysFile, missing);
    resolve(*library, "GrafAnalys", api.GrafAnalys, missing);
    resolve(*library, "GetColSents", api.GetColSents, missing);
    resolve(*library, "GetSent", api.GetSent, missing);
    resolve(*library, "GetSentText", api.GetSentText, missing);
    resolve(*library, "GetWord", api.GetWord, missing);
    resolve(*library, "NormolWordByNom", api.NormolWordByNom, missing);
    resolve(*library, "NormolWord", api.NormolWord, missing);
    resolve(*library, "GetMainForm", api.GetMainForm, missing);
    resolve(*library, "GetType", api.GetType, missing);
    // Optional: a library without prediction leaves these null.
    api.SetPrediction =
        reinterpret_cast<LexavarApi::SetPredictionFn>(library->resolve("SetPrediction"));
    api.IsPredicted = reinterpret_cast<LexavarApi::IsPredictedFn>(library->resolve("IsPredicted"));
    // Returning here leaves usable_ false and skips Start, which may itself be among the missing
    // entries.
    if (!missing.isEmpty()) {
        binding.problems_ << QStringLiteral("В библиотеке %1 нет функций: %2.")
                                     .arg(QDir::toNativeSeparators(libraryFile),
                                          missing.join(QStringLiteral(", "))) +
                                 unavailable;
        return binding;
    }

    const QDir data(dataDir);
    QByteArray paths[3];
    const QStringList files = dictionaryFiles();
    QStringList fileProblems;
    // All three files are checked even after one fails, so the problems of every file are joined
    // with "; " into one sentence. Each path is still encoded for Start.
    for (int i = 0; i < 3; ++i) {
        const QString path = data.absoluteFilePath(files[i]);
        if (const QString problem = dictionaryFileProblem(path); !problem.isEmpty()) {
            fileProblems << problem;
        }
        paths[i] = QFile::encodeName(path);
    }
    binding.dictionaryProblem_ = fileProblems.join(QStringLiteral("; "));
    // Start runs even when a file check failed, so startResult_ holds its return value whenever
    // all entries are bound.
    binding.startResult_ =
        api.Start(paths[0].constData(), paths[1].constData(), paths[2].constData());
    // A Start result other than 1 counts as damaged files only when every file passed the checks;
    // a problem already found is kept as the more precise reason.
    if (binding.dictionaryProblem_.isEmpty() && binding.startResult_ != 1) {
        binding.dictionaryProblem_ =
            QStringLiteral("библиотека не смогла его прочитать, файлы повреждены");
    }
    if (!binding.dictionaryProblem_.isEmpty()) {
        binding.dictionaryProblem_ =
            QStringLiteral(
                "Словарь из папки %1 не загружен: %2. Анализ текста и поиск слов "
                "недоступны.")
                .arg(QDir::toNativeSeparators(data.absolutePath()), binding.dictionaryProblem_);
        binding.problems_ << binding.dictionaryProblem_;
    }
    // Reached with or without a dictionary problem, because the library still serves the work that
    // needs no dictionary.
    binding.usable_ = true;
    return binding;
}

QString LibraryBinding::dictionaryFileProblem(const QString& path) {
    const QFileInfo info(path);
    const QString name = QDir::toNativeSeparators(path);
    if (!info.exists()) {
        return QStringLiteral("файл %1 не найден").arg(name);
    }
    if (!info.isFile()) {
        return QStringLiteral("%1 не обычный файл").arg(name);
    }
    // Sizes are rounded up to whole MiB: 300 MiB plus one byte gives (size + 1048575) >> 20 = 301,
    // shown against the limit of 256.
    if (info.size() > kMaxDictionaryFile) {
        return QStringLiteral("файл %1 слишком велик (%2 МиБ, допустимо не более %3 МиБ)")
            .arg(name)
            .arg((info.size() + (1 << 20) - 1) >> 20)
            .arg(kMaxDictionaryFile >> 20);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Either Qt's error code or the file's permission bits can show that read rights are
        // missing; any other failure shows Qt's own error text.
        if (file.error() == QFileDevice::PermissionsError || !info.isReadable()) {
            return QStringLiteral("нет прав на чтение файла %1").arg(name);
        }
        return QStringLiteral("файл %1 не читается (%2)").arg(name, file.errorString());
    }
    // Empty: nothing but blanks and line ends. Only the start of a usual
    // file is read.
    for (;;) {
        // Reads 64 KiB at a time and stops at the first non-blank byte, so a usual file costs one
        // read; only a file made entirely of blanks is read to its end.
        const QByteArray chunk = file.read(1 << 16);
        // An empty chunk means either the end of the file or a read error, and error() tells them
        // apart. Reaching the end having seen only blanks makes the file empty.
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                return QStringLiteral("файл %1 не читается (%2)").arg(name, file.errorString());
            }
            return QStringLiteral("файл %1 пуст").arg(name);
        }
        for (const char c : chunk) {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                return {};
            }
        }
    }
}

// A function-local static is built on the first call, once even if threads race to it, and never
// rebuilt. A failed binding therefore stays failed for the rest of the process.
const LibraryBinding& LibraryBinding::process() {
    static const LibraryBinding binding = bind(paths::lexavarLibrary(), paths::dataDir());
    return binding;
}

}  // namespace quillon
