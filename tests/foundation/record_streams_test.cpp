/*
 * Checks the six record layouts of a slot, the older master layout, the stream that steps through
 * records and the files that store a slot. An object becomes a packed record through ToRecord,
 * EncodeRecord turns that into bytes, and reading runs the same way back. Streams number records
 * from 1 and keep the position at the start of the held record. The slot lists are shared by the
 * whole process and indexed by slot 0 to 9, so the tests on slot files clear them before and after
 * each test. Expected bytes come from a separate fixture writer or are spelled out by hand.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "foundation/event43.h"
#include "foundation/record_streams.h"
#include "tests/fixtures/record_fixtures.h"

using fixtures::Bytes;
using fixtures::FromHex;
using fixtures::Hex;
namespace fs = std::filesystem;

namespace {

template <class R>
Bytes EncodeOf(const R &r)
{
    Bytes b(size_t(R::RecordSize), 0xCC);  // stale bytes must all be overwritten
    recio::EncodeRecord(r, b.data());
    return b;
}

// The two-byte fields use both halves, such as 0x1234 and 0xBEEF, so a swapped byte order shows.
// HScroll 0xFFFE would turn negative if it were read as a signed 16-bit number.
TEventMaster SampleMaster()
{
    TEventMaster m;
    m.MediaPos = 12.25f;
    m.Kind = ekBrush;
    m.StrData = 0x1234;
    m.EventID = 0xBEEF;
    m.Scale = 1.5f;
    m.VScroll = 300;
    m.HScroll = 0xFFFE;
    m.TouchIndex = 7;
    m.NoteName = "w_230101120000";
    return m;
}

// Points take four bytes per coordinate, so values beyond 16 bits and both 32-bit limits are used.
// The last two numbers of a rectangle take only two unsigned bytes each, which makes 65535 the
// largest value there.
TEventDetail SampleDetail()
{
    TEventDetail d;
    d.EventID = 513;
    d.osP = {-5, 6};
    d.oeP = {70000, -80000};
    d.msP = {9, 10};
    d.meP = {INT32_MIN, INT32_MAX};
    d.OriginRF = {1, -2, 3, 65535};
    d.BoundRF = {-100, 200, 300, 400};
    d.PenColor = 0x00ABCDEF;
    d.PenWidth = -7;
    d.Angle = -33.5f;
    d.Deleted = true;
    d.Transparent = 127;
    d.NoteWidth = 1920;
    d.NoteHeight = 1080;
    d.isTablet = true;
    return d;
}

// 3.75 and 0.625 are exact as floats, so the decoded object can be compared with plain equality.
TFreePenPoints SamplePoint()
{
    TFreePenPoints p;
    p.EventID = 44;
    p.MediaPos = 3.75f;
    p.MouseAction = mobUp;
    p.Press = 0.625f;
    p.oP = {12, -34};
    p.mP = {56, 78};
    return p;
}

// Covers all nine fields, with negative coordinates in msP and a DetailID that differs from
// StrData and TouchIndex.
TModifyEvent SampleModify()
{
    TModifyEvent m;
    m.DetailID = 21;
    m.MediaPos = 99.5f;
    m.Kind = ekEllipse;
    m.BoundRF = {11, 22, 33, 44};
    m.msP = {-1, -2};
    m.meP = {3, 4};
    m.StrData = 5;
    m.Angle = 270.0f;
    m.TouchIndex = 9;
    return m;
}

// EventID 65535 is the largest value that its two bytes can hold.
TErasePoints SampleErase()
{
    TErasePoints p;
    p.EventID = 65535;
    p.MouseAction = mobMove;
    p.MediaPos = -1.0f;
    p.oP = {1000, 2000};
    return p;
}

// EventID and EraseID are neighbours of the same width, so they get different values to reveal a
// swap.
TEventDetailSub SampleSub()
{
    TEventDetailSub s;
    s.EventID = 8;
    s.EraseID = 9;
    s.BoundRF = {7, 6, 5, 4};
    s.Angle = 12.5f;
    s.Size = 30;
    return s;
}

// ---------------------------------------------------------------- golden bytes

// The object's record encodes to the independent writer's bytes, and those
// bytes decode to the same object.
template <class R, class M, class ToObject>
void ExpectGolden(const M &obj, const Bytes &golden, ToObject toObject)
{
    // Comparing hex text makes a failure show the differing bytes. R has to be named by the
    // caller, because it appears in no parameter and cannot be deduced.
    EXPECT_EQ(Hex(EncodeOf(ToRecord(obj))), Hex(golden));
    EXPECT_EQ(toObject(recio::DecodeRecord<R>(golden.data())), obj);
}

TEST(RecordGolden, EveryLayoutMatchesTheIndependentWriter)
{
    const TEventMaster m = SampleMaster();
    // ToMaster is overloaded for the current and the older master record, so its bare name cannot
    // be passed as a template argument; the lambda picks the overload.
    ExpectGolden<TEMInfo>(m, fixtures::EMRecord(m), [](const TEMInfo &r) { return ToMaster(r); });
    const TEventDetail d = SampleDetail();
    ExpectGolden<TEDInfo>(d, fixtures::EDRecord(d), ToDetail);
    const TFreePenPoints p = SamplePoint();
    ExpectGolden<TFreePenInfo>(p, fixtures::FreePtsRecord(p), ToFreePenPoints);
    const TModifyEvent me = SampleModify();
    ExpectGolden<TModifyEventInfo>(me, fixtures::ModifyEventRecord(me), ToModifyEvent);
    const TErasePoints e = SampleErase();
    ExpectGolden<TErasePointsInfo>(e, fixtures::ErasePtsRecord(e), ToErasePoints);
    const TEventDetailSub s = SampleSub();
    ExpectGolden<TEDSubInfo>(s, fixtures::EDSubRecord(s), ToDetailSub);
}

TEST(RecordGolden, OlderMasterLayoutMatchesTheIndependentWriter)
{
    TEventMaster m = SampleMaster();
    m.NoteName = "d_1234567890123";  // 15 characters, fits 17
    // The older record is filled field by field here and only has to convert back into the common
    // object. Both layouts lead to the same TEventMaster, so later code need not know which file a
    // master came from.
    TEMInfo432 r;
    r.MediaPos = m.MediaPos;
    r.Kind = m.Kind;
    r.StrData = m.StrData;
    r.EventID = m.EventID;
    r.Scale = m.Scale;
    r.VScroll = m.VScroll;
    r.HScroll = m.HScroll;
    r.TouchIndex = m.TouchIndex;
    r.NoteName = m.NoteName;
    EXPECT_EQ(Hex(EncodeOf(r)), Hex(fixtures::EM432Record(m)));
    const TEMInfo432 back = recio::DecodeRecord<TEMInfo432>(fixtures::EM432Record(m).data());
    EXPECT_EQ(back, r);
    EXPECT_EQ(ToMaster(back), m);
}

// One record of each layout, checked by hand byte by byte.
TEST(RecordGolden, HandCheckedHexRecords)
{
    // The record is 18 bytes of fixed fields, a length byte and 21 name bytes, 40 in all. The name
    // "w_1" leaves 18 zero bytes after 03 77 5F 31.
    TEventMaster m;
    m.MediaPos = 1.0f;
    m.Kind = ekFree;
    m.StrData = 0xFFFF;
    m.EventID = 2;
    m.Scale = 1.0f;
    m.VScroll = 0x10;
    m.HScroll = 0x20;
    m.TouchIndex = 1;
    m.NoteName = "w_1";
    EXPECT_EQ(Hex(EncodeOf(ToRecord(m))),
              "0000803F"
              "03"
              "FFFF"
              "0200"
              "0000803F"
              "1000"
              "2000"
              "01"
              "03775F31"
              "000000000000000000000000000000000000");

    // The first 18 bytes match the current layout; only the name field is shorter, with 17
    // characters instead of 21, which makes 36 bytes in all.
    TEMInfo432 old;
    old.MediaPos = 1.0f;
    old.Kind = ekFree;
    old.StrData = 0xFFFF;
    old.EventID = 2;
    old.Scale = 1.0f;
    old.VScroll = 0x10;
    old.HScroll = 0x20;
    old.TouchIndex = 1;
    old.NoteName = "ab";
    EXPECT_EQ(Hex(EncodeOf(old)),
              "0000803F"
              "03"
              "FFFF"
              "0200"
              "0000803F"
              "1000"
              "2000"
              "01"
              "026162"
              "000000000000000000000000000000");

    // The record takes 75 bytes. Each rectangle is 12 bytes, two four-byte and two two-byte
    // numbers, so 256 appears as 00010000 while 0xFFFF appears as FFFF.
    TEventDetail d;
    d.EventID = 1;
    d.osP = {1, 2};
    d.oeP = {-1, 3};
    d.msP = {4, 5};
    d.meP = {6, 7};
    d.OriginRF = {8, 9, 10, 11};
    d.BoundRF = {256, 0, 0xFFFF, 1};
    d.PenColor = 0x00112233;
    d.PenWidth = -2;
    d.Angle = 90.0f;
    d.Deleted = true;
    d.Transparent = 127;
    d.NoteWidth = 1024;
    d.NoteHeight = 768;
    d.isTablet = false;
    EXPECT_EQ(Hex(EncodeOf(ToRecord(d))),
              "0100"
              "0100000002000000"
              "FFFFFFFF03000000"
              "0400000005000000"
              "0600000007000000"
              "08000000090000000A000B00"
              "0001000000000000FFFF0100"
              "33221100"
              "FEFF"
              "0000B442"
              "01"
              "7F"
              "0004"
              "0003"
              "00");

    // Here the time stands before the pointer action, unlike in the erase record below, where the
    // action comes first.
    TFreePenPoints p;
    p.EventID = 5;
    p.MediaPos = 2.5f;
    p.MouseAction = mobMove;
    p.Press = 0.5f;
    p.oP = {10, 20};
    p.mP = {-10, 0};
    EXPECT_EQ(Hex(EncodeOf(ToRecord(p))),
              "0500"
              "00002040"
              "02"
              "0000003F"
              "0A00000014000000"
              "F6FFFFFF00000000");

    // MediaPos comes before DetailID in the bytes, although the struct initialisation in the
    // sample above lists them the other way round.
    TModifyEvent me;
    me.MediaPos = -1.0f;
    me.DetailID = 3;
    me.Kind = ekRect;
    me.BoundRF = {1, 2, 3, 4};
    me.msP = {5, 6};
    me.meP = {7, 8};
    me.StrData = 0xFFFF;
    me.Angle = 45.0f;
    me.TouchIndex = 2;
    EXPECT_EQ(Hex(EncodeOf(ToRecord(me))),
              "000080BF"
              "0300"
              "06"
              "010000000200000003000400"
              "0500000006000000"
              "0700000008000000"
              "FFFF"
              "00003442"
              "02");

    // The record takes 15 bytes: 2 for EventID, 1 for the action, 4 for the time and 8 for the
    // point.
    TErasePoints e;
    e.EventID = 7;
    e.MouseAction = mobDown;
    e.MediaPos = 1.5f;
    e.oP = {100, 200};
    EXPECT_EQ(Hex(EncodeOf(ToRecord(e))),
              "0700"
              "01"
              "0000C03F"
              "64000000C8000000");

    // The record takes 22 bytes, with Size as its last two: 20 is 14 00.
    TEventDetailSub s;
    s.EventID = 4;
    s.EraseID = 9;
    s.BoundRF = {-2, 3, 40, 50};
    s.Angle = 180.0f;
    s.Size = 20;
    EXPECT_EQ(Hex(EncodeOf(ToRecord(s))),
              "0400"
              "0900"
              "FEFFFFFF0300000028003200"
              "00003443"
              "1400");
}

TEST(RecordGolden, NoteNameIsCutTo21AndPaddedWithZeros)
{
    TEventMaster m;
    m.NoteName = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
    const Bytes b = EncodeOf(ToRecord(m));
    // Byte 18 is the length, and it must state the cut length 21, not the original 25, or a reader
    // would expect more characters than the field has.
    EXPECT_EQ(b[18], 21);
    EXPECT_EQ(std::string(b.begin() + 19, b.end()), "ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(ToMaster(recio::DecodeRecord<TEMInfo>(b.data())).NoteName, "ABCDEFGHIJKLMNOPQRSTU");

    m.NoteName = "ab";
    const Bytes shortName = EncodeOf(ToRecord(m));
    // The two characters of "ab" take bytes 19 and 20, so the padding runs from 21 to the end of
    // the record.
    for (size_t i = 21; i < 40; ++i)
        EXPECT_EQ(shortName[i], 0) << "offset " << i;
}

// ---------------------------------------------------------------- navigation

// Three masters whose EventID is their record number.
TEMStorage *ThreeRecords()
{
    // The caller owns the returned stream; the tests below put it into a unique_ptr at once.
    auto *s = new TEMStorage;
    for (int i = 1; i <= 3; ++i) {
        TEMInfo r;
        r.EventID = uint16_t(i);
        r.NoteName = "n" + std::to_string(i);
        s->SaveRec(r);
    }
    return s;
}

TEST(RecordStream, SaveRecAppendsAndLeavesThePositionAtTheEnd)
{
    std::unique_ptr<TEMStorage> s(ThreeRecords());
    EXPECT_EQ(s->RecCount(), 3);
    EXPECT_EQ(s->Bytes().size(), 120u);
    // Appending leaves the position behind the last record, at 3 * 40, so a caller has to go to a
    // record before reading one.
    EXPECT_EQ(s->GetPosition(), 120);
    // Record 2 starts at byte 40, and EventID follows the time (4 bytes), the kind (1) and StrData
    // (2), so its low byte is at offset 7.
    EXPECT_EQ(s->Bytes()[40 + 7], 2);  // EventID of record 2
}

TEST(RecordStream, NavigationKeepsPositionAtTheHeldRecord)
{
    std::unique_ptr<TEMStorage> s(ThreeRecords());
    // The position is (CurrRec - 1) * 40 throughout: 0, 40 and 80 for the three records.
    s->GoFirst();
    EXPECT_EQ(s->CurrRec(), 1);
    EXPECT_EQ(s->GetPosition(), 0);
    EXPECT_EQ(s->EMInfo.EventID, 1);

    s->GoPrev();  // at the first record: stays and re-reads it
    EXPECT_EQ(s->CurrRec(), 1);
    EXPECT_EQ(s->EMInfo.EventID, 1);

    s->GoNext();
    EXPECT_EQ(s->GetPosition(), 40);
    EXPECT_EQ(s->EMInfo.NoteName, "n2");
    s->GoNext();
    EXPECT_EQ(s->CurrRec(), 3);
    // A copy is taken because EMInfo is the stream's own buffer, which the next navigation call
    // may overwrite.
    const TEMInfo last = s->EMInfo;
    s->GoNext();  // at the last record: stays, held record unchanged
    EXPECT_EQ(s->CurrRec(), s->RecCount());
    EXPECT_EQ(s->GetPosition(), 80);
    EXPECT_EQ(s->EMInfo, last);

    s->GoPrev();
    EXPECT_EQ(s->EMInfo.EventID, 2);
    s->GoLast();
    EXPECT_EQ(s->GetPosition(), 80);
    EXPECT_EQ(s->EMInfo.EventID, 3);
}

TEST(RecordStream, WalkingRecCountTimesVisitsEveryRecordOnce)
{
    std::unique_ptr<TEMStorage> s(ThreeRecords());
    s->GoFirst();
    std::vector<int> seen;
    // The loop counts records instead of waiting for a change, because GoNext stays on the last
    // record and would show it again.
    for (int i = 0; i < s->RecCount(); ++i) {
        seen.push_back(s->EMInfo.EventID);
        s->GoNext();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(RecordStream, SetCurrRecMovesWithoutReading)
{
    TEMStorage s;
    TEMInfo r;
    r.EventID = 5;
    s.SaveRec(r);  // a 40-byte stream
    s.GoFirst();
    // Numbers below 1 name no record, and here the position stays at 0.
    s.SetCurrRec(0);
    s.SetCurrRec(-4);
    EXPECT_EQ(s.GetPosition(), 0);
    // Record 3 would start at (3 - 1) * 40 = 80, beyond the 40 bytes present. The move is allowed,
    // and only a later read finds nothing there.
    s.SetCurrRec(3);
    EXPECT_EQ(s.GetPosition(), 80);
    EXPECT_EQ(s.CurrRec(), 3);
    EXPECT_EQ(s.EMInfo.EventID, 5);  // not read

    // Past the end the held record reads as zeros and navigation stays put.
    s.GoNext();
    EXPECT_EQ(s.GetPosition(), 80);
    EXPECT_EQ(s.EMInfo, TEMInfo{});
    // The start of this record, 2147483646 * 40, does not fit in 32 bits, yet the number has to
    // come back unchanged.
    s.SetCurrRec(std::numeric_limits<int>::max());
    EXPECT_EQ(s.CurrRec(), std::numeric_limits<int>::max());
    s.GoPrev();
    EXPECT_EQ(s.EMInfo, TEMInfo{});
}

TEST(RecordStream, EmptyStreamReadsZeroRecordsEverywhere)
{
    TEMStorage s;
    // The held record is filled with old values first, so the checks prove that navigation clears
    // it instead of leaving it alone.
    s.EMInfo.EventID = 77;
    s.EMInfo.NoteName = "stale";
    s.GoLast();
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.EMInfo, TEMInfo{});
    s.EMInfo.EventID = 77;
    s.GoFirst();
    EXPECT_EQ(s.EMInfo, TEMInfo{});
    s.GoNext();
    s.GoPrev();
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.RecCount(), 0);
}

TEST(RecordStream, PartialTrailingRecordIsIgnored)
{
    // 95 bytes are two whole records and 15 left over. Those 15 reach past the offset of EventID,
    // so a stream that counted them would find the 99.
    Bytes data(95, 0);
    data[7] = 1;        // EventID of record 1
    data[40 + 7] = 2;   // record 2
    data[80 + 7] = 99;  // inside the 15 trailing bytes
    TEMStorage s;
    s.LoadFromBuffer(data.data(), data.size());
    EXPECT_EQ(s.RecCount(), 2);
    EXPECT_EQ(s.EMInfo.EventID, 1);
    // Going back 40 bytes from the end would land at 55, in the middle of record 2.
    s.GoLast();  // the last whole record, not size - 40
    EXPECT_EQ(s.GetPosition(), 40);
    EXPECT_EQ(s.EMInfo.EventID, 2);
    s.GoNext();
    EXPECT_EQ(s.EMInfo.EventID, 2);
}

TEST(RecordStream, EventClearEmptiesAndZeroesTheCounters)
{
    // Starting with three records, the count and the position are 3 and 120, so the zeros below
    // are the work of EventClear.
    std::unique_ptr<TEMStorage> s(ThreeRecords());
    s->GroupID = 4;
    s->BackUpEventID = 5;
    s->DeletedList.push_back("x");
    s->EventClear();
    EXPECT_EQ(s->RecCount(), 0);
    EXPECT_EQ(s->GetPosition(), 0);
    EXPECT_EQ(s->GroupID, 0);
    EXPECT_EQ(s->BackUpEventID, 0);
}

TEST(RecordStream, FilesRoundTripAndFailuresAreReported)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string path = folder + "/EM_0.dat";
    std::unique_ptr<TEMStorage> s(ThreeRecords());
    ASSERT_TRUE(s->SaveRecToFile(path));
    // The file holds the bare records, the same 120 bytes as the stream in memory.
    EXPECT_EQ(fixtures::ReadFile(path), s->Bytes());
    // After a successful save, no temporary file may remain beside the target.
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    TEMStorage loaded;
    // The position is moved away first, so that 0 after loading shows that loading rewinds.
    loaded.SetCurrRec(3);
    ASSERT_TRUE(loaded.LoadRecFromFile(path));
    EXPECT_EQ(loaded.RecCount(), 3);
    EXPECT_EQ(loaded.GetPosition(), 0);
    EXPECT_EQ(loaded.EMInfo.NoteName, "n1");

    // A missing file or a folder leaves the stream as it was.
    EXPECT_FALSE(loaded.LoadRecFromFile(folder + "/nothing.dat"));
    // A folder can exist under the given path without being readable as a file, so it must be
    // reported like a failure to open.
    EXPECT_FALSE(loaded.LoadRecFromFile(folder));
    EXPECT_EQ(loaded.RecCount(), 3);

    // Writing into a missing folder fails and leaves nothing behind.
    EXPECT_FALSE(s->SaveRecToFile(folder + "/no/such/EM_0.dat"));

    // A smaller stream replaces the file completely.
    TEMStorage one;
    one.SaveRec(TEMInfo{});
    ASSERT_TRUE(one.SaveRecToFile(path));
    // The file held 120 bytes before, so 40 shows that nothing of the longer content is left.
    EXPECT_EQ(fs::file_size(path), 40u);
}

// ---------------------------------------------------------------- slot files

struct SlotFiles : ::testing::Test {
    // The slot lists are global, so records left by another test would otherwise be counted here.
    // Clearing them afterwards does the same for the tests that follow.
    void SetUp() override { ClearSlotLists(); }
    void TearDown() override { ClearSlotLists(); }
    // gtest builds a new fixture object for each test, so every test gets a fresh folder, which is
    // removed together with the object.
    QTemporaryDir dir;
    std::string folder() const { return dir.path().toStdString(); }
    // Uses the same naming function as the code under test; FileNames checks that function against
    // literal names.
    std::string file(TRecordKind k, int slot) const { return folder() + "/" + RecordFileName(k, slot); }
};

TEST_F(SlotFiles, FileNames)
{
    // The slot number is part of the name, which lets the files of all ten slots lie in one
    // folder.
    EXPECT_EQ(RecordFileName(TRecordKind::EM, 0), "EM_0.dat");
    EXPECT_EQ(RecordFileName(TRecordKind::ED, 9), "ED_9.dat");
    EXPECT_EQ(RecordFileName(TRecordKind::FreePts, 3), "FreePts_3.dat");
    EXPECT_EQ(RecordFileName(TRecordKind::ModifyEvent, 0), "ModifyEvent_0.dat");
    EXPECT_EQ(RecordFileName(TRecordKind::ErasePts, 1), "ErasePts_1.dat");
    EXPECT_EQ(RecordFileName(TRecordKind::EDSub, 2), "EDSub_2.dat");
}

TEST_F(SlotFiles, FullSlotRoundTripsThroughTheSixFiles)
{
    const int slot = 3;
    for (int i = 0; i < 3; ++i) {
        TEventMaster m = SampleMaster();
        m.EventID = uint16_t(i);
        m.TouchIndex = slot;
        // The added letter gives each master a name of its own, so records that change places are
        // noticed.
        m.NoteName += char('a' + i);
        EMList[slot].Add(new TEventMaster(m));
        TEventDetail d = SampleDetail();
        d.EventID = uint16_t(i);
        EDList[slot].Add(new TEventDetail(d));
    }
    for (int i = 0; i < 5; ++i) {
        TFreePenPoints p = SamplePoint();
        // Five otherwise equal points differ only in X, which checks that their order is kept.
        p.oP.X = i;
        FreePtsList[slot].Add(new TFreePenPoints(p));
    }
    ModifyEventList[slot].Add(new TModifyEvent(SampleModify()));
    ErasePtsList[slot].Add(new TErasePoints(SampleErase()));
    ErasePtsList[slot].Add(new TErasePoints(SampleErase()));
    // EDSubList stays empty: its file must exist with 0 bytes.
    // Another slot with points but no masters gets no files.
    FreePtsList[4].Add(new TFreePenPoints(SamplePoint()));

    ASSERT_TRUE(WriteSlotFiles(folder(), slot));
    // A slot without masters is still a success; it just writes nothing, which the file count
    // below confirms.
    ASSERT_TRUE(WriteSlotFiles(folder(), 4));

    // Bytes on disk equal the independent writer's.
    Bytes em, ed, fp;
    // The expected file is the records one after another in list order.
    for (const TEventMaster *m : EMList[slot])
        em = fixtures::Concat({em, fixtures::EMRecord(*m)});
    for (const TEventDetail *d : EDList[slot])
        ed = fixtures::Concat({ed, fixtures::EDRecord(*d)});
    for (const TFreePenPoints *p : FreePtsList[slot])
        fp = fixtures::Concat({fp, fixtures::FreePtsRecord(*p)});
    EXPECT_EQ(fixtures::ReadFile(file(TRecordKind::EM, slot)), em);
    EXPECT_EQ(fixtures::ReadFile(file(TRecordKind::ED, slot)), ed);
    EXPECT_EQ(fixtures::ReadFile(file(TRecordKind::FreePts, slot)), fp);
    EXPECT_EQ(fixtures::ReadFile(file(TRecordKind::ModifyEvent, slot)), fixtures::ModifyEventRecord(SampleModify()));
    // Two erase points of 15 bytes each.
    EXPECT_EQ(fs::file_size(file(TRecordKind::ErasePts, slot)), 30u);
    EXPECT_TRUE(fs::exists(file(TRecordKind::EDSub, slot)));
    EXPECT_EQ(fs::file_size(file(TRecordKind::EDSub, slot)), 0u);
    EXPECT_FALSE(fs::exists(file(TRecordKind::FreePts, 4)));
    // Exactly six entries means one file per kind for slot 3, none for slot 4 and no temporary
    // files left over.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 6);

    // Read back into fresh lists: every field is what was written.
    std::vector<TEventMaster> ms;
    std::vector<TEventDetail> ds;
    std::vector<TFreePenPoints> ps;
    // The objects are copied by value because ClearSlotLists empties the lists before the
    // comparison.
    for (auto *m : EMList[slot])
        ms.push_back(*m);
    for (auto *d : EDList[slot])
        ds.push_back(*d);
    for (auto *p : FreePtsList[slot])
        ps.push_back(*p);
    ClearSlotLists();
    // Reading adds to the lists that match the slot number, so the same index is used again.
    ASSERT_TRUE(ReadSlotFiles(folder(), slot));
    ASSERT_EQ(EMList[slot].Count(), 3);
    ASSERT_EQ(EDList[slot].Count(), 3);
    ASSERT_EQ(FreePtsList[slot].Count(), 5);
    ASSERT_EQ(ModifyEventList[slot].Count(), 1);
    ASSERT_EQ(ErasePtsList[slot].Count(), 2);
    EXPECT_EQ(EDSubList[slot].Count(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(*EMList[slot][i], ms[size_t(i)]);
        EXPECT_EQ(*EDList[slot][i], ds[size_t(i)]);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(*FreePtsList[slot][i], ps[size_t(i)]);
    EXPECT_EQ(*ModifyEventList[slot][0], SampleModify());
    EXPECT_EQ(*ErasePtsList[slot][1], SampleErase());
    // The other slots stay empty: missing files are empty lists.
    ASSERT_TRUE(ReadSlotFiles(folder(), 5));
    EXPECT_TRUE(EMList[5].IsEmpty());
}

TEST_F(SlotFiles, OlderMasterFilesReadWithTheirOwnLayout)
{
    TEventMaster m = SampleMaster();
    m.NoteName = "w_2012";
    TEventMaster m2 = m;
    m2.EventID = 1;
    // Two older records make 72 bytes. Read with the 40-byte layout they would count as one whole
    // record and 32 left over.
    ASSERT_TRUE(fixtures::WriteFile(file(TRecordKind::EM, 0),
                                    fixtures::Concat({fixtures::EM432Record(m), fixtures::EM432Record(m2)})));
    // The last argument selects the older master layout; the file name is the same for both, so
    // the caller has to know which one applies.
    ASSERT_TRUE(ReadSlotRecordFile(TRecordKind::EM, folder(), 0, true));
    ASSERT_EQ(EMList[0].Count(), 2);
    EXPECT_EQ(*EMList[0][0], m);  // TouchIndex 7 kept as stored
    EXPECT_EQ(EMList[0][1]->EventID, 1);
}

// Readers take the stored fields as they are: a master filed under slot 2
// that names slot 5 or 200, and snapshots naming slots 10 and 255, come back
// unchanged and are written again byte for byte. Lookups by an index outside
// 0..9 find nothing.
TEST_F(SlotFiles, StoredSlotBytesSurviveAReadAndWriteUnchanged)
{
    const int slot = 2;
    // Holds the expected content of each file, indexed by the numeric value of its record kind,
    // which therefore has to run from 0 to RecordKindCount - 1.
    std::vector<Bytes> files(RecordKindCount);
    auto add = [&](TRecordKind k, const Bytes &rec) { files[size_t(k)] = fixtures::Concat({files[size_t(k)], rec}); };
    // 2 is the slot the file belongs to, 5 is a valid slot without details, and 200 is outside the
    // range of slots.
    for (uint8_t touch : {uint8_t(2), uint8_t(5), uint8_t(200)}) {
        TEventMaster m = SampleMaster();
        m.EventID = 0;  // every master names detail 0
        m.TouchIndex = touch;
        add(TRecordKind::EM, fixtures::EMRecord(m));
    }
    TEventDetail d = SampleDetail();
    d.EventID = 0;
    add(TRecordKind::ED, fixtures::EDRecord(d));
    // 10 is the first number beyond the last slot, and 255 is the largest value the byte can hold.
    for (uint8_t touch : {uint8_t(2), uint8_t(10), uint8_t(255)}) {
        TModifyEvent me = SampleModify();
        me.DetailID = 0;
        me.TouchIndex = touch;
        add(TRecordKind::ModifyEvent, fixtures::ModifyEventRecord(me));
    }
    // The other three kinds get one record each, so that every one of the six files is read and
    // written again.
    add(TRecordKind::FreePts, fixtures::FreePtsRecord(SamplePoint()));
    add(TRecordKind::ErasePts, fixtures::ErasePtsRecord(SampleErase()));
    add(TRecordKind::EDSub, fixtures::EDSubRecord(SampleSub()));
    for (int k = 0; k < RecordKindCount; ++k)
        ASSERT_TRUE(fixtures::WriteFile(file(TRecordKind(k), slot), files[size_t(k)]));

    ASSERT_TRUE(ReadSlotFiles(folder(), slot));
    ASSERT_EQ(EMList[slot].Count(), 3);
    ASSERT_EQ(ModifyEventList[slot].Count(), 3);
    const std::vector<int> masters{EMList[slot][0]->TouchIndex, EMList[slot][1]->TouchIndex,
                                   EMList[slot][2]->TouchIndex};
    const std::vector<int> snapshots{ModifyEventList[slot][0]->TouchIndex, ModifyEventList[slot][1]->TouchIndex,
                                     ModifyEventList[slot][2]->TouchIndex};
    EXPECT_EQ(masters, (std::vector<int>{2, 5, 200}));
    EXPECT_EQ(snapshots, (std::vector<int>{2, 10, 255}));

    // The stored slot decides where the detail is looked up; out of range finds nothing.
    EXPECT_EQ(FindEventDetail(EMList[slot][0]), EDList[slot][0]);
    EXPECT_EQ(FindEventDetail(EMList[slot][1]), nullptr);  // slot 5 holds no details
    EXPECT_EQ(FindEventDetail(EMList[slot][2]), nullptr);
    // DetailID 0 is the EventID of the single detail in slot 2, so only the snapshot that names
    // slot 2 can find it.
    EXPECT_EQ(FindModifiedDetail(ModifyEventList[slot][0]), EDList[slot][0]);
    EXPECT_EQ(FindModifiedDetail(ModifyEventList[slot][1]), nullptr);
    EXPECT_EQ(FindModifiedDetail(ModifyEventList[slot][2]), nullptr);
    // A master whose slot is out of range has no detail, and so it is not selected.
    AddToSelection(800, 600, EMList[slot][2]);
    EXPECT_TRUE(SelEMList.IsEmpty());

    // Saved again, the project keeps the records it was given.
    QTemporaryDir again;
    ASSERT_TRUE(WriteSlotFiles(again.path().toStdString(), slot));
    for (int k = 0; k < RecordKindCount; ++k) {
        SCOPED_TRACE(RecordFileName(TRecordKind(k), slot));
        EXPECT_EQ(Hex(fixtures::ReadFile(again.path().toStdString() + "/" + RecordFileName(TRecordKind(k), slot))),
                  Hex(files[size_t(k)]));
    }
}

TEST_F(SlotFiles, ZeroByteAnd95ByteFiles)
{
    // An existing file with 0 bytes is an ordinary empty list, not an error.
    ASSERT_TRUE(fixtures::WriteFile(file(TRecordKind::EM, 0), {}));
    ASSERT_TRUE(ReadSlotRecordFile(TRecordKind::EM, folder(), 0));
    EXPECT_TRUE(EMList[0].IsEmpty());

    TEventMaster a = SampleMaster(), b = SampleMaster();
    a.EventID = 0;
    b.EventID = 1;
    // Two 40-byte masters and 15 further bytes make 95; only the two whole records may reach the
    // list.
    Bytes data = fixtures::Concat({fixtures::EMRecord(a), fixtures::EMRecord(b), Bytes(15, 0xAB)});
    ASSERT_EQ(data.size(), 95u);
    ASSERT_TRUE(fixtures::WriteFile(file(TRecordKind::EM, 1), data));
    ASSERT_TRUE(ReadSlotRecordFile(TRecordKind::EM, folder(), 1));
    ASSERT_EQ(EMList[1].Count(), 2);
    EXPECT_EQ(EMList[1][1]->EventID, 1);
}

// ---------------------------------------------------------------- hostile input

struct HostileCase {
    const char *name;
    // Decides the file name as well as the reader, so the bytes must be written in this kind's
    // layout.
    TRecordKind kind;
    int slot;
    std::function<Bytes()> bytes;  // nullptr: no file is written
    // The result expected from the reader. Odd field values and cut records still count as
    // success; only slots outside 0 to 9 fail in this table.
    bool expectOk;
    // Runs right after the read and looks at the global lists, which hold this case's records
    // only.
    std::function<void()> check;
};

TEST_F(SlotFiles, HostileInputTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<HostileCase> cases = {
        {"truncated master", TRecordKind::EM, 0, [] { return Bytes(39, 0x41); }, true,
         [] { EXPECT_TRUE(EMList[0].IsEmpty()); }},
        {"name length 255 in a 21-byte field", TRecordKind::EM, 0,
         [] {
             // The whole name field is filled with the letters a to u, so the test can tell where
             // reading stops.
             Bytes b = fixtures::EMRecord(TEventMaster{});
             for (size_t i = 19; i < 40; ++i)
                 b[i] = uint8_t('a' + (i - 19));
             // Byte 18 is the length. It claims 255 characters, and the reader must stop at the 21
             // that the field holds.
             b[18] = 255;
             return b;
         },
         true,
         [] {
             ASSERT_EQ(EMList[0].Count(), 1);
             EXPECT_EQ(EMList[0][0]->NoteName, "abcdefghijklmnopqrstu");
         }},
        {"NaN and 1e30 floats are kept as values", TRecordKind::EM, 0,
         [nan] {
             TEventMaster m;
             // The record layer passes such numbers on unchanged, so code that calculates with
             // them has to expect NaN and very large values.
             m.MediaPos = nan;
             m.Scale = 1e30f;
             return fixtures::EMRecord(m);
         },
         true,
         [] {
             ASSERT_EQ(EMList[0].Count(), 1);
             EXPECT_TRUE(std::isnan(EMList[0][0]->MediaPos));
             EXPECT_EQ(EMList[0][0]->Scale, 1e30f);
         }},
        {"master slot byte out of range is kept and finds no detail", TRecordKind::EM, 2,
         [] {
             TEventMaster m;
             // The number is kept so that saving gives the same byte again; the range is checked
             // when the detail is looked up.
             m.TouchIndex = 200;
             return fixtures::EMRecord(m);
         },
         true,
         [] {
             ASSERT_EQ(EMList[2].Count(), 1);
             EXPECT_EQ(EMList[2][0]->TouchIndex, 200);
             EXPECT_EQ(FindEventDetail(EMList[2][0]), nullptr);
         }},
        {"unknown kind and pointer action become none", TRecordKind::FreePts, 0,
         [] {
             Bytes b = fixtures::FreePtsRecord(TFreePenPoints{});
             // Byte 6 is the pointer action, after EventID (2 bytes) and the time (4). 9 matches
             // no known action and reads as mobNone.
             b[6] = 9;
             return b;
         },
         true,
         [] {
             ASSERT_EQ(FreePtsList[0].Count(), 1);
             EXPECT_EQ(FreePtsList[0][0]->MouseAction, mobNone);
         }},
        {"unknown master kind", TRecordKind::EM, 0,
         [] {
             Bytes b = fixtures::EMRecord(TEventMaster{});
             // Byte 4 is the kind, directly after the four-byte time.
             b[4] = 200;
             return b;
         },
         true, [] { EXPECT_EQ(EMList[0][0]->Kind, ekNone); }},
        {"boolean byte 2 reads as true", TRecordKind::ED, 0,
         [] {
             Bytes b = fixtures::EDRecord(TEventDetail{});
             // Bytes 68 and 74 are Deleted and isTablet. Any value other than 0 counts as true,
             // not just 1.
             b[68] = 2;
             b[74] = 0xFF;
             return b;
         },
         true,
         [] {
             EXPECT_TRUE(EDList[0][0]->Deleted);
             EXPECT_TRUE(EDList[0][0]->isTablet);
         }},
        {"snapshots naming slots beyond 9 are kept and find no detail", TRecordKind::ModifyEvent, 0,
         [] {
             TModifyEvent a, b, c;
             // 9 is the last valid slot and 10 the first invalid one, so the three snapshots cover
             // both sides of the limit.
             a.TouchIndex = 9;
             b.TouchIndex = 10;
             c.TouchIndex = 255;
             return fixtures::Concat(
                 {fixtures::ModifyEventRecord(a), fixtures::ModifyEventRecord(b), fixtures::ModifyEventRecord(c)});
         },
         true,
         [] {
             ASSERT_EQ(ModifyEventList[0].Count(), 3);
             EXPECT_EQ(ModifyEventList[0][0]->TouchIndex, 9);
             EXPECT_EQ(ModifyEventList[0][1]->TouchIndex, 10);
             EXPECT_EQ(ModifyEventList[0][2]->TouchIndex, 255);
             EXPECT_EQ(FindModifiedDetail(ModifyEventList[0][2]), nullptr);
         }},
        {"missing file", TRecordKind::ED, 0, nullptr, true, [] { EXPECT_TRUE(EDList[0].IsEmpty()); }},
        {"slot -1", TRecordKind::EM, -1, nullptr, false, [] {}},
        {"slot 10", TRecordKind::EM, 10, nullptr, false, [] {}},
    };
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Reading appends to the lists, so each case has to start with empty ones.
        ClearSlotLists();
        // The folder is shared by all cases; a file left by an earlier case would otherwise be
        // read in the "missing file" case.
        for (const auto &entry : fs::directory_iterator(folder()))
            fs::remove_all(entry.path());
        // An empty std::function converts to false, which is how a case asks for no file.
        if (c.bytes) {
            ASSERT_TRUE(fixtures::WriteFile(file(c.kind, c.slot), c.bytes()));
        }
        EXPECT_EQ(ReadSlotRecordFile(c.kind, folder(), c.slot), c.expectOk);
        c.check();
    }
    // Writing has the same limits as reading: slots 0 to 9 are accepted, the numbers on either
    // side are refused.
    EXPECT_FALSE(WriteSlotFiles(folder(), 10));
    EXPECT_FALSE(WriteSlotFiles(folder(), -1));
}

TEST_F(SlotFiles, UnreadableAndOversizedFilesAddNothing)
{
    // Something exists under the file's name but cannot be read as a file. That is a failure,
    // while a missing file counts as an empty list.
    fs::create_directory(file(TRecordKind::EM, 0));  // a folder where the file should be
    EXPECT_FALSE(ReadSlotRecordFile(TRecordKind::EM, folder(), 0));
    EXPECT_TRUE(EMList[0].IsEmpty());

    // A sparse file beyond the size limit is refused without being read.
    const std::string big = file(TRecordKind::FreePts, 0);
    ASSERT_TRUE(fixtures::WriteFile(big, {}));
    // The size is the limit plus 27 bytes, one point record. Resizing needs no data to be written,
    // so the test stays quick.
    fs::resize_file(big, uintmax_t(MaxRecordFileSize) + 27);
    EXPECT_FALSE(ReadSlotRecordFile(TRecordKind::FreePts, folder(), 0));
    EXPECT_TRUE(FreePtsList[0].IsEmpty());
    // With the large file gone, the folder in place of the master file is the only obstacle left
    // for the next check.
    fs::remove(big);

    // The other five files of the slot are still read.
    TEventDetail d;
    d.EventID = 3;
    ASSERT_TRUE(fixtures::WriteFile(file(TRecordKind::ED, 0), fixtures::EDRecord(d)));
    // The result is false because of the master file, yet the detail record arrives; a false
    // result therefore does not mean that the lists are empty.
    EXPECT_FALSE(ReadSlotFiles(folder(), 0));
    ASSERT_EQ(EDList[0].Count(), 1);
    EXPECT_EQ(EDList[0][0]->EventID, 3);
}

TEST_F(SlotFiles, FullSlotRefusesMoreMasters)
{
    // One place is left free, so the first of the two masters in the file still fits and the
    // second does not.
    for (int i = 0; i < MaxEventsPerSlot - 1; ++i)
        EMList[6].Add(new TEventMaster);
    TEventMaster a;
    // This number marks the masters that come from the file.
    a.EventID = 65535;
    ASSERT_TRUE(fixtures::WriteFile(file(TRecordKind::EM, 6),
                                    fixtures::Concat({fixtures::EMRecord(a), fixtures::EMRecord(a)})));
    // The reader reports failure once a record does not fit, but keeps those added before it.
    EXPECT_FALSE(ReadSlotRecordFile(TRecordKind::EM, folder(), 6));
    EXPECT_EQ(EMList[6].Count(), MaxEventsPerSlot);
    // The last entry is the first master of the file, so the list was filled up to its limit
    // rather than left one short.
    EXPECT_EQ(EMList[6].Last()->EventID, 65535);
    EXPECT_FALSE(SlotHasRoom(6));
}

}  // namespace
