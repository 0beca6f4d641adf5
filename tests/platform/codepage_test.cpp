/*
 * Checks the conversion between Qt strings and single-byte ANSI text in both directions. A table
 * of known pairs pins the mapping, where the euro sign and the curly quotes sit between 0x80 and
 * 0x9F, and the remaining checks cover text with no counterpart and raw bytes, including NUL.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

using scrivo::cp::FromAnsi;
using scrivo::cp::ToAnsi;

TEST(CodePage, RoundTripAndUnmappable)
{
    struct Case {
        const char *utf8;
        std::string ansi;
    };
    const Case cases[] = {
        {"Plain ASCII 123", "Plain ASCII 123"},
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE2\x82\xAC"
         "5",
         "\x80"
         "5"},                                       // euro sign is 0x80
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},  // curly quotes
        {"\xC3\xBF", "\xFF"},
    };
    // Each pair must hold both ways, so a one-sided change to the mapping fails here.
    for (const auto &c : cases) {
        const QString s = QString::fromUtf8(c.utf8);
        EXPECT_EQ(ToAnsi(s), c.ansi) << c.utf8;
        EXPECT_EQ(FromAnsi(c.ansi), s) << c.utf8;
    }
    // Characters outside the code page become one '?' each.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("a\xE4\xB8\xAD"
                                       "b\xF0\x9F\x98\x80"
                                       "c\xC5\x91")),
              "a?b?c?");
    EXPECT_EQ(ToAnsi(QString()), "");
    EXPECT_EQ(FromAnsi(""), QString());
}

TEST(CodePage, EveryByteDecodesAndBrokenInputIsSafe)
{
    // Zero is left out here and checked below inside a string. The 255 bytes must give 255
    // characters, one for each byte.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString decoded = FromAnsi(all);
    EXPECT_EQ(decoded.size(), 255);
    EXPECT_EQ(ToAnsi(decoded), all);  // unassigned bytes survive too

    // A lone surrogate cannot be encoded: '?' and nothing else lost.
    QString broken = QStringLiteral("x");
    broken.append(QChar(0xD800));
    broken.append(u'y');
    EXPECT_EQ(ToAnsi(broken), "x?y");
    // The length is passed because construction from a bare literal would stop at the NUL and
    // leave only "a".
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(ToAnsi(FromAnsi(withNul)), withNul);
}

}  // namespace
