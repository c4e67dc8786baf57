#pragma once
// A corpus at a time: "Полный анализ" of every text of a folder, one text
// after another, each registered by its file name and, once analysed, filed
// under a category. The tables of each text are exactly those of a single
// "Полный анализ" of it. Used by the main window's "Анализ папки…" (as one
// job of its runner) and by the batch tool's folder operands (the rule of
// which files a folder gives).

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "analysis/Driver.h"
#include "core/CommandSink.h"
#include "core/LexavarApi.h"
#include "core/Session.h"
#include "store/Store.h"

namespace quillon::corpus {

// Every *.txt file under folder, at any depth, in the order of their paths,
// so that a run over a folder takes its texts in the same order each time
// (a file the user may not read among them: it fails with its reason when it
// is read). Throws Error naming the folder when it is no folder or holds
// none, or naming a folder under it that the user may not read.
QStringList textFilesUnder(const QString& folder);

// Texts are known by their file names (store/TextRegistry.h): two files of
// one run with the same name would be one text, the later one's tables
// replacing the earlier one's. A run asks this of each file in turn.
class SameNames {
  public:
    // Empty, and the name noted, for a file whose name this run has not had;
    // otherwise the reason to leave the file out, naming the first file.
    QString problem(const QString& path);

  private:
    QHash<QString, QString> first_;  // file name -> the path that had it first
};

// What a run analyses and how.
struct FolderRun {
    QStringList files;  // the texts, in the order they are analysed
    QString category;   // each analysed text is filed under it (made when missing)
    int userId = 0;     // the account the filings are made for
    Session base;       // the save path's output names (the text fields are ignored)
    analysis::AnalysisParameters parameters;  // the boxes of "Параметры анализа"
};

// What became of one text.
struct TextOutcome {
    QString path;
    int textId = 0;     // 0 when it was never registered
    bool done = false;  // analysed to the end, filed
    QString failure;    // why not; empty when done or not reached
    qint64 words = 0;   // word units counted (the full vocabulary's sum)
    qint64 milliseconds = 0;
};

struct FolderReport {
    std::vector<TextOutcome> texts;  // one per file, in the run's order
    bool stopped = false;            // the user stopped the run between texts
    qint64 milliseconds = 0;
    int done() const;
    int failed() const;
    qint64 words() const;
};

// Analyses run.files in turn with api on store. Each text gets the log lines
// of its analysis after a line naming it; the status line names the text and
// the corpus's pace; the progress bar counts texts. A text that cannot be
// read or analysed is reported with its reason (its earlier tables, if any,
// stay whole) and the others go on; so is a second file with a name already
// analysed in this run, because texts are known by their file names. The
// sink's cancelled() is read between texts only: the text in hand is
// finished, and what is done stays. Throws Error only when the category
// cannot be made.
FolderReport analyseFolder(const LexavarApi& api, store::Store& store, const FolderRun& run,
                           CommandSink& sink);

// The log's summary of a run: one line per text, then the totals.
QStringList summaryLines(const FolderReport& report);

}  // namespace quillon::corpus
