#pragma once
// Binding of the morphology library: loads the Lexavar library file by path,
// looks up the eleven entries the program calls by their export names (and the
// two optional ones of prediction, SetPrediction and IsPredicted) and calls
// Start once with the full paths of the dictionary files main.dic, end.mdl
// and types.chn of the data folder.
//
// Nothing here throws. A library that cannot be loaded or lacks an entry
// leaves the binding unusable (the program then keeps the commands that need
// the library disabled). A dictionary that cannot be loaded leaves the
// library usable for what needs no dictionary (segmenting, the letter
// statistics) but not the dictionary (dictionaryUsable() false): a file
// missing, not a regular file, larger than Lexavar reads (256 MiB), not
// readable by the user or empty (blanks only), or a Start that fails all the
// same (damaged files). Each case is described in problems(), in words meant
// for the user; the dictionary's in dictionaryProblem() as well.
//
// The loaded library is never unloaded: the entry points stay valid until
// the process ends.

#include <QString>
#include <QStringList>

#include "core/LexavarApi.h"

namespace quillon {

class LibraryBinding {
  public:
    // Loads libraryFile, binds the entries and, when all eleven are bound,
    // checks the dictionary files of dataDir and calls Start with them.
    static LibraryBinding bind(const QString& libraryFile, const QString& dataDir);

    // The process's binding, made on first use from paths::lexavarLibrary()
    // and paths::dataDir(); Start is called at most once per process this way.
    static const LibraryBinding& process();

    const LexavarApi& api() const { return api_; }
    // True when every entry is bound and Start has been called.
    bool usable() const { return usable_; }
    // What went wrong, one sentence each; empty when all is well.
    const QStringList& problems() const { return problems_; }
    const QString& libraryFile() const { return libraryFile_; }
    int startResult() const { return startResult_; }
    // True when the library is usable and its dictionary was loaded.
    bool dictionaryUsable() const { return usable_ && dictionaryProblem_.isEmpty(); }
    // Why the dictionary was not loaded (one sentence, Russian); empty when it
    // was, or when the library itself is unusable.
    const QString& dictionaryProblem() const { return dictionaryProblem_; }

    // Largest dictionary file Lexavar reads (bytes).
    static constexpr qint64 kMaxDictionaryFile = qint64(256) << 20;
    // Why the dictionary file at path cannot serve (missing, not a regular
    // file, too large, not readable, empty), in words for the user; empty
    // when it can.
    static QString dictionaryFileProblem(const QString& path);

    // The file names of the dictionary, in the order Start takes them.
    static QStringList dictionaryFiles();

  private:
    LexavarApi api_;
    bool usable_ = false;
    QStringList problems_;
    QString dictionaryProblem_;
    QString libraryFile_;
    int startResult_ = 0;
};

}  // namespace quillon
