#include "core/TextFile.h"

#include <sys/stat.h>

#include <uchardet/uchardet.h>
#include <QFile>

#include <QFileInfo>
#include <QList>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "charset/Cp1251.h"
#include "core/Cp1251.h"
#include "core/Error.h"
#include "core/SystemErrors.h"

namespace quillon {

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return QStringLiteral("UTF-8");
        case TextEncoding::Windows1251:
            return QStringLiteral("Windows-1251");
        case TextEncoding::Koi8R:
            return QStringLiteral("KOI8-R");
        case TextEncoding::Cp866:
            return QStringLiteral("CP866");
        case TextEncoding::Detect:
            break;
    }
    return QStringLiteral("автоопределение");
}

std::optional<TextEncoding> encodingFromName(const QString& name) {
    const QString key = name.trimmed().toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    if (key == QLatin1String("utf8"))
        return TextEncoding::Utf8;
    if (key == QLatin1String("windows1251") || key == QLatin1String("cp1251"))
        return TextEncoding::Windows1251;
    if (key == QLatin1String("koi8r") || key == QLatin1String("koi8"))
        return TextEncoding::Koi8R;
    if (key == QLatin1String("cp866") || key == QLatin1String("ibm866"))
        return TextEncoding::Cp866;
    if (key == QLatin1String("auto"))
        return TextEncoding::Detect;
    return std::nullopt;
}

namespace {

constexpr qsizetype kChunk = 1 << 20;
// The beginning of the file that decides: uchardet sees 4 KiB from the first
// line with non-ASCII bytes (it is slow and needs no more), the letter frequencies and the share of
// control bytes are taken over the first 256 KiB. NUL bytes and UTF-8
// validity are checked over the whole file.
constexpr qsizetype kDetectorSample = 4 * 1024;
constexpr qsizetype kSample = 256 * 1024;
// Files up to this size are kept in memory by the scan and converted from
// there; larger ones are read a second time.
constexpr qsizetype kKeepLimit = 32 << 20;

// The fast path of UTF-8 input: by the two bytes of a sequence C2..D3 80..BF
// (U+0080..U+04FF), the Windows-1251 byte (charset::cp1251Byte), kDrop for a
// combining accent, 0 for none.
struct Encoder {
    static constexpr unsigned char kDrop = 1;
    std::array<unsigned char, 18 * 64> two{};
    Encoder() {
        for (char32_t c = 0x80; c < 0x500; ++c)
            two[static_cast<size_t>(c - 0x80)] =
                (c >= 0x300 && c <= 0x36F) ? kDrop : charset::cp1251Byte(c);
    }
};
const Encoder& encoder() {
    static const Encoder table;
    return table;
}

// Russian letter frequencies in per mille, а..я (ё apart).
constexpr std::array<int, 32> kLetterFrequency = {
    80, 16, 45, 17, 30, 85, 9, 17, 74, 12, 35, 44, 32, 67, 110, 28,
    47, 55, 63, 26, 3,  10, 5, 14, 7,  4,  1,  19, 17, 3,  6,   20,
};

// How likely a text read in some encoding is Russian, from its Windows-1251
// bytes: the log-likelihood of its letters under the Russian letter
// frequencies (either case), a high penalty for upper-half bytes that are no
// letters, and a penalty for a capital right after a small letter, which
// running text hardly has but a text read in the wrong encoding often has.
class RussianScore {
  public:
    RussianScore() {
        for (int b = 0; b < 256; ++b) {
            weight_[b] = 0;
            kind_[b] = 0;
        }
        for (int i = 0; i < 32; ++i) {
            const double w = std::log(kLetterFrequency[i] / 1000.0);
            weight_[0xE0 + i] = weight_[0xC0 + i] = w;
            kind_[0xE0 + i] = kSmall;
            kind_[0xC0 + i] = kCapital;
        }
        for (int b = 0x80; b < 0xC0; ++b)
            weight_[b] = -9.0;
        weight_[0xB8] = weight_[0xA8] = std::log(0.002);
        kind_[0xB8] = kSmall;
        kind_[0xA8] = kCapital;
    }

    // bytes in the candidate encoding; high: its upper half as Windows-1251
    // bytes (0: none), or null when the candidate is Windows-1251 itself.
    double operator()(const QByteArray& bytes, const unsigned char* high) const {
        double sum = 0;
        int previous = 0;
        for (const char c : bytes) {
            unsigned char b = static_cast<unsigned char>(c);
            if (b >= 0x80 && high)
                b = high[b - 0x80];
            if (b == 0 && c != 0) {
                sum -= 9.0;
                previous = 0;
                continue;
            }
            sum += weight_[b];
            if (kind_[b] == kCapital && previous == kSmall)
                sum -= 3.0;
            previous = kind_[b];
        }
        return sum;
    }

  private:
    static constexpr int kSmall = 1, kCapital = 2;
    std::array<double, 256> weight_;
    std::array<int, 256> kind_;
};

// Checks UTF-8 validity across chunk boundaries.
struct Utf8Check {
    int need = 0;                        // continuation bytes still expected
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the next one
    bool valid = true;
    bool nonAscii = false;  // a byte above 0x7F was seen

    void feed(const unsigned char* p, qsizetype n) {
        qsizetype i = 0;
        bool high = false;
        while (i < n) {
            if (need > 0) {
                const unsigned char t = p[i++];
                if (t < lo || t > hi) {
                    valid = false;
                    return;
                }
                lo = 0x80;
                hi = 0xBF;
                --need;
                continue;
            }
            // The common cases in a tight loop: ASCII, whole two-byte sequences.
            while (i < n) {
                const unsigned char b = p[i];
                if (b < 0x80) {
                    ++i;
                } else if (static_cast<unsigned char>(b - 0xC2) <= 0xDF - 0xC2 && i + 1 < n &&
                           (p[i + 1] & 0xC0) == 0x80) {
                    i += 2;
                    high = true;
                } else {
                    break;
                }
            }
            if (i >= n)
                break;
            const unsigned char b = p[i++];
            high = true;
            if (b >= 0xC2 && b <= 0xDF) {
                need = 1;
            } else if (b == 0xE0) {
                need = 2;
                lo = 0xA0;
            } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
                need = 2;
            } else if (b == 0xED) {
                need = 2;
                hi = 0x9F;
            } else if (b == 0xF0) {
                need = 3;
                lo = 0x90;
            } else if (b >= 0xF1 && b <= 0xF3) {
                need = 3;
            } else if (b == 0xF4) {
                need = 3;
                hi = 0x8F;
            } else {
                valid = false;
                nonAscii = true;
                return;
            }
        }
        nonAscii = nonAscii || high;
    }
    bool complete() const { return valid && need == 0; }
};

// Adds the byte counts of p[0..n) to histogram, in four tables so that
// repeated bytes do not wait on each other.
void countBytes(const unsigned char* p, qint64 n, std::array<qint64, 256>& histogram) {
    std::array<std::array<std::uint32_t, 256>, 4> part{};
    qint64 i = 0;
    for (; i + 4 <= n; i += 4) {
        ++part[0][p[i]];
        ++part[1][p[i + 1]];
        ++part[2][p[i + 2]];
        ++part[3][p[i + 3]];
    }
    for (; i < n; ++i)
        ++part[0][p[i]];
    for (int b = 0; b < 256; ++b)
        histogram[b] += part[0][b] + part[1][b] + part[2][b] + part[3][b];
}

bool startsWith(const QByteArray& head, const char* magic, qsizetype length) {
    return head.size() >= length && std::memcmp(head.constData(), magic, length) == 0;
}

// Names a binary signature at the start of the file; empty when none.
QString binarySignature(const QByteArray& head) {
    if (startsWith(head, "%PDF-", 5))
        return QStringLiteral("это документ PDF");
    if (startsWith(head, "PK\x03\x04", 4))
        return QStringLiteral("это архив ZIP или документ Office");
    if (startsWith(head, "\xD0\xCF\x11\xE0", 4))
        return QStringLiteral("это документ Office");
    if (startsWith(head,
                   "\x7F"
                   "ELF",
                   4))
        return QStringLiteral("это программа");
    if (startsWith(head, "\x89PNG", 4) || startsWith(head, "GIF8", 4) ||
        startsWith(head, "\xFF\xD8\xFF", 3))
        return QStringLiteral("это изображение");
    return {};
}

TextEncoding encodingFromDetector(const char* charset) {
    const QByteArray name = QByteArray(charset ? charset : "").toUpper();
    if (name.contains("1251"))
        return TextEncoding::Windows1251;
    if (name.contains("KOI8"))
        return TextEncoding::Koi8R;
    if (name.contains("866"))
        return TextEncoding::Cp866;
    return TextEncoding::Detect;
}

// The fewest different words (runs of two letters or more) a reading must
// hold to tell its encoding: a line of punctuation or one long word reads as
// Russian in more than one encoding by chance.
constexpr int kWordsToTell = 3;

// Whether bytes, read in an encoding (high: its upper half as Windows-1251
// bytes, null for Windows-1251 itself), hold kWordsToTell different words.
bool tellsItsEncoding(const QByteArray& bytes, const unsigned char* high) {
    const auto isLetter = [](unsigned char b) { return b >= 0xC0 || b == 0xA8 || b == 0xB8; };
    QList<QByteArray> words;
    QByteArray word;
    const auto endWord = [&] {
        if (word.size() >= 2 && !words.contains(word))
            words.append(word);
        word.clear();
    };
    for (const char c : bytes) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x80 && high)
            b = high[b - 0x80];
        if (isLetter(b)) {
            word.append(static_cast<char>(b));
            if (word.size() > 64)  // a run this long is no word of a language
                word.clear();
            continue;
        }
        endWord();
        if (words.size() >= kWordsToTell)
            return true;
    }
    endWord();
    return words.size() >= kWordsToTell;
}

// Whether every byte above 0x7F is, in Windows-1251, a Russian letter or a
// sign Russian texts use (quotes, dashes, the ellipsis, №, the no-break
// space and the like). Texts in KOI8-R pass too (their letters are letters
// there), texts in CP866 hardly ever (its capitals are Serbian letters and
// rare signs in Windows-1251).
bool windows1251Explains(const QByteArray& bytes) {
    static const std::array<bool, 128> usual = [] {
        std::array<bool, 128> table{};
        for (int b = 0xC0; b <= 0xFF; ++b)
            table[b - 0x80] = true;
        for (const int b : {0x82, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8B, 0x91, 0x92, 0x93, 0x94,
                            0x95, 0x96, 0x97, 0x99, 0x9B, 0xA0, 0xA4, 0xA6, 0xA7, 0xA8, 0xA9, 0xAB,
                            0xAC, 0xAD, 0xAE, 0xB0, 0xB1, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBB})
            table[b - 0x80] = true;
        return table;
    }();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && !usual[b - 0x80])
            return false;
    }
    return true;
}

// uchardet's answer for the sample, from the line where its first non-ASCII
// byte stands (uchardet is slow: it sees kDetectorSample bytes at most).
TextEncoding detectorAnswer(const QByteArray& sample) {
    qsizetype first = 0;
    while (first < sample.size() && static_cast<unsigned char>(sample[first]) < 0x80)
        ++first;
    const qsizetype line = first < sample.size() ? sample.lastIndexOf('\n', first) + 1 : 0;
    uchardet_t detector = uchardet_new();
    uchardet_handle_data(detector, sample.constData() + line,
                         static_cast<size_t>(qMin(kDetectorSample, sample.size() - line)));
    uchardet_data_end(detector);
    const TextEncoding answer = encodingFromDetector(uchardet_get_charset(detector));
    uchardet_delete(detector);
    return answer;
}

// Converts chunks of one encoding to Windows-1251; a UTF-8 sequence cut by
// the chunk end is carried to the next chunk.
class Converter {
  public:
    explicit Converter(TextEncoding encoding) : encoding_(encoding) {}

    // Converts in[0..n) into out (room for n bytes); returns the bytes written.
    // Unless last, an incomplete UTF-8 sequence at the end is left unread and
    // its length stored in carried().
    qsizetype convert(const unsigned char* in, qsizetype n, char* out, bool last) {
        carried_ = 0;
        switch (encoding_) {
            case TextEncoding::Koi8R:
                return table(in, n, out, charset::kKoi8rToCp1251);
            case TextEncoding::Cp866:
                return table(in, n, out, charset::kCp866ToCp1251);
            case TextEncoding::Utf8:
                return utf8(in, n, out, last);
            default:
                std::memcpy(out, in, static_cast<size_t>(n));
                return n;
        }
    }
    qsizetype carried() const { return carried_; }
    qint64 unmapped() const { return unmapped_; }

  private:
    qsizetype table(const unsigned char* in, qsizetype n, char* out,
                    const std::array<unsigned char, 128>& high) {
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned char b = in[i];
            if (b < 0x80) {
                out[i] = static_cast<char>(b);
            } else if (const unsigned char c = high[b - 0x80]) {
                out[i] = static_cast<char>(c);
            } else {
                out[i] = ' ';
                ++unmapped_;
            }
        }
        return n;
    }

    qsizetype utf8(const unsigned char* in, qsizetype n, char* out, bool last) {
        // Locals, not members: stores through out may alias anything.
        const Encoder& enc = encoder();
        const unsigned char* const two = enc.two.data();
        qint64 unmapped = 0;
        qsizetype i = 0, o = 0;
        if (first_) {
            first_ = false;
            if (n >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF)
                i = 3;
        }
        while (i < n) {
            const unsigned char b = in[i];
            if (b < 0x80) {
                out[o++] = static_cast<char>(b);
                ++i;
                continue;
            }
            // Two-byte sequences (Cyrillic and most of Windows-1251's upper
            // half) straight through the table.
            if (b >= 0xC2 && b <= 0xD3 && i + 1 < n && (in[i + 1] & 0xC0) == 0x80) {
                const unsigned char mapped = two[(b - 0xC2) * 64 + (in[i + 1] & 0x3F)];
                i += 2;
                if (mapped > Encoder::kDrop) {
                    out[o++] = static_cast<char>(mapped);
                } else if (mapped == 0) {
                    out[o++] = ' ';
                    ++unmapped;
                }
                continue;
            }
            const charset::Utf8Lead lead = charset::utf8Lead(b);
            const int length = lead.length;
            char32_t c = lead.bits;
            const unsigned char lo = lead.lo, hi = lead.hi;
            if (length == 0) {
                out[o++] = ' ';
                ++unmapped;
                ++i;
                continue;
            }
            if (i + length > n && !last) {
                // Is what is there a valid beginning? Then carry it.
                bool prefix = true;
                for (qsizetype k = 1; i + k < n; ++k) {
                    const unsigned char t = in[i + k];
                    if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF))
                        prefix = false;
                }
                if (prefix) {
                    carried_ = n - i;
                    break;
                }
            }
            bool valid = i + length <= n;
            for (int k = 1; valid && k < length; ++k) {
                const unsigned char t = in[i + k];
                if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF))
                    valid = false;
                else
                    c = (c << 6) | (t & 0x3F);
            }
            if (!valid) {
                out[o++] = ' ';
                ++unmapped;
                ++i;
                continue;
            }
            i += length;
            if (c >= 0x300 && c <= 0x36F)
                continue;  // a combining accent: dropped
            const unsigned char mapped = charset::cp1251Byte(c);
            if (mapped) {
                out[o++] = static_cast<char>(mapped);
            } else {
                out[o++] = ' ';
                ++unmapped;
            }
        }
        unmapped_ += unmapped;
        return o;
    }

    TextEncoding encoding_;
    bool first_ = true;
    qsizetype carried_ = 0;
    qint64 unmapped_ = 0;
};

}  // namespace

TextReader::TextReader(const QString& path, TextEncoding encoding)
    : path_(path), file_(path), encoding_(encoding) {
    if (!open())
        return;
    scan();
}

// Every check on the file itself, before a byte of it is read.
bool TextReader::open() {
    // The file's status first: a folder, a device, a FIFO or an oversized
    // file is refused before anything opens it.
    if (const QString problem = textFileProblem(path_); !problem.isEmpty()) {
        status_ = Status::CannotOpen;
        problem_ = QStringLiteral("Не удается открыть текст: ") + problem;
        return false;
    }
    if (!file_.open(QIODevice::ReadOnly)) {
        status_ = Status::CannotOpen;
        problem_ =
            QStringLiteral("Не удается открыть файл %1 (%2)").arg(path_, fileErrorText(file_));
        return false;
    }
    return true;
}

void TextReader::scan() {
    std::array<qint64, 256> histogram{};  // of the sample
    bool nul = false;
    bool keep = true;
    kept_.clear();
    Utf8Check utf8;
    QByteArray head;
    QByteArray sample;  // the text's beginning, for deciding the encoding
    const bool detect = encoding_ == TextEncoding::Detect;
    qint64 total = 0;
    std::vector<char> buffer(kChunk);
    for (;;) {
        const qint64 got = file_.read(buffer.data(), kChunk);
        if (got < 0) {
            throw Error(
                QStringLiteral("Ошибка чтения файла %1 (%2)").arg(path_, fileErrorText(file_)));
        }
        if (got == 0)
            break;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        if (head.isEmpty())
            head = QByteArray(buffer.data(), qMin<qint64>(got, 16));
        nul = nul || std::memchr(bytes, 0, static_cast<size_t>(got)) != nullptr;
        if (keep && kept_.size() + got <= kKeepLimit) {
            kept_.append(buffer.data(), got);
        } else if (keep) {
            keep = false;
            kept_ = QByteArray();
        }
        if (detect && utf8.valid)
            utf8.feed(bytes, got);
        if (total < kSample) {
            const qint64 part = qMin<qint64>(got, kSample - total);
            countBytes(bytes, part, histogram);
            sample.append(buffer.data(), part);
        }
        total += got;
    }

    keptWhole_ = keep;
    qint64 controls = 0;
    for (int b = 1; b < 0x20; ++b)
        if (b != '\t' && b != '\n' && b != '\v' && b != '\f' && b != '\r' && b != 0x1A)
            controls += histogram[b];
    QString reason;
    if (startsWith(head, "\xFF\xFE", 2) || startsWith(head, "\xFE\xFF", 2))
        reason = QStringLiteral("это текст в UTF-16; сохраните его в UTF-8");
    else if (nul)
        reason = QStringLiteral("в нем есть нулевые байты");
    else if (const QString signature = binarySignature(head); !signature.isEmpty())
        reason = signature;
    else if (controls * 50 > sample.size())
        reason = QStringLiteral("в нем много управляющих байтов");
    if (!reason.isEmpty()) {
        status_ = Status::NotText;
        problem_ = QStringLiteral("Файл %1 не является текстом: %2. Выберите текстовый файл.")
                       .arg(QFileInfo(path_).fileName(), reason);
        return;
    }
    status_ = Status::Ok;
    if (!detect)
        return;

    // Invalid UTF-8 needs bytes above 0x7F.
    const bool high = utf8.nonAscii || !utf8.valid;
    const bool bom = startsWith(head, "\xEF\xBB\xBF", 3);
    if (bom || (high && utf8.complete())) {
        encoding_ = TextEncoding::Utf8;
        return;
    }
    if (!high) {
        encoding_ = TextEncoding::Windows1251;
        return;
    }
    const auto upperHalf = [](TextEncoding e) {
        return e == TextEncoding::Koi8R   ? charset::kKoi8rToCp1251.data()
               : e == TextEncoding::Cp866 ? charset::kCp866ToCp1251.data()
                                          : nullptr;
    };
    // Too few words to tell (a line of punctuation, one long word): read as
    // Windows-1251, as texts have always been read, and say it was assumed.
    const auto tells = [&](TextEncoding e) { return tellsItsEncoding(sample, upperHalf(e)); };
    const bool windowsTells = tells(TextEncoding::Windows1251);
    if ((!tells(TextEncoding::Koi8R) && !tells(TextEncoding::Cp866)) ||
        (!windowsTells && windows1251Explains(sample))) {
        encoding_ = TextEncoding::Windows1251;
        assumed_ = !windowsTells;
        return;
    }
    const TextEncoding suggested = detectorAnswer(sample);
    // Letter-frequency score of each single-byte candidate.
    static const RussianScore russian;
    const auto score = [&](TextEncoding e) { return russian(sample, upperHalf(e)); };
    // Windows-1251 is what texts have always been read as: another encoding
    // qualifies only when it reads clearly more Russian (a few letters prove
    // nothing). Among the qualified the best by letter frequencies wins,
    // unless the detector names another one that reads about as well and,
    // when it is not Windows-1251, somewhat better than Windows-1251.
    const double windows = score(TextEncoding::Windows1251);
    const double margin = 3.0 + 0.05 * std::abs(windows);
    const auto qualified = [&](TextEncoding e, double s) {
        return e == TextEncoding::Windows1251 || (s >= windows + margin && tells(e));
    };
    TextEncoding best = TextEncoding::Windows1251;
    double bestScore = windows;
    for (TextEncoding e : {TextEncoding::Koi8R, TextEncoding::Cp866}) {
        const double s = score(e);
        if (qualified(e, s) && s > bestScore) {
            best = e;
            bestScore = s;
        }
    }
    encoding_ = best;
    if (suggested != TextEncoding::Detect && suggested != best &&
        (suggested == TextEncoding::Windows1251 || tells(suggested))) {
        // The detector's own answer needs a smaller lead over Windows-1251.
        const double s = score(suggested);
        const bool ahead =
            suggested == TextEncoding::Windows1251 || s >= windows + 1.0 + 0.02 * std::abs(windows);
        if (ahead && s >= bestScore - 0.05 * std::abs(bestScore))
            encoding_ = suggested;
    }
}

void TextReader::requireText() const {
    if (!ok())
        throw Error(problem_);
}

void TextReader::read(const std::function<void(const char*, qsizetype)>& consume) {
    requireText();
    if (keptWhole_) {
        if (encoding_ == TextEncoding::Windows1251) {
            unmapped_ = 0;
            if (!kept_.isEmpty())
                consume(kept_.constData(), kept_.size());
            return;
        }
        Converter converter(encoding_);
        std::vector<char> out(static_cast<size_t>(kept_.size()) + 1);
        const qsizetype written =
            converter.convert(reinterpret_cast<const unsigned char*>(kept_.constData()),
                              kept_.size(), out.data(), true);
        if (written > 0)
            consume(out.data(), written);
        unmapped_ = converter.unmapped();
        return;
    }
    if (!file_.seek(0))
        throw Error(QStringLiteral("Ошибка чтения файла %1 (%2)").arg(path_, fileErrorText(file_)));
    Converter converter(encoding_);
    std::vector<char> in(kChunk + 4), out(kChunk + 4);
    qsizetype carried = 0;
    for (;;) {
        const qint64 got = file_.read(in.data() + carried, kChunk);
        if (got < 0)
            throw Error(
                QStringLiteral("Ошибка чтения файла %1 (%2)").arg(path_, fileErrorText(file_)));
        const qsizetype n = carried + got;
        const bool last = got == 0;
        if (n == 0)
            break;
        const qsizetype written = converter.convert(
            reinterpret_cast<const unsigned char*>(in.data()), n, out.data(), last);
        if (written > 0)
            consume(out.data(), written);
        carried = converter.carried();
        if (carried > 0)
            std::memmove(in.data(), in.data() + n - carried, static_cast<size_t>(carried));
        if (last)
            break;
    }
    unmapped_ = converter.unmapped();
}

QByteArray TextReader::readAll() {
    QByteArray text;
    text.reserve(file_.size());
    read([&text](const char* data, qsizetype n) { text.append(data, n); });
    return text;
}

QString describeText(const TextSummary& summary) {
    QString text = QStringLiteral("Кодировка текста: ") + encodingName(summary.encoding);
    if (summary.assumed)
        text += QStringLiteral(" (предположительно)");
    if (summary.unmapped > 0)
        text += QStringLiteral("; символов без формы в Windows-1251: %1 (заменены пробелами)")
                    .arg(summary.unmapped);
    return text;
}

std::optional<QString> readTextHead(const QString& path, TextEncoding encoding, qint64 limit) {
    try {
        TextReader reader(path, encoding);
        if (!reader.ok())
            return std::nullopt;
        QByteArray text = reader.readAll();
        if (text.size() > limit)
            text.truncate(limit);
        return fromCp1251(text);
    } catch (const Error&) {
        return std::nullopt;
    }
}

QString textFileProblem(const QString& path) {
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        const int error = path.isEmpty() ? ENOENT : errno;
        if (error == ENOENT) {
            return QStringLiteral("файл %1 не найден").arg(path);
        }
        return QStringLiteral("файл %1 недоступен: %2").arg(path, systemErrorText(error));
    }
    if (S_ISDIR(status.st_mode)) {
        return QStringLiteral("%1 - это папка, а не файл текста").arg(path);
    }
    if (!S_ISREG(status.st_mode)) {
        return QStringLiteral("%1 - не обычный файл (устройство, канал или сокет)").arg(path);
    }
    if (status.st_size > kMaxTextBytes) {
        return QStringLiteral("файл %1 слишком велик: %2 байт (не более %3)")
            .arg(path)
            .arg(static_cast<qint64>(status.st_size))
            .arg(kMaxTextBytes);
    }
    return {};
}

}  // namespace quillon
