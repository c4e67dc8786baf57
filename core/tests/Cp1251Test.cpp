#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringDecoder>
#include <string>

#include "charset/Cp1251.h"
#include "core/Cp1251.h"

using quillon::fromCp1251;
using quillon::toCp1251String;

TEST(Cp1251, EveryDefinedByteRoundTrips) {
    for (int b = 1; b < 256; ++b) {
        if (b == 0x98) {
            continue;  // undefined in Windows-1251
        }
        const std::string bytes(1, static_cast<char>(b));
        EXPECT_EQ(toCp1251String(fromCp1251(bytes)), bytes) << "byte " << b;
    }
}

TEST(Cp1251, LettersAndSpecials) {
    EXPECT_EQ(fromCp1251(std::string("\xCC\xE0\xEC\xE0 \xA8\xB8 \xB9", 9)),
              QString::fromUtf8("Мама Ёё №"));
    EXPECT_EQ(toCp1251String(QString::fromUtf8("Яя «»")), std::string("\xDF\xFF \xAB\xBB"));
    // Characters outside the code page and the undefined byte are not silent garbage.
    EXPECT_EQ(toCp1251String(QString::fromUtf8("a漢b")), std::string("a?b"));
    EXPECT_EQ(fromCp1251(std::string("\x98")), QString(QChar(0xFFFD)));
}

// The table is checked against an independent decoder, Qt's own
// "windows-1251" (ICU): every byte decodes to the same character, and that
// character encodes back to its byte. The one undefined byte, 0x98, is ours to
// choose: ICU passes it through as the control U+0098, the codec decodes it to
// U+FFFD so that it shows as what it is.
TEST(Cp1251, AgreesWithQtsOwnDecoderForEveryByte) {
    QStringDecoder reference("windows-1251");
    ASSERT_TRUE(reference.isValid()) << "Qt has no windows-1251 decoder";
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        const QString expected = reference.decode(byte);
        if (b == 0x98) {
            EXPECT_EQ(expected, QString(QChar(0x98)));
            EXPECT_EQ(fromCp1251(byte), QString(QChar(0xFFFD)));
            continue;
        }
        EXPECT_EQ(fromCp1251(byte), expected) << "byte " << b;
        EXPECT_EQ(quillon::toCp1251(expected), byte) << "byte " << b;
    }
}

// The standard-library form (charset/Cp1251.h, used by Lexavar's tests, the
// dictionary check and the result export) converts exactly as the Qt form
// does, malformed UTF-8 and characters beyond U+FFFF included, and decodes
// back to the same UTF-8.
TEST(Cp1251, StandardLibraryFormAgreesWithTheQtForm) {
    const std::string cases[] = {
        "Мама мыла раму, Ёё № «цитата» — €",
        "a漢b",
        "emoji 😀 end",
        std::string("cut \xD0", 5),
        std::string("bad \xFF\xC0\x80 bytes", 15),
        "ćombining а́",
    };
    for (const std::string& utf8 : cases) {
        const std::string expected = toCp1251String(QString::fromStdString(utf8));
        EXPECT_EQ(quillon::charset::utf8ToCp1251(utf8), expected) << utf8;
        const std::string bytes = quillon::charset::utf8ToCp1251(utf8);
        EXPECT_EQ(quillon::charset::cp1251ToUtf8(bytes), fromCp1251(bytes).toStdString()) << utf8;
    }
}
