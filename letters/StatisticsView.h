#pragma once
// The two areas of the Statistics panel as the letter commands use them: the
// output area (tables, search results) above the message area (titles,
// figures, file names), plus a message box that does not end the command.
// The main window implements it with its RichEdit1/RichEdit2; quillon-batch
// and tests with TextAreas.

#include <QString>
#include <QStringList>

namespace quillon::letters {

// The lines a letter command puts into the two areas and its letters file:
// the message lines (titles, figures, file names) and the output lines.
struct AreaLines {
    QStringList message;
    QStringList output;
};

class StatisticsView {
  public:
    virtual ~StatisticsView() = default;

    // Replaces the contents of both areas. The output area shows `output`;
    // savedOutput is the same table as the letters files write it (one line
    // for each line shown), which outputLines() gives from then on.
    virtual void setAreas(const QStringList& message, const QStringList& output,
                          const QStringList& savedOutput) = 0;
    void setAreas(const QStringList& message, const QStringList& output) {
        setAreas(message, output, output);
    }
    virtual void addMessageLine(const QString& line) = 0;
    // Adds a line shown and saved alike.
    virtual void addOutputLine(const QString& line) = 0;
    // The output area's lines as letters file 3 saves them.
    virtual QStringList outputLines() const = 0;
    // Shows a message to the user; the command goes on.
    virtual void notify(const QString& text) = 0;
};

// Areas held as plain lists.
class TextAreas : public StatisticsView {
  public:
    using StatisticsView::setAreas;
    void setAreas(const QStringList& m, const QStringList& o, const QStringList& saved) override {
        message = m;
        output = o;
        savedOutput = saved;
    }
    void addMessageLine(const QString& line) override { message << line; }
    void addOutputLine(const QString& line) override {
        output << line;
        savedOutput << line;
    }
    QStringList outputLines() const override { return savedOutput; }
    void notify(const QString& text) override { notices << text; }

    QStringList message;
    QStringList output;  // as shown
    QStringList savedOutput;
    QStringList notices;
};

}  // namespace quillon::letters
