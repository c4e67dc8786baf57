// Russian reasons for failed file operations, from real failures of the
// system (a missing folder, a folder opened as a file, a full device), and
// Qt's own texts in Russian once the translations are installed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "core/QtTranslations.h"
#include "core/SystemErrors.h"

using namespace quillon;

namespace {

TEST(SystemErrors, RealFailuresGetTheProgramsWording) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QString path;
        QIODevice::OpenMode mode;
        bool write;  // the failure comes from writing, not from opening
        const char* reason;
    };
    const Case cases[] = {
        {dir.filePath("absent/a.txt"), QIODevice::WriteOnly, false, "файл или папка не существует"},
        {dir.filePath("absent.txt"), QIODevice::ReadOnly, false, "файл или папка не существует"},
        {dir.path(), QIODevice::WriteOnly, false, "это папка, а не файл"},
        {QStringLiteral("/dev/full"), QIODevice::WriteOnly | QIODevice::Unbuffered, true,
         "на диске нет места"},
    };
    for (const Case& c : cases) {
        QFile file(c.path);
        const bool opened = file.open(c.mode);
        ASSERT_EQ(opened, c.write) << c.path.toStdString();
        if (c.write) {
            file.write("x", 1);
        }
        EXPECT_EQ(fileErrorText(file), QString::fromUtf8(c.reason)) << c.path.toStdString();
    }
    QFile fine(dir.filePath("fine.txt"));
    ASSERT_TRUE(fine.open(QIODevice::WriteOnly));
    EXPECT_TRUE(fileErrorText(fine).isEmpty());
}

TEST(SystemErrors, ErrnoValues) {
    EXPECT_EQ(systemErrorText(EACCES), QStringLiteral("нет прав доступа"));
    EXPECT_EQ(systemErrorText(ENOSPC), QStringLiteral("на диске нет места"));
    EXPECT_EQ(systemErrorText(-7), QStringLiteral("ошибка ввода-вывода (код -7)"));
}

TEST(QtTranslations, QtTextsAreRussian) {
    int argc = 1;
    char name[] = "core_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_TRUE(installQtTranslations(app)) << qtTranslationsDir().toStdString();
    // A text of QFileDialog and one of the button box, as the dialogs ask for them.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"),
              QStringLiteral("File &name:"));
    // Qt's error strings are then Russian; the reasons keep their wording.
    QTemporaryDir dir;
    QFile missing(dir.filePath("absent.txt"));
    ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(fileErrorText(missing), QStringLiteral("файл или папка не существует"));
}

}  // namespace
