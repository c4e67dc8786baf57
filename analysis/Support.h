#pragma once
// Small pieces every builder of the analysis shares: elapsed times as the log
// shows them and the text path as the library takes it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include "core/LexavarApi.h"
#include "core/TextEncoding.h"

namespace quillon::analysis {

// An elapsed time in milliseconds as hours, minutes and whole seconds
// ("0:01:05"); the hours are not wrapped at 24. Negative values read as 0.
QString formatElapsed(qint64 milliseconds);

// Measures one command or phase from its construction.
class Stopwatch {
  public:
    Stopwatch() { timer_.start(); }
    qint64 elapsed() const { return timer_.elapsed(); }
    QString text() const { return formatElapsed(elapsed()); }

  private:
    QElapsedTimer timer_;
};

// The text path in the file system's encoding, as GrafAnalysFile opens it.
QByteArray libraryPath(const QString& path);

// Segments the text at path with the library and returns its number of units:
// the text's Windows-1251 bytes as the text reader gives them (core/TextFile.h)
// go to GrafAnalys, so every encoding segments as its Windows-1251 copy does
// through GrafAnalysFile. A file that cannot be opened goes to GrafAnalysFile
// and segments as an empty text; a folder, FIFO or device segments as an
// empty text without the library ever opening it. Throws Error when the file is not text or
// reading fails.
int segmentText(const LexavarApi& api, const QString& path, TextEncoding encoding);

}  // namespace quillon::analysis
