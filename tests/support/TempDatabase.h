#pragma once
// The database a test runs on, empty at the start of the test.
//
// With QUILLON_TEST_DATABASE unset (the default), an SQLite file in a fresh
// temporary folder, removed with the object. With it set to a database value
// as the program accepts it (an SQLite path or a postgresql:// URL), that
// database is opened instead and every table and view in it is dropped first, so the
// same tests can run against a server; such a database must be one kept for
// tests only.
//
// Construction throws quillon::Error when the database cannot be opened. One
// object per test; not shared between threads.

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "store/Settings.h"
#include "store/Store.h"

namespace quillon::testing {

class TempDatabase {
  public:
    TempDatabase();
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    // The settings naming this database (for a second connection, a
    // workbench, or a child process's QUILLON_DATABASE).
    const store::Settings& settings() const { return settings_; }
    // The value of those settings as the program reads it from its
    // environment (a file path or a URL).
    QString value() const { return value_; }
    store::Store& store() { return *store_; }
    // A temporary folder for the test's other files.
    QString folder() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    QString value_;
    store::Settings settings_;
    std::unique_ptr<store::Store> store_;
};

// For tests of folders below the categories' own code: a category named name
// with the next id, as the categories dialog makes it (its tables made when
// missing); returns the id.
int makeCategory(store::Store& store, const QString& name);
// Files text under category for user 1.
void fileText(store::Store& store, int category, int text);

}  // namespace quillon::testing
