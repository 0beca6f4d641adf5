/*
 * Exercises the slot-based event model: detail lookup, selection frames, scaling to the screen,
 * event numbering and the constant tables. The fixture fills the process-wide EMList and EDList
 * directly, pairing a master with its detail by slot and EventID. Selection tests hand those
 * masters to AddToSelection and read the frames back from SelEMList. These lists outlive a test,
 * so teardown has to empty them before the next one counts entries or expects ids from 0.
 */
#include <gtest/gtest.h>

#include "foundation/event43.h"
#include "foundation/types.h"

namespace {

struct ModelTest : ::testing::Test {
    void TearDown() override { ClearSlotLists(); }

    // Adds a master and its detail to a slot; the detail's box is (x, y, w, h) on a 1000x800 page.
    TEventMaster *AddObject(int slot, int x, int y, int w, int h, float angle = 0)
    {
        auto *em = new TEventMaster;
        em->Kind = ekRect;
        em->TouchIndex = uint8_t(slot);
        // The count before the add serves as the id, so the first object in a slot gets 0 and id
        // and list index agree.
        em->EventID = uint16_t(EMList[slot].Count());
        EMList[slot].Add(em);
        auto *ed = new TEventDetail;
        ed->EventID = em->EventID;
        ed->OriginRF = ed->BoundRF = {x, y, uint16_t(w), uint16_t(h)};
        ed->NoteWidth = 1000;
        ed->NoteHeight = 800;
        ed->Angle = angle;
        // Corners run clockwise from the top left and stay unrotated even when an angle is given;
        // turning the frame is left to the code under test.
        ed->mRPts = {TPointF{float(x), float(y)}, TPointF{float(x + w), float(y)}, TPointF{float(x + w), float(y + h)},
                     TPointF{float(x), float(y + h)}};
        EDList[slot].Add(ed);
        return em;
    }
};

TEST_F(ModelTest, FindEventDetailHandlesNilAndMissingDetail)
{
    EXPECT_EQ(FindEventDetail(nullptr), nullptr);
    TEventMaster lone;
    lone.TouchIndex = 3;
    lone.EventID = 7;
    EXPECT_EQ(FindEventDetail(&lone), nullptr);
    TEventMaster *em = AddObject(3, 1, 2, 3, 4);
    EXPECT_EQ(FindEventDetail(em), EDList[3][0]);
    lone.TouchIndex = 200;  // slot number out of range from a damaged file
    EXPECT_EQ(FindEventDetail(&lone), nullptr);
}

TEST_F(ModelTest, FindModifiedAndErasedDetailUseTheirSlots)
{
    // Both objects get id 0, so only the slot number can tell them apart.
    AddObject(0, 0, 0, 5, 5);
    AddObject(2, 0, 0, 5, 5);
    TModifyEvent me;
    me.TouchIndex = 2;
    me.DetailID = 0;
    EXPECT_EQ(FindModifiedDetail(&me), EDList[2][0]);
    TEventDetailSub sub;
    sub.EventID = 9;  // the erased object's id is not what is looked up
    sub.EraseID = 0;
    EXPECT_EQ(FindErasedDetail(&sub), EDList[0][0]);
}

TEST_F(ModelTest, RotatePointTable)
{
    struct Case {
        TPoint p, c;
        float a;
        TPoint want;
    };
    // The offset from the centre is turned, then added back: (15, 5) about (5, 5) has offset (10,
    // 0), which -90 degrees turns into (0, -10), giving (5, -5).
    const Case cases[] = {
        {{10, 0}, {0, 0}, 90, {0, 10}},  // clockwise on screen
        {{10, 0}, {0, 0}, 180, {-10, 0}}, {{15, 5}, {5, 5}, -90, {5, -5}},
        {{3, 4}, {3, 4}, 37, {3, 4}},     {{1, 0}, {0, 0}, 30, {1, 0}},  // 0.866, 0.5 -> 1, 0 (half to even)
    };
    for (const Case &c : cases)
        EXPECT_EQ(RotatePoint(c.p, c.c, c.a), c.want) << c.p.X << "," << c.p.Y << " by " << c.a;
}

TEST_F(ModelTest, AddToSelectionBuildsGrownRotatedFrame)
{
    TEventMaster *em = AddObject(0, 100, 100, 200, 100);
    AddToSelection(500, 400, em);  // half the page size
    ASSERT_EQ(SelEMList.Count(), 1);
    const TSelEMInfo *s = SelEMList[0];
    EXPECT_EQ(s->EM, em);
    // (50, 50, 100, 50) grown by 5 on every side.
    EXPECT_EQ(s->ModifyRPts[0], (TPoint{45, 45}));
    // Corner 2 is the bottom right: 50 + 100 + 5 and 50 + 50 + 5.
    EXPECT_EQ(s->ModifyRPts[2], (TPoint{155, 105}));
    EXPECT_EQ(s->tmpRPts, s->ModifyRPts);
    // OldRF keeps page coordinates, unlike the frame points, which are scaled to the screen.
    EXPECT_EQ(s->OldRF, (TRectF{100, 100, 200, 100}));

    TEventMaster *rotated = AddObject(0, 0, 0, 100, 100, 90);
    // The grown frame starts at (-5, -5), which is (-55, -55) from the centre (50, 50); the turn
    // makes that (55, -55), hence (105, -5).
    AddToSelection(1000, 800, rotated);
    // A square frame turned by 90 degrees about its centre maps corner 0 onto corner 1.
    EXPECT_EQ(SelEMList[1]->ModifyRPts[0], (TPoint{105, -5}));
}

TEST_F(ModelTest, AddToSelectionSkipsFlatAndDetailLessObjects)
{
    TEventMaster *flat = AddObject(0, 10, 10, 50, 0);
    AddToSelection(1000, 800, flat);
    TEventMaster lone;
    lone.EventID = 99;
    AddToSelection(1000, 800, &lone);
    EXPECT_EQ(SelEMList.Count(), 0);
}

TEST_F(ModelTest, SelectionBounds)
{
    TPoint tl{1, 2}, br{3, 4};
    GetSelectionBounds(1000, 800, tl, br);
    EXPECT_EQ(tl, (TPoint{1, 2}));  // empty selection: untouched
    EXPECT_EQ(br, (TPoint{3, 4}));
    AddToSelection(500, 400, AddObject(0, 100, 100, 200, 100));
    AddToSelection(500, 400, AddObject(1, 500, 0, 10, 700));
    GetSelectionBounds(500, 400, tl, br);
    // Bounds come from the scaled boxes without the 5 pixel margin, otherwise the left edge would
    // be 45. The second box scales to (250, 0, 5, 350) and supplies the top, right and bottom.
    EXPECT_EQ(tl, (TPoint{50, 0}));
    EXPECT_EQ(br, (TPoint{255, 350}));
}

TEST_F(ModelTest, ScalingWithZeroPageSizeIsSafe)
{
    const TRectF r = ScaleRectToScreen(800, 600, TMyRect{10, 20, 30, 40}, 0, 0);
    EXPECT_EQ(r, (TRectF{10, 20, 30, 40}));
    // Each axis is handled alone: x doubles because 800 / 400 is 2, while the zero page height
    // leaves y at 7.
    EXPECT_EQ(ScalePointToScreen(800, 600, TPoint{5, 7}, 400, 0), (TPoint{10, 7}));
    // Halves go to even: 2.5 -> 2, 3.5 -> 4.
    EXPECT_EQ(ScalePointToScreen(1, 1, TPoint{5, 7}, 2, 2), (TPoint{2, 4}));
    // The float version rounds to whole numbers too: 1.5 becomes 2.
    EXPECT_EQ(ScalePointFToScreen(3, 3, TPointF{1, 1}, 2, 2), (TPointF{2, 2}));
}

TEST_F(ModelTest, TouchDrawingAndSlotRoom)
{
    EXPECT_FALSE(IsAnyTouchDrawing());
    TouchDrawing[7] = true;
    EXPECT_TRUE(IsAnyTouchDrawing());
    TouchDrawing[7] = false;
    EXPECT_TRUE(SlotHasRoom(0));
    EXPECT_FALSE(SlotHasRoom(10));
    EXPECT_FALSE(SlotHasRoom(-1));
}

TEST_F(ModelTest, NewEventMasterNumbersEventsAndStopsAtTheIdRange)
{
    TEventMaster *a = NewEventMaster(4, ekFree, 1.25, "d0003.jpg", 2.0f, 7, 9);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->EventID, 0);
    EXPECT_EQ(a->TouchIndex, 4);
    EXPECT_EQ(a->NoteName, "d0003");
    EXPECT_EQ(a->StrData, NoStrData);
    EXPECT_FLOAT_EQ(a->MediaPos, 1.25f);
    // The extension goes first, then the name is cut to 21 characters.
    EXPECT_EQ(NewEventMaster(4, ekLine, 0, "a_very_long_page_file_name_here.bmp", 1, 0, 0)->NoteName,
              "a_very_long_page_file");
    EXPECT_EQ(NewEventMaster(11, ekFree, 0, "x", 1, 0, 0), nullptr);

    while (EMList[1].Count() < MaxEventsPerSlot)
        ASSERT_NE(NewEventMaster(1, ekFree, 0, "p", 1, 0, 0), nullptr);
    // Ids start at 0, so the last one that fits 16 bits is reached when the slot is full.
    EXPECT_EQ(EMList[1].Last()->EventID, 65535);
    EXPECT_EQ(NewEventMaster(1, ekFree, 0, "p", 1, 0, 0), nullptr);  // no wrap to 0
    EXPECT_EQ(EMList[1].Count(), MaxEventsPerSlot);
}

TEST(TypesTest, ColourTables)
{
    EXPECT_EQ(PenColorTable[10], RGBColor(1, 255, 0));  // Lime is (1, 255, 0)
    EXPECT_EQ(PenColorTable[16], RGBColor(17, 17, 17));
    EXPECT_EQ(NoteColorTable[16], RGBColor(30, 91, 73));
    // Red sits in the lowest byte and blue in the third.
    EXPECT_EQ(NoteColorTable[16], 30u + 256u * 91u + 65536u * 73u);
    EXPECT_STREQ(ColorNames[16], "Blackboard Color");
    EXPECT_STREQ(PaperImages.At(1, 5), "GraphNote");
    EXPECT_STREQ(PaperImages.At(2, 1), "BlackBoard");
    EXPECT_STREQ(SelectImages.At(2, 0), "Select");
    EXPECT_STREQ(EraserSizeImages.At(1, 3), "ERASER30_DOWN");
    EXPECT_STREQ(PageImages.At(2, 9), "p10_over");
}

}  // namespace
