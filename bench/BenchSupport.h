#pragma once
// What the Quillon benchmarks share: where the texts and the dictionary are,
// and the start of the linked library.
//
// The texts default to $LEXAVAR_CORPUS or ../shared/corpus/anna_karenina.cp1251.txt
// beside the repository (the second novel: fathers_and_sons.cp1251.txt in the
// same folder); the dictionary to $LEXAVAR_DATA or the repository's data/
// folder. Single-threaded, called from main.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "analysis/Driver.h"
#include "core/LexavarApi.h"

namespace quillon::store {
class Store;
}

namespace quillon::bench {

// The first corpus text.
QString corpusText();
// The second novel, in the folder of first.
QString secondText(const QString& first);
// The dictionary folder.
QString dataFolder();
// argv[index] when given, otherwise fallback.
QString argumentOr(int argc, char** argv, int index, const QString& fallback);
// Starts api with main.dic, end.mdl and types.chn of data. On failure prints
// "cannot start the dictionary in DATA" to standard error and returns false.
bool startDictionary(const LexavarApi& api, const QString& data);

// Whether every text can be read (prints "cannot read TEXT" to standard
// error for the first that cannot).
bool readable(const QStringList& texts);

// The common start of a benchmark over texts: argv[1..count] or else the
// first corpus text and the second novel, checked readable, and api started
// on the dictionary of argv[count + 1] or else dataFolder(). The texts, or
// nothing after saying why on standard error.
std::optional<QStringList> prepare(int argc, char** argv, int count, const LexavarApi& api);

// The median of values (the mean of the middle two for an even count);
// values must not be empty.
double median(std::vector<double> values);

// The machine's load average (1, 5, 15 minutes) as /proc/loadavg gives it:
// other work on the machine shows in the wall times.
QByteArray loadAverage();

// The processor time of the process so far (all its threads), in ms.
double cpuMs();

// The milliseconds since timer was started.
double msSince(const QElapsedTimer& timer);

// The lines of text cut into parts of about equal size, written into folder
// as STEM_1.txt, STEM_2.txt...; their paths.
QStringList splitText(const QString& text, int parts, const QString& folder, const QString& stem);

// The peak resident memory of the process so far, in MB.
long peakMegabytes();

// The wall and processor time of one run, in milliseconds.
struct AnalysisCost {
    double wallMs = 0;
    double cpuMs = 0;
};

// "Полный анализ" of text as text 1 into store (started api) with the boxes
// of parameters, its diagnostics file in folder.
AnalysisCost timedFullAnalysis(const LexavarApi& api, store::Store& store, const QString& text,
                               const QString& folder,
                               const analysis::AnalysisParameters& parameters);

// "Полный анализ" with the boxes checked by default; with disambiguate,
// "Снимать омонимию по контексту" too. Its wall time in milliseconds.
double fullAnalysis(const LexavarApi& api, store::Store& store, const QString& text,
                    const QString& folder, bool disambiguate = false);

}  // namespace quillon::bench
