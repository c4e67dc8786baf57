#pragma once
// What a GUI test works on: a workbench on the test database (TempDatabase.h)
// with scripted file dialogs, and lookup of a window's controls by object
// name. Header-only. Declare the TestWorkbench before the windows built on
// it, so that it outlives them.

#include <QObject>
#include <QtGlobal>
#include <memory>

#include "shell/Workbench.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestDoubles.h"

namespace quillon::testing {

class TestWorkbench {
  public:
    TestWorkbench() : workbench(database.settings()) {
        auto scripted = std::make_unique<ScriptedFileDialogs>();
        dialogs = scripted.get();
        workbench.setFileDialogs(std::move(scripted));
    }

    TempDatabase database;
    Workbench workbench;
    ScriptedFileDialogs* dialogs = nullptr;  // owned by the workbench
};

// The control of root with this object name; a missing one ends the test
// run with its name (a renamed control is a fault, not a skipped check).
template <typename T>
T* control(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        qFatal("no control named %s", name);
    }
    return found;
}

}  // namespace quillon::testing
