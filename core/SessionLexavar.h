#pragma once
// Lexavar on several threads at once. The analysis calls the library through
// a LexavarApi table of plain functions; SessionLexavar presents one engine
// (shared by every thread) as such a table, whose functions work on the
// session of the calling thread. A worker thread opens a SessionLexavar::Use
// for as long as it analyses: it makes the thread's session and frees it at
// the end. A thread without one gets the error values (0, null) from every
// entry of the table.

#include <QString>

#include "core/LexavarApi.h"

namespace quillon {

class SessionLexavar {
  public:
    // Opens an engine over the dictionary files of dataDir through the
    // handles of api. Throws Error with the reason when the library has no
    // handles or the engine cannot be made.
    SessionLexavar(const LexavarApi& api, const QString& dataDir);
    ~SessionLexavar();
    SessionLexavar(const SessionLexavar&) = delete;
    SessionLexavar& operator=(const SessionLexavar&) = delete;

    // The table whose entries work on the calling thread's session.
    const LexavarApi& api() const { return table_; }

    // The calling thread's session while it lives. Throws Error when the
    // session cannot be made.
    class Use {
      public:
        explicit Use(const SessionLexavar& lexavar);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
    };

  private:
    LexavarApi::Handles handles_;
    LexavarEngine* engine_ = nullptr;
    LexavarApi table_;
};

}  // namespace quillon
