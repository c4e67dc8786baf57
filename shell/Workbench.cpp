/*
 * Builds the state every window shares, in a fixed order: the file dialogs and URL opener first,
 * then the library binding, then the store. bindLibrary copies the binding's API handle, usable
 * flags and problem texts into fields. openStore resets all store state, then builds the store
 * inside a try block, so any std::exception becomes a storeProblem_ text instead of escaping. The
 * require methods turn those flags into a thrown Error that carries the recorded text, or a fixed
 * fallback when that text is empty.
 */
#include "shell/Workbench.h"

#include <QDesktopServices>
#include <exception>

#include "core/Error.h"
#include "core/LibraryBinding.h"
#include "shell/ErrorDisplay.h"
#include "shell/FileDialogs.h"
#include "store/Accounts.h"
#include "store/Store.h"

namespace quillon {

Workbench::Workbench() : fileDialogs_(makeStandardFileDialogs()) {
    // openUrl is a public std::function, so tests can assign a stub in its place, as TForm2Test
    // does before opening the help.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The library fields are filled before the store is opened, and openStore catches its own
    // failures, so a bad database never leaves them unset.
    bindLibrary(LibraryBinding::process());
    // A malformed setting is reported like a database that cannot be opened.
    openStore([] { return store::Settings::fromEnvironment(); });
}

Workbench::Workbench(const store::Settings& settings)
    : Workbench(settings, LibraryBinding::process()) {}

// This constructor does not share a body with the default one; it repeats the same steps, taking
// the binding it is given.
Workbench::Workbench(const store::Settings& settings, const LibraryBinding& binding)
    : fileDialogs_(makeStandardFileDialogs()) {
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    bindLibrary(binding);
    // The lambda holds settings by reference. That is sound only because openStore calls it
    // synchronously, before this constructor returns.
    openStore([&settings] { return settings; });
}

Workbench::~Workbench() = default;

void Workbench::bindLibrary(const LibraryBinding& binding) {
    lexavar_ = binding.api();
    lexavarUsable_ = binding.usable();
    // Several problems become one multi-line text. An empty list gives an empty string, which
    // requireLexavar replaces with its fallback.
    lexavarProblem_ = binding.problems().join(u'\n');
    dictionaryUsable_ = binding.dictionaryUsable();
    dictionaryProblem_ = binding.dictionaryProblem();
}

void Workbench::openStore(const std::function<store::Settings()>& settings) {
    // Everything is cleared before the attempt, so a failed open leaves no stale store or
    // first-account offer behind.
    store_.reset();
    storeProblem_.clear();
    firstAccountOffered_ = false;
    try {
        store_ = std::make_unique<store::Store>(settings());
        // offersFirstAccount can throw as well. The catch below then resets store_, so a store
        // whose account check failed is not kept.
        firstAccountOffered_ = store::accounts::offersFirstAccount(*store_);
    } catch (const std::exception& error) {
        store_.reset();
        // An Error contributes its own message(); any other exception contributes what(), decoded
        // with the local 8-bit codec.
        const auto* own = dynamic_cast<const Error*>(&error);
        storeProblem_ = QStringLiteral("База данных недоступна: %1")
                            .arg(own ? own->message() : QString::fromLocal8Bit(error.what()));
    }
}

store::Store& Workbench::requireStore() {
    if (!store_) {
        throw Error(storeProblem_.isEmpty() ? QStringLiteral("База данных недоступна.")
                                            : storeProblem_);
    }
    return *store_;
}

void Workbench::requireLexavar() const {
    if (!lexavarUsable_) {
        throw Error(lexavarProblem_.isEmpty() ? QStringLiteral("Библиотека Lexavar недоступна")
                                              : lexavarProblem_);
    }
}

void Workbench::requireDictionary() const {
    // The library is checked first, so a missing library is reported in place of the dictionary
    // problem it causes.
    requireLexavar();
    if (!dictionaryUsable_) {
        throw Error(dictionaryProblem_.isEmpty() ? QStringLiteral("Словарь не загружен")
                                                 : dictionaryProblem_);
    }
}

void Workbench::setFileDialogs(std::unique_ptr<FileDialogs> dialogs) {
    // Passing nullptr puts the standard dialogs back, so fileDialogs() does not dereference an
    // empty pointer after a replacement.
    fileDialogs_ = dialogs ? std::move(dialogs) : makeStandardFileDialogs();
}

MessageDisplay& Workbench::messages() {
    // The qualified name reaches the free function. Unqualified, the call would resolve to this
    // member and recurse.
    return quillon::messages();
}

}  // namespace quillon
