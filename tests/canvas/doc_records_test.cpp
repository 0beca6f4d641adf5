// The drawing of a document on disk: record files and XML twins as written,
// what the readers make of them (hostile files too), the page name lists, and
// the rescaling of loaded geometry to another board size.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "canvas/doc_records.h"
#include "foundation/event43.h"
#include "foundation/record_streams.h"
#include "tests/fixtures/record_fixtures.h"

namespace ds = scrivo::docstore;

namespace {

// Fills the global lists of the drawing model, one set per slot, then writes them to a temporary
// folder, reads them back and compares. Master, Detail and Pt build records whose fields mostly
// differ, so that swapped fields show up, and FillSlot spreads them over the lists of one slot.
// Other tests feed the readers files made by the fixtures or by hand, to check them apart from the
// writers. The last two rescale the lists in memory without touching the disk. The lists are
// shared by all tests, so the fixture resets them before and after each one.
TEventMaster Master(TEventKind kind, uint16_t id, uint8_t touch, const char *note = "d_230101120000")
{
    TEventMaster m;
    // Differs for each id, and halves are exact in a float, so comparing for equality is fair.
    m.MediaPos = 1.5f + float(id);
    m.Kind = kind;
    // Only images point at an entry of the string data. NoStrData appears in the XML twin as
    // 65535.
    m.StrData = kind == ekImage ? 0 : NoStrData;
    m.EventID = id;
    m.Scale = 2.0f;
    m.VScroll = 30;
    m.HScroll = 40;
    m.TouchIndex = touch;
    m.NoteName = note;
    return m;
}

TEventDetail Detail(uint16_t id, uint16_t noteW, uint16_t noteH)
{
    TEventDetail d;
    d.EventID = id;
    d.osP = {100, 200};
    d.oeP = {300, 400};
    // The m points lie 10 away from the o points, so a mix-up of the two pairs is noticed.
    d.msP = {110, 210};
    d.meP = {310, 410};
    d.OriginRF = {100, 200, 200, 200};
    // OriginRF widened by the pen width of 4 on each side: 100 - 4 = 96 and 200 + 2 * 4 = 208.
    d.BoundRF = {96, 196, 208, 208};
    d.PenColor = 0x0000FF;
    d.PenWidth = 4;
    d.Angle = 12.5f;
    d.Transparent = 127;
    d.NoteWidth = noteW;
    d.NoteHeight = noteH;
    d.isTablet = true;
    return d;
}

TFreePenPoints Pt(uint16_t id, int x, int y)
{
    TFreePenPoints p;
    p.EventID = id;
    p.MediaPos = 2.25f;
    p.MouseAction = mobMove;
    p.Press = 0.5f;
    p.oP = {x, y};
    // One off from oP, for the same reason as in Detail.
    p.mP = {x + 1, y + 1};
    return p;
}

// Slot `slot` gets a stroke with two points and a line, plus one entry in each
// of the other lists.
void FillSlot(int slot)
{
    // TouchIndex has to name an existing slot, because the readers skip masters and modifications
    // whose index is out of range.
    const auto s = uint8_t(slot);
    EMList[slot].Add(new TEventMaster(Master(ekFree, 0, s)));
    EMList[slot].Add(new TEventMaster(Master(ekLine, 1, s, "w_230101120001")));
    EDList[slot].Add(new TEventDetail(Detail(0, 1024, 768)));
    EDList[slot].Add(new TEventDetail(Detail(1, 1024, 768)));
    // Both points carry event 0, the stroke; the line, event 1, has none.
    FreePtsList[slot].Add(new TFreePenPoints(Pt(0, 10, 20)));
    FreePtsList[slot].Add(new TFreePenPoints(Pt(0, 11, 21)));
    ModifyEventList[slot].Add(new TModifyEvent{1, 3.5f, ekMove, {1, 2, 3, 4}, {5, 6}, {7, 8}, NoStrData, 9.5f, s});
    ErasePtsList[slot].Add(new TErasePoints{0, mobDown, 4.5f, {12, 13}});
    EDSubList[slot].Add(new TEventDetailSub{0, 1, {20, 30, 40, 50}, 0.25f, 6});
}

QStringList FilesIn(const QString &dir)
{
    // Sorted by name and without folders, so the result can be compared with a sorted list.
    QStringList l = QDir(dir).entryList(QDir::Files, QDir::Name);
    return l;
}

bool WriteAll(const QString &dir, QString &error)
{
    // Goes through every slot, the empty ones too, and stops at the first failure with error
    // describing it. The document path need not exist: only its last part reaches the disk, as an
    // attribute of the master twin.
    for (int slot = 0; slot < SlotCount; ++slot)
        if (!ds::WriteSlotRecords(dir, slot, QStringLiteral("/somewhere/lesson one.vpj"), error))
            return false;
    return true;
}

// Gives each test an empty model and a folder of its own, which QTemporaryDir removes afterwards.
class DocRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModelGlobals.Reset();
        ASSERT_TRUE(tmp.isValid());
        // Ends in a slash, because the tests append file names directly.
        dir = tmp.path() + u'/';
    }
    void TearDown() override { ModelGlobals.Reset(); }
    QTemporaryDir tmp;
    QString dir;
};

}  // namespace

TEST_F(DocRecords, SlotZeroOnlyDocumentGivesExactlyTheTenFilesOfSlotZero)
{
    FillSlot(0);
    // Lists of a slot without masters write nothing.
    FreePtsList[4].Add(new TFreePenPoints(Pt(0, 1, 1)));
    // Slots 4 and 7 have entries but no master, and masters alone decide whether a slot is
    // written.
    ModifyEventList[7].Add(new TModifyEvent{});
    QString error;
    ASSERT_TRUE(WriteAll(dir, error)) << error.toStdString();
    QStringList expected{"EM_0.dat",      "EM_0.xml",          "ED_0.dat",       "ED_0.xml",    "FreePts_0.dat",
                         "FreePts_0.xml", "ModifyEvent_0.dat", "ErasePts_0.dat", "EDSub_0.dat", "EDSub_0.xml"};
    // The list above is in order of record kind, while FilesIn returns names in order.
    expected.sort();
    EXPECT_EQ(FilesIn(dir), expected);
    // The sizes fix the record lengths on disk: 40 bytes for a master and 75 for a detail, without
    // any header.
    EXPECT_EQ(QFileInfo(dir + "EM_0.dat").size(), 2 * 40);
    EXPECT_EQ(QFileInfo(dir + "ED_0.dat").size(), 2 * 75);
}

TEST_F(DocRecords, EmptyDocumentWritesNoFiles)
{
    QString error;
    ASSERT_TRUE(WriteAll(dir, error));
    EXPECT_TRUE(FilesIn(dir).isEmpty());
}

TEST_F(DocRecords, MastersWithEmptyOtherListsGiveEmptyFiles)
{
    // A single master is enough to have all files of its slot written, the others with zero
    // length.
    EMList[2].Add(new TEventMaster(Master(ekNoteChange, 0, 2)));
    QString error;
    ASSERT_TRUE(WriteAll(dir, error));
    for (const char *name : {"ModifyEvent_2.dat", "ErasePts_2.dat", "FreePts_2.dat", "EDSub_2.dat", "ED_2.dat"}) {
        const QFileInfo fi(dir + name);
        EXPECT_TRUE(fi.exists()) << name;
        EXPECT_EQ(fi.size(), 0) << name;
    }
    EXPECT_EQ(QFileInfo(dir + "EM_2.dat").size(), 40);
}

TEST_F(DocRecords, UnwritableFolderIsReportedWithTheFileName)
{
    FillSlot(0);
    QString error;
    // The folder does not exist, so the file cannot be opened.
    EXPECT_FALSE(ds::WriteEventMasters(dir + "missing/", 0, "x.vpj", error));
    EXPECT_TRUE(error.contains("EM_0.dat")) << error.toStdString();
    // Emptied so that the last check is about the second call only.
    error.clear();
    // Slots run from 0 to 9, so 10 is the first number that must be refused.
    EXPECT_FALSE(ds::WriteEventDetails(dir, 10, error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// What a test needs to know of one XML twin. Attributes are kept for the root and the first child
// only; later children leave just their names.
struct TTwinShape {
    QString Root;
    // Names first, then all the values, in one list. For the master twin that gives ClassName,
    // makedate, the file name and the date.
    QStringList RootAttrs;
    QStringList Children;  // element names of the children
    QStringList ChildAttrs;
    QStringList FirstValues;
    QString Encoding;
};

// Walks through the XML and collects its shape in document order, so that the order of attributes
// is checked too. A file that cannot be opened or parsed gives an empty shape, which matches no
// expected one.
TTwinShape ReadTwin(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader r(&f);
    TTwinShape s;
    // The root element is at depth 1. Anything deeper is listed as a child, so unexpected nesting
    // shows as an extra name.
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartDocument())
            s.Encoding = r.documentEncoding().toString();
        // Counted down before the start elements are filtered out, since an end element never gets
        // past the check below.
        if (r.isEndElement())
            --depth;
        if (!r.isStartElement())
            continue;
        ++depth;
        QStringList names, values;
        for (const auto &a : r.attributes()) {
            names << a.name().toString();
            values << a.value().toString();
        }
        if (depth == 1) {
            s.Root = r.name().toString();
            s.RootAttrs = values.isEmpty() ? names : names + values;
        } else if (s.Children.isEmpty()) {
            // Only the first child gets here, because the list of children is still empty.
            s.Children << r.name().toString();
            s.ChildAttrs = names;
            s.FirstValues = values;
        } else {
            s.Children << r.name().toString();
        }
    }
    // An error anywhere, even after good elements, discards all that was collected.
    return r.hasError() ? TTwinShape{} : s;
}

}  // namespace

TEST_F(DocRecords, XmlTwinsHaveTheExactElementAndAttributeNamesInOrder)
{
    // Without a master the slot would write no files, whatever its other lists hold.
    EMList[3].Add(new TEventMaster(Master(ekLine, 0, 3)));
    EDList[3].Add(new TEventDetail(Detail(0, 1024, 768)));
    FreePtsList[3].Add(new TFreePenPoints(Pt(0, 10, 20)));
    EDSubList[3].Add(new TEventDetailSub{0, 1, {20, 30, 40, 50}, 0.25f, 6});
    QString error;
    ASSERT_TRUE(WriteAll(dir, error)) << error.toStdString();

    // The master twin stores the day of writing, so the expected value cannot be a constant.
    const QString today = QDate::currentDate().toString("yyyy/MM/dd");
    struct Case {
        const char *file;
        // The expected shapes pin the odd spellings as well: SCale with a capital C, and
        // EventDetail_3 as the root of the point file, the same as in the detail file. Readers of
        // these files depend on the exact names.
        TTwinShape want;
    };
    // clang-format off
    const Case cases[] = {
        {"EM_3.xml", {"EventMaster_3", {"ClassName", "makedate", "lesson one.vpj", today}, {"EMInfo_3"},
            {"Kind", "MediaPos", "StrData", "EventID", "SCale", "VScroll", "HScroll", "NoteName", "TouchIndex"},
            {"5", "1.5", "65535", "0", "2", "30", "40", "d_230101120000", "3"}, "UTF-8"}},
        {"ED_3.xml", {"EventDetail_3", {}, {"EDInfo_3"},
            {"EventID", "osP.X", "osP.Y", "msP.X", "msP.Y", "OriginRF.X", "OriginRF.Y", "OriginRF.Width",
             "OriginRF.Height", "BoundRF.X", "BoundRF.Y", "BoundRF.Width", "BoundRF.Height", "PenColor", "PenWidth",
             "Angle", "Deleted", "Transparent", "NoteWidth", "NoteHeight", "isTablet"},
            {"0", "100", "200", "110", "210", "100", "200", "200", "200", "96", "196", "208", "208", "255", "4",
             "12.5", "false", "127", "1024", "768", "true"}, "UTF-8"}},
        {"FreePts_3.xml", {"EventDetail_3", {}, {"FreePenInfo_3"},
            {"EventID", "MediaPos", "MouseAction", "Press", "oP.X", "oP.Y", "mP.X", "mP.Y"},
            {"0", "2.25", "2", "0.5", "10", "20", "11", "21"}, "UTF-8"}},
        {"EDSub_3.xml", {"EventDetailSub_3", {}, {"EDSubInfo_3"},
            {"EventID", "EraseID", "BoundRF.X", "BoundRF.Y", "BoundRF.Width", "BoundRF.Height", "Angle", "Size"},
            {"0", "1", "20", "30", "40", "50", "0.25", "6"}, "UTF-8"}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const TTwinShape got = ReadTwin(dir + c.file);
        EXPECT_EQ(got.Encoding, c.want.Encoding);
        EXPECT_EQ(got.Root, c.want.Root);
        EXPECT_EQ(got.RootAttrs, c.want.RootAttrs);
        EXPECT_EQ(got.Children, c.want.Children);
        EXPECT_EQ(got.ChildAttrs, c.want.ChildAttrs);
        EXPECT_EQ(got.FirstValues, c.want.FirstValues);
    }
}

TEST_F(DocRecords, WriteThenReadGivesTheSameModelButGroupAndRotatedCorners)
{
    // Two slots that are not neighbours, so an entry that lands in the wrong slot is noticed.
    FillSlot(0);
    FillSlot(6);
    EMList[6][0]->Group[0] = 7;                 // not stored
    EDList[6][1]->mRPts[2] = {5.5f, 6.5f};      // not stored
    // A hex escape ends at the first character that is no hex digit, here t and the underscore. A
    // letter from a to f in their place would become part of the escape.
    EMList[0][1]->NoteName = "\xE9t\xE9_page";  // one byte a character, kept as is
    QString error;
    ASSERT_TRUE(WriteAll(dir, error)) << error.toStdString();

    // Held by value, because the reset below empties the lists these objects come from.
    std::vector<TEventMaster> masters;
    std::vector<TEventDetail> details;
    for (int slot : {0, 6}) {
        for (const TEventMaster *m : EMList[slot]) {
            masters.push_back(*m);
            // Blanked in the expected copy, since the file has no place for it. The corners of the
            // details are treated alike below.
            masters.back().Group = {};
        }
        for (const TEventDetail *d : EDList[slot]) {
            details.push_back(*d);
            details.back().mRPts = {};
        }
    }
    // Copies one entry of each remaining list, plus the number of points, so that a lost or
    // doubled point is found.
    const auto others = [](int slot) {
        return std::tuple{*FreePtsList[slot][1], *ModifyEventList[slot][0], *ErasePtsList[slot][0], *EDSubList[slot][0],
                          FreePtsList[slot].Count()};
    };
    const auto others0 = others(0), others6 = others(6);
    // From here on the model can hold only what comes from the disk.
    ModelGlobals.Reset();

    ASSERT_TRUE(ds::ReadAllRecords(dir, false, error)) << error.toStdString();
    std::vector<TEventMaster> readMasters;
    std::vector<TEventDetail> readDetails;
    for (int slot : {0, 6}) {
        for (const TEventMaster *m : EMList[slot])
            readMasters.push_back(*m);
        for (const TEventDetail *d : EDList[slot])
            readDetails.push_back(*d);
    }
    EXPECT_EQ(readMasters, masters);
    EXPECT_EQ(readDetails, details);
    EXPECT_EQ(others(0), others0);
    EXPECT_EQ(others(6), others6);
    // The slots without files must stay empty.
    for (int slot : {1, 2, 3, 4, 5, 7, 8, 9})
        EXPECT_TRUE(EMList[slot].IsEmpty() && FreePtsList[slot].IsEmpty());
}

TEST_F(DocRecords, FixtureFilesOfBothMasterLayoutsRead)
{
    // 17 characters, which just fit the shorter name field as well.
    const TEventMaster a = Master(ekRect, 0, 2, "d_171231235959999");
    const TEventMaster b = Master(ekImage, 1, 2, "w_0123456789abcdefg");  // 19 characters
    struct Case {
        fixtures::Bytes (*record)(const TEventMaster &);
        bool masters432;
        const char *name;
        // Longest name the layout can hold. The record that is 4 bytes shorter also has 4
        // characters less for the name.
        size_t nameCap;
    };
    for (const Case &c :
         {Case{fixtures::EMRecord, false, "EM 40", 21}, Case{fixtures::EM432Record, true, "EM 36", 17}}) {
        SCOPED_TRACE(c.name);
        // Both layouts use the same file name and slot, so the masters of the first round have to
        // go.
        ModelGlobals.Reset();
        // The bytes come from the fixtures and not from the writer, so a mistake shared by writer
        // and reader cannot hide.
        ASSERT_TRUE(
            fixtures::WriteFile((dir + "EM_2.dat").toStdString(), fixtures::Concat({c.record(a), c.record(b)})));
        QString error;
        ASSERT_TRUE(c.masters432 ? ds::ReadEventMasters432(dir, error) : ds::ReadEventMasters(dir, error));
        ASSERT_EQ(EMList[2].Count(), 2);
        EXPECT_EQ(*EMList[2][0], a);
        TEventMaster cut = b;
        // The 19 characters fit into 21 unchanged. With 17 the last two are lost and
        // w_0123456789abcde remains.
        cut.NoteName = b.NoteName.substr(0, c.nameCap);
        EXPECT_EQ(*EMList[2][1], cut);
    }
}

TEST_F(DocRecords, HostileRecordFiles)
{
    TEventMaster good = Master(ekLine, 0, 0);
    TEventMaster foreign = good;
    // The first index beyond the slots 0 to 9; 255 below is the largest the field can hold.
    foreign.TouchIndex = 10;
    TEventMaster far = good;
    far.TouchIndex = 255;
    TModifyEvent me{};
    TModifyEvent badMe{};
    badMe.TouchIndex = 12;
    using fixtures::Bytes;
    struct Case {
        const char *what;
        const char *file;
        Bytes bytes;
        bool ok;
        int masters;  // EMList[0] count after the read
        // ModifyEventList[0] count after the read.
        int modifies;
    };
    // The truncated case has one whole record and 39 of the next 40 bytes. Even the whole one must
    // not be kept, hence 0 masters. In the skipping cases good records follow bad ones, so a bad
    // index must not end the reading.
    const Bytes em = fixtures::EMRecord(good);
    // clang-format off
    const Case cases[] = {
        {"truncated master file", "EM_0.dat", fixtures::Concat({em, Bytes(em.begin(), em.begin() + 39)}), false, 0, 0},
        {"one byte", "EM_0.dat", Bytes{0x01}, false, 0, 0},
        {"truncated point file", "FreePts_0.dat", Bytes(26, 0), false, 0, 0},
        {"masters of no slot skipped", "EM_0.dat",
         fixtures::Concat({em, fixtures::EMRecord(foreign), em, fixtures::EMRecord(far)}), true, 2, 0},
        {"modification of no slot skipped", "ModifyEvent_0.dat",
         fixtures::Concat({fixtures::ModifyEventRecord(badMe), fixtures::ModifyEventRecord(me)}), true, 0, 1},
        {"empty file", "EM_0.dat", Bytes{}, true, 0, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ModelGlobals.Reset();
        // ReadAllRecords takes in the whole folder, so the file of the previous case would be read
        // again.
        for (const QString &f : FilesIn(dir))
            QFile::remove(dir + f);
        ASSERT_TRUE(fixtures::WriteFile((dir + c.file).toStdString(), c.bytes));
        QString error;
        EXPECT_EQ(ds::ReadAllRecords(dir, false, error), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(error.contains(c.file)) << error.toStdString();
            EXPECT_TRUE(error.contains("truncated")) << error.toStdString();
        }
        // Holds for the refused files too: a failed read leaves nothing half loaded in the list.
        EXPECT_EQ(EMList[0].Count(), c.masters);
        EXPECT_EQ(ModifyEventList[0].Count(), c.modifies);
        EXPECT_TRUE(FreePtsList[0].IsEmpty());
    }
}

TEST_F(DocRecords, OversizedRecordFileIsRefusedBeforeReading)
{
    QFile f(dir + "ED_5.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Ten detail records beyond the limit, so the size alone has to lead to the refusal.
    ASSERT_TRUE(f.resize(MaxRecordFileSize + 75 * 10));  // sparse: nothing is really stored
    f.close();
    QString error;
    EXPECT_FALSE(ds::ReadEventDetails(dir, error));
    EXPECT_TRUE(error.contains("ED_5.dat") && error.contains("too large")) << error.toStdString();
    // The refusal comes before any record is added.
    EXPECT_TRUE(EDList[5].IsEmpty());
}

TEST_F(DocRecords, NameListsAreCrLfInTheSystemCodePageAndReadBack)
{
    const QStringList names{"d_230101120000.jpg", QString::fromUtf8("caf\u00e9.png"), "w_1.jpg"};
    QString error;
    ASSERT_TRUE(ds::WriteNameList(dir + "Notes.inx", names, error)) << error.toStdString();
    QFile f(dir + "Notes.inx");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each name ends in CR LF, the last one too, and the accented letter takes the single byte E9
    // instead of the two of UTF-8.
    EXPECT_EQ(f.readAll(), QByteArray("d_230101120000.jpg\r\ncaf\xE9.png\r\nw_1.jpg\r\n"));
    QStringList back;
    ASSERT_TRUE(ds::ReadNameList(dir + "Notes.inx", back, error)) << error.toStdString();
    EXPECT_EQ(back, names);

    ASSERT_TRUE(ds::WriteNameList(dir + "StrData.dat", {}, error));
    // An empty list gives a file of zero length, not a lone line end, which the reader would
    // refuse as an empty name.
    EXPECT_EQ(QFileInfo(dir + "StrData.dat").size(), 0);
    // The list still holds the three names from before, so finding it empty shows that reading
    // replaces its content.
    ASSERT_TRUE(ds::ReadNameList(dir + "StrData.dat", back, error));
    EXPECT_TRUE(back.isEmpty());

    EXPECT_FALSE(ds::WriteNameList(dir + "no/such/Notes.inx", names, error));
    EXPECT_FALSE(ds::ReadNameList(dir + "missing.inx", back, error));
}

TEST_F(DocRecords, NameListsWithUnsafeNamesAreRefused)
{
    // clang-format off
    const struct { const char *what; QByteArray bytes; } cases[] = {
        {"parent folder", "a.jpg\r\n../x\r\n"},
        {"just dots", "..\r\n"},
        {"folder", "a/b\r\n"},
        {"backslash", "a\\b.jpg\r\n"},
        {"empty line", "a.jpg\r\n\r\nb.jpg\r\n"},
        {"blank first line", "\r\n"},
        {"control character", "a\tb.jpg\r\n"},
        {"absolute", "/etc/passwd\r\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(dir + "Notes.inx");
        // Every case reuses the same file, so a longer earlier content must be cut off.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        // A refused read must clear what the caller had. It also must not hand out the good names
        // that stand before the bad one, such as a.jpg in the first case.
        QStringList names{"stale"};
        QString error;
        EXPECT_FALSE(ds::ReadNameList(dir + "Notes.inx", names, error));
        EXPECT_TRUE(names.isEmpty());
        EXPECT_TRUE(error.contains("not a plain file name")) << error.toStdString();
    }
}

TEST_F(DocRecords, RescaleFrom1024To1280ScalesByAQuarter)
{
    // The ids 0 to 4 are also the positions in EDList, so master and detail of an object share an
    // index below.
    EMList[1].Add(new TEventMaster(Master(ekFree, 0, 1)));
    EMList[1].Add(new TEventMaster(Master(ekRect, 1, 1)));
    EMList[1].Add(new TEventMaster(Master(ekLine, 2, 1)));        // deleted: left alone
    EMList[1].Add(new TEventMaster(Master(ekEllipse, 3, 1)));     // no page size: left alone
    EMList[1].Add(new TEventMaster(Master(ekNoteChange, 4, 1)));  // not drawable
    for (uint16_t id = 0; id < 5; ++id)
        EDList[1].Add(new TEventDetail(Detail(id, 1024, 768)));
    EDList[1][1]->osP = {2, 6};  // 2.5 and 7.5: halves go to even
    // 102 * 1.25 = 127.5 becomes 128 and 202 * 1.25 = 252.5 becomes 252: the corners are rounded
    // to even as well, though they are floats.
    EDList[1][1]->mRPts[0] = {102.f, 202.f};
    EDList[1][2]->Deleted = true;
    // A width of 0 gives no scale to work with, so such an object has to be passed over.
    EDList[1][3]->NoteWidth = 0;
    FreePtsList[1].Add(new TFreePenPoints(Pt(0, 100, 40)));
    FreePtsList[1].Add(new TFreePenPoints(Pt(1, 100, 40)));  // belongs to the rectangle: not a pen point
    // Copies of the whole records, to show that no field at all was changed in the three objects.
    const TEventDetail untouched2 = *EDList[1][2], untouched3 = *EDList[1][3], untouched4 = *EDList[1][4];

    // 1280 / 1024 and 960 / 768 are both 1.25, so one factor holds for both directions.
    ds::RescaleLoadedObjects(1280, 960);

    const TEventDetail &pen = *EDList[1][0];
    EXPECT_EQ(pen.osP, (TMyPoint{125, 250}));
    EXPECT_EQ(pen.meP, (TMyPoint{388, 512}));  // 387.5 -> 388, 512.5 -> 512
    EXPECT_EQ(pen.OriginRF, (TMyRect{125, 250, 250, 250}));
    // 96, 196 and 208 times 1.25 are 120, 245 and 260, all without rounding.
    EXPECT_EQ(pen.BoundRF, (TMyRect{120, 245, 260, 260}));
    // The detail takes over the new board size, so that its coordinates and the page they refer to
    // still belong together.
    EXPECT_EQ(pen.NoteWidth, 1280);
    EXPECT_EQ(pen.NoteHeight, 960);
    EXPECT_EQ(FreePtsList[1][0]->oP, (TMyPoint{125, 50}));
    EXPECT_EQ(FreePtsList[1][0]->mP, (TMyPoint{126, 51}));  // 126.25, 51.25
    // Points are scaled only when their event is a pen stroke; this one names the rectangle.
    EXPECT_EQ(FreePtsList[1][1]->oP, (TMyPoint{100, 40}));
    EXPECT_EQ(EDList[1][1]->osP, (TMyPoint{2, 8}));
    EXPECT_EQ(EDList[1][1]->mRPts[0], (TPointF{128.f, 252.f}));  // 127.5, 252.5
    EXPECT_EQ(*EDList[1][2], untouched2);
    EXPECT_EQ(*EDList[1][3], untouched3);
    EXPECT_EQ(*EDList[1][4], untouched4);
}

TEST_F(DocRecords, ObjectDrawnAt200PercentLandsWhereItWasDrawn)
{
    // Drawn on a 1024 x 768 board zoomed to 200 %: stored in the 2048 x 1536 bitmap.
    EMList[0].Add(new TEventMaster(Master(ekRect, 0, 0)));
    EDList[0].Add(new TEventDetail(Detail(0, 2048, 1536)));
    // A copy, because rescaling changes the object in place.
    const TEventDetail before = *EDList[0][0];
    // (100, 200) in the 2048 x 1536 bitmap shows at (50, 100) on the 1024 x 768 board.
    const TMyPoint shownBefore = ScalePointToScreen(1024, 768, before.osP, before.NoteWidth, before.NoteHeight);
    const TRectF rectBefore = ScaleRectToScreen(1024, 768, before.OriginRF, before.NoteWidth, before.NoteHeight);

    ds::RescaleLoadedObjects(1280, 960);

    // A reference into the list, so it also follows the second rescaling; the copy taken below
    // does not.
    const TEventDetail &d = *EDList[0][0];
    const TMyPoint shown = ScalePointToScreen(1280, 960, d.osP, d.NoteWidth, d.NoteHeight);
    const TRectF rect = ScaleRectToScreen(1280, 960, d.OriginRF, d.NoteWidth, d.NoteHeight);
    // Whole number division: 50 * 5 / 4 gives 62, not 62.5, and 100 * 5 / 4 gives 125.
    EXPECT_EQ(shown, (TMyPoint{shownBefore.X * 5 / 4, shownBefore.Y * 5 / 4}));
    // Within the rounding of the stored whole numbers.
    EXPECT_NEAR(rect.X, rectBefore.X * 1.25, 1.0);
    EXPECT_NEAR(rect.Width, rectBefore.Width * 1.25, 1.0);
    EXPECT_NEAR(rect.Height, rectBefore.Height * 1.25, 1.0);

    // Opened again on the same board, nothing moves.
    const TEventDetail once = d;
    // The stored page size already fits this board after the first pass, so the factor must not be
    // applied twice.
    ds::RescaleLoadedObjects(1280, 960);
    EXPECT_EQ(*EDList[0][0], once);
}
