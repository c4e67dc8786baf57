#include "TextInput.h"

#include <vector>

#include "core/Error.h"
#include "core/TextFile.h"

namespace quillon::letters {

namespace {

constexpr qsizetype kChunk = 1 << 20;

// Folds CR LF pairs of one chunk in place. pendingCr carries a CR that ended
// the previous chunk; returns the new length.
qsizetype foldCrLf(const char* data, qsizetype size, bool& pendingCr, char* out) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (pendingCr) {
            pendingCr = false;
            if (c != '\n')
                out[n++] = '\r';
        }
        if (c == '\r') {
            pendingCr = true;
            continue;
        }
        out[n++] = c;
    }
    return n;
}

}  // namespace

bool readTextMode(const QString& path, TextEncoding encoding,
                  const std::function<void(const char*, qsizetype)>& consume) {
    TextReader reader(path, encoding);
    if (reader.status() == TextReader::Status::CannotOpen)
        return false;
    std::vector<char> out(kChunk + 1);
    bool pendingCr = false;
    reader.read([&](const char* data, qsizetype size) {
        // The reader's chunks may be larger than ours: fold them piecewise.
        for (qsizetype at = 0; at < size; at += kChunk) {
            const qsizetype part = qMin(kChunk, size - at);
            const qsizetype n = foldCrLf(data + at, part, pendingCr, out.data());
            if (n > 0)
                consume(out.data(), n);
        }
    });
    if (pendingCr)
        consume("\r", 1);
    return true;
}

QByteArray toTextMode(const QByteArray& raw) {
    QByteArray out(raw.size() + 1, Qt::Uninitialized);
    QByteArray copy = raw;
    bool pendingCr = false;
    qsizetype n = foldCrLf(copy.data(), copy.size(), pendingCr, out.data());
    if (pendingCr)
        out[n++] = '\r';
    out.truncate(n);
    return out;
}

}  // namespace quillon::letters
