#pragma once
// The one reader of text files. Every command that reads the chosen text (the
// text view, printing, the letter statistics, the analysis builders, the batch
// tool) goes through TextReader, so they all see the same bytes.
//
// A text may be UTF-8 (with or without a byte-order mark), Windows-1251,
// KOI8-R or CP866. The reader decides which, unless told, and hands out the
// text as Windows-1251 bytes:
//   - Windows-1251 files come out byte for byte as they are on disk;
//   - combining accent marks (U+0300..U+036F, the stress marks) are dropped,
//     so a stressed word stays one word;
//   - every character Windows-1251 has (letters, « » — … № ё and the rest of
//     its upper half) maps to its byte;
//   - every other character, and every byte that is not valid in the chosen
//     encoding, becomes one space and is counted (unmapped()).
// Line breaks are left as they are (CR LF stays CR LF).
//
// Deciding the encoding: a UTF-8 byte-order mark, or bytes that are valid
// UTF-8 and not all ASCII, mean UTF-8. Pure ASCII reads as Windows-1251.
// Otherwise the text is read as Windows-1251 unless KOI8-R or CP866 reads
// clearly more Russian by letter frequencies (a few letters never outweigh
// Windows-1251) and holds at least three different words in its reading;
// among those that qualify the best wins, or uchardet's answer when it reads
// about as well. A text with too few words to tell (punctuation only, one
// long word) is read as Windows-1251 and the encoding counts as assumed.
//
// A file that is not text (NUL bytes, UTF-16, a known binary signature such
// as PDF, many control bytes) is refused: status() is NotText and problem() says so
// in words for the user. The file is scanned whole, also when the encoding is
// given, so that the refusal does not depend on the choice.
//
// Memory is bounded: the file is read in chunks; one of up to 32 MiB is kept
// in memory by the scan and converted from there, a larger one is read twice.
// Not thread-safe; one reader per thread.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <optional>

#include "core/TextEncoding.h"

namespace quillon {

inline constexpr qint64 kTextViewLimit = 18'874'368;

class TextReader {
  public:
    enum class Status {
        Ok,
        CannotOpen,  // missing, not a regular file, too large (textFileProblem), unreadable
        NotText,     // binary content
    };

    // Opens the file at path and, when it is text, decides its encoding
    // (or takes the one given). Never throws for a file that cannot be
    // opened or is not text (see status()); throws Error when reading fails
    // part-way.
    explicit TextReader(const QString& path, TextEncoding encoding = TextEncoding::Detect);

    Status status() const { return status_; }
    bool ok() const { return status_ == Status::Ok; }
    // What is wrong with the file, for the user; empty when ok().
    const QString& problem() const { return problem_; }
    // Throws Error(problem()) unless ok().
    void requireText() const;

    // The encoding read (never Detect once ok()).
    TextEncoding encoding() const { return encoding_; }
    // True when the text had too few words to tell its encoding and
    // Windows-1251 was taken without evidence.
    bool encodingAssumed() const { return assumed_; }
    // Characters without a Windows-1251 form met by the last read.
    qint64 unmapped() const { return unmapped_; }

    // Streams the whole text as Windows-1251 bytes in chunks of any size.
    // Precondition: ok(). Throws Error when reading fails. May be called
    // again (the file is read afresh).
    void read(const std::function<void(const char*, qsizetype)>& consume);
    // The whole text as Windows-1251 bytes.
    QByteArray readAll();

  private:
    bool open();
    void scan();

    QString path_;
    QFile file_;
    Status status_ = Status::CannotOpen;
    QString problem_;
    TextEncoding encoding_ = TextEncoding::Detect;
    bool assumed_ = false;
    qint64 unmapped_ = 0;
    QByteArray kept_;         // the file's bytes, when small enough to keep
    bool keptWhole_ = false;  // kept_ holds the whole file
};

// Everything about a text as the window reports it when the text is chosen.
struct TextSummary {
    TextEncoding encoding = TextEncoding::Detect;
    qint64 unmapped = 0;
    bool assumed = false;  // too few words to tell the encoding
};

// The status-line text for a chosen text: "Кодировка текста: UTF-8", with
// "(предположительно)" when it was assumed, and the count of characters
// without a Windows-1251 form when there are any.
QString describeText(const TextSummary& summary);

// The text for display and printing: at most its first `limit` bytes after
// conversion, as Unicode. Nothing when the file cannot be opened or is not
// text; a read failure part-way also gives nothing.
std::optional<QString> readTextHead(const QString& path,
                                    TextEncoding encoding = TextEncoding::Detect,
                                    qint64 limit = kTextViewLimit);

// The largest text the segmenter of Lexavar takes, in bytes.
inline constexpr qint64 kMaxTextBytes = 0x7FFFFFF0;

// Why path cannot be read as a text, or empty when it can: it must name an
// existing regular file (not a folder, device, FIFO or socket) of at most
// kMaxTextBytes bytes. Looks at the file's status only, never opens it, so a
// FIFO or a device is refused at once.
QString textFileProblem(const QString& path);

}  // namespace quillon
