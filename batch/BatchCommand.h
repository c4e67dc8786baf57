#pragma once
// The commands of quillon-batch. Each command lives in a file of its own and
// is listed once in the dispatch table of main.cpp; it gets the arguments
// after its name and returns the exit code.
//
// A command reports bad arguments by throwing UsageError (exit code 2, the
// usage shown) and failures by throwing quillon::Error (exit code 1); both
// messages go to stderr. What a command wrote goes to stdout.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/CommandSink.h"
#include "core/Error.h"
#include "core/LibraryBinding.h"
#include "core/Session.h"
#include "core/TextEncoding.h"
#include "store/Store.h"

namespace quillon::batch {

struct BatchCommand {
    const char* name;
    const char* synopsis;     // the arguments, as the help shows them
    const char* description;  // one paragraph, Russian
    int (*run)(const QStringList& args);
};

class UsageError : public Error {
  public:
    using Error::Error;
};

// Arguments split into --options with a value, --flags without one and the
// remaining operands. Unknown options, options without their value and flags
// given a value are usage errors.
struct ParsedArgs {
    QStringList operands;
    std::optional<QString> value(const QString& option) const;
    bool flag(const QString& name) const { return flags.contains(name); }
    QStringList flags;    // flags given
    QStringList options;  // option names in the order given
    QStringList values;
};
ParsedArgs parseArgs(const QStringList& args, const QStringList& knownOptions,
                     const QStringList& knownFlags = {});

// The session as the window has it after choosing the text file and the save
// path: absolute paths, the output names derived from the save path, the
// text's encoding (given, or decided by the text reader). Throws Error when
// the text file cannot be read or is not text. A text that is not in
// Windows-1251 is announced on stderr.
Session sessionFor(const QString& textFile, const QString& savePath,
                   TextEncoding encoding = TextEncoding::Detect);

// The value of --encoding (Detect when absent); UsageError for an unknown name.
TextEncoding encodingOption(const ParsedArgs& parsed);

// A result id given on the command line; UsageError "номер результата должен
// быть целым числом: …" when it is not an integer.
int resultIdOf(const QString& operand);
// The registered result (Results row) with this id; Error "нет результата с
// номером …" when there is none.
Result registeredResult(store::Store& store, int id);

// The value of --save; UsageError "не указан путь для сохранения (--save
// PATH)" without it.
QString saveOption(const ParsedArgs& parsed);

// The process's Lexavar binding; Error "библиотека Lexavar недоступна: …"
// with its problems when it cannot be used.
const LibraryBinding& usableLibrary();
// The same, for commands that need the dictionary too (the analysis, the
// word search): Error with the reason the dictionary was not loaded.
const LibraryBinding& usableDictionary();
// Its problems (a usable library may have some) as warnings on stderr.
void warnLibraryProblems(const LibraryBinding& library);

// Writes to stdout and stderr in the terminal's encoding.
void printLine(const QString& line);
void printError(const QString& line);

// Ctrl+C: the first SIGINT asks the running command to stop at its next
// unit, row or sentence (what it wrote stays, the table being filled is not
// registered; main then exits with kInterruptedExit); a second one ends the
// process at once. Installed once by main.
void installInterruptHandler();
bool interrupted();
constexpr int kInterruptedExit = 130;

// Status texts are dropped; analysis log lines go to stdout.
class TerminalSink : public CommandSink {
  public:
    void status(const QString&) override {}
    void progressReset(int) override {}
    void progressStep() override {}
    void log(const QString& line) override { printLine(line); }
    bool cancelled() const override { return interrupted(); }
};

// Keeps the log lines (a worker's, printed together when its text is
// finished, so that the lines of texts analysed at once do not interleave);
// drops the rest. Stops at Ctrl+C like the others.
class CollectingSink : public CommandSink {
  public:
    void status(const QString&) override {}
    void progressReset(int) override {}
    void progressStep() override {}
    void log(const QString& line) override { lines << line; }
    bool cancelled() const override { return interrupted(); }
    QStringList lines;
};

// Drops everything; stops the command at Ctrl+C like the others.
class QuietSink : public NullSink {
  public:
    bool cancelled() const override { return interrupted(); }
};

// The texts the operands name: a file as it is, a folder as every *.txt file
// under it (at any depth), in the order of their paths. Error for a folder
// without any.
QStringList textsOf(const QStringList& operands);
// The id of the account named by --user (already normalised); Error with the
// reason for a login no account may have or one without an account.
int userIdOf(store::Store& store, const QString& login);

// The line closing a run of several texts at once: how long its writes waited
// for the database's write lock and how long they held it, summed over the
// workers (store::Store::writeLockTimes).
QString writeLockLine();

// One line on stderr, redrawn in place (a carriage return before it, the
// rest of the terminal line cleared after it) when stderr is a terminal;
// nothing otherwise. Callers that print from several threads hold their
// output mutex around it.
class ProgressLine {
  public:
    ProgressLine();
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    bool onTerminal() const { return terminal_; }
    void draw(const QString& text);
    // Takes the line away, before other output.
    void clear();

  private:
    bool terminal_;
    bool drawn_ = false;
};

// The time a run still needs as M:SS, from the time taken so far by the
// finished units and the remaining ones: "--:--" while nothing is finished,
// "0:00" when nothing remains.
QString timeLeftText(qint64 elapsedMs, qint64 finished, qint64 remaining);

// The commands, each defined in its own file.
extern const BatchCommand lettersCommand;
extern const BatchCommand combinationCommand;
extern const BatchCommand analyseCommand;
extern const BatchCommand uniteCommand;
extern const BatchCommand propertiesCommand;
extern const BatchCommand searchCommand;
extern const BatchCommand migrateCommand;
extern const BatchCommand keywordsCommand;
extern const BatchCommand dispersionCommand;
extern const BatchCommand resultsCommand;
extern const BatchCommand exportCommand;
extern const BatchCommand plotCommand;
extern const BatchCommand collocationsCommand;
extern const BatchCommand kwicCommand;
extern const BatchCommand ngramsCommand;
extern const BatchCommand queueCommand;

}  // namespace quillon::batch
