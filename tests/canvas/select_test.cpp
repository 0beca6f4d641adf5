// The select tool: what a press finds, what an area selects or erases, group
// members, select-all, and the frame with its trackers over the board.
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <set>

#include "tests/canvas/select_fixture.h"

namespace {

using namespace selecttest;

using Select = SelectBoard;

TEST_F(Select, PressFindsWhatItsKindShowsAndNothingElse)
{
    Add(ekRect, {100, 100, 100, 60});
    Add(ekFillRect, {300, 100, 100, 60});
    Add(ekFillEllipse, {500, 100, 100, 60});
    Add(ekImage, {700, 100, 100, 60});
    Add(ekEllipse, {100, 300, 100, 60});
    Add(ekLine, {300, 300, 100, 60});
    Stroke({{500, 300}, {560, 300}, {560, 360}});
    Stroke({{700, 300}, {760, 300}, {760, 360}}, 0, false);  // cut off: no release point
    Add(ekFillRect, {100, 500, 100, 60}, 0, 45);
    // clang-format off
    const struct { TPoint At; int Hit; } cases[] = {  // Hit: index in objs, -1 none
        {{104, 130}, 0}, {{96, 130}, 0}, {{150, 130}, -1}, {{150, 164}, 0},  // outline within 5 px
        {{350, 130}, 1}, {{301, 101}, 1},                                    // filled: anywhere inside
        {{550, 130}, 2}, {{502, 102}, -1},                                   // filled ellipse: not its box corner
        {{750, 130}, 3}, {{702, 102}, 3},                                    // image: its whole rectangle
        {{150, 300}, 4}, {{150, 330}, -1}, {{102, 302}, -1},                 // ellipse outline only
        {{350, 330}, 5}, {{350, 300}, -1},                                   // the segment, 20 px wide
        {{560, 340}, 6}, {{530, 340}, -1},                                   // every segment of a stroke
        {{760, 340}, 7},                                                     // also without its release
        {{150, 530}, 8}, {{180, 570}, 8}, {{102, 502}, -1},                  // turned with its angle
    };
    // clang-format on
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.At.X << "," << k.At.Y);
        const TEventMaster *found = c->FindObjectAt(k.At.X, k.At.Y);
        EXPECT_EQ(found, k.Hit < 0 ? nullptr : objs[size_t(k.Hit)]);
    }
}

TEST_F(Select, UpperObjectWinsAndSlotZeroWinsOverOtherSlots)
{
    Add(ekFillRect, {100, 100, 100, 100});
    Add(ekFillRect, {150, 150, 100, 100}, 1);
    Add(ekFillRect, {120, 120, 100, 100});
    EXPECT_EQ(c->FindObjectAt(170, 170), objs[2]);  // slot 1's was drawn after it
    EXPECT_EQ(c->FindObjectAt(240, 240), objs[1]);
    objs[2]->NoteName = "other";  // another page
    EXPECT_EQ(c->FindObjectAt(170, 170), objs[0]);
    FindEventDetail(objs[0])->Deleted = true;
    EXPECT_EQ(c->FindObjectAt(170, 170), objs[1]);
}

TEST_F(Select, PressSelectsWithGroupShiftPressDoesNothingEmptyPressClears)
{
    TEventDetail *a = Add(ekFillRect, {100, 100, 100, 100});
    TEventDetail *b = Add(ekFillRect, {400, 100, 100, 100});
    TEventDetail *hidden = Add(ekFillRect, {700, 100, 100, 100});
    for (TEventDetail *d : {a, b, hidden})
        MasterOf(d)->Group = TGuid{1};
    hidden->Deleted = true;

    Press({150, 150}, Qt::ShiftModifier);
    EXPECT_TRUE(SelEMList.IsEmpty());
    EXPECT_EQ(c->FDragMode, dmNone);
    Release({150, 150});

    Press({150, 150});
    ASSERT_EQ(SelEMList.Count(), 2);  // the deleted member stays out
    EXPECT_EQ(SelEMList[0]->EM, MasterOf(a));
    EXPECT_EQ(SelEMList[1]->EM, MasterOf(b));
    EXPECT_EQ(c->FDragMode, dmMove);
    Release({150, 150});
    EXPECT_EQ(c->FDragMode, dmNone);
    EXPECT_EQ(a->BoundRF, (TMyRect{100, 100, 100, 100}));  // a press is no move

    Press({900, 900});
    EXPECT_TRUE(SelEMList.IsEmpty());
    Release({900, 900});
}

TEST_F(Select, AreaSelectsAndErasesByTheKindsRules)
{
    TEventDetail *ellipse = Add(ekEllipse, {100, 100, 300, 200});
    TEventDetail *image = Add(ekImage, {500, 100, 200, 200});
    TEventDetail *stroke = Stroke({{100, 500}, {400, 500}}, 0, false);  // no point inside the area
    // Inside the ellipse: selected by the select tool, spared by the area eraser.
    c->ApplyAreaRect({200, 170}, {300, 230}, true);
    ASSERT_EQ(SelEMList.Count(), 1);
    EXPECT_EQ(SelEMList[0]->EM, MasterOf(ellipse));
    c->ClearSelObjs();
    c->ApplyAreaRect({200, 170}, {300, 230}, false);
    EXPECT_FALSE(ellipse->Deleted);
    // The image's corner, outside its inscribed ellipse: neither.
    c->ApplyAreaRect({495, 95}, {520, 120}, true);
    EXPECT_TRUE(SelEMList.IsEmpty());
    c->ApplyAreaRect({495, 95}, {520, 120}, false);
    EXPECT_FALSE(image->Deleted);
    // A segment crossing the area, neither end inside it.
    c->ApplyAreaRect({240, 480}, {260, 520}, true);
    ASSERT_EQ(SelEMList.Count(), 1);
    EXPECT_EQ(SelEMList[0]->EM, MasterOf(stroke));
    c->ClearSelObjs();
    // The right and bottom edges are outside the area.
    c->ApplyAreaRect({50, 450}, {100, 500}, true);
    EXPECT_TRUE(SelEMList.IsEmpty());
    UndoList = {objs[2], objs[0], objs[2]};
    RedoList = {objs[2]};
    const int markers = Markers();
    c->ApplyAreaRect({250, 510}, {240, 490}, false);  // corners in any order
    EXPECT_TRUE(stroke->Deleted);
    EXPECT_EQ(UndoList, (std::vector<TEventMaster *>{objs[0], objs[2]}));
    EXPECT_TRUE(RedoList.empty());
    EXPECT_EQ(Markers(), markers + 1);  // erasing records the page
    c->ApplyAreaRect({900, 700}, {950, 750}, false);
    EXPECT_EQ(Markers(), markers + 1);  // nothing erased, nothing recorded
}

TEST_F(Select, AreaOverTwoGroupMembersSelectsEachVisibleMemberOnce)
{
    std::vector<TEventDetail *> members;
    for (int i = 0; i < 4; ++i)
        members.push_back(Add(ekFillRect, {100 + 150 * i, 100, 100, 100}));
    for (TEventDetail *d : members)
        MasterOf(d)->Group = TGuid{7};
    members[3]->Deleted = true;
    Add(ekFillRect, {100, 400, 100, 100});  // not in the group
    Drag({90, 90}, {360, 210});             // over the first two
    ASSERT_EQ(SelEMList.Count(), 3);
    std::set<const TEventMaster *> seen;
    for (const TSelEMInfo *s : SelEMList)
        seen.insert(s->EM);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen.count(MasterOf(members[3])));
}

TEST_F(Select, SelectAllTakesTheVisibleObjectsOfThePageOnly)
{
    QApplication::processEvents();
    const QImage before = c->pb->grab().toImage();
    c->mnuSelectAll->trigger();
    EXPECT_TRUE(SelEMList.IsEmpty());
    QApplication::processEvents();
    EXPECT_EQ(c->pb->grab().toImage(), before);  // no frame drawn

    Add(ekFillRect, {100, 100, 50, 50});
    Add(ekFillRect, {200, 100, 50, 50}, 2);
    Add(ekFillRect, {300, 100, 50, 50})->Deleted = true;
    Add(ekFillRect, {400, 100, 50, 50});
    EMList[0].Last()->NoteName = "elsewhere";
    Add(ekLine, {500, 100, 50, 0});  // flat: cannot be selected
    c->SetEventKind(ekFree);
    c->mnuSelectAll->trigger();
    EXPECT_EQ(c->EventKind(), ekSelect);
    ASSERT_EQ(SelEMList.Count(), 2);
    EXPECT_EQ(SelEMList[0]->EM, objs[0]);
    EXPECT_EQ(SelEMList[1]->EM, objs[1]);
}

// --- frame and trackers ---

bool Near(const QImage &img, QPoint p, const std::function<bool(QColor)> &is, int reach = 1)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (img.rect().contains(p + QPoint(dx, dy)) && is(img.pixelColor(p + QPoint(dx, dy))))
                return true;
    return false;
}
bool IsGreen(QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }
bool IsCyan(QColor c) { return c.green() > 200 && c.blue() > 200 && c.red() < 60; }
bool IsWhite(QColor c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; }
// The frame's black line (over a white one), told apart from the dark blue page.
bool IsBlack(QColor c) { return std::abs(c.red() - c.blue()) < 20 && c.red() < 128; }
const QColor Page(40, 40, 90);
bool IsRedText(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

QPoint Turned(QPointF p, QPointF c, double deg)
{
    const double a = deg * M_PI / 180;
    const QPointF d = p - c;
    return QPointF(c.x() + std::cos(a) * d.x() - std::sin(a) * d.y(), c.y() + std::sin(a) * d.x() + std::cos(a) * d.y())
        .toPoint();
}

TEST_F(Select, FrameOfATurnedObjectShowsItsTrackersOverAnUnchangedBoard)
{
    Add(ekFillRect, {400, 300, 200, 100}, 0, 45);
    c->MemBMP.fill(Page);  // a dark page: the frame must still show on it
    const QImage before = c->MemBMP.copy();
    Press({500, 350});
    Release({500, 350});
    ASSERT_EQ(SelEMList.Count(), 1);
    QApplication::processEvents();
    const QImage shown = c->pb->grab().toImage();
    EXPECT_EQ(c->MemBMP, before);  // the frame is never drawn into the board

    // Grown rectangle (395, 295, 210, 110) turned by 45 degrees about (500, 350).
    const QPointF centre(500, 350);
    const QPoint corners[4] = {Turned({395, 295}, centre, 45), Turned({605, 295}, centre, 45),
                               Turned({605, 405}, centre, 45), Turned({395, 405}, centre, 45)};
    for (const QPoint p : corners)
        EXPECT_TRUE(Near(shown, p, IsWhite, 3)) << p.x() << "," << p.y();
    const QPoint rotate = Turned({500, 275}, centre, 45), menu = Turned({530, 275}, centre, 45);
    EXPECT_TRUE(Near(shown, rotate, IsGreen, 2));
    EXPECT_TRUE(Near(shown, menu + Turned({-7, -7}, {0, 0}, 45), IsCyan, 1));
    int red = 0;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
            red += IsRedText(shown.pixelColor(menu + QPoint(dx, dy)));
    EXPECT_GT(red, 10);                                                    // the "M"
    EXPECT_TRUE(Near(shown, Turned({500, 295}, centre, 45), IsBlack, 1));  // the frame's top side

    // Hover: the corner's hit area is the upright square around the turned corner.
    for (int n = 0; n < 4; ++n) {
        const int tracker = 1 + 2 * n;
        EXPECT_TRUE(c->HitTestTrackers(corners[n].x() + 8, corners[n].y() - 8));
        EXPECT_EQ(c->trNum, tracker);
        EXPECT_EQ(c->pb->cursor().shape(), TfrmCanvas::TrackerCursors(tracker).shape());
    }
    EXPECT_TRUE(c->HitTestTrackers(rotate.x(), rotate.y()));
    EXPECT_EQ(c->trNum, 9);
    EXPECT_TRUE(c->HitTestTrackers(menu.x() + 8, menu.y()));
    EXPECT_EQ(c->trNum, 11);
    // Inside the turned frame but outside the upright rectangle: the hand, yet a press still moves it.
    const QPoint tip = Turned({590, 350}, centre, 45);
    EXPECT_FALSE(c->HitTestTrackers(tip.x(), tip.y()));
    EXPECT_EQ(c->pb->cursor().shape(), Qt::PointingHandCursor);
    Press(tip);
    EXPECT_EQ(c->FDragMode, dmMove);
    Release(tip);
}

TEST_F(Select, FrameSitsOnTheObjectAtTwoHundredPercentScrolled)
{
    Add(ekFillRect, {600, 400, 100, 80});
    c->SetZoom(5);
    c->SetEventKind(ekSelect);
    c->MemBMP.fill(Page);
    QApplication::processEvents();
    c->ScrollBox1->horizontalScrollBar()->setValue(700);
    c->ScrollBox1->verticalScrollBar()->setValue(500);
    QApplication::processEvents();
    Press({1300, 900});  // on the object, board pixels at 200 %
    Release({1300, 900});
    ASSERT_EQ(SelEMList.Count(), 1);
    QApplication::processEvents();
    const QImage shown = c->ScrollBox1->viewport()->grab().toImage();
    // The object is (1200, 800, 200, 160) on the zoomed board; the frame 5 pixels out.
    const QPoint scroll(700, 500);
    EXPECT_TRUE(Near(shown, QPoint(1195, 795) - scroll, IsWhite, 2));  // top-left square
    EXPECT_TRUE(Near(shown, QPoint(1405, 965) - scroll, IsWhite, 2));  // bottom-right square
    EXPECT_TRUE(Near(shown, QPoint(1300, 775) - scroll, IsGreen, 2));  // rotate handle
    EXPECT_TRUE(Near(shown, QPoint(1250, 795) - scroll, IsBlack, 1));  // the frame's top side
    EXPECT_TRUE(c->HitTestTrackers(1405, 965));
    EXPECT_EQ(c->trNum, 5);
}

TEST_F(Select, GroupHoverHasNoCornersAndMoveAllHitsNothing)
{
    Add(ekFillRect, {100, 100, 100, 100});
    Add(ekFillRect, {300, 300, 100, 100});
    c->mnuSelectAll->trigger();
    ASSERT_EQ(SelEMList.Count(), 2);
    // Bounds (100, 100)-(400, 400): frame (95, 95, 310, 310), rotate at (250, 70), menu 35 further.
    EXPECT_FALSE(c->HitTestTrackers(95, 95));
    EXPECT_EQ(c->trNum, -1);
    EXPECT_TRUE(c->HitTestTrackers(250, 70));
    EXPECT_EQ(c->trNum, 9);
    EXPECT_TRUE(c->HitTestTrackers(285, 70));
    EXPECT_EQ(c->trNum, 11);
    EXPECT_TRUE(c->HitTestTrackers(250, 250));
    EXPECT_EQ(c->trNum, 10);
    // Turned group: the menu square overlaps the rotate circle; the overlap is the circle's.
    c->RotateAngle = 90;
    c->mSelsObjPts = {RotatePoint({95, 95}, {250, 250}, 90), RotatePoint({405, 95}, {250, 250}, 90),
                      RotatePoint({405, 405}, {250, 250}, 90), RotatePoint({95, 405}, {250, 250}, 90)};
    // Top midpoint (250, 95) turned back, 20 up: (250, 75), turned by 90 about the centre: (425, 250).
    EXPECT_TRUE(c->HitTestTrackers(425, 250));
    EXPECT_EQ(c->trNum, 9);
    // The menu square: (265, 75) turned, (425, 265); the squares share y 255 to 260.
    EXPECT_TRUE(c->HitTestTrackers(425, 258));
    EXPECT_EQ(c->trNum, 9);
    EXPECT_TRUE(c->HitTestTrackers(425, 270));
    EXPECT_EQ(c->trNum, 11);

    c->SetEventKind(ekMoveAll);
    c->trNum = 4;
    EXPECT_FALSE(c->HitTestTrackers(250, 250));
    EXPECT_EQ(c->trNum, 4);
    EXPECT_EQ(c->pb->cursor().shape(), Qt::SizeAllCursor);
}

}  // namespace
