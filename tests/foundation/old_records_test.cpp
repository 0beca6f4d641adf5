/*
 * Checks the 723-byte drawing record and the 51-byte point record in both directions against two
 * references: bytes from a separate fixture writer and bytes spelled out by hand. Records pass
 * through recio::EncodeRecord and recio::DecodeRecord, and the pressure field also through the
 * ten-byte extended float conversion, which has a test of its own. The last tests put whole files
 * through the streams, where records are numbered from 1 and an incomplete record at the end is
 * not counted.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "foundation/old_records.h"
#include "tests/fixtures/record_fixtures.h"

using fixtures::Bytes;
using fixtures::FromHex;
using fixtures::Hex;

namespace {

// Gives the fields values that are easy to tell apart, so that a field read from the wrong offset
// shows. The fractions are exact in binary and survive the float fields unchanged.
fixtures::OldDraw SampleDraw()
{
    fixtures::OldDraw d;
    d.Kind = ntImage;
    d.SubKind = ntRotate;
    d.RecEvent = reResize;
    d.SubEventID = -3;
    d.EventID = 123456;
    d.MediaPos = 61.125;
    d.NoteBColor = 0x00FF8000;
    d.NoteIndex = 4;
    d.NoteWidth = 1024;
    d.NoteHeight = 768;
    d.MouseAction = makUp;
    d.isTablet = true;
    for (int i = 0; i < 6; ++i) {
        d.pts[i][0] = 10 * i + 1;
        d.pts[i][1] = -(10 * i + 2);
    }
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k)
            d.rects[i][k] = 0.5f + float(i * 4 + k);
    for (int i = 0; i < 8; ++i) {
        d.rpts[i][0] = 100 + i;
        d.rpts[i][1] = 200 + i;
    }
    d.PenColor = 0x000000FF;
    d.PenWidth = 6;
    d.Trans = true;
    d.PrevAngle = 10.0f;
    d.Angle = -20.0f;
    d.ImageName = "SelCap_20120101.bmp";
    d.Deleted = true;
    d.BGScale = 2.0f;
    // 70000 needs more than 16 bits, which shows that the scroll position takes four bytes.
    d.VScroll = 70000;
    d.HScroll = -1;
    // 255 characters are the most that a one-byte length can state, so this name fills its
    // 256-byte field completely.
    d.BGName = std::string(255, 'z');
    return d;
}

// Builds the record that decoding should give, field by field and without using the decoder, so
// the comparison does not rest on the code under test.
TDrawInfo ExpectedDraw(const fixtures::OldDraw &d)
{
    TDrawInfo r;
    r.Kind = TDrawTool(d.Kind);
    r.SubKind = TDrawTool(d.SubKind);
    r.RecEvent = TRecEvent(d.RecEvent);
    r.SubEventID = d.SubEventID;
    r.EventID = d.EventID;
    r.MediaPos = d.MediaPos;
    r.NoteBColor = d.NoteBColor;
    r.NoteIndex = d.NoteIndex;
    r.NoteWidth = d.NoteWidth;
    r.NoteHeight = d.NoteHeight;
    r.MouseAction = TMouseAction(d.MouseAction);
    r.isTablet = d.isTablet;
    // Pointers let one loop fill the six separately named points; their order has to match the
    // order of pts in the fixture.
    TMyPoint *pts[6] = {&r.osP, &r.oeP, &r.msP, &r.meP, &r.tmpsP, &r.tmpeP};
    for (int i = 0; i < 6; ++i)
        *pts[i] = {d.pts[i][0], d.pts[i][1]};
    r.OriginRF = {d.rects[0][0], d.rects[0][1], d.rects[0][2], d.rects[0][3]};
    r.BoundRF = {d.rects[1][0], d.rects[1][1], d.rects[1][2], d.rects[1][3]};
    for (int i = 0; i < 4; ++i) {
        // The first four of the eight stored corners belong to oRPts and the last four to mRPts.
        r.oRPts[size_t(i)] = {d.rpts[i][0], d.rpts[i][1]};
        r.mRPts[size_t(i)] = {d.rpts[i + 4][0], d.rpts[i + 4][1]};
    }
    r.PenColor = d.PenColor;
    r.PenWidth = d.PenWidth;
    r.Trans = d.Trans;
    r.PrevAngle = d.PrevAngle;
    r.Angle = d.Angle;
    r.ImageName = d.ImageName;
    r.Deleted = d.Deleted;
    r.BGScale = d.BGScale;
    r.VScroll = d.VScroll;
    r.HScroll = d.HScroll;
    r.BGName = d.BGName;
    return r;
}

template <class R>
Bytes EncodeOf(const R &r)
{
    // The buffer starts as 0xCC, so a byte that the encoder skips differs from the expected zero.
    Bytes b(size_t(R::RecordSize), 0xCC);
    recio::EncodeRecord(r, b.data());
    return b;
}

TEST(OldRecords, DrawInfoMatchesTheIndependentWriter)
{
    const fixtures::OldDraw d = SampleDraw();
    const Bytes golden = fixtures::DrawRecord(d);
    ASSERT_EQ(golden.size(), 723u);
    // Decoding and encoding are compared separately, because a mistake shared by both would cancel
    // out in a round trip.
    EXPECT_EQ(recio::DecodeRecord<TDrawInfo>(golden.data()), ExpectedDraw(d));
    EXPECT_EQ(Hex(EncodeOf(ExpectedDraw(d))), Hex(golden));
}

TEST(OldRecords, PtsInfoMatchesTheIndependentWriter)
{
    fixtures::OldPts p;
    p.ParentNum = 77;
    p.MediaPos = -1.0;
    p.MouseAction = makMove;
    // Mantissa and exponent are given directly: the top bits 101 mean 1.01 in binary, and 0x3FFF
    // is the bias, which stands for 2^0.
    p.PressMantissa = 0xA000000000000000ull;  // 1.25
    p.PressSignExp = 0x3FFF;
    p.PenWidth = 3.0f;
    p.oPX = 1;
    p.oPY = 2;
    p.mPX = 3;
    p.mPY = 4;
    p.tmpPX = 5;
    p.tmpPY = -6;
    const Bytes golden = fixtures::PtsRecord(p);
    const TPtsInfo r = recio::DecodeRecord<TPtsInfo>(golden.data());
    EXPECT_EQ(r.ParentNum, 77);
    EXPECT_EQ(r.MediaPos, -1.0);
    EXPECT_EQ(r.MouseAction, makMove);
    EXPECT_EQ(r.Press, 1.25);
    // The 10-byte pressure puts the later fields at 23 and on.
    EXPECT_EQ(r.PenWidth, 3.0f);
    EXPECT_EQ(r.oPX, 1);
    EXPECT_EQ(r.oPY, 2);
    EXPECT_EQ(r.mPX, 3);
    EXPECT_EQ(r.mPY, 4);
    EXPECT_EQ(r.tmpPX, 5);
    EXPECT_EQ(r.tmpPY, -6);
    // Encoding the decoded record must give the same 51 bytes, including the ten of the pressure.
    EXPECT_EQ(Hex(EncodeOf(r)), Hex(golden));
}

TEST(OldRecords, HandCheckedHexRecords)
{
    TPtsInfo p;
    p.ParentNum = 3;
    p.MediaPos = 0.5;
    p.MouseAction = makMove;
    // 0.75 is 1.5 * 2^-1, so the mantissa is 0xC000000000000000 and the exponent 16383 - 1 =
    // 0x3FFE, stored low byte first.
    p.Press = 0.75;
    p.PenWidth = 2.0f;
    p.oPX = 10;
    p.oPY = 20;
    p.mPX = -1;
    EXPECT_EQ(Hex(EncodeOf(p)),
              "03000000"
              "000000000000E03F"
              "02"
              "00000000000000C0FE3F"
              "00000040"
              "0A000000"
              "14000000"
              "FFFFFFFF"
              "00000000"
              "00000000"
              "00000000");

    // Most fields keep their defaults and are expected as zero bytes, so the values set here stand
    // out in the long record.
    TDrawInfo d;
    d.Kind = ntFree;
    d.EventID = 7;
    d.MediaPos = 1.0;
    d.NoteWidth = 1024;
    d.NoteHeight = 768;
    d.isTablet = true;
    d.osP = {1, 2};
    d.BoundRF = {1.0f, 0, 0, 0};
    d.PenColor = 0x0000FF;
    d.PenWidth = 3;
    d.Angle = 90.0f;
    d.ImageName = "a.png";
    d.BGScale = 1.0f;
    d.VScroll = 256;
    d.BGName = "20.bmp";
    // The zero runs are written as end minus start. The first part ends at byte 45 after osP,
    // BoundRF fills 101 to 117, and PenColor starts at 181. Each name field takes 256 bytes: a
    // length byte, the characters and zeros, such as 1 + 5 + 250 for "a.png".
    const Bytes expected = fixtures::Concat({
        FromHex("02 00 00 00000000 07000000 000000000000F03F 00000000 00000000 00040000 00030000"
                "00 01 0100000002000000"),
        Bytes(101 - 45, 0),
        FromHex("0000803F 00000000 00000000 00000000"),
        Bytes(181 - 117, 0),
        FromHex("FF000000 03000000 00 00000000 0000B442 05 612E706E67"),
        Bytes(255 - 5, 0),
        FromHex("00 0000803F 00010000 00000000 06 32302E626D70"),
        Bytes(255 - 6, 0),
    });
    ASSERT_EQ(expected.size(), 723u);
    EXPECT_EQ(Hex(EncodeOf(d)), Hex(expected));
}

TEST(OldRecords, ExtendedFloatConversions)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Ten bytes, little-endian: mantissa with its explicit integer bit, then sign and exponent.
    const std::vector<std::pair<std::string, double>> table = {
        {"0000000000000080FF3F", 1.0},  {"00000000000000A001C0", -5.0},  // -(1.25 * 2^2)
        {"00000000000000000000", 0.0},  {"0000000000000080FF7F", inf},
        {"0000000000000080FFFF", -inf}, {"0000000000000080FE7F", inf},  // beyond the double range
        {"00000000000000800100", 0.0},                                  // below it
    };
    for (const auto &[hex, value] : table) {
        SCOPED_TRACE(hex);
        Bytes b = FromHex(hex);
        EXPECT_EQ(ExtendedToDouble(b.data()), value);
    }
    // NaN cannot stand in the table, since the equality check there would fail for it.
    const Bytes nan = FromHex("00000000000000C0FF7F");
    EXPECT_TRUE(std::isnan(ExtendedToDouble(nan.data())));

    // Every double survives the trip through the extended layout.
    const double values[] = {
        0.75, -2.5, 1e300, -1e-310, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
        -0.0, inf};
    for (double v : values) {
        uint8_t buf[10];
        DoubleToExtended(v, buf);
        EXPECT_EQ(ExtendedToDouble(buf), v) << v;
        // Needed for -0.0, which equals 0.0 in the check before.
        EXPECT_EQ(std::signbit(ExtendedToDouble(buf)), std::signbit(v));
    }
    uint8_t buf[10];
    DoubleToExtended(std::numeric_limits<double>::quiet_NaN(), buf);
    EXPECT_TRUE(std::isnan(ExtendedToDouble(buf)));
}

TEST(OldRecords, MainEventFilesOfWholeAndPartialRecords)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/MainEvt.evt";
    fixtures::OldDraw a = SampleDraw(), b = SampleDraw();
    a.EventID = 1;
    b.EventID = 2;
    // The same file is written without and with one extra byte, 1446 and 1447 bytes, and must hold
    // two records both times.
    for (size_t extra : {size_t(0), size_t(1)}) {
        SCOPED_TRACE(extra);
        Bytes data = fixtures::Concat({fixtures::DrawRecord(a), fixtures::DrawRecord(b), Bytes(extra, 0x55)});
        ASSERT_TRUE(fixtures::WriteFile(path, data));
        TDrawStorage s;
        ASSERT_TRUE(s.LoadRecFromFile(path));
        EXPECT_EQ(s.RecCount(), 2);
        std::vector<int> ids;
        for (int i = 0; i < s.RecCount(); ++i) {
            ids.push_back(s.DrawInfo.EventID);
            s.GoNext();
        }
        EXPECT_EQ(ids, (std::vector<int>{1, 2}));
        s.GoLast();
        // The last record starts at (2 - 1) * 723. Counting back from the end of the longer file
        // would give 1447 - 723 = 724 instead.
        EXPECT_EQ(s.GetPosition(), 723);
    }
}

TEST(OldRecords, PointStreamWritesAndReadsBack)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/Pts.evt";
    TPtsStorage out;
    for (int i = 0; i < 3; ++i) {
        TPtsInfo p;
        p.ParentNum = i;
        // The pressures 0, 0.25 and 0.5 are exact, so they come back equal after the extended
        // float conversion.
        p.Press = 0.25 * i;
        out.SaveRec(p);
    }
    ASSERT_TRUE(out.SaveRecToFile(path));
    // Three records of 51 bytes, with no header or trailer around them.
    EXPECT_EQ(fixtures::ReadFile(path).size(), 153u);
    TPtsStorage in;
    ASSERT_TRUE(in.LoadRecFromFile(path));
    // SetCurrRec only moves, so GoPrev does the reading: it steps from record 3 to record 2, whose
    // ParentNum is 1 because the loop above counted from 0.
    in.SetCurrRec(3);
    in.GoPrev();
    EXPECT_EQ(in.PtsInfo.ParentNum, 1);
    EXPECT_EQ(in.PtsInfo.Press, 0.25);

    // Hostile names and floats decode to plain values.
    fixtures::OldDraw d;
    Bytes rec = fixtures::DrawRecord(d);
    rec[198] = 255;  // a full-length name of whatever bytes follow
    // Offset 11 is MediaPos, after three single bytes and two four-byte ids. Offset 455 below is
    // BGScale, just behind the 256-byte image name and the Deleted byte.
    fixtures::putF64(rec, 11, std::numeric_limits<double>::quiet_NaN());
    fixtures::putF32(rec, 455, 1e30f);
    const TDrawInfo r = recio::DecodeRecord<TDrawInfo>(rec.data());
    EXPECT_EQ(r.ImageName.size(), 255u);
    EXPECT_TRUE(std::isnan(r.MediaPos));
    EXPECT_EQ(r.BGScale, 1e30f);
}

}  // namespace
