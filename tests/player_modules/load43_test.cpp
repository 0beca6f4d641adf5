// Loading a 4.3 contents: the lists hold what the record files hold, the
// optional members and play ranges, pictures burnt into notes, and hostile files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "tests/player_modules/module43_fixture.h"

namespace {

using namespace m43test;
using namespace fixtures;

// Writes the sample contents, loads it and compares the six lists of each replayed touch field by
// field with the records they came from. The sizes are asserted before any element is read, so a
// short list ends the test instead of being indexed past its end.
TEST(Load43Test, LoadedListsMatchTheRecords)
{
    TLoaded c;
    ASSERT_TRUE(c.Load());
    // The loop runs over the touches the player replays, not those the sample has. A touch beyond
    // the sample is compared with an empty Touch43, so its six lists must have loaded empty.
    for (size_t t = 0; t < size_t(player::ReplayedTouches43); ++t) {
        SCOPED_TRACE(t);
        const Touch43 empty;
        const Touch43 &want = t < c.Sample.Touches.size() ? c.Sample.Touches[t] : empty;
        const player::TTouchLists43 &got = c.M.Touches43[t];
        ASSERT_EQ(got.EMList43.size(), want.EM.size());
        ASSERT_EQ(got.EDList43.size(), want.ED.size());
        ASSERT_EQ(got.FreePtsList43.size(), want.FreePts.size());
        ASSERT_EQ(got.ModifyEventList43.size(), want.ModifyEvent.size());
        ASSERT_EQ(got.ErasePtsList43.size(), want.ErasePts.size());
        ASSERT_EQ(got.EDSubList43.size(), want.EDSub.size());
        for (size_t i = 0; i < want.EM.size(); ++i) {
            const player::TEventMaster &m = got.EMList43[i];
            const TEventMaster &r = want.EM[i];
            EXPECT_EQ(m.MediaPos, r.MediaPos);
            // The kinds belong to two separate declarations, the player's and the fixture's, so
            // they are compared by number.
            EXPECT_EQ(int(m.Kind), int(r.Kind));
            EXPECT_EQ(m.StrData, r.StrData);
            EXPECT_EQ(m.EventID, r.EventID);
            // Compared without a tolerance: the loader has to hand on the stored value, not a
            // converted or rounded one.
            EXPECT_EQ(m.Scale, r.Scale);
            EXPECT_EQ(m.TouchIndex, r.TouchIndex);
            EXPECT_EQ(m.NoteName, r.NoteName);
        }
        for (size_t i = 0; i < want.ED.size(); ++i) {
            const player::TEventDetail &d = got.EDList43[i];
            const TEventDetail &r = want.ED[i];
            EXPECT_EQ(d.EventID, r.EventID);
            EXPECT_EQ(d.osP, r.osP);
            EXPECT_EQ(d.oeP, r.oeP);
            EXPECT_EQ(d.msP, r.msP);
            EXPECT_EQ(d.OriginRF, r.OriginRF);
            EXPECT_EQ(d.BoundRF, r.BoundRF);
            EXPECT_EQ(d.PenColor, r.PenColor);
            EXPECT_EQ(d.PenWidth, r.PenWidth);
            EXPECT_EQ(d.Transparent, r.Transparent);
            EXPECT_EQ(d.NoteWidth, r.NoteWidth);
            EXPECT_EQ(d.NoteHeight, r.NoteHeight);
        }
        for (size_t i = 0; i < want.FreePts.size(); ++i) {
            const player::TFreePenPoints &p = got.FreePtsList43[i];
            const TFreePenPoints &r = want.FreePts[i];
            EXPECT_EQ(p.EventID, r.EventID);
            EXPECT_EQ(p.MediaPos, r.MediaPos);
            EXPECT_EQ(int(p.MouseAction), int(r.MouseAction));
            EXPECT_EQ(p.Press, r.Press);
            EXPECT_EQ(p.oP, r.oP);
            EXPECT_EQ(p.mP, r.mP);
            // Drawed is playback state and is not compared with the record: a freshly loaded point
            // has to start undrawn.
            EXPECT_FALSE(p.Drawed);
        }
        for (size_t i = 0; i < want.ModifyEvent.size(); ++i) {
            const player::TModifyEvent &m = got.ModifyEventList43[i];
            const TModifyEvent &r = want.ModifyEvent[i];
            EXPECT_EQ(m.MediaPos, r.MediaPos);
            EXPECT_EQ(m.DetailID, r.DetailID);
            EXPECT_EQ(int(m.Kind), int(r.Kind));
            EXPECT_EQ(m.BoundRF, r.BoundRF);
            EXPECT_EQ(m.Angle, r.Angle);
        }
        for (size_t i = 0; i < want.ErasePts.size(); ++i) {
            EXPECT_EQ(got.ErasePtsList43[i].oP, want.ErasePts[i].oP);
            EXPECT_EQ(got.ErasePtsList43[i].EventID, want.ErasePts[i].EventID);
            EXPECT_EQ(int(got.ErasePtsList43[i].MouseAction), int(want.ErasePts[i].MouseAction));
        }
        for (size_t i = 0; i < want.EDSub.size(); ++i) {
            EXPECT_EQ(got.EDSubList43[i].EventID, want.EDSub[i].EventID);
            EXPECT_EQ(got.EDSubList43[i].EraseID, want.EDSub[i].EraseID);
            EXPECT_EQ(got.EDSubList43[i].BoundRF, want.EDSub[i].BoundRF);
            EXPECT_EQ(got.EDSubList43[i].Size, want.EDSub[i].Size);
        }
    }
    EXPECT_EQ(c.M.StrDataList43, QStringList{"Picture1.png"});
    EXPECT_EQ(player::NotesList, (QStringList{"NoteA.jpg", "NoteB.jpg"}));
}

// The files are written first and read in two separate calls, so that single files can be removed
// in between. A missing text list makes ReadNoteLists43 fail, while a missing record file only
// leaves its own list empty.
TEST(Load43Test, MissingListsAndRecordFiles)
{
    for (const char *missing : {"StrData.dat", "Notes.inx"}) {
        TLoaded c;
        ASSERT_TRUE(c.Write());
        QFile::remove(c.Path() + missing);
        QString error;
        // Read before the call that fails, so the size check below shows that a refused text list
        // does not discard the records.
        c.M.ReadTouchFiles43();
        EXPECT_FALSE(c.M.ReadNoteLists43(error)) << missing;
        EXPECT_TRUE(error.contains(missing)) << error.toStdString();
        EXPECT_EQ(c.M.Touches43[0].EMList43.size(), c.Sample.Touches[0].EM.size()) << "records stay loaded";
    }
    // EM_1 without ED_1: the events load, none finds a detail.
    TLoaded c;
    ASSERT_TRUE(c.Write());
    QFile::remove(c.Path() + "ED_1.dat");
    // CacheNotesList is shared by all modules in the process. Without clearing it, names left by
    // an earlier load could decide the check for an empty list below.
    player::CacheNotesList.clear();
    c.M.ReadTouchFiles43();
    QString error;
    ASSERT_TRUE(c.M.ReadNoteLists43(error));
    ASSERT_FALSE(c.M.Touches43[1].EMList43.empty());
    EXPECT_TRUE(c.M.Touches43[1].EDList43.empty());
    // An event without a detail is looked up as null, not as the detail of some other event, so
    // whoever draws events has to test the result.
    EXPECT_EQ(player::FindEventDetail43(c.M.Touches43, c.M.Touches43[1].EMList43[0]), nullptr);
    EXPECT_TRUE(player::CacheNotesList.isEmpty());
    // CacheNotes.inx, when there, is the thumbnail list.
    ASSERT_TRUE(WriteFile(c.Path().toStdString() + "CacheNotes.inx", TextLines({"NoteA.jpg"})));
    // Only the text lists are read again: the new CacheNotes.inx is picked up without another pass
    // over the touch files.
    ASSERT_TRUE(c.M.ReadNoteLists43(error));
    EXPECT_EQ(player::CacheNotesList, QStringList{"NoteA.jpg"});

    // Reading another contents leaves nothing of the first: every touch's six lists.
    TLoaded second;
    second.Sample.Touches[1] = {};
    ASSERT_TRUE(second.Write());
    // Touch 1 loses all six of its files, touch 0 only two. Touch 0 must therefore come out mixed,
    // with empty EM and FreePts lists beside filled ErasePts and EDSub lists, which shows that
    // each list is replaced on its own.
    for (const char *name : {"EM_1.dat", "ED_1.dat", "FreePts_1.dat", "ModifyEvent_1.dat", "ErasePts_1.dat",
                             "EDSub_1.dat", "EM_0.dat", "FreePts_0.dat"})
        QFile::remove(second.Path() + name);
    // The folder to read comes from this global. Pointing it at the second contents makes the
    // first module, whose lists are still filled, read over its old state.
    player::WorkDir = second.Path();
    c.M.ReadTouchFiles43();
    for (const player::TTouchLists43 &t : c.M.Touches43) {
        EXPECT_TRUE(t.EMList43.empty());
        EXPECT_TRUE(t.FreePtsList43.empty());
    }
    EXPECT_TRUE(c.M.Touches43[1].EDList43.empty());
    EXPECT_TRUE(c.M.Touches43[1].ErasePtsList43.empty());
    EXPECT_EQ(c.M.Touches43[0].ErasePtsList43.size(), second.Sample.Touches[0].ErasePts.size());
    EXPECT_EQ(c.M.Touches43[0].EDSubList43.size(), second.Sample.Touches[0].EDSub.size());
}

// PlayRange.dat stores positions in tenths of a second and numbers its tracks from 1. StartPos=15
// and EndPos=42 become 1.5 and 4.2 s, and the total is the sum of the lengths, here 2.7. Count
// decides how many tracks are read, whatever sections follow.
TEST(Load43Test, PlayRanges)
{
    struct Case {
        const char *what;
        std::string ini;
        // The expected start and end of each range, in seconds.
        std::vector<std::pair<double, double>> ranges;
        double total;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"one track", "[Range]\r\nCount=1\r\n[Track1]\r\nStartPos=15\r\nEndPos=42\r\n", {{1.5, 4.2}}, 2.7},
        {"count 0", "[Range]\r\nCount=0\r\n[Track1]\r\nStartPos=15\r\nEndPos=42\r\n", {}, 0},
        {"no range section", "[Track1]\r\nStartPos=15\r\nEndPos=42\r\n", {}, 0},
        {"missing keys are 0", "[Range]\r\nCount=2\r\n[Track2]\r\nEndPos=10\r\n", {{0, 0}, {0, 1}}, 1},
        {"negative count", "[Range]\r\nCount=-5\r\n", {}, 0},
        {"not a number", "[Range]\r\nCount=lots\r\n", {}, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        // Neither Write nor Load is called, since PlayRange.dat alone feeds LoadPlayRange43.
        TLoaded l;
        ASSERT_TRUE(WriteFile(l.Path().toStdString() + "PlayRange.dat", Bytes(c.ini.begin(), c.ini.end())));
        l.M.LoadPlayRange43();
        ASSERT_EQ(player::PlayRanges.size(), c.ranges.size()) << c.what;
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            EXPECT_DOUBLE_EQ(player::PlayRanges[i].StartPos, c.ranges[i].first) << c.what;
            EXPECT_DOUBLE_EQ(player::PlayRanges[i].EndPos, c.ranges[i].second) << c.what;
        }
        // The total comes from subtractions and additions of decimal fractions, so it may be off
        // in the last bits and gets a small tolerance.
        EXPECT_NEAR(player::TotalPlayTime, c.total, 1e-9) << c.what;
    }
    // With no PlayRange.dat in the folder the result is the same as for a count of 0: no ranges
    // and no play time.
    TLoaded none;
    none.M.LoadPlayRange43();
    EXPECT_TRUE(player::PlayRanges.empty());
    EXPECT_EQ(player::TotalPlayTime, 0);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The untouched note is compared byte for byte, because even saving the same picture again could
// change a JPEG file. The note that is burnt into is compared by colour instead, with room for the
// losses of JPEG.
TEST(Load43Test, PicturesPlacedBeforeTheRecordingAreBurntIntoTheirNoteOnly)
{
    TLoaded c;
    // The picture belongs to NoteB (the second note); NoteA has no pre-recording event.
    c.Sample.Touches[0].EM[0].NoteName = "NoteB";
    ASSERT_TRUE(c.Load());
    ResetBitmaps(c.Host, {400, 300}, {400, 300});
    // Taken after Load and before PrepareNoteImages43, so a difference can only come from the
    // latter.
    const QByteArray noteABefore = FileBytes(c.Path() + "NoteA.jpg");
    QString error;
    ASSERT_TRUE(c.M.PrepareNoteImages43(error)) << error.toStdString();
    EXPECT_EQ(FileBytes(c.Path() + "NoteA.jpg"), noteABefore);
    const QImage b(c.Path() + "NoteB.jpg");
    // The middle of the picture, 300 + 80/2 and 20 + 60/2, keeps the sample well away from its
    // edges, where JPEG blurs the colours most.
    const QColor inside = b.pixelColor(340, 50);  // the picture covers 300..380 x 20..80
    EXPECT_NEAR(inside.red(), 255, 12);
    EXPECT_NEAR(inside.green(), 160, 12);
    EXPECT_NEAR(inside.blue(), 0, 12);
    EXPECT_GT(b.pixelColor(200, 150).blue(), 240);  // elsewhere still white
}

// Plays every touch and draws every event whole, as playback and a rebuild would.
void PlayAndRebuild(TLoaded &c)
{
    for (int t = 0; t < player::ReplayedTouches43; ++t)
        PlayTouch(c.M, c.Host, t, 10);
    // The events are drawn whole onto a page of their own, because the checks of HostileFiles
    // count pixels in NoteBmp as playback left it.
    QImage page = Blank(player::NoteBmp.size());
    for (const player::TTouchLists43 &t : c.M.Touches43)
        for (const player::TEventMaster &EM : t.EMList43)
            player::DrawEventWhole43(c.M, page, EM, true);
    // The result is dropped on purpose: spoiled contents may be refused here, and what matters is
    // that the call returns.
    QString error;
    c.M.PrepareNoteImages43(error);
}

// Truncated records, out-of-range indices, names that leave the work folder,
// NaN times and huge numbers: the loader keeps what fits, playback and the
// rebuild finish, and nothing outside the work folder is touched.
TEST(Load43Test, HostileFiles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Replaces one file of a contents already written. A failed ASSERT inside a lambda leaves only
    // the lambda, so the case would still run on.
    const auto rewrite = [](TLoaded &c, const char *name, const Bytes &b) {
        ASSERT_TRUE(WriteFile(c.Path().toStdString() + name, b));
    };
    // Changes the sample in memory and writes it out again, so that c.Sample still describes the
    // files when the check compares against it.
    const auto touch0 = [](TLoaded &c, const std::function<void(Touch43 &)> &edit) {
        edit(c.Sample.Touches[0]);
        ASSERT_TRUE(c.Write());
    };
    const auto events0 = [](TLoaded &c) { return c.M.Touches43[0].EMList43.size(); };
    // The spoil step runs after a good contents has been written and before it is read; the check
    // runs after playback and rebuild.
    struct Case {
        const char *what;
        std::function<void(TLoaded &)> spoil;
        std::function<void(TLoaded &)> check;
    };
    const std::vector<Case> cases = {
        {"partial last record is ignored",
         [&](TLoaded &c) {
             Bytes b = ReadFile(c.Path().toStdString() + "EM_0.dat");
             // One byte less leaves the last record incomplete, so exactly one event fewer is
             // expected.
             b.resize(b.size() - 1);
             rewrite(c, "EM_0.dat", b);
         },
         [&](TLoaded &c) { EXPECT_EQ(events0(c), c.Sample.Touches[0].EM.size() - 1); }},
        {"a file shorter than one record is empty", [&](TLoaded &c) { rewrite(c, "ED_0.dat", Bytes(74, 0xFF)); },
         [](TLoaded &c) { EXPECT_TRUE(c.M.Touches43[0].EDList43.empty()); }},
        {"touch 4 is never read", [&](TLoaded &c) { rewrite(c, "EM_4.dat", EMRecord(c.Sample.Touches[0].EM[1])); },
         [&](TLoaded &c) { EXPECT_EQ(events0(c), c.Sample.Touches[0].EM.size()); }},
        {"a text list too big is refused", [&](TLoaded &c) { rewrite(c, "Notes.inx", Bytes(size_t(17) << 20, 'a')); },
         [](TLoaded &) { EXPECT_TRUE(player::NotesList.isEmpty()); }},
        {"touch index out of range", [&](TLoaded &c) { touch0(c, [](Touch43 &t) { t.EM[1].TouchIndex = 9; }); },
         [](TLoaded &) {
             // All 400 * 300 = 120000 pixels differing from red by more than the tolerance means
             // that not one red pixel was drawn.
             EXPECT_EQ(CountDiffering(player::NoteBmp, QColor(255, 0, 0), 60), 400 * 300) << "no red stroke";
         }},
        {"picture index out of range", [&](TLoaded &c) { touch0(c, [](Touch43 &t) { t.EM[0].StrData = 999; }); },
         [](TLoaded &) { EXPECT_EQ(CountDiffering(player::NoteBmp, QColor(255, 160, 0), 40), 400 * 300); }},
        {"picture name leaving the work folder",
         [&](TLoaded &c) {
             c.Sample.StrData = {"../Outside.png"};
             ASSERT_TRUE(c.Write());
             // The outside picture really exists and is solid green. If the name were followed,
             // green would show on the note; a missing file would prove nothing.
             QImage outside(80, 60, QImage::Format_RGB32);
             outside.fill(Qt::green);
             outside.save(c.Dir.path() + "/../Outside.png");
         },
         [](TLoaded &c) {
             EXPECT_EQ(CountDiffering(player::NoteBmp, Qt::green, 40), 400 * 300);
             // The picture lies beside the contents' own folder, so the check has to delete it
             // itself.
             QFile::remove(c.Dir.path() + "/../Outside.png");
         }},
        {"note name leaving the work folder",
         [&](TLoaded &c) {
             touch0(c, [](Touch43 &t) { t.EM[0].NoteName = "../NoteA"; });
             // The copy gives the name "../NoteA" a real target. QFile::copy does not overwrite an
             // existing file, so the check deletes this one again to let the next run start from a
             // fresh copy.
             QFile::copy(c.Path() + "NoteA.jpg", c.Dir.path() + "/../NoteA.jpg");
         },
         [](TLoaded &c) {
             const QImage outside(c.Dir.path() + "/../NoteA.jpg");
             // Nothing differs from white by more than 12, so no picture was painted into the
             // copy.
             EXPECT_EQ(CountDiffering(outside, Qt::white, 12), 0) << "not burnt into";
             QFile::remove(c.Dir.path() + "/../NoteA.jpg");
         }},
        {"NaN times and a stroke without its up point",
         [&](TLoaded &c) {
             touch0(c, [&](Touch43 &t) {
                 for (TFreePenPoints &p : t.FreePts)
                     p.MediaPos = p.EventID == 1 ? nan : p.MediaPos;
                 // Erasing needs the up point of event 1 to be in the sample: handing the end
                 // iterator to erase would be undefined.
                 t.FreePts.erase(std::find_if(t.FreePts.begin(), t.FreePts.end(), [](const TFreePenPoints &p) {
                     return p.EventID == 1 && p.MouseAction == mobUp;
                 }));
                 t.EM[1].MediaPos = nan;
             });
         },
         [&](TLoaded &c) {
             // Every comparison with NaN is false, so a plain "is it due yet" test would wait for
             // such an event forever. The index reaching the event count shows that playback got
             // past it.
             EXPECT_EQ(size_t(c.M.PlayIndex43[0]), events0(c)) << "every event was passed";
             EXPECT_GT(CountDiffering(player::NoteBmp, Qt::white), 0);
         }},
        {"huge coordinates, widths and page sizes",
         [&](TLoaded &c) {
             touch0(c, [](Touch43 &t) {
                 for (TFreePenPoints &p : t.FreePts)
                     p.oP = p.mP = {p.oP.X * 100000, -p.oP.Y * 100000};
                 for (TEventDetail &d : t.ED) {
                     d.PenWidth = 32767;
                     // Even event IDs get a page width of 0 and odd ones a width of 1, so scaling
                     // by page width meets both a zero divisor and a very large factor.
                     d.NoteWidth = d.EventID % 2 == 0 ? 0 : 1;
                     d.OriginRF = {INT32_MIN, INT32_MAX, 65535, 65535};
                 }
                 for (TErasePoints &e : t.ErasePts)
                     e.oP = {INT32_MAX, INT32_MIN};
             });
         },
         [&](TLoaded &c) { EXPECT_EQ(size_t(c.M.PlayIndex43[0]), events0(c)); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TLoaded c;
        ASSERT_TRUE(c.Write());
        k.spoil(c);
        // NotesList is global too. It is emptied before each case, as the refused text list is
        // recognised by the list staying empty.
        player::NotesList.clear();
        c.M.ReadTouchFiles43();
        QString error;
        // The result is ignored because the oversized Notes.inx makes this call fail, and playback
        // has to cope with that state as well.
        c.M.ReadNoteLists43(error);
        ResetBitmaps(c.Host, {400, 300}, {200, 150});
        PlayAndRebuild(c);
        k.check(c);
    }
}

}  // namespace
