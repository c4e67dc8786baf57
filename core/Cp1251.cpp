/*
 * Converts between Windows-1251 bytes and QString, one byte per UTF-16 unit each way; both
 * encoders share one template, and decoding maps bytes above 0x7F through the charset table.
 */
#include "core/Cp1251.h"

#include "charset/Cp1251.h"

namespace quillon {
namespace {

template <typename Out>
void encode(const QString& text, Out& out) {
    // Each UTF-16 unit yields exactly one byte, so this reserves the final size.
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            const unsigned char b = charset::cp1251Byte(c);
            // A zero from the lookup means no mapping, so the character becomes '?'.
            out.push_back(b ? static_cast<char>(b) : '?');
        }
    }
}

}  // namespace

QString fromCp1251(std::string_view bytes) {
    // The loop below writes every uninitialized slot, one QChar per byte.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (unsigned char b : bytes) {
        *out++ = QChar(b < 0x80 ? char16_t(b) : charset::kCp1251High[b - 0x80]);
    }
    return text;
}

QByteArray toCp1251(const QString& text) {
    QByteArray out;
    encode(text, out);
    return out;
}

std::string toCp1251String(const QString& text) {
    std::string out;
    encode(text, out);
    return out;
}

}  // namespace quillon
