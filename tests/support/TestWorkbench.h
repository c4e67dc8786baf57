#pragma once
// What a GUI test works on: a workbench on the test database (TempDatabase.h)
// with scripted file dialogs, and lookup of a window's controls by object
// name. Header-only. Declare the TestWorkbench before the windows built on
// it, so that it outlives them.

#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QtGlobal>
#include <memory>

#include "shell/TForm2.h"
#include "shell/Workbench.h"
#include "store/Accounts.h"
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

    // The login area creates the first account on an embedded database only;
    // on a server this makes the account it is to log in with (unless it
    // exists), so the same test logs in on both.
    void prepareLogin(const QString& login, const QString& password) {
        if (database.settings().kind == store::Settings::Kind::Sqlite) {
            return;
        }
        for (const store::accounts::Account& account : store::accounts::list(database.store())) {
            if (account.login == login) {
                return;
            }
        }
        store::accounts::create(database.store(), login, password);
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

// Logs the window in as a user types it into the login area (the password
// twice, for the first account of an embedded database); on a server the
// account is made beforehand.
inline void logIn(TestWorkbench& bench, TForm2& form, const QString& login = QStringLiteral("anna"),
                  const QString& password = QStringLiteral("pw")) {
    bench.prepareLogin(login, password);
    control<QLineEdit>(form, "loginTb")->setText(login);
    control<QLineEdit>(form, "passTb")->setText(password);
    control<QLineEdit>(form, "passRepeatTb")->setText(password);
    control<QPushButton>(form, "loginBtn")->click();
}

// Clicks row of the Search mode's text list (`DBGrid4`, below root) on its
// name, as a user chooses the text to search.
inline void clickSearchText(const QObject& root, int row) {
    auto* texts = control<QTableWidget>(root, "DBGrid4");
    texts->setCurrentCell(row, 1);
    QTest::mouseClick(texts->viewport(), Qt::LeftButton, {},
                      texts->visualItemRect(texts->item(row, 1)).center());
}

}  // namespace quillon::testing
