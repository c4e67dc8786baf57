/*
 * Derives every output file name from the one chosen path: it strips the extension and appends
 * fixed suffixes. applyOutputNames copies the names into the Session and sets savePathChosen.
 * diagnosticsFile reads that flag to place the diagnostics beside the outputs or in the user data
 * folder, and appendDiagnostics merges a per-text part file into the shared one.
 */
#include "core/OutputNames.h"

#include <QDir>
#include <QFile>

#include "core/Paths.h"

namespace quillon {

namespace {

const std::array<const char*, 10> kExportSuffixes = {
    "_all.wrd",       "_network.wrd", ".sen",       "_all_numb_words.prs", "_pares.prs",
    "_all_words.prs", ".prs",         "_words.frq", "_search.sen",         "_search.wrd",
};

QString withoutExtension(const QString& path) {
    // The later of the last '/' and the last '\' ends the folder part. When neither is present,
    // both are -1 and the name starts at 0.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype nameStart = slash + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot that opens the file name (".profile") starts no extension.
    if (dot > nameStart) {
        return path.left(dot);
    }
    return path;
}

}  // namespace

QString exportSuffix(int kind) {
    if (kind < 0 || kind >= static_cast<int>(kExportSuffixes.size())) {
        return {};
    }
    return QString::fromLatin1(kExportSuffixes[static_cast<size_t>(kind)]);
}

OutputNames deriveOutputNames(const QString& chosenPath) {
    OutputNames names;
    names.base = withoutExtension(chosenPath);
    // Letters files are numbered from 1: i = 0 gives base + "_1.frq".
    for (size_t i = 0; i < names.letters.size(); ++i) {
        names.letters[i] = names.base + QStringLiteral("_%1.frq").arg(i + 1);
    }
    for (size_t k = 0; k < names.exports.size(); ++k) {
        names.exports[k] = names.base + exportSuffix(static_cast<int>(k));
    }
    names.savePath = names.letters[2];
    return names;
}

void applyOutputNames(Session& session, const OutputNames& names) {
    session.lettersFile = names.letters;
    session.exportFile = names.exports;
    session.savePath = names.savePath;
    session.outputBase = names.base;
    session.savePathChosen = true;
}

QString diagnosticsFile(const Session& session) {
    if (session.savePathChosen && !session.outputBase.isEmpty()) {
        return session.outputBase + QStringLiteral("_errors.txt");
    }
    return QDir(paths::userDataDir()).filePath(QStringLiteral("errors.txt"));
}

void appendDiagnostics(const QString& part, const QString& shared) {
    QFile own(part);
    if (!own.exists()) {
        return;
    }
    QFile all(shared);
    // part is removed whether or not both opens and the append succeeded.
    if (own.open(QIODevice::ReadOnly) && all.open(QIODevice::WriteOnly | QIODevice::Append)) {
        all.write(own.readAll());
    }
    own.close();
    own.remove();
}

}  // namespace quillon
