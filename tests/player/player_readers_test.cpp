// The readers of outside bytes behind opening: the version test of a
// contents header and the two ticket layouts, on valid, short and garbled
// input.
#include <gtest/gtest.h>

#include "player/modules/playback_state.h"
#include "player/shell/contents_version.h"
#include "player/shell/ticket_file.h"
#include "tests/fixtures/contents_fixtures.h"
#include "tests/fixtures/header_fixtures.h"

namespace {

using fixtures::Bytes;

std::optional<uint8_t> OfText(const std::string &text)
{
    QString error;
    const std::optional<uint8_t> v = ContentsVersionOfText(text, error);
    EXPECT_EQ(v.has_value(), error.isEmpty()) << text;
    return v;
}

TEST(ContentsVersion, VersionTextsChooseTheGeneration)
{
    const std::pair<const char *, int> cases[] = {
        {"4.1.18.3", cv41181},
        {"4.2.0.7", cv41181},
        {"4.3.0.5", cv43},
        {"4.5.1.1", cv43},
        {"4.1.17.10", cv411710},
        {"4.1.17.11", cv411710},
        {"4.1.17.9", cvNone},
        {"4.1.17.12", cvNone},
        {"4.1.18.0", cvNone},
        {"5.0.0.0", cvNone},
        {"3.9.9.9", cvNone},
        {"-4.3.0.0", cvNone},
        // A missing full stop leaves its part empty; parts no rule reads may be anything.
        {"4.3.1", cv43},
        {"4.3.x.y", cv43},
        {"4.2..", cv41181},
    };
    for (const auto &[text, want] : cases)
        EXPECT_EQ(OfText(text), std::optional<uint8_t>(want)) << text;
}

TEST(ContentsVersion, PartsARuleNeedsMustBeNumbers)
{
    for (const char *text : {"", "abc", "4", "4.3", " 4.3.0.0", "4.1.x.1", "4.1.18", "4.1.17.ten", "x.3.0.0",
                             "4.99999999999.0.0", "4.1.18.3.7"})
        EXPECT_EQ(OfText(text), std::nullopt) << text;
}

TEST(ContentsVersion, HeadersOfBothFormsAndBrokenOnes)
{
    QString error;
    const auto of = [&](const Bytes &b) { return ContentsVersionOfHeader(b.data(), b.size(), error); };
    fixtures::ContentsHeaderAnsiValues old;
    old.Version = "4.1.18.2";
    EXPECT_EQ(of(fixtures::ContentsHeaderAnsiBytes(old)), cv41181);
    fixtures::ContentsHeaderValues wide;
    wide.Version = u"4.3.1.12";
    EXPECT_EQ(of(fixtures::ContentsHeaderBytes(wide)), cv43);

    for (const Bytes &b : {Bytes{}, Bytes(100, '4'), Bytes(527, 0), Bytes(600, 0), Bytes(851, 0), Bytes(851, 0xFF)}) {
        error.clear();
        EXPECT_EQ(of(b), std::nullopt) << b.size();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(Tickets, OnlyTheTwoSizesAreTickets)
{
    TTicket t;
    for (int size : {0, 1, 1024, 1026, 2040, 2042, 4096})
        EXPECT_EQ(ParseTicket(QByteArray(size, '\0'), t), TTicketRead::NotATicket) << size;

    // A wide ticket's first byte is the low byte of its title: not a layout mark.
    const Bytes wide = fixtures::WideTicketBytes({u"\u0141ecture", u"http://a/m", u"http://a/c", u"c.vcn"});
    ASSERT_NE(wide[0], 0);
    ASSERT_EQ(ParseTicket(QByteArray(reinterpret_cast<const char *>(wide.data()), qsizetype(wide.size())), t),
              TTicketRead::Ok);
    EXPECT_EQ(t.Title, QStringLiteral("\u0141ecture"));
    EXPECT_EQ(t.ContentsName, QStringLiteral("c.vcn"));

    // A field of the full 255 units has no NUL and ends at its field.
    const Bytes full = fixtures::WideTicketBytes({std::u16string(255, u'a'), u"m", u"c", u"n"});
    ParseTicket(QByteArray(reinterpret_cast<const char *>(full.data()), qsizetype(full.size())), t);
    EXPECT_EQ(t.Title, QString(255, QLatin1Char('a')));
    EXPECT_EQ(t.MediaURL, QStringLiteral("m"));
}

TEST(Tickets, FileNamesLoseTheirFolders)
{
    const std::pair<const char *, const char *> cases[] = {
        {"lesson.vcn", "lesson.vcn"},
        {"C:\\Users\\x\\lesson.vcn", "lesson.vcn"},
        {"../../lesson.vcn", "lesson.vcn"},
        {"C:lesson.vcn", "lesson.vcn"},
        {"dir/", ""},
        {"a/..", ".."},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(BareFileName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

}  // namespace
