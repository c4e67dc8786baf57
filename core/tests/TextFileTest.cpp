// The text reader: every encoding comes out as the Windows-1251 copy of the
// text, Windows-1251 files byte for byte, binaries are refused.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/Cp1251.h"
#include "core/Error.h"
#include "core/TextFile.h"

using namespace quillon;

namespace {

// Returns an empty array when the file cannot be opened, so a missing fixture shows up as an empty
// expectation rather than as an error.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TextReaderTest : public ::testing::Test {
  protected:
    // Writes the bytes into a file of the given name in the test's own temporary folder and
    // returns its path; QFile's WriteOnly truncates, so writing the same name again replaces the
    // earlier case.
    QString write(const QByteArray& bytes, const QString& name = "t.txt") {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Removed with everything in it when the fixture object is destroyed, so each test starts with
    // an empty folder.
    QTemporaryDir dir;
};

// Folder of the sample texts, taken from the FIXTURES macro.
const QString kFixtures = QStringLiteral(FIXTURES);

}  // namespace

// Each fixture is read twice, once with detection and once with its encoding given, and both reads
// must equal the Windows-1251 fixture byte for byte; the detected reader must also name the
// expected encoding and count nothing unmapped.
TEST_F(TextReaderTest, EveryEncodingReadsAsTheWindows1251Copy) {
    const QByteArray expected = fileBytes(kFixtures + "/text.cp1251.txt");
    // Stops the test when the Windows-1251 fixture is missing, since fileBytes would otherwise
    // hand back an empty expectation.
    ASSERT_FALSE(expected.isEmpty());
    const struct {
        const char* file;
        TextEncoding encoding;
    } cases[] = {
        {"text.cp1251.txt", TextEncoding::Windows1251}, {"text.utf8.txt", TextEncoding::Utf8},
        {"text.utf8bom.txt", TextEncoding::Utf8},       {"text.koi8r.txt", TextEncoding::Koi8R},
        {"text.cp866.txt", TextEncoding::Cp866},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = kFixtures + "/" + c.file;
        TextReader detected(path);
        ASSERT_TRUE(detected.ok()) << detected.problem().toStdString();
        EXPECT_EQ(detected.encoding(), c.encoding);
        EXPECT_EQ(detected.readAll(), expected);
        EXPECT_EQ(detected.unmapped(), 0);

        TextReader given(path, c.encoding);
        EXPECT_EQ(given.readAll(), expected);
    }
}

// Windows-1251 texts read exactly as before: the bytes on disk, whatever
// they hold (capitals only, a lone CR, the whole upper half, 0x98).
TEST_F(TextReaderTest, Windows1251BytesComeOutUnchanged) {
    // Every byte from 0x80 to 0xFF appears once, 128 in all, 0x98 among them; appended to a text,
    // none may be changed or counted as unmapped.
    QByteArray upperHalf;
    for (int b = 0x80; b < 0x100; ++b)
        upperHalf.append(static_cast<char>(b));
    // Short, all-capital and two-letter texts give the letter statistics little to go on; each
    // must still come out as Windows-1251, never as KOI8-R or CP866.
    const QByteArray texts[] = {
        fileBytes(kFixtures + "/text.cp1251.txt"),
        toCp1251(QStringLiteral("Мама мыла раму.\r\n")),
        toCp1251(QStringLiteral("МАМА МЫЛА РАМУ. ИВАН И МАМА МЫЛИ ДОМ.\r")),
        toCp1251(QStringLiteral("ОВ Ов ов оВ")),
        toCp1251(QStringLiteral("аб")),
        toCp1251(QStringLiteral("я")),
        toCp1251(QStringLiteral("Дом стоял у реки, и в нем жили старик со старухой. ")) + upperHalf,
        QByteArray("plain ASCII\r\n"),
    };
    for (const QByteArray& bytes : texts) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        // Every case is written under the same default name, replacing the one before.
        TextReader reader(write(bytes));
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(reader.encoding(), TextEncoding::Windows1251);
        EXPECT_EQ(reader.readAll(), bytes);
        EXPECT_EQ(reader.unmapped(), 0);
    }
}

// One sentence is enough for KOI8-R and CP866, an unusual one included.
TEST_F(TextReaderTest, ShortTextsInOtherEncodings) {
    // The expected Windows-1251 copy; both byte strings below must convert to exactly these bytes,
    // each after being detected as the encoding listed beside it.
    const QByteArray windows =
        toCp1251(QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю."));
    const struct {
        QByteArray bytes;
        TextEncoding encoding;
    } cases[] = {
        {"\xF3\xDF\xC5\xDB\xD8 \xD6\xC5 \xC5\xDD\xA3 \xDC\xD4\xC9\xC8 \xCD\xD1\xC7\xCB\xC9\xC8 "
         "\xC6\xD2\xC1\xCE\xC3\xD5\xDA\xD3\xCB\xC9\xC8 \xC2\xD5\xCC\xCF\xCB, \xC4\xC1 "
         "\xD7\xD9\xD0\xC5\xCA \xDE\xC1\xC0.",
         TextEncoding::Koi8R},
        {"\x91\xEA\xA5\xE8\xEC \xA6\xA5 \xA5\xE9\xF1 \xED\xE2\xA8\xE5 \xAC\xEF\xA3\xAA\xA8\xE5 "
         "\xE4\xE0\xA0\xAD\xE6\xE3\xA7\xE1\xAA\xA8\xE5 \xA1\xE3\xAB\xAE\xAA, \xA4\xA0 "
         "\xA2\xEB\xAF\xA5\xA9 \xE7\xA0\xEE.",
         TextEncoding::Cp866},
    };
    for (const auto& c : cases) {
        TextReader reader(write(c.bytes));
        EXPECT_EQ(reader.encoding(), c.encoding);
        EXPECT_EQ(reader.readAll(), windows);
    }
}

// A text with too few words to tell its encoding is read as Windows-1251,
// and the status line says so; a byte-order mark or valid UTF-8 still wins.
TEST_F(TextReaderTest, TooFewWordsAreAssumedWindows1251) {
    // The word adds six bytes a turn, so the loop stops after 50 turns at exactly 300 bytes; as a
    // single word it cannot meet the three-word rule, so Windows-1251 is assumed despite the
    // better CP866 reading.
    QByteArray word;  // one word of 300 letters that reads better as CP866
    while (word.size() < 300)
        word += toCp1251(QStringLiteral("бвгвбг"));
    const struct {
        QByteArray bytes;
        TextEncoding encoding;
        bool assumed;
    } cases[] = {
        {toCp1251(QStringLiteral("«…» — «…»! №… “–” „—“ «» …\r\n—«»—\r\n")),
         TextEncoding::Windows1251, true},
        {word + "\r\n", TextEncoding::Windows1251, true},
        {"\xEF\xBB\xBF" + QStringLiteral("«…»").toUtf8(), TextEncoding::Utf8, false},
        {QStringLiteral("«…» — №").toUtf8(), TextEncoding::Utf8, false},
        {toCp1251(QStringLiteral("Мама мыла раму.")), TextEncoding::Windows1251, false},
    };
    // The byte-order mark case and the valid UTF-8 case are decided without word evidence, so they
    // are not assumed; only the Windows-1251 cases compare output, because for them it must equal
    // the input.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        TextReader reader(write(c.bytes));
        ASSERT_TRUE(reader.ok()) << reader.problem().toStdString();
        EXPECT_EQ(reader.encoding(), c.encoding);
        EXPECT_EQ(reader.encodingAssumed(), c.assumed);
        if (c.encoding == TextEncoding::Windows1251) {
            EXPECT_EQ(reader.readAll(), c.bytes);
        }
    }
    // A summary with assumed set adds the parenthesised word after the encoding name.
    EXPECT_EQ(describeText({TextEncoding::Windows1251, 0, true}),
              QStringLiteral("Кодировка текста: Windows-1251 (предположительно)"));
}

// Stress marks (U+0301) vanish without being counted; the snowman, the emoji and é each become one
// space, 3 in all, with the four-byte emoji counting once; CR LF and the no-break space U+00A0,
// which Windows-1251 has, pass through.
TEST_F(TextReaderTest, Utf8CharactersMapToWindows1251OrCountAsSpaces) {
    const struct {
        const char* utf8;
        const char* windows1251;  // as UTF-8 text
        qint64 unmapped;
    } cases[] = {
        // Stress marks are dropped: the word stays whole.
        {"замо\u0301к и за\u0301мок", "замок и замок", 0},
        {"«Да» — сказал он… № 5, ёж – “так”", "«Да» — сказал он… № 5, ёж – “так”", 0},
        {"a\u2603b\U0001F600c\u00E9", "a b c ", 3},
        {"Line\r\nnext\u00A0word", "Line\r\nnext\u00A0word", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        TextReader reader(write(QByteArray(c.utf8)));
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(reader.encoding(), TextEncoding::Utf8);
        // The expected column is UTF-8 source text, converted with toCp1251 for the comparison.
        EXPECT_EQ(reader.readAll(), toCp1251(QString::fromUtf8(c.windows1251)));
        EXPECT_EQ(reader.unmapped(), c.unmapped);
    }
}

// A sequence cut by the reader's 1 MiB chunks is still one character, in a
// file small enough to be kept in memory and in one read twice (over 32 MiB).
TEST_F(TextReaderTest, SequencesAcrossChunkBoundaries) {
    // With 1 MiB chunks counted from the file's start, a prefix one byte short puts the boundary
    // inside я, two short puts it between я and the emoji, and three short puts it inside the
    // emoji after its first byte; the 33 MiB sizes repeat the cuts at the 33rd boundary in a file
    // too large to keep, which is therefore read twice.
    for (const qsizetype size :
         {(1 << 20) - 1, (1 << 20) - 2, (1 << 20) - 3, (33 << 20) - 1, (33 << 20) - 3}) {
        SCOPED_TRACE(size);
        const QByteArray ascii(size, 'x');
        TextReader reader(write(ascii + "я\U0001F600ё"));
        ASSERT_EQ(reader.encoding(), TextEncoding::Utf8);
        // я and ё map to their bytes and the emoji becomes one space, the one unmapped character.
        EXPECT_EQ(reader.readAll(), ascii + toCp1251(QStringLiteral("я ё")));
        EXPECT_EQ(reader.unmapped(), 1);
    }
}

// All five cases are written under one name, each replacing the last, so readTextHead reads the
// case just written; they cover a NUL byte, UTF-16 with its byte-order mark, a PDF header, another
// binary signature and mostly control bytes.
TEST_F(TextReaderTest, WhatIsNotTextIsRefused) {
    const QByteArray binaries[] = {
        QByteArray("text\0with NUL", 13),
        QByteArray("\xFF\xFEt\0e\0x\0t\0", 10),
        QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"),
        QByteArray("\x7F"
                   "ELF\x02\x01\x01"),
        QByteArray("\x01\x02\x03\x04\x05 mostly control bytes \x06\x07\x08"),
    };
    for (const QByteArray& bytes : binaries) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        TextReader reader(write(bytes, "binary.txt"), TextEncoding::Utf8);
        EXPECT_EQ(reader.status(), TextReader::Status::NotText);
        // The refusal names the file, so the user can tell which file was refused.
        EXPECT_TRUE(reader.problem().contains("binary.txt"));
        EXPECT_THROW(reader.requireText(), Error);
        EXPECT_FALSE(readTextHead(dir.filePath("binary.txt")));
    }
    // A missing file, a folder and an empty path are CannotOpen, not NotText: they fail before any
    // byte is looked at.
    for (const QString& path : {dir.filePath("missing.txt"), dir.path(), QString()}) {
        TextReader reader(path);
        EXPECT_EQ(reader.status(), TextReader::Status::CannotOpen);
        EXPECT_FALSE(readTextHead(path));
    }
    // An empty file is an empty text.
    TextReader empty(write({}));
    // Zero bytes count as text: ok() holds and readAll gives an empty array.
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.readAll(), QByteArray());
}

// A given encoding is used as given, invalid bytes included.
TEST_F(TextReaderTest, GivenEncodingOverridesTheDecision) {
    // The KOI8-R fixture read as CP866 must not give the Windows-1251 copy, which shows that
    // detection does not override the given encoding.
    const QString koi8 = kFixtures + "/text.koi8r.txt";
    TextReader asCp866(koi8, TextEncoding::Cp866);
    EXPECT_EQ(asCp866.encoding(), TextEncoding::Cp866);
    EXPECT_NE(asCp866.readAll(), fileBytes(kFixtures + "/text.cp1251.txt"));

    // The seven Windows-1251 bytes hold five letters above 0x7F, none of them valid UTF-8 on its
    // own, so each turns into a space and is counted; the comma and the space pass through, giving
    // two spaces, a comma and four spaces.
    TextReader asUtf8(write(toCp1251(QStringLiteral("да, нет"))), TextEncoding::Utf8);
    EXPECT_EQ(asUtf8.readAll(), QByteArray("  ,    "));
    EXPECT_EQ(asUtf8.unmapped(), 5);

    // Bytes that would be valid UTF-8 are kept as they are once Windows-1251 is given.
    TextReader asWindows(write(QByteArray("\xD0\xB4\xD0\xB0")), TextEncoding::Windows1251);
    EXPECT_EQ(asWindows.readAll(), QByteArray("\xD0\xB4\xD0\xB0"));
}

// Several spellings map to each encoding, "auto" maps to Detect and an unknown name maps to
// nothing; the name encodingName gives for each concrete encoding maps back to that encoding.
TEST(TextEncoding, NamesBothWays) {
    const struct {
        const char* typed;
        std::optional<TextEncoding> encoding;
    } cases[] = {
        {"UTF-8", TextEncoding::Utf8},         {"utf8", TextEncoding::Utf8},
        {"cp1251", TextEncoding::Windows1251}, {"Windows-1251", TextEncoding::Windows1251},
        {"koi8-r", TextEncoding::Koi8R},       {"IBM866", TextEncoding::Cp866},
        {"auto", TextEncoding::Detect},        {"latin1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodingFromName(c.typed), c.encoding) << c.typed;
    for (TextEncoding e :
         {TextEncoding::Utf8, TextEncoding::Windows1251, TextEncoding::Koi8R, TextEncoding::Cp866})
        EXPECT_EQ(encodingFromName(encodingName(e)), e);

    // Without unmapped characters only the encoding is named; a nonzero count adds the count and
    // says those characters were replaced with spaces.
    EXPECT_EQ(describeText({TextEncoding::Koi8R, 0}), QStringLiteral("Кодировка текста: KOI8-R"));
    EXPECT_EQ(describeText({TextEncoding::Utf8, 3}),
              QStringLiteral("Кодировка текста: UTF-8; символов без формы в Windows-1251: 3 "
                             "(заменены пробелами)"));
}
