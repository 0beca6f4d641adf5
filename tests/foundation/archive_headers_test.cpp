// The project and contents headers byte for byte, and the version gate.
#include <gtest/gtest.h>

#include <QString>

#include "foundation/archive_headers.h"
#include "foundation/sysutils.h"
#include "tests/fixtures/header_fixtures.h"

using fixtures::Bytes;
using fixtures::Hex;

namespace {

// Copies an encoder's result into the fixtures' Bytes type, so that it can be compared with
// fixture bytes and passed to Hex.
Bytes Of(const std::vector<uint8_t> &v) { return Bytes(v.begin(), v.end()); }

// The expected bytes come from a fixture and not from the encoder, and decoding starts from those
// same fixture bytes. A wrong offset made alike in encoder and decoder would pass a plain round
// trip, but it fails here.
TEST(ArchiveHeaders, ProjectHeaderIsEveryFieldAtItsOffset)
{
    TProjectHeader h;
    // The fraction is 33/64, which a double holds exactly, so the whole struct can be compared
    // with == after decoding.
    h.ModifyDate = 45678.515625;
    h.Version = "4.3.0.30";
    h.NoteCount = 3;
    h.LogoFile = "logo.png";
    h.LogoPos = 9;
    h.LogoTrans = 200;
    h.BGFile = "back.jpg";
    h.BGTrans = 128;
    h.BoardWidth = 1280;
    // A negative height shows that the sign survives both ways.
    h.BoardHeight = -800;
    h.DualMonitor = true;
    const Bytes expected = fixtures::ProjectHeaderBytes({.ModifyDate = 45678.515625,
                                                         .Version = "4.3.0.30",
                                                         .NoteCount = 3,
                                                         .LogoFile = "logo.png",
                                                         .LogoPos = 9,
                                                         .LogoTrans = 200,
                                                         .BGFile = "back.jpg",
                                                         .BGTrans = 128,
                                                         .BoardWidth = 1280,
                                                         .BoardHeight = -800,
                                                         .DualMonitor = true});
    const Bytes written = Of(EncodeProjectHeader(h));
    // The size is asserted first, since the last check passes size() - 1 and counts on exactly one
    // byte being absent.
    ASSERT_EQ(written.size(), 1368u);
    EXPECT_EQ(Hex(written), Hex(expected));

    const auto back = DecodeProjectHeader(expected.data(), expected.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, h);
    // One byte too few gives no header at all, not a partly filled one.
    EXPECT_FALSE(DecodeProjectHeader(expected.data(), expected.size() - 1));
}

TEST(ArchiveHeaders, ContentsHeaderIsEveryFieldAtItsOffset)
{
    TContentsHeader h;
    h.MediaKind = 2;
    h.SaveTime = 45678.25;
    h.Duration = 123456789.0;
    SetWideText(h.Version, u"4.3.0.30");
    h.VideoWidth = 640;
    h.VideoHeight = 480;
    h.BoardWidth = 1024;
    h.BoardHeight = 768;
    h.NoteColor = 16;
    // The two letters outside ASCII differ in kind: U+00E9 has a zero high byte, U+4E2D uses both
    // bytes of its 16-bit unit. Narrowing or swapped bytes would show.
    SetWideText(h.LogoFile, u"Logo \u00e9\u4e2d.png");
    h.LogoTrans = 255;
    h.LogoPos = 5;
    h.StartNote = 1;
    h.FirstEventIndex = -1;
    const Bytes expected = fixtures::ContentsHeaderBytes({.MediaKind = 2,
                                                          .SaveTime = 45678.25,
                                                          .Duration = 123456789.0,
                                                          .Version = u"4.3.0.30",
                                                          .VideoWidth = 640,
                                                          .VideoHeight = 480,
                                                          .BoardWidth = 1024,
                                                          .BoardHeight = 768,
                                                          .NoteColor = 16,
                                                          .LogoFile = u"Logo \u00e9\u4e2d.png",
                                                          .LogoTrans = 255,
                                                          .LogoPos = 5,
                                                          .StartNote = 1,
                                                          .FirstEventIndex = -1});
    const Bytes written = Of(EncodeContentsHeader(h));
    ASSERT_EQ(written.size(), 851u);
    EXPECT_EQ(Hex(written), Hex(expected));

    const auto back = DecodeContentsHeader(expected.data(), expected.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, h);
    EXPECT_EQ(WideText(back->LogoFile), u"Logo \u00e9\u4e2d.png");
    // 528 bytes end inside LogoFile, which starts at 325 and runs to 835, so a header that breaks
    // off in the middle of a field is refused.
    EXPECT_FALSE(DecodeContentsHeader(expected.data(), 528));
}

// Project texts are a length byte followed by their characters; contents texts are 16-bit units
// without a length. Both must be cut to their field, or they would overwrite the field behind.
TEST(ArchiveHeaders, LongTextsStayInsideTheirFields)
{
    TProjectHeader p;
    p.Version = "4.3.0.30-and-more";
    p.LogoFile = std::string(300, 'L');
    p.LogoPos = 7;
    const Bytes pb = Of(EncodeProjectHeader(p));
    // Version has its length at 804 and ten characters from 805 to 814, so byte 815 must stay
    // untouched by the rest of the long text.
    EXPECT_EQ(pb[804], 10);
    EXPECT_EQ(std::string(pb.begin() + 805, pb.begin() + 815), "4.3.0.30-a");
    EXPECT_EQ(pb[815], 0);
    // The 300 letters are cut to 255: length at 832, characters from 833 to 1087, and the next
    // field at 1088.
    EXPECT_EQ(pb[832], 255);
    EXPECT_EQ(pb[1088], 7);  // LogoPos right behind the full name

    // A length byte beyond the capacity is clamped on reading too.
    Bytes hostile = pb;
    // Without the clamp a length of 200 would pull the bytes of the following fields into Version.
    hostile[804] = 200;
    EXPECT_EQ(DecodeProjectHeader(hostile.data(), hostile.size())->Version, "4.3.0.30-a");

    TContentsHeader c;
    // The limit of size() - 1 keeps one unit free for the closing NUL. The 25 digits become 19,
    // which fill 38 bytes, so the NUL lies at 265 + 38.
    SetWideText(c.Version, std::u16string(25, u'9'), c.Version.size() - 1);
    // Here the limit is the full 255 units. The last one starts at 254 * 2 = 508 within the field,
    // and LogoTrans follows at 325 + 510 = 835.
    SetWideText(c.LogoFile, std::u16string(300, u'x'), 255);
    // Filled on purpose: byte 160 is expected to be zero even though text was set here.
    SetWideText(c.Reserved3, u"some text");
    c.LogoTrans = 3;
    const Bytes cb = Of(EncodeContentsHeader(c));
    EXPECT_EQ(WideText(c.Version).size(), 19u);
    EXPECT_EQ(cb[265 + 38], 0);  // the Version's NUL
    EXPECT_EQ(cb[265 + 39], 0);
    EXPECT_EQ(cb[325 + 508], 'x');  // 255 characters fill the field, no NUL
    EXPECT_EQ(cb[835], 3);
    EXPECT_EQ(cb[160], 0);  // never text where older readers look
}

TEST(ArchiveHeaders, VersionGateClassesInTableOrder)
{
    struct Case {
        const char *version;
        int cls;  // -1: a needed part is not a decimal integer
    };
    // clang-format off
    const Case cases[] = {
        {"4.1.18.0", 0},   {"4.1.18.1", 1},   {"4.1.18.7", 1},   {"4.1.17.10", 0},
        {"4.2.0.0", 2},    {"4.2.9.40", 2},   {"4.2", 2},        {"4.3.0.22", 4},
        {"4.3.5.22", 4},   {"4.3.x.0", 4},    {"4.3.0.23", 3},   {"4.3.1.100", 3},
        {"4.4.1.1", 3},    {"4.10.0.0", 3},   {"5.0.0.0", 0},    {"3.9", 0},
        {"", -1},          {"abc", -1},       {"4.x.0.0", -1},   {"4.3.0", -1},
        {"4.3", -1},       {"4.3.0.2a", -1},  {"4.1.18", -1},    {"4.3.0.22.1", -1},
        {" 4.3.0.30", -1}, {"+4.3.0.30", -1},  {"4.3.0.-1", 4},   {"99999999999.1", -1},
    };
    // clang-format on
    for (const Case &c : cases) {
        const auto cls = ProjectVersionClass(c.version);
        // No class in the table is negative, so -1 can stand for the empty result.
        EXPECT_EQ(cls.value_or(-1), c.cls) << c.version;
    }
}

TEST(ArchiveHeaders, ThisProgramsVersionIsCurrentFormatAndFitsTheHeader)
{
    const std::string version(ProgramVersion);
    EXPECT_EQ(QString::fromStdString(version), GetFileVersionText());
    // The header keeps ten characters. A longer version would be cut and could change class:
    // "4.3.1000.23" would be stored as "4.3.1000.2", whose fourth part falls below 23 and gives 4
    // instead of 3.
    EXPECT_LE(version.size(), 10u);
    EXPECT_EQ(ProjectVersionClass(version), 3);

    // Through the header as written and read back.
    TProjectHeader h;
    h.Version = version;
    const auto bytes = EncodeProjectHeader(h);
    EXPECT_EQ(ProjectVersionClass(DecodeProjectHeader(bytes.data(), bytes.size())->Version), 3);
}

}  // namespace
