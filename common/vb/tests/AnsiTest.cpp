// ANSI (Windows-1252) text both ways, and the UTF-8 test.

#include "common/vb/Ansi.h"

#include <gtest/gtest.h>

TEST(Ansi, BothWays)
{
    // Each case pairs bytes with their text and the loop checks both directions, so a case passes
    // only if the round trip loses nothing and the lossless flag comes back true.
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"abc", "abc"},
        {"\x80\x9F\xE4\xFF", QString::fromUtf8("\xE2\x82\xAC\xC5\xB8\xC3\xA4\xC3\xBF")}, // € Ÿ ä ÿ
        {"\x81\x8D", QString(QChar(0x81)) + QChar(0x8D)},                               // undefined bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().constData());
        EXPECT_EQ(vb::FromAnsi(c.bytes), c.text);
        bool lossless = false;
        EXPECT_EQ(vb::ToAnsi(c.text, &lossless), c.bytes);
        EXPECT_TRUE(lossless);
    }
    // The flag starts true, so the check below proves that ToAnsi sets it to false itself when a
    // character has no byte; that character is written as "?".
    bool lossless = true;
    EXPECT_EQ(vb::ToAnsi(QString::fromUtf8("a\xD0\x96"), &lossless), QByteArray("a?"));
    EXPECT_FALSE(lossless);
}

TEST(Ansi, Utf8Test)
{
    EXPECT_TRUE(vb::IsUtf8("plain"));
    EXPECT_TRUE(vb::IsUtf8("K\xC3\xA4se"));
    EXPECT_FALSE(vb::IsUtf8("K\xE4se"));
    EXPECT_FALSE(vb::IsUtf8("\xC3"));
}
