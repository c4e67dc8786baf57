#pragma once
// The reasons of failed file operations in the program's own Russian words,
// so that no English system text reaches a message: "файл или папка не
// существует", "нет прав доступа", "на диске нет места" and the like.
//
// Pure functions on the GUI thread or any other; they never throw.

#include <QFileDevice>
#include <QString>

namespace quillon {

// The reason for an errno value (ENOENT, EACCES, ENOSPC, ...); a general
// "ошибка ввода-вывода (код N)" for a value without a wording of its own.
QString systemErrorText(int errnoValue);

// The reason why an operation on file failed. The system reason Qt recorded
// (its error string carries the system's text for the errno) is put into the
// program's wording when it is one of the known ones; otherwise the kind of
// the failure (open, read, write, ...) is named. Empty when file has no error.
QString fileErrorText(const QFileDevice& file);

}  // namespace quillon
