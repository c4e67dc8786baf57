// The texts a folder gives: every *.txt file under it, those the user may not
// read among them, and a folder the user may not read is named instead of
// being passed over as if it held no texts.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Error.h"
#include "corpus/FolderAnalysis.h"

using namespace quillon;

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xcc\xe0\xec\xe0");
}

void closeUp(const QString& path) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
}

}  // namespace

TEST(FolderTexts, GivesEveryTextInPathOrder) {
    QTemporaryDir dir;
    for (const char* name : {"b.txt", "a.txt", "sub/c.txt", "notes.md", "sub/deeper/d.txt"}) {
        touch(dir.filePath(name));
    }
    const QStringList expected = {dir.filePath("a.txt"), dir.filePath("b.txt"),
                                  dir.filePath("sub/c.txt"), dir.filePath("sub/deeper/d.txt")};
    EXPECT_EQ(corpus::textFilesUnder(dir.path()), expected);
    QDir().mkpath(dir.filePath("empty"));
    EXPECT_THROW(corpus::textFilesUnder(dir.filePath("empty")), Error);
    EXPECT_THROW(corpus::textFilesUnder(dir.filePath("missing")), Error);
}

// The superuser reads every file and folder, so as root the checks run in a
// child process that has given up its rights (user and group "nobody").
TEST(FolderTexts, WhatMayNotBeReadIsNamed) {
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    touch(dir.filePath("files/open.txt"));
    touch(dir.filePath("files/closed.txt"));
    closeUp(dir.filePath("files/closed.txt"));
    touch(dir.filePath("nested/open.txt"));
    touch(dir.filePath("nested/closed/inside.txt"));
    closeUp(dir.filePath("nested/closed"));
    touch(dir.filePath("whole/inside.txt"));
    closeUp(dir.filePath("whole"));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(10);
        }
        if (::access(QFile::encodeName(dir.filePath("whole")).constData(), R_OK) == 0) {
            ::_exit(11);  // still readable: the checks cannot be made here
        }
        // The closed file is one of the texts; its reading will say why it fails.
        if (corpus::textFilesUnder(dir.filePath("files")) !=
            QStringList{dir.filePath("files/closed.txt"), dir.filePath("files/open.txt")}) {
            ::_exit(1);
        }
        const struct {
            const char* folder;
            const char* named;
        } refused[] = {{"nested", "nested/closed"}, {"whole", "whole"}};
        int code = 2;
        for (const auto& r : refused) {
            try {
                corpus::textFilesUnder(dir.filePath(r.folder));
                ::_exit(code);
            } catch (const Error& e) {
                if (!e.message().contains(dir.filePath(r.named)) ||
                    !e.message().contains(QStringLiteral("нет прав"))) {
                    ::_exit(code + 1);
                }
            }
            code += 2;
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) >= 10) {
        GTEST_SKIP() << "no way to make a file unreadable here (" << WEXITSTATUS(status) << ")";
    }
    // 1: the closed file was left out; 2, 4: a closed folder was passed over;
    // 3, 5: it was refused without its name or reason.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::chmod(QFile::encodeName(dir.filePath("nested/closed")).constData(), 0755);
    ::chmod(QFile::encodeName(dir.filePath("whole")).constData(), 0755);
}
