#pragma once
// Reading a text file for display and printing: at most its first
// 18,874,368 bytes, decoded from Windows-1251.

#include <QString>
#include <optional>

namespace quillon {

inline constexpr qint64 kTextViewLimit = 18'874'368;

// The largest text the segmenter of Lexavar takes, in bytes.
inline constexpr qint64 kMaxTextBytes = 0x7FFFFFF0;

// Why path cannot be read as a text, or empty when it can: it must name an
// existing regular file (not a folder, device, FIFO or socket) of at most
// kMaxTextBytes bytes. Looks at the file's status only, never opens it, so a
// FIFO or a device is refused at once.
QString textFileProblem(const QString& path);

// The decoded head of the file, or nothing when it cannot be opened or read.
std::optional<QString> readTextHead(const QString& path, qint64 limit = kTextViewLimit);

}  // namespace quillon
