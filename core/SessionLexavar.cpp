/*
 * Lets several threads share one Lexavar engine through a LexavarApi table of plain functions that
 * forward to the calling thread's session. The constructor opens the engine over the dictionary
 * files and fills the table. Each Use puts the handles, the engine and a new session into the
 * thread_local current, which every forwarder reads, and clears it when it ends. The
 * SessionLexavar must outlive every Use made from it, since both the forwarders and Use's
 * destructor go through pointers into it.
 */
#include "core/SessionLexavar.h"

#include <QDir>
#include <QFile>

#include "core/Error.h"
#include "core/LibraryBinding.h"

namespace quillon {

namespace {

// What the entries of the table work on: set by SessionLexavar::Use for its
// thread.
struct ThreadSession {
    const LexavarApi::Handles* handles = nullptr;
    const LexavarEngine* engine = nullptr;
    LexavarSession* session = nullptr;
};
// thread_local gives each worker its own copy, so the same table entries reach different sessions
// on different threads. A thread with no live Use sees null and gets the fallback values.
thread_local ThreadSession current;

int start(const char*, const char*, const char*) {
    return 0;  // the engine was opened with the dictionary already
}
int segmentFile(const char* path) {
    return current.session ? current.handles->segmentFile(current.session, path) : 0;
}
int segment(const char* text) {
    return current.session ? current.handles->segment(current.session, text) : 0;
}
int sentenceCount() {
    return current.session ? current.handles->sentenceCount(current.session) : 0;
}
int sentence(int s, int* first) {
    return current.session ? current.handles->sentence(current.session, s, first) : 0;
}
const char* sentenceText(int s) {
    return current.session ? current.handles->sentenceText(current.session, s) : nullptr;
}
const char* word(int u) {
    return current.session ? current.handles->word(current.session, u) : nullptr;
}
int analyseUnit(int u, int flags) {
    return current.session ? current.handles->analyseUnit(current.session, u, flags) : 0;
}
int analyseWord(const char* w) {
    return current.session ? current.handles->analyseWord(current.session, w) : 0;
}
const char* mainForm(int v) {
    return current.session ? current.handles->mainForm(current.session, v) : nullptr;
}
int type(int v) {
    // Slot 1 of a variant's attributes is its type code, as GetType gives it.
    return current.session ? current.handles->attribute(current.session, v, 1) : 0;
}
int setPrediction(int on) {
    return current.session ? current.handles->setPrediction(current.session, on) : 0;
}
int isPredicted(int v) {
    return current.session ? current.handles->isPredicted(current.session, v) : 0;
}
int setDisambiguation(int on) {
    return current.session ? current.handles->setDisambiguation(current.session, on) : 0;
}
// Returns -1, not 0, when the thread has no session.
int chosenCount(int u) {
    return current.session ? current.handles->chosenCount(current.session, u) : -1;
}
// Needs only the engine, not a session, so it is guarded by the engine pointer.
int contextModel() {
    return current.engine ? current.handles->engineContextModel(current.engine) : 0;
}

}  // namespace

SessionLexavar::SessionLexavar(const LexavarApi& api, const QString& dataDir)
    : handles_(api.handles) {
    // complete() is checked before any handle is called, since every later step goes through the
    // engine and session entry points.
    if (!handles_.complete()) {
        throw Error(QStringLiteral(
            "библиотека Lexavar не умеет работать в нескольких потоках (в ней нет функций "
            "lexavar_engine_open и lexavar_session_new)"));
    }
    const QDir data(dataDir);
    QByteArray paths[3];
    const QStringList files = LibraryBinding::dictionaryFiles();
    for (int i = 0; i < 3; ++i) {
        paths[i] = QFile::encodeName(data.absoluteFilePath(files[i]));
    }
    // The library may fill message with a reason. It is copied into a QString and handed back to
    // the library's free handle before the throw.
    char* message = nullptr;
    engine_ = handles_.engineOpen(paths[0].constData(), paths[1].constData(), paths[2].constData(),
                                  &message);
    if (!engine_) {
        const QString reason = message ? QString::fromLocal8Bit(message) : QString();
        handles_.free(message);
        throw Error(QStringLiteral("библиотека Lexavar не открыла словарь в папке ") +
                    QDir::toNativeSeparators(data.absolutePath()) +
                    (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    }
    // Every entry, the optional ones included, points at a file-local forwarder. The table is
    // therefore full whatever LibraryBinding found, and each call decides by the calling thread's
    // session.
    table_.Start = &start;
    table_.GrafAnalysFile = &segmentFile;
    table_.GrafAnalys = &segment;
    table_.GetColSents = &sentenceCount;
    table_.GetSent = &sentence;
    table_.GetSentText = &sentenceText;
    table_.GetWord = &word;
    table_.NormolWordByNom = &analyseUnit;
    table_.NormolWord = &analyseWord;
    table_.GetMainForm = &mainForm;
    table_.GetType = &type;
    table_.SetPrediction = &setPrediction;
    table_.IsPredicted = &isPredicted;
    table_.SetDisambiguation = &setDisambiguation;
    table_.GetChosenCount = &chosenCount;
    table_.GetContextModel = &contextModel;
}

// Every Use made from this object must have ended before the engine is closed here.
SessionLexavar::~SessionLexavar() {
    handles_.engineClose(engine_);
}

SessionLexavar::Use::Use(const SessionLexavar& lexavar) {
    LexavarSession* session = lexavar.handles_.sessionNew(lexavar.engine_);
    if (!session) {
        throw Error(QStringLiteral("библиотека Lexavar не открыла сеанс анализа"));
    }
    // One Use per thread at a time: a second Use would replace current, and its end would clear
    // current for the first.
    current = {&lexavar.handles_, lexavar.engine_, session};
}

SessionLexavar::Use::~Use() {
    // Frees the session through the stored handles and resets current, so later table calls on
    // this thread return the fallback values.
    current.handles->sessionFree(current.session);
    current = {};
}

}  // namespace quillon
