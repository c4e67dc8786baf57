#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/LibraryBinding.h"
#include "core/OutputNames.h"
#include "core/Paths.h"
#include "core/Session.h"
#include "core/TextFile.h"

using namespace quillon;

namespace {

TEST(OutputNames, DerivedFromTheChosenPath) {
    struct Case {
        const char* chosen;
        const char* base;
    };
    const Case cases[] = {
        {"/out/letters.frq", "/out/letters"},
        {"C:\\out\\results", "C:\\out\\results"},  // no extension: nothing is cut
        {"/out/results", "/out/results"},
        {"/out/a.b/results", "/out/a.b/results"},  // a dot in a folder is no extension
        {"/out/report.tar.gz", "/out/report.tar"},
        {"/out/.hidden", "/out/.hidden"},  // a leading dot opens the name
        {"a.txt", "a"},
        {"/out/дни.frq", "/out/дни"},
    };
    for (const Case& c : cases) {
        const OutputNames names = deriveOutputNames(QString::fromUtf8(c.chosen));
        EXPECT_EQ(names.base, QString::fromUtf8(c.base)) << c.chosen;
        EXPECT_EQ(names.letters[0], names.base + "_1.frq");
        EXPECT_EQ(names.savePath, names.base + "_3.frq");
    }

    // The preset name gives exactly the program's long-standing names.
    const OutputNames names = deriveOutputNames(QStringLiteral("/out/letters.frq"));
    const QStringList expected = {"/out/letters_all.wrd",    "/out/letters_network.wrd",
                                  "/out/letters.sen",        "/out/letters_all_numb_words.prs",
                                  "/out/letters_pares.prs",  "/out/letters_all_words.prs",
                                  "/out/letters.prs",        "/out/letters_words.frq",
                                  "/out/letters_search.sen", "/out/letters_search.wrd"};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(names.exports[static_cast<size_t>(k)], expected[k]);
    }
    EXPECT_EQ(names.letters[1], "/out/letters_2.frq");
    EXPECT_EQ(names.letters[2], "/out/letters_3.frq");
}

TEST(OutputNames, SessionLooksThemUpByKind) {
    Session session;
    applyOutputNames(session, deriveOutputNames(QStringLiteral("/out/x.frq")));
    EXPECT_TRUE(session.savePathChosen);
    EXPECT_EQ(session.savePath, "/out/x_3.frq");
    EXPECT_EQ(session.OutputFileForType(2), "/out/x.sen");
    EXPECT_EQ(session.OutputFileForType(9), "/out/x_search.wrd");
    const QString fallback = QDir(QDir::tempPath()).filePath("1.txt");
    for (int kind : {10, -1, 100}) {
        EXPECT_EQ(session.OutputFileForType(kind), fallback) << kind;
    }
}

// The network builder's diagnostics go beside the output files, never into
// the working folder; before a save path is chosen, into the user's data folder.
TEST(OutputNames, DiagnosticsFileFollowsTheSavePath) {
    Session session;
    EXPECT_EQ(diagnosticsFile(session), QDir(paths::userDataDir()).filePath("errors.txt"));
    applyOutputNames(session, deriveOutputNames("/out/run.v2.frq"));
    EXPECT_EQ(diagnosticsFile(session), "/out/run.v2_errors.txt");
}

TEST(Binding, MissingLibraryIsReportedByName) {
    const LibraryBinding binding =
        LibraryBinding::bind("/nonexistent/libLexavar.so", QDir::tempPath());
    EXPECT_FALSE(binding.usable());
    ASSERT_EQ(binding.problems().size(), 1);
    EXPECT_TRUE(binding.problems()[0].contains("/nonexistent/libLexavar.so"));
    EXPECT_EQ(binding.api().Start, nullptr);
}

TEST(Binding, MissingEntriesAreNamed) {
    const LibraryBinding binding = LibraryBinding::bind(PARTIAL_LEXAVAR_FILE, QDir::tempPath());
    EXPECT_FALSE(binding.usable());
    ASSERT_EQ(binding.problems().size(), 1);
    const QString problem = binding.problems()[0];
    for (const char* name :
         {"GrafAnalysFile", "GrafAnalys", "GetColSents", "GetSent", "GetSentText", "GetWord",
          "NormolWordByNom", "NormolWord", "GetType"}) {
        EXPECT_TRUE(problem.contains(name)) << name;
    }
    EXPECT_FALSE(problem.contains("GetMainForm"));
}

TEST(Binding, RealLibraryStartsWithoutItsDictionary) {
    QTemporaryDir empty;
    const LibraryBinding binding = LibraryBinding::bind(LEXAVAR_FILE, empty.path());
    EXPECT_TRUE(binding.usable());
    EXPECT_TRUE(binding.api().complete());
    EXPECT_FALSE(binding.dictionaryUsable());
    ASSERT_EQ(binding.problems().size(), 1);
    EXPECT_EQ(binding.problems()[0], binding.dictionaryProblem());
    EXPECT_TRUE(binding.problems()[0].contains("main.dic"));
    EXPECT_TRUE(binding.problems()[0].contains("types.chn"));
    EXPECT_TRUE(binding.problems()[0].contains(QString::fromUtf8("не найден")));
}

// A dictionary folder of three small files the library reads (the lines
// need not make sense: Lexavar keeps malformed lines and never matches them).
void writeDictionary(const QString& folder) {
    for (const QString& name : LibraryBinding::dictionaryFiles()) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a 1 b\n");
    }
}

// A dictionary that cannot be loaded is refused with its reason, whatever
// the reason; the library stays usable for what needs no dictionary.
TEST(Binding, UnloadableDictionaryIsRefusedWithItsReason) {
    const struct {
        const char* name;
        std::function<void(const QString& folder)> spoil;
        const char* reason;
    } cases[] = {
        {"fine", [](const QString&) {}, nullptr},
        {"over the size limit",
         [](const QString& folder) {
             // Sparse: takes no room on the disk.
             ASSERT_TRUE(QFile::resize(folder + "/main.dic", (qint64(256) << 20) + 1));
         },
         "слишком велик"},
        {"empty",
         [](const QString& folder) { ASSERT_TRUE(QFile::resize(folder + "/main.dic", 0)); },
         "пуст"},
        {"blanks only",
         [](const QString& folder) {
             QFile file(folder + "/end.mdl");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(" \r\n\n\t\n");
         },
         "пуст"},
        {"missing", [](const QString& folder) { ASSERT_TRUE(QFile::remove(folder + "/end.mdl")); },
         "не найден"},
        {"a folder",
         [](const QString& folder) {
             ASSERT_TRUE(QFile::remove(folder + "/main.dic"));
             ASSERT_TRUE(QDir(folder).mkdir("main.dic"));
         },
         "не обычный файл"},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        writeDictionary(folder.path());
        c.spoil(folder.path());
        const LibraryBinding binding = LibraryBinding::bind(LEXAVAR_FILE, folder.path());
        EXPECT_TRUE(binding.usable()) << c.name;
        if (!c.reason) {
            EXPECT_EQ(binding.startResult(), 1) << c.name;
            EXPECT_TRUE(binding.dictionaryUsable()) << c.name;
            EXPECT_TRUE(binding.problems().isEmpty()) << c.name;
            continue;
        }
        EXPECT_FALSE(binding.dictionaryUsable()) << c.name;
        EXPECT_TRUE(binding.dictionaryProblem().contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << binding.dictionaryProblem().toStdString();
        EXPECT_TRUE(binding.problems().contains(binding.dictionaryProblem())) << c.name;
    }
}

// A dictionary file the user may not read. The superuser reads any file, so
// as root the check runs in a child process that has given up its rights
// (user and group "nobody").
TEST(Binding, UnreadableDictionaryIsRefused) {
    QTemporaryDir folder;
    writeDictionary(folder.path());
    const QString dictionary = folder.filePath("main.dic");
    ASSERT_TRUE(QFile::setPermissions(dictionary, {}));
    // The folder must be open to the child.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        if (::access(QFile::encodeName(dictionary).constData(), R_OK) == 0) {
            ::_exit(4);  // still readable: the check cannot be made here
        }
        const LibraryBinding binding = LibraryBinding::bind(LEXAVAR_FILE, folder.path());
        if (!binding.usable()) {
            ::_exit(5);  // the library itself is out of the child's reach
        }
        const bool refused =
            !binding.dictionaryUsable() &&
            binding.dictionaryProblem().contains(QString::fromUtf8("нет прав на чтение")) &&
            binding.dictionaryProblem().contains("main.dic");
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) >= 3) {
        GTEST_SKIP() << "no way to make a file unreadable here (" << WEXITSTATUS(status) << ")";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Only regular files are read as texts; anything else is refused at once,
// from its status, without opening it (a FIFO would block the reader).
TEST(TextFiles, OnlyRegularFilesAreTexts) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = dir.filePath("text.txt");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xcc\xe0\xec\xe0");
    }
    const struct {
        QString path;
        const char* problem;  // a word of the refusal; nullptr: a text
    } cases[] = {
        {text, nullptr},
        {"/dev/zero", "не обычный файл"},
        {fifo, "не обычный файл"},
        {dir.path(), "папка"},
        {dir.filePath("missing.txt"), "не найден"},
    };
    for (const auto& c : cases) {
        const QString problem = textFileProblem(c.path);
        if (!c.problem) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
            EXPECT_FALSE(readTextHead(c.path)) << c.path.toStdString();
        }
    }
    EXPECT_EQ(readTextHead(text), QString::fromUtf8("Мама"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
