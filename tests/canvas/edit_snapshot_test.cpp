// Edit snapshots on a real board: the marker master and the per-object
// records an edit leaves in slot 0, which objects they cover and in which
// order, and that a saved and reopened project carries them unchanged.
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QThread>
#include <gtest/gtest.h>

#include "foundation/colors.h"
#include "foundation/record_streams.h"
#include "platform/codepage.h"
#include "tests/common/archive_members.h"
#include "tests/canvas/canvas_fixture.h"

namespace {

using namespace canvastest;
using namespace testzip;

// Objects are put straight into the slot lists with Add, RecordEditSnapshot is called, and the
// outcome is read from two global lists: the marker is the last master of EMList[0], and the
// records are in ModifyEventList[0] whatever slot their objects belong to. Expected computes the
// record an object should give from its master and first found detail, so whole records can be
// compared. PrepareNew empties the lists at set-up, which the counts in the tests rely on. The
// last test sends both lists through a save, an open and a second save.
class EditSnapshot : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        NoLogoNorBackground();
        c->PrepareNew({});
    }

    // An object of the kind on page `note` (0-based) in the slot's lists.
    TEventMaster *Add(int slot, TEventKind kind, int x, int y, int note = 0)
    {
        TEventMaster *em = NewEventMaster(slot, kind, 0.5, scrivo::cp::ToAnsi(NoteList[note]), 1, 0, 0);
        TEventDetail *d = AddDetail(em, {x, y, 80, 50}, RGBColor(0, 0, 200), 3);
        // Varies the angle with the position, so that mixed-up records differ: x = 100 gives 2,
        // 400 gives 1 and 500 gives 3.
        d->Angle = float(x % 7);
        d->NoteWidth = uint16_t(c->MemBMP.width());
        d->NoteHeight = uint16_t(c->MemBMP.height());
        if (kind == ekImage)
            em->StrData = 0;
        return em;
    }
    static TModifyEvent Expected(const TEventMaster &em, float mediaPos)
    {
        // Dereferenced without a check: the master must have a detail, as those made by Add do.
        const TEventDetail &d = *FindEventDetail(&em);
        return {.DetailID = d.EventID,
                .MediaPos = mediaPos,
                .Kind = em.Kind,
                .BoundRF = d.BoundRF,
                .msP = d.msP,
                .meP = d.meP,
                .StrData = em.StrData,
                .Angle = d.Angle,
                .TouchIndex = em.TouchIndex};
    }
    // Copies the records by value, so the result outlives a PrepareNew that empties the list.
    static std::vector<TModifyEvent> Records(int from = 0)
    {
        std::vector<TModifyEvent> out;
        for (int i = from; i < ModifyEventList[0].Count(); ++i)
            out.push_back(*ModifyEventList[0][i]);
        return out;
    }
};

TEST_F(EditSnapshot, MarkerAndOneRecordPerVisibleObjectInPaintOrder)
{
    // LoadNote counts pages from 0 and CurrNote from 1, hence 1 here and 2 in the check. The index
    // `page` used for NoteList is 0-based as well.
    c->LoadNote(1);  // a second page; the board shows it
    ASSERT_EQ(c->CurrNote(), 2);
    const int page = 1;
    TEventMaster *rect = Add(0, ekRect, 100, 100, page);
    Add(0, ekLine, 300, 100, 0);  // another page
    TEventMaster *gone = Add(0, ekFillEllipse, 200, 300, page);
    FindEventDetail(gone)->Deleted = true;
    NewEventMaster(0, ekNoteChange, 0, scrivo::cp::ToAnsi(NoteList[page]), 1, 0, 0);  // no detail, not drawable
    TEventMaster *touch = Add(3, ekEArrow, 400, 200, page);
    TEventMaster *stroke = Add(0, ekFree, 500, 400, page);
    TEventMaster *pic = Add(5, ekImage, 50, 50, page);
    // A drawable kind on the right page, but without a detail; it must give no record, like the
    // deleted ellipse and the line on the other page.
    TEventMaster *noDetail = NewEventMaster(0, ekRect, 0, scrivo::cp::ToAnsi(NoteList[page]), 1, 0, 0);
    ASSERT_TRUE(noDetail);

    c->SetZoom(5);  // 200 %, scrolled
    c->ScrollBox1->horizontalScrollBar()->setValue(120);
    c->ScrollBox1->verticalScrollBar()->setValue(80);
    // Exactly representable as a float (99/8), so the later comparisons need no tolerance.
    MediaPos = 12.375;
    const int before = EMList[0].Count();
    // Taken after zooming and scrolling, so the redraw at the end is compared at the same scale.
    const QImage board = c->MemBMP.copy();
    c->RecordEditSnapshot(ekDel);

    ASSERT_EQ(EMList[0].Count(), before + 1);
    const TEventMaster &m = *EMList[0].Last();
    EXPECT_EQ(m.Kind, ekDel);
    EXPECT_EQ(m.NoteName, scrivo::cp::ToAnsi(QFileInfo(NoteList[page]).completeBaseName()));
    EXPECT_EQ(m.MediaPos, 12.375f);
    EXPECT_EQ(m.StrData, 0xFFFF);
    // The EventID is the index in the slot's list: with `before` masters present, the marker gets
    // number `before`.
    EXPECT_EQ(m.EventID, before);
    EXPECT_EQ(m.Scale, 2.0f);
    EXPECT_EQ(m.VScroll, c->VScrollPos());
    EXPECT_EQ(m.HScroll, c->HScrollPos());
    // Without these two, the comparisons above would also hold if the scroll bars had not moved
    // and both sides were 0.
    EXPECT_GT(m.VScroll, 0);
    EXPECT_GT(m.HScroll, 0);
    EXPECT_EQ(m.TouchIndex, 0);
    EXPECT_EQ(m.Group, TGuid{});
    EXPECT_EQ(FindEventDetail(&m), nullptr);

    // Slot 0 in list order, then slot 3 (the arrow: its own slot and EventID), then slot 5.
    const std::vector<TModifyEvent> want = {Expected(*rect, 12.375f), Expected(*stroke, 12.375f),
                                            Expected(*touch, 12.375f), Expected(*pic, 12.375f)};
    EXPECT_EQ(Records(), want);
    // The wanted records are built from the same objects, so a few of their values are pinned down
    // separately: the slot of the arrow, its number, and the picture's 0.
    EXPECT_EQ(want[2].TouchIndex, 3);
    EXPECT_EQ(want[2].DetailID, touch->EventID);
    EXPECT_EQ(want[3].StrData, 0);
    for (int slot = 1; slot < SlotCount; ++slot)
        EXPECT_TRUE(ModifyEventList[size_t(slot)].IsEmpty()) << slot;

    // The marker is never drawn.
    c->DrawBS();
    EXPECT_EQ(c->MemBMP, board);
}

TEST_F(EditSnapshot, PageWithoutVisibleObjectsGivesAMarkerAlone)
{
    FindEventDetail(Add(0, ekRect, 100, 100))->Deleted = true;
    FindEventDetail(Add(3, ekLine, 200, 100))->Deleted = true;
    Add(4, ekRect, 300, 300)->TouchIndex = 200;  // names no slot: no detail to record
    MediaPos = -1;
    c->RecordEditSnapshot(ekDelAll);
    // A reference to the marker itself, still used below after another master has been added to
    // the slot.
    const TEventMaster &marker = *EMList[0].Last();
    EXPECT_EQ(marker.Kind, ekDelAll);
    EXPECT_EQ(marker.MediaPos, -1.0f);
    EXPECT_TRUE(ModifyEventList[0].IsEmpty());

    // A later master of slot 0 numbers past the marker.
    EXPECT_EQ(Add(0, ekRect, 10, 10)->EventID, marker.EventID + 1);
}

TEST_F(EditSnapshot, SavedProjectCarriesMarkersAndRecordsByteForByte)
{
    TEventMaster *first = Add(0, ekRect, 100, 100);
    Add(3, ekFillRect, 300, 200);
    Add(0, ekBArrow, 500, 300);
    MediaPos = 3.25;
    c->RecordEditSnapshot(ekDel);
    FindEventDetail(first)->Deleted = true;
    MediaPos = 7.5;
    c->RecordEditSnapshot(ekDel);
    // The first snapshot covers three objects and the second, after one was deleted, two: 3 + 2 =
    // 5. The different media positions keep the two groups apart.
    ASSERT_EQ(ModifyEventList[0].Count(), 5);

    // Copied by value because PrepareNew below clears the lists the pointers come from.
    std::vector<TEventMaster> masters;
    for (const TEventMaster *m : EMList[0])
        masters.push_back(*m);
    const std::vector<TModifyEvent> records = Records();
    const QString dir = home + "/Lessons/";
    QDir().mkpath(dir);
    ASSERT_TRUE(c->SaveDoc(dir + "one.vpj", 0));
    const QByteArray saved = ArchiveMember(dir + "one.vpj", "ModifyEvent_0.dat");
    EXPECT_EQ(saved.size(), 5 * TModifyEventInfo::RecordSize);

    c->PrepareNew({});
    // Shows that what is compared next came from the file and is not left over in memory.
    ASSERT_TRUE(ModifyEventList[0].IsEmpty());
    ASSERT_TRUE(c->OpenProject(dir + "one.vpj"));
    std::vector<TEventMaster> readMasters;
    for (const TEventMaster *m : EMList[0])
        readMasters.push_back(*m);
    EXPECT_EQ(readMasters, masters);
    EXPECT_EQ(Records(), records);
    ASSERT_TRUE(c->SaveDoc(dir + "two.vpj", 0));
    // Saving what was read must give the same bytes again, which also catches a field that is lost
    // in a way the in-memory comparison misses.
    EXPECT_EQ(ArchiveMember(dir + "two.vpj", "ModifyEvent_0.dat"), saved);
    EXPECT_EQ(ArchiveMember(dir + "two.vpj", "EM_0.dat"), ArchiveMember(dir + "one.vpj", "EM_0.dat"));
}

}  // namespace
