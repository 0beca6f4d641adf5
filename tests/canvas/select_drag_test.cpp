// Dragging the selection with the select tool: moves, corner resizes and
// rotations of single objects and groups, the move-all tool and the reset;
// the geometry they commit, the edit snapshot each records, and a board that
// shows what a redraw from the model shows.
#include <QDir>
#include <cmath>

#include "tests/canvas/select_fixture.h"

namespace {

using namespace selecttest;

// Drives the select and move-all tools with pointer presses, moves and releases and checks what
// they commit to the model. A test adds objects, selects with a press and release on one spot, and
// then drags the body, a corner square or the rotate circle; the squares can be grabbed only once
// there is a selection. Edits change the details in EDList and the points in FreePtsList, append a
// marker to slot 0 of EMList and add records to ModifyEventList. The two Expect helpers then
// compare those records with the visible objects, and the live bitmap with a fresh drawing.
class SelectDrag : public SelectBoard {
protected:
    // The snapshot behind the last marker: one record per visible object, in paint order.
    void ExpectSnapshotOfPage()
    {
        ASSERT_FALSE(EMList[0].IsEmpty());
        const TEventMaster &marker = *EMList[0].Last();
        EXPECT_EQ(marker.Kind, ekDel);
        EXPECT_EQ(marker.TouchIndex, 0);
        EXPECT_EQ(marker.StrData, NoStrData);
        // The marker's EventID is its own index in slot 0, so it must equal Count() - 1 right
        // after the append.
        EXPECT_EQ(marker.EventID, EMList[0].Count() - 1);
        EXPECT_EQ(marker.NoteName + ".bmp", scrivo::cp::ToAnsi(NoteList[0]));
        std::vector<std::pair<const TEventMaster *, const TEventDetail *>> shown;
        // Slot by slot, and in list order within a slot, is the order the records must follow.
        // Events without a detail, of a kind that is not drawn, or marked deleted get no record.
        for (int slot = 0; slot < SlotCount; ++slot)
            for (const TEventMaster *m : EMList[size_t(slot)])
                if (const TEventDetail *d = FindEventDetail(m); d && IsDrawableKind(m->Kind) && !d->Deleted)
                    shown.emplace_back(m, d);
        const auto &list = ModifyEventList[0];
        ASSERT_GE(list.Count(), int(shown.size()));
        // Earlier edits leave their records in front, so the newest snapshot is the tail: with 5
        // records and 2 visible objects it starts at index 3.
        const int first = list.Count() - int(shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            const TModifyEvent &r = *list[first + int(i)];
            // The shared MediaPos is what ties a record to its marker.
            EXPECT_EQ(r.MediaPos, marker.MediaPos);
            EXPECT_EQ(r.DetailID, shown[i].second->EventID);
            EXPECT_EQ(r.TouchIndex, shown[i].first->TouchIndex);
            EXPECT_EQ(r.Kind, shown[i].first->Kind);
            EXPECT_EQ(r.BoundRF, shown[i].second->BoundRF);
            EXPECT_EQ(r.msP, shown[i].second->msP);
            EXPECT_EQ(r.meP, shown[i].second->meP);
            EXPECT_EQ(r.Angle, shown[i].second->Angle);
        }
    }
    // The board as the edit left it equals the page drawn again from fresh
    // copies of the model (the originals are put back afterwards).
    void ExpectBoardEqualsRedraw()
    {
        const QImage live = c->MemBMP.copy();
        std::array<std::vector<std::unique_ptr<TEventDetail>>, SlotCount> details;
        std::array<std::vector<std::unique_ptr<TFreePenPoints>>, SlotCount> points;
        // Moves the originals out in order and fills the list with copies of them. The originals
        // stay alive in kept because the selection and the tests still hold pointers to them.
        const auto swapIn = [](auto &list, auto &kept) {
            while (!list.IsEmpty())
                kept.push_back(list.Extract(0));
            for (const auto &o : kept)
                list.Add(std::make_unique<std::remove_reference_t<decltype(*o)>>(*o));
        };
        for (int slot = 0; slot < SlotCount; ++slot) {
            swapIn(EDList[size_t(slot)], details[size_t(slot)]);
            swapIn(FreePtsList[size_t(slot)], points[size_t(slot)]);
        }
        c->DrawBS();
        // A non-fatal check on purpose: a fatal one would return here and leave the copies in the
        // lists.
        EXPECT_EQ(c->MemBMP, live);
        for (int slot = 0; slot < SlotCount; ++slot) {
            // The copies go first, then the originals return in their old order, so pointers taken
            // before the call are valid members of the lists again.
            EDList[size_t(slot)].Clear();
            FreePtsList[size_t(slot)].Clear();
            for (auto &d : details[size_t(slot)])
                EDList[size_t(slot)].Add(std::move(d));
            for (auto &p : points[size_t(slot)])
                FreePtsList[size_t(slot)].Add(std::move(p));
        }
    }
    QPoint B(int x, int y) const  // a point of the board at 100 % on the zoomed bitmap
    {
        // Each coordinate is scaled and rounded to the nearest pixel: at scale 2, (305, 303)
        // becomes (610, 606).
        const double s = c->BGScale();
        return {int(std::lround(x * s)), int(std::lround(y * s))};
    }
    void Zoom(int factor)
    {
        // Any factor other than 2 leaves the zoom as it is.
        if (factor == 2)
            c->SetZoom(5);
        c->SetEventKind(ekSelect);
        QApplication::processEvents();
    }
};

TEST_F(SelectDrag, MoveOfTenPixelsDoesNothingElevenMovesAndRecordsTheSnapshot)
{
    TEventDetail *rect = Add(ekFillRect, {100, 100, 100, 100});
    Add(ekFillEllipse, {400, 400, 80, 60}, 3);  // touch slot 3
    c->DrawBS();
    const int markers = Markers();
    // Moves by 10 right and 10 up. Neither axis goes past 10, so the drag counts as a click and
    // records nothing.
    Drag({150, 150}, {160, 140});
    EXPECT_EQ(rect->BoundRF, (TMyRect{100, 100, 100, 100}));
    EXPECT_EQ(Markers(), markers);
    Drag({150, 150}, {150, 161});
    // Once past the threshold the whole distance applies: Y goes from 100 to 111, not to 101.
    EXPECT_EQ(rect->BoundRF, (TMyRect{100, 111, 100, 100}));
    EXPECT_EQ(Markers(), markers + 1);
    ExpectSnapshotOfPage();
    ExpectBoardEqualsRedraw();

    // The snapshot lists survive a save and an open unchanged.
    std::vector<TModifyEvent> records;
    // Copied by value, because the document holding these records is replaced before they are
    // compared.
    for (const TModifyEvent *r : ModifyEventList[0])
        records.push_back(*r);
    const QString dir = QDir::homePath() + "/Lessons/";
    QDir().mkpath(dir);
    ASSERT_TRUE(c->SaveDoc(dir + "moved.vpj", 0));
    c->PrepareNew({});
    ASSERT_TRUE(c->OpenProject(dir + "moved.vpj"));
    std::vector<TModifyEvent> read;
    for (const TModifyEvent *r : ModifyEventList[0])
        read.push_back(*r);
    EXPECT_EQ(read, records);
}

TEST_F(SelectDrag, ZoomedMoveShiftsEveryPointOfAStrokeByOneRoundedDisplacement)
{
    // Odd and even Y values are mixed on purpose. Adding 12.5 to each point and rounding half to
    // even would move 301 to 314, which is 13, but 302 to 314, which is 12, and so bend the
    // stroke.
    TEventDetail *s = Stroke({{301, 301}, {305, 303}, {309, 309}, {311, 302}});
    const std::vector<TMyPoint> before = PointsOf(s);
    Zoom(2);
    Drag(B(305, 303), B(305, 303) + QPoint(13, 25));  // 6.5 and 12.5 note pixels: 6 and 12
    const std::vector<TMyPoint> after = PointsOf(s);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], (TMyPoint{before[i].X + 6, before[i].Y + 12})) << i;
    EXPECT_EQ(s->BoundRF.X, 301 + 6);
    EXPECT_EQ(s->BoundRF.Y, 301 + 12);
}

TEST_F(SelectDrag, CornerResizeMovesOnlyTheDraggedSidesAndAnUnmovedCornerNothing)
{
    for (float angle : {0.0f, 30.0f}) {
        SCOPED_TRACE(angle);
        c->ClearSelObjs();
        // Objects of the earlier round are marked deleted and not removed, which takes them out of
        // hit tests, drawing and the expected snapshot.
        for (TEventDetail *d : EDList[0])
            d->Deleted = true;
        TEventDetail *s = Stroke({{400, 300}, {500, 350}, {600, 400}});
        s->Angle = angle;
        c->DrawBS();
        const TMyRect bound = s->BoundRF;
        const std::vector<TMyPoint> points = PointsOf(s);
        Press({500, 350});
        Release({500, 350});
        ASSERT_EQ(SelEMList.Count(), 1);
        // The bottom-right square: the grown rectangle's corner turned about its centre.
        const TPoint br = RotatePoint({605, 405}, {500, 350}, angle);
        const int markers = Markers();
        Press({br.X, br.Y});
        // trNum tells which handle the press took: 5 is the bottom-right square, 1 the top-left
        // one and 9 the rotate circle.
        ASSERT_EQ(c->trNum, 5);
        Release({br.X, br.Y});
        EXPECT_EQ(s->BoundRF, bound);
        EXPECT_EQ(PointsOf(s), points);
        EXPECT_EQ(s->Angle, angle);
        // Unlike a short move of the body, a corner released where it was pressed still records a
        // marker, though no geometry changes.
        EXPECT_EQ(Markers(), markers + 1);
        ExpectSnapshotOfPage();
    }
    // Upright: dragging the bottom-right corner by (40, 20) moves only the right and bottom sides.
    TEventDetail *s = EDList[0].Last();
    // The angle is written straight into the model, so the page is redrawn and the object selected
    // again to get handles that fit it.
    s->Angle = 0;
    c->DrawBS();
    c->ClearSelObjs();
    Press({500, 350});
    Release({500, 350});
    Drag({605, 405}, {645, 425});
    EXPECT_EQ(s->BoundRF, (TMyRect{400, 300, 240, 120}));
    // The width grows from 200 to 240 and the height from 100 to 120, a factor of 1.2 from the
    // fixed corner (400, 300). The middle point goes to 400 + 100 * 1.2 = 520 and 300 + 50 * 1.2 =
    // 360.
    EXPECT_EQ(PointsOf(s), (std::vector<TMyPoint>{{400, 300}, {520, 360}, {640, 420}}));
    ExpectBoardEqualsRedraw();
}

TEST_F(SelectDrag, TurnedObjectResizeKeepsTheOppositeCornerAndCrossingStops)
{
    TEventDetail *r = Add(ekFillRect, {400, 300, 200, 100}, 0, 30);
    // Reads the rectangle afresh at each call, so the same corner can be compared before and after
    // a resize.
    const auto corner = [&](int k) {  // corner k of the bound rectangle, on the board, turned
        const QRectF b(r->BoundRF.X, r->BoundRF.Y, r->BoundRF.Width, r->BoundRF.Height);
        const QPointF p[4] = {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()};
        const double a = r->Angle * M_PI / 180;
        const QPointF d = p[k] - b.center();
        return QPointF(b.center().x() + std::cos(a) * d.x() - std::sin(a) * d.y(),
                       b.center().y() + std::sin(a) * d.x() + std::cos(a) * d.y());
    };
    const QPointF topLeft = corner(0);
    Press({500, 350});
    Release({500, 350});
    const TPoint br = RotatePoint({605, 405}, {500, 350}, 30);
    // Along the sides of a rectangle turned by 30 degrees, this drag is about 46 px in width and
    // 20 px in height. The resize also shifts the centre the object turns about, so the stored
    // rectangle has to be adjusted for the opposite corner to stay put on the board.
    Drag({br.X, br.Y}, {br.X + 30, br.Y + 40});
    EXPECT_GT(r->BoundRF.Width, 200);
    // One pixel of tolerance allows for the rounding of pointer positions and bounds.
    EXPECT_NEAR(corner(0).x(), topLeft.x(), 1.0);
    EXPECT_NEAR(corner(0).y(), topLeft.y(), 1.0);
    EXPECT_EQ(r->Angle, 30.0f);

    // Dragging the top-left corner across the bottom-right one: the outline stops at the crossing.
    r->Angle = 0;
    r->BoundRF = {400, 300, 200, 100};
    c->ClearSelObjs();
    Press({500, 350});
    Release({500, 350});
    Press({395, 295});
    ASSERT_EQ(c->trNum, 1);
    MoveTo({500, 350});
    MoveTo({700, 500});  // beyond: ignored
    Release({700, 500});
    // The last step taken was to (500, 350), a shift of (105, 55) from the press. Left and top
    // become 505 and 355 while right and bottom stay at 600 and 400, which leaves 95 by 45.
    EXPECT_EQ(r->BoundRF, (TMyRect{505, 355, 95, 45}));
}

TEST_F(SelectDrag, DotStrokeIsNotResized)
{
    TEventDetail *dot = Stroke({{300, 300}, {310, 310}});
    Press({305, 305});
    Release({305, 305});
    const int markers = Markers();
    // Starts on the corner 5 px outside the bound and goes well past the 10 px threshold, so a
    // short distance cannot be why nothing changes.
    Drag({315, 315}, {360, 380});
    EXPECT_EQ(dot->BoundRF, (TMyRect{300, 300, 10, 10}));
    EXPECT_EQ(Markers(), markers);
}

TEST_F(SelectDrag, PointerAngleSnapsNearTheQuarters)
{
    const TPointF C{100, 100};
    const auto towards = [&](double deg) {  // a point 100 px away in that direction (0 up, 90 right)
        const double a = deg * M_PI / 180;
        // Screen Y grows downwards, hence the minus for the cosine. Rounding to whole pixels at
        // 100 px turns the direction by up to about 0.4 degrees, which the tolerance of 0.6 below
        // covers.
        return TPoint{int(std::lround(100 + 100 * std::sin(a))), int(std::lround(100 - 100 * std::cos(a)))};
    };
    // clang-format off
    const struct { double Dir; float Snapped; } cases[] = {
        {0, 0}, {4, 0}, {30, 30}, {85, 85}, {86, 90}, {94, 90}, {95, 95},
        {176, 180}, {266, 270}, {300, 300}, {356, 0},
    };
    // clang-format on
    for (const auto &k : cases) {
        // The cases sit on both sides of the snap range: 86 and 94 go to 90, while 85 and 95 stay.
        // From 356 the result is 0, not 360.
        const TPoint p = towards(k.Dir);
        EXPECT_NEAR(TfrmCanvas::SnappedPointerAngle(C, p.X, p.Y), k.Snapped, 0.6) << k.Dir;
    }
    EXPECT_EQ(TfrmCanvas::PointerAngle(C, 200, 100), 90.0f);
    EXPECT_EQ(TfrmCanvas::PointerAngle(C, 100, 200), 180.0f);
}

TEST_F(SelectDrag, RotationIsAbsoluteFromTheReleasePointAndTheDeadZoneKeepsIt)
{
    TEventDetail *r = Add(ekFillRect, {400, 300, 200, 100}, 0, 30);
    c->DrawBS();
    Press({500, 350});
    Release({500, 350});
    // The rotate circle: (500, 275) turned by 30 degrees about (500, 350).
    const TPoint handle = RotatePoint({500, 275}, {500, 350}, 30);
    // The circle turns with the object, so the press has to aim at its turned place.
    Press({handle.X, handle.Y});
    ASSERT_EQ(c->trNum, 9);
    MoveTo({handle.X + 5, handle.Y + 5});
    Release({handle.X + 5, handle.Y + 5});  // within 10 px: nothing
    EXPECT_EQ(r->Angle, 30.0f);

    Drag({handle.X, handle.Y}, {700, 352});  // right, a little past 90 degrees: snapped to 90
    // From the centre (500, 350) the release point is 200 right and 2 down, about 90.6 degrees,
    // which snaps to 90. The old 30 degrees are not added.
    EXPECT_EQ(r->Angle, 90.0f);
    ExpectSnapshotOfPage();
    ExpectBoardEqualsRedraw();

    // A press and a release with no step between: the release point decides (here 180).
    const TPoint h2 = RotatePoint({500, 275}, {500, 350}, 90);
    Press({h2.X, h2.Y});
    ASSERT_EQ(c->trNum, 9);
    Release({500, 600});
    EXPECT_EQ(r->Angle, 180.0f);
    // A single object turns in place: Angle changes, while BoundRF keeps the upright rectangle.
    EXPECT_EQ(r->BoundRF, (TMyRect{400, 300, 200, 100}));
}

TEST_F(SelectDrag, GroupRotationTurnsEachObjectAboutTheGroupCentre)
{
    TEventDetail *a = Add(ekFillRect, {100, 100, 100, 100});
    TEventDetail *b = Add(ekFillRect, {300, 100, 100, 100});
    c->mnuSelectAll->trigger();
    ASSERT_EQ(SelEMList.Count(), 2);
    // Lets queued events run before the group's handles are used.
    QApplication::processEvents();
    // Group frame (95, 95)-(405, 205), centre (250, 150); rotate circle at (250, 70).
    Drag({250, 70}, {450, 150});  // to the right: 90 degrees
    EXPECT_EQ(a->Angle, 90.0f);
    EXPECT_EQ(b->Angle, 90.0f);
    // a's centre (150, 150) turns to (250, 50); b's (350, 150) to (250, 250).
    EXPECT_EQ(a->BoundRF, (TMyRect{200, 0, 100, 100}));
    EXPECT_EQ(b->BoundRF, (TMyRect{200, 200, 100, 100}));
    ExpectSnapshotOfPage();
    QApplication::processEvents();
    // Again to 180 degrees: another 90 each, from the places at selection time.
    ASSERT_TRUE(c->HitTestTrackers(c->Trackers[8].X + 10, c->Trackers[8].Y + 10));
    // The circle has moved with the turned group, so its place is read from the trackers; adding
    // 10 lands inside the handle. The release is straight below the centre (250, 150), which means
    // 180 degrees.
    Drag({int(c->Trackers[8].X + 10), int(c->Trackers[8].Y + 10)}, {250, 400});
    EXPECT_EQ(a->Angle, 180.0f);
    EXPECT_EQ(b->Angle, 180.0f);
    // The centre (150, 150) turned by 180 degrees about (250, 150) gives (350, 150), so the two
    // objects have changed places. Computing from the places at selection time keeps rounding from
    // piling up over repeated turns.
    EXPECT_EQ(a->BoundRF, (TMyRect{300, 100, 100, 100}));
    EXPECT_EQ(b->BoundRF, (TMyRect{100, 100, 100, 100}));
}

TEST_F(SelectDrag, MoveAllShiftsSlotZeroOfThePageAndRecordsAtTheRelease)
{
    TEventDetail *s = Stroke({{100, 100}, {150, 120}, {200, 100}});
    TEventDetail *line = Add(ekLine, {300, 300, 100, 50});
    TEventDetail *other = Add(ekFillRect, {500, 500, 50, 50}, 1);
    c->SetEventKind(ekMoveAll);
    const int markers = Markers();
    // Pressed on an empty spot: this tool needs no object under the pointer.
    Press({600, 600});
    MoveTo({620, 610});
    // Steps during the drag record nothing; the one marker comes with the release.
    EXPECT_EQ(Markers(), markers);
    MoveTo({630, 640});
    Release({630, 640});
    EXPECT_EQ(Markers(), markers + 1);
    // The total is (630, 640) less (600, 600), that is (30, 40), however many steps led there.
    EXPECT_EQ(PointsOf(s), (std::vector<TMyPoint>{{130, 140}, {180, 160}, {230, 140}}));
    EXPECT_EQ(line->msP, (TMyPoint{330, 340}));
    EXPECT_EQ(line->meP, (TMyPoint{430, 390}));
    // In slot 1, so it stays where it was while the objects of slot 0 move.
    EXPECT_EQ(other->BoundRF, (TMyRect{500, 500, 50, 50}));
    ExpectSnapshotOfPage();
    ExpectBoardEqualsRedraw();
}

TEST_F(SelectDrag, ResetGivesBackTheInitialFieldsAndIsRecorded)
{
    TEventDetail *line = Add(ekLine, {300, 300, 100, 50});
    TEventDetail *s = Stroke({{100, 100}, {150, 120}, {200, 100}});
    c->DrawBS();
    // A copy of the fields, since the edits below change the object behind the pointer.
    const TEventDetail lineStart = *line;
    const std::vector<TMyPoint> strokeStart = PointsOf(s);
    Press({350, 325});
    Release({350, 325});
    Drag({350, 325}, {380, 360});  // move
    // After the move by (30, 35) the bound ends at (430, 385), and the corner square lies 5 px
    // outside it.
    Drag({435, 390}, {455, 420});  // resize at the bottom-right corner
    const TPoint handle{int(SelEMList[0]->Trackers[8].X + 10), int(SelEMList[0]->Trackers[8].Y + 10)};
    Drag({handle.X, handle.Y}, {handle.X + 200, handle.Y + 60});  // rotate
    c->mnuSelectAll->trigger();
    Drag({150, 110}, {170, 140});  // the group moves
    // Makes sure the edits took effect, or the reset would be checked against objects that never
    // changed.
    ASSERT_NE(line->BoundRF, lineStart.BoundRF);
    ASSERT_NE(line->Angle, 0.0f);
    const auto mR = line->mRPts;
    c->mnuSelectAll->trigger();
    const int markers = Markers();
    c->mnuReset->trigger();
    EXPECT_TRUE(SelEMList.IsEmpty());
    EXPECT_EQ(line->msP, lineStart.msP);
    EXPECT_EQ(line->meP, lineStart.meP);
    EXPECT_EQ(line->BoundRF, lineStart.BoundRF);
    EXPECT_EQ(line->Angle, 0.0f);
    EXPECT_EQ(line->mRPts, mR);  // not reset
    EXPECT_EQ(PointsOf(s), strokeStart);
    // One marker covers the whole reset, although two objects were put back.
    EXPECT_EQ(Markers(), markers + 1);
    ExpectSnapshotOfPage();
    ExpectBoardEqualsRedraw();
}

// Every committed edit at 100 % and at 200 %: the board equals a redraw from the model.
TEST_F(SelectDrag, BoardEqualsRedrawAfterEveryEditAtBothZooms)
{
    for (int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        if (zoom == 2) {
            c->ClearSelObjs();
            Zoom(2);
        }
        // Clears the view of the first round's objects in every slot, as the ellipse lies in slot
        // 3.
        for (int slot = 0; slot < SlotCount; ++slot)
            for (TEventDetail *d : EDList[size_t(slot)])
                d->Deleted = true;
        Stroke({{200, 200}, {240, 230}, {280, 200}, {320, 240}});
        Add(ekEArrow, {400, 200, 120, 80});
        Add(ekEllipse, {200, 350, 150, 90}, 3, 20);
        c->DrawBS();
        const auto select = [&](QPoint at) {
            c->ClearSelObjs();
            Press(at);
            Release(at);
        };
        select(B(240, 230));
        // Grabs the stroke at one of its own points.
        Drag(B(240, 230), B(262, 251));  // move
        ExpectBoardEqualsRedraw();
        select(B(460, 240));
        // The arrow's bound ends at (520, 280), so this grabs the corner 5 px outside it.
        Drag(B(525, 285), B(560, 300));  // resize
        ExpectBoardEqualsRedraw();
        const TRectF h = SelEMList[0]->Trackers[8];
        // Tracker positions are already in pixels of the zoomed bitmap, so the start is not passed
        // through B while the target is.
        Drag(QPoint(int(h.X + 10), int(h.Y + 10)), B(700, 260));  // rotate
        ExpectBoardEqualsRedraw();
        c->SetEventKind(ekMoveAll);
        Drag(B(700, 600), B(730, 640));  // move-all
        ExpectBoardEqualsRedraw();
        // Back to the select tool before selecting everything for the reset.
        c->SetEventKind(ekSelect);
        c->mnuSelectAll->trigger();
        c->mnuReset->trigger();  // reset
        ExpectBoardEqualsRedraw();
    }
}

}  // namespace
