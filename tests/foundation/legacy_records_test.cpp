// Record files of the two earlier lesson formats: hand-checked bytes of each
// layout, the fixture's records read back field for field through every
// stream, the extended float, and the stream's edge cases.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>

#include "foundation/legacy_records.h"
#include "tests/fixtures/legacy_fixtures.h"

using fixtures::Bytes;
using fixtures::FromHex;
using fixtures::Hex;

namespace {

// Gives nearly every field a value of its own, so that two swapped or shifted fields show up as a
// mismatch. Negative numbers check sign handling, and the fractions are exact in binary, so they
// can be compared with plain equality.
fixtures::OldDraw SampleDraw()
{
    fixtures::OldDraw d;
    d.Kind = ntFree;
    d.SubKind = ntMove;
    d.RecEvent = reMove;
    d.SubEventID = -7;
    d.EventID = 9;
    d.MediaPos = 1.5;
    d.NoteBColor = 0x00C0FFEE;
    d.NoteIndex = 3;
    d.NoteWidth = 800;
    d.NoteHeight = 600;
    d.MouseAction = makMove;
    d.isTablet = true;
    // The six points run from (1, -2) for i = 0 to (56, -57) for i = 5, so no coordinate occurs
    // twice.
    for (int i = 0; i < 6; ++i) {
        d.pts[i][0] = 11 * i + 1;
        d.pts[i][1] = -(11 * i + 2);
    }
    // The first rectangle gets 0.25 to 3.25 and the second 4.25 to 7.25.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k)
            d.rects[i][k] = 0.25f + float(i * 4 + k);
    for (int i = 0; i < 8; ++i) {
        d.rpts[i][0] = 300 + i;
        d.rpts[i][1] = -400 - i;
    }
    d.PenColor = 0x0000FF80;
    d.PenWidth = 5;
    d.Trans = true;
    d.PrevAngle = 12.5f;
    d.Angle = -45.0f;
    d.ImageName = "Pic_1.png";
    d.Deleted = true;
    d.BGScale = 1.5f;
    // 70000 is 0x11170 and needs more than 16 bits, so a reader that takes only two bytes would
    // give 4464.
    d.VScroll = 70000;
    d.HScroll = -2;
    d.BGName = "Note1.jpg";
    return d;
}

// Wraps the sample drawing and sets the three fields that a detail record has in addition.
fixtures::OldDetail SampleDetail()
{
    fixtures::OldDetail d;
    d.Draw = SampleDraw();
    d.DetailID = 77;
    d.DefaultNote = true;
    d.Drawed = true;
    return d;
}

// The fields TDrawInfo and TRecDetailInfo share, against the values written.
template <class R>
void ExpectDrawFields(const fixtures::OldDraw &w, const R &r, const std::string &bgName)
{
    // The record's enums are cast to int because the fixture keeps the same values as plain
    // numbers.
    EXPECT_EQ(int(r.Kind), w.Kind);
    EXPECT_EQ(int(r.SubKind), w.SubKind);
    EXPECT_EQ(int(r.RecEvent), w.RecEvent);
    EXPECT_EQ(r.SubEventID, w.SubEventID);
    EXPECT_EQ(r.EventID, w.EventID);
    EXPECT_EQ(r.MediaPos, w.MediaPos);
    EXPECT_EQ(r.NoteBColor, w.NoteBColor);
    EXPECT_EQ(r.NoteIndex, w.NoteIndex);
    EXPECT_EQ(r.NoteWidth, w.NoteWidth);
    EXPECT_EQ(r.NoteHeight, w.NoteHeight);
    EXPECT_EQ(int(r.MouseAction), w.MouseAction);
    EXPECT_EQ(r.isTablet, w.isTablet);
    // The order of this array is the order of the points in the record; index i has to name the
    // same point as pts[i] in the fixture.
    const TMyPoint pts[6] = {r.osP, r.oeP, r.msP, r.meP, r.tmpsP, r.tmpeP};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pts[i], (TMyPoint{w.pts[i][0], w.pts[i][1]})) << "point " << i;
    const TRectF rects[2] = {r.OriginRF, r.BoundRF};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(rects[i], (TRectF{w.rects[i][0], w.rects[i][1], w.rects[i][2], w.rects[i][3]})) << "rect " << i;
    for (int i = 0; i < 4; ++i) {
        // The eight corner points are stored as one run: indexes 0 to 3 are oRPts and 4 to 7 are
        // mRPts, so mRPts[0] is expected to be (304, -404).
        EXPECT_EQ(r.oRPts[size_t(i)], (TMyPoint{w.rpts[i][0], w.rpts[i][1]})) << "oRPts " << i;
        EXPECT_EQ(r.mRPts[size_t(i)], (TMyPoint{w.rpts[i + 4][0], w.rpts[i + 4][1]})) << "mRPts " << i;
    }
    EXPECT_EQ(r.PenColor, w.PenColor);
    EXPECT_EQ(r.PenWidth, w.PenWidth);
    EXPECT_EQ(r.Trans, w.Trans);
    EXPECT_EQ(r.PrevAngle, w.PrevAngle);
    EXPECT_EQ(r.Angle, w.Angle);
    EXPECT_EQ(r.ImageName, w.ImageName);
    EXPECT_EQ(r.Deleted, w.Deleted);
    EXPECT_EQ(r.BGScale, w.BGScale);
    EXPECT_EQ(r.VScroll, w.VScroll);
    EXPECT_EQ(r.HScroll, w.HScroll);
    // The background name is passed in separately because the short layouts end before it, so
    // their readers must leave it empty whatever the fixture holds.
    EXPECT_EQ(r.BGName, bgName);
}

template <class S>
void LoadBytes(S &s, const Bytes &b)
{
    // Loading also reads the first record, which is why callers look at the held record without a
    // navigation call.
    s.LoadFromBuffer(b.data(), b.size());
}

// Copies the half-open range from..to, so Slice(full, 7, 31) gives 24 bytes. Both ends must lie
// within b.
Bytes Slice(const Bytes &b, size_t from, size_t to) { return Bytes(b.begin() + long(from), b.begin() + long(to)); }

TEST(LegacyRecordsTest, HeaderAndPointBytesAtTheirOffsets)
{
    // The header takes 4 + 4 + 1 + 8 = 17 bytes with no padding, so the double starts at the odd
    // offset 9. 2.5 is 0x4004000000000000, stored low byte first.
    fixtures::OldRecHeader h{.EventID = 1, .MainID = 7, .Drawed = true, .MediaPos = 2.5};
    const Bytes header = fixtures::RecHeaderRecord(h);
    EXPECT_EQ(Hex(header), Hex(FromHex("01000000 07000000 01 0000000000000440")));
    TRecHeaderStorage hs;
    LoadBytes(hs, header);
    EXPECT_EQ(hs.RecHeaderInfo, (TRecHeaderInfo{1, 7, true, 2.5}));

    fixtures::OldRecPts p;
    p.ParentNum = 2;
    p.DetailParentNum = 5;
    p.MediaPos = 1.0;
    p.MouseAction = makDown;
    // 3.5 is 1.75 * 2^1. With its explicit integer bit the mantissa is 0xE000000000000000, and the
    // exponent is 16383 + 1 = 0x4000.
    fixtures::ExtendedParts(3.5, p.PressMantissa, p.PressSignExp);
    p.PenWidth = 2.0f;
    // Six different small numbers make each coordinate recognisable in the bytes below.
    p.oPX = 1, p.oPY = 2, p.mPX = 3, p.mPY = 4, p.tmpPX = 5, p.tmpPY = 6;
    p.Drawed = true;
    const Bytes pts = fixtures::RecPtsRecord(p);
    EXPECT_EQ(Hex(pts),
              Hex(FromHex("02000000 05000000 000000000000F03F 01"
                          "00000000000000E0 0040 00000040"
                          "01000000 02000000 03000000 04000000 05000000 06000000 01")));
    TRecPtsStorage ps;
    LoadBytes(ps, pts);
    const TRecPtsInfo &r = ps.RecPtsInfo;
    EXPECT_EQ(r.ParentNum, 2);
    EXPECT_EQ(r.DetailParentNum, 5);
    EXPECT_EQ(r.MediaPos, 1.0);
    EXPECT_EQ(r.MouseAction, makDown);
    EXPECT_EQ(r.Press, 3.5);
    EXPECT_EQ(r.PenWidth, 2.0f);
    EXPECT_EQ((std::array{r.oPX, r.oPY, r.mPX, r.mPY, r.tmpPX, r.tmpPY}), (std::array{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(r.Drawed);
}

// The detail's inserted fields and the name at the end, by hand; the short
// forms end right before the name.
TEST(LegacyRecordsTest, DetailAndShortMainEventBytesAtTheirOffsets)
{
    const fixtures::OldDetail d = SampleDetail();
    const Bytes full = fixtures::RecDetailRecord(d);
    // 729 is the 723-byte drawing record plus DetailID (4 bytes), DefaultNote (1) and Drawed (1).
    // The size is asserted first because the slices below index up to byte 483.
    ASSERT_EQ(full.size(), 729u);
    // EventID 9, DetailID 77, MediaPos 1.5, NoteBColor, NoteIndex 3.
    EXPECT_EQ(Hex(Slice(full, 7, 31)), "090000004D000000000000000000F83FEEFFC00003000000");
    // The four bytes of DetailID near the start move HScroll from 463 in a drawing record to 467
    // here. DefaultNote and Drawed follow at 471 and 472, then the name's length byte 9 at 473.
    EXPECT_EQ(Hex(Slice(full, 467, 483)), "FEFFFFFF0101094E6F7465312E6A7067");  // HScroll, DefaultNote, Drawed, BGName
    // The name is stored as a length byte, here 9, followed by its characters.
    EXPECT_EQ(Hex(Slice(full, 202, 212)), "095069635F312E706E67");              // ImageName
    const Bytes shortDetail = fixtures::RecDetailRecord473(d);
    // The short form is a plain prefix of the long one: 729 minus the 256-byte name field leaves
    // 473.
    EXPECT_EQ(Hex(shortDetail), Hex(Slice(full, 0, 473)));

    const Bytes draw = fixtures::DrawRecord(d.Draw);
    const Bytes draw467 = fixtures::DrawRecord467(d.Draw);
    // The same cut applies to a drawing: 723 - 256 = 467.
    EXPECT_EQ(Hex(draw467), Hex(Slice(draw, 0, 467)));
    // EventID 9, MediaPos 1.5 and the scroll positions closing the short form.
    EXPECT_EQ(Hex(Slice(draw467, 7, 19)), "09000000000000000000F83F");
    // 70000 is 0x00011170 and gives 70 11 01 00; -2 gives FE FF FF FF.
    EXPECT_EQ(Hex(Slice(draw467, 459, 467)), "70110100FEFFFFFF");
}

TEST(LegacyRecordsTest, FixtureRecordsReadBackFieldForField)
{
    const fixtures::OldDetail d = SampleDetail();
    {
        // The four layouts are tried one after another, and the trace tells which stream a failed
        // field belongs to, since all of them share one checking function.
        SCOPED_TRACE("TDrawStorage");
        TDrawStorage s;
        LoadBytes(s, fixtures::DrawRecord(d.Draw));
        ExpectDrawFields(d.Draw, s.DrawInfo, "Note1.jpg");
    }
    {
        SCOPED_TRACE("TDrawStorage411710");
        TDrawStorage411710 s;
        LoadBytes(s, fixtures::DrawRecord467(d.Draw));
        // A count of 1 shows that the stream steps by 467 bytes; at 723 bytes a record this buffer
        // would hold no whole record.
        EXPECT_EQ(s.RecCount(), 1);
        // The fixture's drawing has a background name, but the short layout does not store it, so
        // the stream must report an empty one.
        ExpectDrawFields(d.Draw, s.DrawInfo, "");
    }
    {
        SCOPED_TRACE("TRecDetailStorage");
        TRecDetailStorage s;
        LoadBytes(s, fixtures::RecDetailRecord(d));
        ExpectDrawFields(d.Draw, s.RecDetailInfo, "Note1.jpg");
        EXPECT_EQ(s.RecDetailInfo.DetailID, 77);
        EXPECT_TRUE(s.RecDetailInfo.DefaultNote);
        EXPECT_TRUE(s.RecDetailInfo.Drawed);
    }
    {
        SCOPED_TRACE("TRecDetailStorage411710");
        TRecDetailStorage411710 s;
        LoadBytes(s, fixtures::RecDetailRecord473(d));
        // Here too the count depends on the stream's own record size, 473 instead of 729.
        EXPECT_EQ(s.RecCount(), 1);
        ExpectDrawFields(d.Draw, s.RecDetailInfo, "");
        EXPECT_EQ(s.RecDetailInfo.DetailID, 77);
        EXPECT_TRUE(s.RecDetailInfo.DefaultNote);
        EXPECT_TRUE(s.RecDetailInfo.Drawed);
    }
}

// The fixture's extended form by hand, and the stream reading it back.
TEST(LegacyRecordsTest, ExtendedPressValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double v;
        uint64_t mantissa;
        uint16_t signExp;
    };
    // The mantissa is the double's 53 significant bits moved to the top of 64, and the exponent is
    // biased by 16383. For 0.1 = 1.6 * 2^-4 the exponent is 16383 - 4 = 0x3FFB. For -2.0 it is
    // 0x4000, and the sign bit makes that 0xC000. The smallest subnormal, 2^-1074, gives 16383 -
    // 1074 = 0x3BCD.
    const Case cases[] = {
        {0.0, 0, 0},
        {-0.0, 0, 0x8000},
        {1.0, 0x8000000000000000ull, 0x3FFF},
        {3.5, 0xE000000000000000ull, 0x4000},
        {-2.0, 0x8000000000000000ull, 0xC000},
        {0.1, 0xCCCCCCCCCCCCD000ull, 0x3FFB},
        {std::numeric_limits<double>::max(), 0xFFFFFFFFFFFFF800ull, 0x43FE},
        {std::numeric_limits<double>::min(), 0x8000000000000000ull, 0x3C01},
        {std::numeric_limits<double>::denorm_min(), 0x8000000000000000ull, 0x3BCD},  // normal as extended
        {inf, 0x8000000000000000ull, 0x7FFF},
        {-inf, 0x8000000000000000ull, 0xFFFF},
        {nan, 0xC000000000000000ull, 0x7FFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v);
        fixtures::OldRecPts p;
        fixtures::ExtendedParts(c.v, p.PressMantissa, p.PressSignExp);
        // The fixture's conversion is checked before the stream's, so a wrong value tells which of
        // the two sides is off.
        EXPECT_EQ(p.PressMantissa, c.mantissa);
        EXPECT_EQ(p.PressSignExp, c.signExp);
        TRecPtsStorage s;
        LoadBytes(s, fixtures::RecPtsRecord(p));
        // NaN compares unequal even to itself, so it needs a branch of its own.
        if (std::isnan(c.v)) {
            EXPECT_TRUE(std::isnan(s.RecPtsInfo.Press));
        } else {
            EXPECT_EQ(s.RecPtsInfo.Press, c.v);
            // 0.0 == -0.0 is true, so the sign has to be compared separately.
            EXPECT_EQ(std::signbit(s.RecPtsInfo.Press), std::signbit(c.v));
        }
    }
}

// Every stream of both formats over files written by the fixture: empty,
// only a partial record, whole records with a partial one behind. Each
// record carries its number in a field the test reads back.
TEST(LegacyRecordsTest, StreamEdgeCasesOfEveryLayout)
{
    // Loads bytes as a file and steps through it with GoNext once per record:
    // the numbers seen, then the number held after the last GoNext (none
    // without records). An empty file holds a zero record.
    auto walk = []<class S>(S &s, const Bytes &b, auto number) {
        // Each walk has its own folder, which is removed with its file when the walk ends.
        QTemporaryDir dir;
        const std::string path = dir.filePath("records.evt").toStdString();
        EXPECT_TRUE(fixtures::WriteFile(path, b));
        EXPECT_TRUE(s.LoadRecFromFile(path));
        if (b.empty()) {
            // The expected type is taken from Held(), so one walk serves every stream type. A
            // default-constructed record stands for all zeros.
            EXPECT_TRUE(s.Held() == std::remove_cvref_t<decltype(s.Held())>{});
        }
        std::vector<int> seen;
        // GoNext runs once more than there are records to move to. With three records the last
        // call stays on record 3, so the walk gives 1, 2, 3 and then 3 again.
        for (int i = 0; i < s.RecCount(); ++i) {
            seen.push_back(number(s.Held()));
            s.GoNext();
        }
        if (s.RecCount() > 0)
            seen.push_back(number(s.Held()));
        return seen;
    };
    auto draw = [](int n) {
        fixtures::OldDraw d = SampleDraw();
        d.EventID = n;
        return d;
    };
    // The number goes into the inner drawing's EventID; DetailID stays 77 in every record.
    auto detail = [&draw](int n) {
        fixtures::OldDetail d = SampleDetail();
        d.Draw = draw(n);
        return d;
    };
    auto pts = [](int n) {
        fixtures::OldPts p;
        p.ParentNum = n;
        return p;
    };
    auto recPts = [](int n) {
        fixtures::OldRecPts p;
        p.ParentNum = n;
        return p;
    };
    auto eventId = [](const auto &r) { return r.EventID; };
    auto parent = [](const auto &r) { return r.ParentNum; };
    // Headers are told apart by MainID, because the writer below sets their EventID to 0.
    auto mainId = [](const TRecHeaderInfo &r) { return r.MainID; };
    // Joins a fixture writer with the stream that reads its layout. The std::function members hide
    // the stream type, so layouts with unrelated record types fit in one table.
    struct Kind {
        const char *name;
        int size;
        std::function<Bytes(int)> record;  // the record numbered n
        std::function<std::vector<int>(const Bytes &)> walk;
    };
    const Kind kinds[] = {
        {"MainEvt", 723, [&](int n) { return fixtures::DrawRecord(draw(n)); },
         [&](const Bytes &b) {
             TDrawStorage s;
             return walk(s, b, eventId);
         }},
        {"MainEvt 4.1.17.10", 467, [&](int n) { return fixtures::DrawRecord467(draw(n)); },
         [&](const Bytes &b) {
             TDrawStorage411710 s;
             return walk(s, b, eventId);
         }},
        {"RecDetail", 729, [&](int n) { return fixtures::RecDetailRecord(detail(n)); },
         [&](const Bytes &b) {
             TRecDetailStorage s;
             return walk(s, b, eventId);
         }},
        {"RecDetail 4.1.17.10", 473, [&](int n) { return fixtures::RecDetailRecord473(detail(n)); },
         [&](const Bytes &b) {
             TRecDetailStorage411710 s;
             return walk(s, b, eventId);
         }},
        {"RecHeader", 17, [](int n) { return fixtures::RecHeaderRecord({.EventID = 0, .MainID = n}); },
         [&](const Bytes &b) {
             TRecHeaderStorage s;
             return walk(s, b, mainId);
         }},
        {"Pts", 51, [&](int n) { return fixtures::PtsRecord(pts(n)); },
         [&](const Bytes &b) {
             TPtsStorage s;
             return walk(s, b, parent);
         }},
        {"RecPts", 56, [&](int n) { return fixtures::RecPtsRecord(recPts(n)); },
         [&](const Bytes &b) {
             TRecPtsStorage s;
             return walk(s, b, parent);
         }},
    };
    struct Case {
        const char *name;
        int records;
        bool partial;  // a trailing record cut one byte short
        std::vector<int> seen;
    };
    // A partial record must add nothing to the count. It carries the number 99, so a stream that
    // took it in would show 99 in the list.
    const Case cases[] = {
        {"empty file", 0, false, {}},
        {"only a partial record", 0, true, {}},
        {"one record", 1, false, {1, 1}},
        {"three records and a partial one", 3, true, {1, 2, 3, 3}},
    };
    for (const Kind &k : kinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(k.name) + ": " + c.name);
            Bytes b;
            for (int n = 1; n <= c.records; ++n) {
                const Bytes r = k.record(n);
                // Pins the width of the fixture's record, since the stream finds record n by its
                // size.
                ASSERT_EQ(r.size(), size_t(k.size));
                b.insert(b.end(), r.begin(), r.end());
            }
            if (c.partial) {
                const Bytes r = k.record(99);
                // Dropping only the last byte is the closest a record can come to being whole
                // without being counted.
                b.insert(b.end(), r.begin(), r.end() - 1);
            }
            EXPECT_EQ(k.walk(b), c.seen);
        }
    }
}

}  // namespace
