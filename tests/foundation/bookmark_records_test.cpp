/*
 * Checks bookmark files from the raw 780-byte record up to the list of bookmarks a caller sees.
 * Bytes are loaded into a TBookmarkStorage, whose current record is turned by ToBookmark into a
 * TBookmark with Unicode texts; ToRecord and SaveRec lead back to bytes. Most cases go that whole
 * way and compare bytes, because damaged texts, odd positions and leftover bytes show up there.
 * The storage's navigation, the file functions' failures and the parsing of a view time text are
 * tried separately.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "foundation/bookmark_records.h"
#include "tests/fixtures/bookmark_fixtures.h"

using fixtures::BookmarkFields;
using fixtures::Bytes;

namespace {

// Binary mode and stream buffer iterators keep every byte, white space included. A file that
// cannot be opened gives an empty result, which then fails the comparison.
Bytes ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// NoteIndex is 0 throughout because saving writes 0; any other value would break the byte-exact
// comparison. The last entry covers empty texts and a negative position.
const std::vector<BookmarkFields> kThree = {
    {"B1", 3.5, "0:00:03", "n1.jpg", 0},
    {"Second mark", 754.32, "0:12:34", "n2.jpg", 0},
    {"", -1.0, "", "", 0},
};

}  // namespace

// Pins the fixture itself with literal bytes, since the other tests build on it. Each text takes
// 256 bytes, a length and up to 255 characters: name at 0, position at 256, time text at 264, note
// name at 520, index at 776.
TEST(BookmarkRecords, FixtureRecordIsTheStoredLayout)
{
    const Bytes r = fixtures::BookmarkRecord({"B1", 3.5, "0:00:03", "n1.jpg", 7});
    ASSERT_EQ(r.size(), 780u);
    EXPECT_EQ(fixtures::Hex(Bytes(r.begin(), r.begin() + 4)), "02423100");
    // 3.5 is 0x400C000000000000 as a double, stored with the lowest byte first.
    EXPECT_EQ(fixtures::Hex(Bytes(r.begin() + 256, r.begin() + 264)), "0000000000000C40");
    EXPECT_EQ(fixtures::Hex(Bytes(r.begin() + 264, r.begin() + 273)), "07303A30303A303300");
    EXPECT_EQ(fixtures::Hex(Bytes(r.begin() + 520, r.begin() + 528)), "066E312E6A706700");
    EXPECT_EQ(fixtures::Hex(Bytes(r.begin() + 776, r.end())), "07000000");

    TBookmarkStorage s;
    s.LoadFromBuffer(r.data(), r.size());
    // Loading alone already puts the first record into BookmarkInfo; no GoFirst is needed.
    EXPECT_EQ(s.BookmarkInfo, (TVCNBookmark{"B1", 3.5, "0:00:03", "n1.jpg", 7}));
}

TEST(BookmarkRecords, FileLoadsInOrderAndSavesBackByteExact)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Bookmark.dat").toStdString();
    const Bytes file = fixtures::BookmarkFile(kThree);
    ASSERT_TRUE(fixtures::WriteFile(path, file));

    std::vector<TBookmark> list;
    ASSERT_TRUE(LoadBookmarkFile(path, list));
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(list[i],
                  TBookmark(QString::fromStdString(kThree[i].Name), kThree[i].MediaPos,
                            QString::fromStdString(kThree[i].MediaPosStr), QString::fromStdString(kThree[i].NoteName)));

    ASSERT_TRUE(SaveBookmarkFile(path, list));
    EXPECT_EQ(ReadAll(path), file);
}

TEST(BookmarkRecords, StaleBytesAndNoteIndexComeBackZero)
{
    Bytes dirty = fixtures::BookmarkRecord({"ab", 1.0, "x", "n.jpg", 7});
    // Byte 0 is the length 2 and bytes 1 and 2 are "ab", so the filling starts at 3.
    for (size_t i = 3; i < 256; ++i)
        dirty[i] = 0xEE;  // behind the name's two characters
    TBookmarkStorage in;
    in.LoadFromBuffer(dirty.data(), dirty.size());
    TBookmarkStorage out;
    // The way through TBookmark drops the index 7 and whatever lay behind the texts, so the saved
    // record has zeros there.
    out.SaveRec(ToRecord(ToBookmark(in.BookmarkInfo)));
    EXPECT_EQ(out.Bytes(), fixtures::BookmarkRecord({"ab", 1.0, "x", "n.jpg", 0}));
}

TEST(BookmarkRecords, RecordCountIsWholeRecordsOnly)
{
    QTemporaryDir dir;
    const Bytes two = fixtures::BookmarkFile({kThree[0], kThree[1]});
    struct Case {
        size_t size;
        size_t records;
    };
    // 779 is one byte short of a record, 781 one byte over, and 1660 is two records (1560) with
    // 100 bytes left. The remainder is ignored and the load still succeeds, even for an empty
    // file.
    for (const Case c : {Case{0, 0}, Case{779, 0}, Case{781, 1}, Case{1660, 2}}) {
        Bytes b(two.begin(), two.begin() + std::min(c.size, two.size()));
        // Cuts nothing more; it only pads the size beyond the two records with non-zero filler.
        b.resize(c.size, 0x5A);
        const std::string path = dir.filePath("Bookmark.dat").toStdString();
        ASSERT_TRUE(fixtures::WriteFile(path, b));
        std::vector<TBookmark> list;
        ASSERT_TRUE(LoadBookmarkFile(path, list)) << c.size;
        ASSERT_EQ(list.size(), c.records) << c.size;
        if (c.records > 0) {
            EXPECT_EQ(list[0].Name, QStringLiteral("B1"));
        }
    }
}

TEST(BookmarkRecords, HostileRecordsLoadAsStoredAndSaveClean)
{
    struct Case {
        const char *what;
        std::function<void(Bytes &)> spoil;
        std::function<void(const TBookmark &)> check;
    };
    const std::vector<Case> cases = {
        {"full-length names of 0xFF",
         [](Bytes &b) {
             // The first 0xFF of each text is its length, 255, so the remaining 255 bytes are all
             // characters.
             for (size_t off : {0, 264, 520})
                 std::fill(b.begin() + off, b.begin() + off + 256, 0xFF);
         },
         [](const TBookmark &m) {
             EXPECT_EQ(m.Name.size(), 255);
             EXPECT_EQ(m.Name, QString(255, QChar(0xFF)));
         }},
        {"NUL characters inside a name", [](Bytes &b) { b[0] = 3, b[1] = 'a', b[2] = 0, b[3] = 'b'; },
         [](const TBookmark &m) { EXPECT_EQ(m.Name, QString::fromLatin1("a\0b", 3)); }},
        {"NaN position", [](Bytes &b) { fixtures::putF64(b, 256, std::nan("")); },
         [](const TBookmark &m) { EXPECT_TRUE(std::isnan(m.MediaPos)); }},
        {"infinite position", [](Bytes &b) { fixtures::putF64(b, 256, -std::numeric_limits<double>::infinity()); },
         [](const TBookmark &m) { EXPECT_TRUE(std::isinf(m.MediaPos)); }},
        {"negative NoteIndex", [](Bytes &b) { fixtures::putI32(b, 776, INT32_MIN); },
         [](const TBookmark &m) { EXPECT_EQ(m.Name, QStringLiteral("B1")); }},
    };
    for (const Case &c : cases) {
        Bytes b = fixtures::BookmarkRecord(kThree[0]);
        c.spoil(b);
        TBookmarkStorage in;
        in.LoadFromBuffer(b.data(), b.size());
        const TBookmark m = ToBookmark(in.BookmarkInfo);
        c.check(m);
        // Written back: the same texts and position, NoteIndex 0, no stale bytes.
        TBookmarkStorage out;
        out.SaveRec(ToRecord(m));
        // Comparing bytes also covers the NaN case, where comparing the positions as doubles would
        // always fail.
        Bytes expected = b;
        fixtures::putI32(expected, 776, 0);
        EXPECT_EQ(out.Bytes(), expected) << c.what;
    }
}

// Moving past either end leaves the current record where it is. CurrRec counts from 1 and
// GetPosition from 0.
TEST(BookmarkRecords, NavigationStaysInsideAndEmptyHoldsZero)
{
    TBookmarkStorage s;
    s.LoadFromBuffer(nullptr, 0);
    s.GoFirst();
    EXPECT_EQ(s.BookmarkInfo, TVCNBookmark{});
    s.GoNext();
    s.GoPrev();
    EXPECT_EQ(s.GetPosition(), 0);

    const Bytes two = fixtures::BookmarkFile({kThree[0], kThree[1]});
    s.LoadFromBuffer(two.data(), two.size());
    s.GoPrev();
    EXPECT_EQ(s.CurrRec(), 1);
    s.GoLast();
    s.GoNext();
    EXPECT_EQ(s.CurrRec(), 2);
    EXPECT_EQ(s.BookmarkInfo.Name, "Second mark");
    // Numbers outside the records are ignored, so the position stays at 2.
    s.SetCurrRec(0);
    s.SetCurrRec(-5);
    EXPECT_EQ(s.CurrRec(), 2);
    s.SetCurrRec(1);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.BookmarkInfo.Name, "Second mark");  // not read by SetCurrRec
    s.EventClear();
    EXPECT_EQ(s.RecCount(), 0);
}

TEST(BookmarkRecords, LongTextsAreCutAndOddPositionsKept)
{
    // The constructor cuts texts to the 255 characters a length byte can express; 300 and 256 are
    // shortened, 255 stays whole.
    const TBookmark b(QString(300, u'n'), std::numeric_limits<double>::quiet_NaN(), QString(256, u's'),
                      QString(255, u'x'));
    EXPECT_EQ(b.Name.size(), 255);
    EXPECT_EQ(b.MediaPosStr.size(), 255);
    TBookmarkStorage s;
    s.SaveRec(ToRecord(b));
    s.SaveRec(ToRecord(TBookmark(QStringLiteral("neg"), -7.25, {}, {})));
    s.GoFirst();
    EXPECT_EQ(s.BookmarkInfo.Name.size(), 255u);
    // This needs an equality of TBookmark that takes two NaN positions as equal.
    EXPECT_EQ(ToBookmark(s.BookmarkInfo), b);  // NaN kept
    s.GoNext();
    EXPECT_EQ(s.BookmarkInfo.MediaPos, -7.25);
}

TEST(BookmarkRecords, TextsGoThroughTheSystemCodePage)
{
    const TBookmark b(QString::fromUtf8("Caf\u00e9 \u20ac \ucc45 \uac08\ud53c4"), 1, QStringLiteral("0:00:01"),
                      QStringLiteral("N.jpg"));
    const TVCNBookmark r = ToRecord(b);
    // As in Windows-1252, the accented e becomes E9 and the euro sign 80. Each Korean syllable has
    // no place there and becomes one question mark (3F), which cannot be turned back.
    EXPECT_EQ(fixtures::Hex(Bytes(r.Name.begin(), r.Name.end())), "436166E92080203F203F3F34");
    EXPECT_EQ(ToBookmark(r).Name, QString::fromUtf8("Caf\u00e9 \u20ac ? ??4"));
    // Every stored byte comes back as it was.
    TVCNBookmark all;
    // Covers the code page's unassigned bytes, such as 0x81, too. The 255 values just fill a name.
    for (int c = 1; c < 256; ++c)
        all.Name.push_back(char(c));
    EXPECT_EQ(ToRecord(ToBookmark(all)).Name, all.Name);
}

TEST(BookmarkRecords, MissingOrUnreadableFileGivesNone)
{
    QTemporaryDir dir;
    std::vector<TBookmark> list;
    EXPECT_FALSE(LoadBookmarkFile(dir.filePath("none.dat").toStdString(), list));
    // Failure is reported by the return value, unlike an empty file, which loads as a valid list
    // of none.
    EXPECT_FALSE(LoadBookmarkFile(dir.path().toStdString(), list));  // a folder
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(SaveBookmarkFile(dir.filePath("no/such/Bookmark.dat").toStdString(),
                                  {TBookmark(QStringLiteral("a"), 1, {}, {})}));
}

TEST(BookmarkRecords, ViewTimeTextTable)
{
    struct Case {
        const char *text;
        double value;
    };
    // Only the first line counts, with blanks around it allowed and a comma taken as the decimal
    // point. It must be a finite number as a whole: "12s", "nan" and "1e999" give 0, and so does
    // "1,5.5", which would have two points.
    for (const Case c : {Case{"754.32", 754.32}, Case{"754,32", 754.32}, Case{"754.32\r\n9", 754.32},
                         Case{"  12 \n", 12},    Case{"0", 0},           Case{"0.4", 0.4},
                         Case{"-3.5", -3.5},     Case{"1E3", 1000},      Case{"", 0},
                         Case{"\n754", 0},       Case{"abc", 0},         Case{"1.2.3", 0},
                         Case{"1,5.5", 0},       Case{"nan", 0},         Case{"inf", 0},
                         Case{"1e999", 0},       Case{"12s", 0},         Case{"+", 0},
                         Case{".", 0},           Case{",5", 0.5}}) {
        EXPECT_DOUBLE_EQ(ParseViewTime(c.text), c.value) << '"' << c.text << '"';
    }
}
