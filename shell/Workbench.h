#pragma once
// The workbench: what every window and panel of the program works with. It
// owns the store, the Lexavar binding in use, the session and the seams
// (file dialogs, message display, opening a URL). app/main.cpp builds one
// before any window and hands it by reference to every window and panel;
// GUI tests build one on their test database.
//
// Construction never throws: a database that cannot be opened leaves store()
// null with storeProblem() saying why, a missing library leaves
// lexavarUsable() false with lexavarProblem() saying why. The windows show
// these problems and keep the commands that need the missing piece disabled
// or failing with that message. Lives longer than every window given it; used
// on the GUI thread only.

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "core/LexavarApi.h"
#include "core/Session.h"
#include "store/Settings.h"

namespace quillon {

class FileDialogs;
class LibraryBinding;
class MessageDisplay;
namespace store {
class Store;
}

class Workbench {
  public:
    // The database the environment names (store::Settings::fromEnvironment)
    // and the process's library binding (LibraryBinding::process()).
    Workbench();
    // The given database and the process's library binding.
    explicit Workbench(const store::Settings& settings);
    // The given database and binding (the binding must outlive the workbench).
    Workbench(const store::Settings& settings, const LibraryBinding& binding);
    ~Workbench();
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;

    Session& session() { return session_; }
    const Session& session() const { return session_; }

    // The database; null when it could not be opened (storeProblem says why).
    store::Store* store() { return store_.get(); }
    const QString& storeProblem() const { return storeProblem_; }
    // The store, or an Error saying that the database is unavailable.
    store::Store& requireStore();
    // True when the database was opened as an embedded one without any
    // account: the login area offers to create the first account.
    bool firstAccountOffered() const { return firstAccountOffered_; }

    // Whether the bound library can be used. The library itself is reached
    // only by the jobs of the background runner (their LexavarLease).
    bool lexavarUsable() const { return lexavarUsable_; }
    // What is wrong with the library or dictionary; empty: nothing.
    const QString& lexavarProblem() const { return lexavarProblem_; }
    // Throws Error with lexavarProblem() unless the library is usable.
    void requireLexavar() const;

    // The dialogs asking for files and printers (standard ones by default).
    FileDialogs& fileDialogs() { return *fileDialogs_; }
    // Replaces them; nullptr restores the standard dialogs.
    void setFileDialogs(std::unique_ptr<FileDialogs> dialogs);
    // The message display in force (ErrorDisplay.h).
    MessageDisplay& messages();
    // Opens a URL (the help page); the default hands it to QDesktopServices.
    std::function<bool(const QUrl&)> openUrl;

  private:
    friend class BackgroundRunner;
    const LexavarApi& lexavar() const { return lexavar_; }
    void bindLibrary(const LibraryBinding& binding);
    void openStore(const std::function<store::Settings()>& settings);

    Session session_;
    std::unique_ptr<store::Store> store_;
    QString storeProblem_;
    bool firstAccountOffered_ = false;
    LexavarApi lexavar_;
    bool lexavarUsable_ = false;
    QString lexavarProblem_;
    std::unique_ptr<FileDialogs> fileDialogs_;
};

}  // namespace quillon
