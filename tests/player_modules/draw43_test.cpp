// Drawing of 4.3 events: live and at once agree, the player's stroke follows
// the board's, and the edge cases of the three renderers.
#include <gtest/gtest.h>

#include <QPainter>
#include <functional>

#include "foundation/smooth_pen.h"
#include "tests/player_modules/module43_fixture.h"

namespace {

using namespace m43test;

using player::TModule43;

// Replays event i of touch t alone until it is complete.
void PlayEvent(TModule43 &m, THost &host, int t, int i)
{
    const size_t s = size_t(t);
    m.PlayIndex43[s] = i;
    // With the cursors back at the start of their lists, event i can be played without first
    // playing the events before it.
    m.EDCursor43[s] = m.FreePtsCursor43[s] = m.ErasePtsCursor43[s] = 0;
    // The live stroke state lies outside the module, as the call takes none, so a stroke left over
    // from an earlier run has to be dropped here.
    player::ResetLiveStrokes43();
    const player::TEventMaster &EM = m.Touches43[s].EMList43[size_t(i)];
    // DrawEvent43 moves PlayIndex43 on when the event is complete, and that ends the loop. The
    // clock runs in steps of 0.01; the limit of 100 past the event's start ends the loop for an
    // event that never completes.
    for (host.Now = EM.MediaPos; m.PlayIndex43[s] == i && host.Now < EM.MediaPos + 100; host.Now += 0.01)
        player::DrawEvent43(m, EM);
}

QImage Whole(TModule43 &m, int t, int i, QSize size = {400, 300})
{
    QImage page = Blank(size);
    player::DrawEventWhole43(m, page, m.Touches43[size_t(t)].EMList43[size_t(i)], true);
    return page;
}

int IndexOfKind(const TModule43 &m, int t, player::TEventKind kind, int skip = 0)
{
    const auto &events = m.Touches43[size_t(t)].EMList43;
    // The && lets skip count down only on events of the wanted kind, so skip 1 finds the second of
    // them.
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].Kind == kind && skip-- == 0)
            return int(i);
    return -1;
}

TEST(Draw43Test, DrawnAtOnceEqualsDrawnLivePointByPoint)
{
    TLoaded c;
    ASSERT_TRUE(c.Load());
    for (int skip : {0, 1}) {  // the opaque and the translucent pen stroke
        SCOPED_TRACE(skip);
        const int i = IndexOfKind(c.M, 0, player::ekFree, skip);
        ResetBitmaps(c.Host, {400, 300}, {400, 300});
        PlayEvent(c.M, c.Host, 0, i);
        EXPECT_EQ(c.M.PlayIndex43[0], i + 1);
        const QImage whole = Whole(c.M, 0, i);
        const QImage &live = player::NoteBmp;
        const int inked = CountDiffering(whole, Qt::white);
        // Guards against two blank images agreeing, and keeps the limits below from shrinking to
        // nothing: with more than 500 inked pixels, inked / 100 is at least 5.
        ASSERT_GT(inked, 500);
        // Live draws between smoothed points, at once walks to them pixel by pixel.
        EXPECT_LT(InkNotNear(live, whole, 1), inked / 100);
        // The same question the other way round: one direction finds ink that only the live stroke
        // has, the other ink that only the whole one has.
        EXPECT_LT(InkNotNear(whole, live, 1), inked / 100);
        int far = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                far += std::abs(qGray(live.pixel(x, y)) - qGray(whole.pixel(x, y))) > 96 ? 1 : 0;
        // Counts pixels whose grey differs by more than 96 of 255, which leaves room for softer
        // differences at the edges. With 1000 inked pixels, fewer than 50 may differ that much.
        EXPECT_LT(far, inked / 20);
        // The view shows the same stroke at view scale, on screen too.
        EXPECT_GT(CountDiffering(player::ViewBmp, Qt::white), inked / 2);
        EXPECT_EQ(c.Host.Screen, player::ViewBmp);
    }
    // A brush stroke without a tablet: at once leaves out only the segment to
    // the up point, which live draws.
    ResetBitmaps(c.Host, {400, 300}, {400, 300});
    PlayEvent(c.M, c.Host, 1, 0);
    const QImage whole = Whole(c.M, 1, 0);
    const int inked = CountDiffering(whole, Qt::white);
    ASSERT_GT(inked, 500);
    // Exact in this direction, since the whole drawing is the shorter one; only the live one may
    // have ink of its own, up to a twentieth, for the last segment.
    EXPECT_EQ(InkNotNear(whole, player::NoteBmp, 1), 0);
    EXPECT_LT(InkNotNear(player::NoteBmp, whole, 1), inked / 20);
}

TEST(Draw43Test, PlayerStrokeFollowsTheBoardsAlongItsBodyAndStopsAtTheSmoothedPoint)
{
    TLoaded c;
    ASSERT_TRUE(c.Load());
    const int i = IndexOfKind(c.M, 0, player::ekFree);
    ResetBitmaps(c.Host, {400, 300}, {400, 300});
    const QImage player = Whole(c.M, 0, i);
    // In the loaded module the pen stroke's detail has the same index as its event.
    const player::TEventDetail &ed = c.M.Touches43[0].EDList43[size_t(i)];

    std::vector<TPoint> raw;
    // The list holds the points of more than one stroke of this touch, so they are picked by the
    // event's ID.
    for (const player::TFreePenPoints &p : c.M.Touches43[0].FreePtsList43)
        if (p.EventID == ed.EventID)
            raw.push_back({p.oP.X, p.oP.Y});
    QImage board = Blank({400, 300});
    TSmoothPen pen(BoardPenPolicy);
    pen.SetCanvas(&board);
    pen.PenColor = ed.PenColor;
    pen.PenWidth = ed.PenWidth;
    pen.PenKind = pkNormalPen;
    pen.Down_Pen(&board, raw.front().X, raw.front().Y);
    // The first point has gone to Down_Pen and the last is kept for Up_Pen, so each raw point is
    // passed once: of five points, 1 to 3 are moves.
    for (size_t k = 1; k + 1 < raw.size(); ++k)
        pen.Move_Pen(raw[k].X, raw[k].Y);
    pen.Up_Pen(raw.back().X, raw.back().Y);

    const TPoint end = raw.back();
    // Leaves out the columns near the end, where the two strokes are meant to differ. With the
    // last point at x 330 the comparison covers columns 0 to 299.
    const QRect body(0, 0, end.X - 30, 300);
    EXPECT_EQ(InkNotNear(player, board, 1, body), 0);
    EXPECT_EQ(InkNotNear(board, player, 1, body), 0);
    // The board closes the line to the last raw point; the player ends short of it.
    EXPECT_LT(qGray(board.pixel(end.X, end.Y)), 128);
    EXPECT_GT(qGray(player.pixel(end.X, end.Y)), 200);
}

// A module whose touch 0 holds one event, built by hand, with its detail and points.
struct TOneEvent {
    // Must stay declared before M, which is built from it: members are initialised in the order of
    // their declaration.
    THost Host;
    TModule43 M{Host};
    TOneEvent(player::TEventKind kind, int width, uint8_t alpha, TMyRect rf = {0, 0, 400, 300})
    {
        player::ResetLiveStrokes43();
        player::TEventMaster em;
        em.Kind = kind;
        M.Touches43[0].EMList43.push_back(em);
        player::TEventDetail ed;
        // Red is the low byte here, unlike in QRgb, where the same number would be blue.
        ed.PenColor = 0x000000FF;  // red
        ed.PenWidth = int16_t(width);
        ed.Transparent = alpha;
        ed.NoteWidth = 400;
        ed.NoteHeight = 300;
        ed.OriginRF = ed.BoundRF = rf;
        M.Touches43[0].EDList43.push_back(ed);
    }
    player::TEventMaster &EM() { return M.Touches43[0].EMList43[0]; }
    player::TEventDetail &ED() { return M.Touches43[0].EDList43[0]; }
    void Point(int x, int y, player::TMouseBtn action, float pos = 0)
    {
        player::TFreePenPoints p;
        p.oP = p.mP = {x, y};
        p.MouseAction = action;
        p.MediaPos = pos;
        M.Touches43[0].FreePtsList43.push_back(p);
    }
    void ErasePoint(int x, int y, player::TMouseBtn action)
    {
        player::TErasePoints p;
        p.oP = {x, y};
        p.MouseAction = action;
        M.Touches43[0].ErasePtsList43.push_back(p);
    }
    // The first point is the press, the last the release. A single point would give a press
    // without a release, so a dot is passed as the same point twice. Points lie 0.01 apart in
    // time, the same step as PlayEvent's clock.
    void Stroke(const std::vector<TPoint> &pts)
    {
        for (size_t k = 0; k < pts.size(); ++k)
            Point(pts[k].X, pts[k].Y,
                  k == 0                    ? player::mobDown
                      : k + 1 == pts.size() ? player::mobUp
                                            : player::mobMove,
                  0.01f * float(k));
    }
};

// Thickness of the ink in column x (rows darker than light grey).
int Thickness(const QImage &img, int x)
{
    int n = 0;
    // Pure red has a qGray of 87 and counts; a red edge pixel at half coverage is about 171 and
    // still counts, fainter ones don't. Hence the tolerance of 2 in the checks.
    for (int y = 0; y < img.height(); ++y)
        n += qGray(img.pixel(x, y)) < 200 ? 1 : 0;
    return n;
}

std::vector<TPoint> Line(int x0, int x1, int y, int step = 4)
{
    std::vector<TPoint> pts;
    // x1 is included only if the step meets it: Line(40, 360, 150) gives 81 points, from 40 to
    // 360.
    for (int x = x0; x <= x1; x += step)
        pts.push_back({x, y});
    return pts;
}

TEST(Draw43Test, EdgeCasesOfTheRenderers)
{
    QTemporaryDir dir;
    player::WorkDir = dir.path() + "/";
    struct Case {
        const char *what;
        std::function<void()> run;
    };
    // Each case builds its own module, but the note and view bitmaps are shared globals, so each
    // one resets them before drawing.
    const std::vector<Case> cases = {
        {"a translucent stroke crossing itself is even",
         [&] {
             TOneEvent e(player::ekFree, 8, 127);
             e.Stroke({{50, 50}, {150, 150}, {150, 50}, {50, 150}});
             ResetBitmaps(e.Host, {400, 300}, {400, 300});
             const QImage img = Whole(e.M, 0, 0);
             // The two diagonals cross at (100, 100), while (75, 75) lies on the first one only.
             // Red at alpha 127 over white leaves green at 255 - 127 = 128; painting the crossing
             // twice would bring it down to about 64.
             EXPECT_EQ(img.pixel(100, 100), img.pixel(75, 75));
             EXPECT_NEAR(qGreen(img.pixel(75, 75)), 128, 4);
         }},
        {"a one-point stroke is a disc as wide as the pen",
         [&] {
             TOneEvent e(player::ekFree, 10, 255);
             e.Stroke({{100, 100}, {100, 100}});
             ResetBitmaps(e.Host, {400, 300}, {400, 300});
             const QImage img = Whole(e.M, 0, 0);
             EXPECT_EQ(img.pixel(100, 100), qRgb(255, 0, 0));
             // A width of 10 means a radius of 5: 3 pixels from the centre is inside, 7 pixels is
             // outside and stays pure white.
             EXPECT_EQ(img.pixel(103, 100), qRgb(255, 0, 0));
             EXPECT_EQ(img.pixel(107, 100), qRgb(255, 255, 255));
         }},
        {"an opaque stroke on a view at half scale",
         [&] {
             TOneEvent e(player::ekFree, 12, 255);
             e.Stroke(Line(40, 360, 150));
             ResetBitmaps(e.Host, {400, 300}, {200, 150});
             PlayEvent(e.M, e.Host, 0, 0);
             EXPECT_NEAR(Thickness(player::NoteBmp, 200), 12, 2);
             // Column 100 of the view is column 200 of the note, and the pen shrinks with the
             // scale, from 12 to 6.
             EXPECT_NEAR(Thickness(player::ViewBmp, 100), 6, 2);
         }},
        {"a translucent stroke while no paint box shows the note",
         [&] {
             TOneEvent e(player::ekFree, 8, 127);
             e.Stroke(Line(40, 360, 150));
             ResetBitmaps(e.Host, {400, 300}, {400, 300});
             e.Host.ScreenShown = false;
             // QImage shares its data until one side is written to, so this copy keeps the state
             // before the stroke.
             const QImage screen = e.Host.Screen;
             // PlayEvent's loop is written out because the note is checked between the draws. The
             // release is at 0.80, the last of 81 points, well before the limit of 2.
             for (e.Host.Now = 0; e.M.PlayIndex43[0] == 0 && e.Host.Now < 2; e.Host.Now += 0.01) {
                 player::DrawEvent43(e.M, e.EM());
                 if (e.M.PlayIndex43[0] == 0) {
                     EXPECT_EQ(CountDiffering(player::NoteBmp, Qt::white), 0) << "nothing before the up point";
                 }
             }
             EXPECT_EQ(e.Host.Screen, screen);
             // The line is 320 long and 8 wide, about 2560 pixels, so 1000 means that most of it
             // is there.
             EXPECT_GT(CountDiffering(player::NoteBmp, Qt::white), 1000);
             EXPECT_GT(CountDiffering(player::ViewBmp, Qt::white), 1000);
         }},
        {"an eraser of 30 on a view at half scale",
         [&] {
             TOneEvent e(player::ekFreeEraser, 30, 255);
             e.ErasePoint(100, 100, player::mobDown);
             e.ErasePoint(100, 100, player::mobMove);
             // All three points lie on one spot, so the erased area is a single square: 30 x 30 on
             // the note and 15 x 15 on the view.
             e.ErasePoint(100, 100, player::mobUp);
             ResetBitmaps(e.Host, {400, 300}, {200, 150});
             // ResetBitmaps leaves the pages white; on black the erased pixels can be counted.
             player::NoteBmp.fill(Qt::black);
             player::ViewBmp.fill(Qt::black);
             PlayEvent(e.M, e.Host, 0, 0);
             EXPECT_EQ(CountDiffering(player::NoteBmp, Qt::black), 30 * 30);
             EXPECT_EQ(CountDiffering(player::ViewBmp, Qt::black), 15 * 15);
         }},
        {"a deleted detail is never drawn whole",
         [&] {
             TOneEvent e(player::ekFillRect, 4, 255, {50, 50, 100, 100});
             e.ED().Deleted = true;
             ResetBitmaps(e.Host, {400, 300}, {400, 300});
             EXPECT_EQ(CountDiffering(Whole(e.M, 0, 0), Qt::white), 0);
         }},
        {"an object turned a quarter and moved is not clipped",
         [&] {
             TOneEvent e(player::ekFillRect, 2, 255, {100, 140, 200, 20});
             player::TModifyEvent me;
             me.Kind = player::ekFillRect;
             me.BoundRF = {100, 140, 200, 20};
             me.Angle = 90;
             ResetBitmaps(e.Host, {400, 300}, {400, 300});
             player::RenderModified43(e.M, player::NoteBmp, player::ekFillRect, e.ED(), me, e.EM());
             // The rectangle's centre is (200, 150). After the quarter turn it spans about x 190
             // to 210 and y 50 to 250, so both red points are inside, and (120, 150), covered only
             // before the turn, stays white.
             EXPECT_EQ(player::NoteBmp.pixel(200, 60), qRgb(255, 0, 0)) << "far above the unturned rectangle";
             EXPECT_EQ(player::NoteBmp.pixel(200, 240), qRgb(255, 0, 0));
             EXPECT_EQ(player::NoteBmp.pixel(120, 150), qRgb(255, 255, 255));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
    }
}

TEST(Draw43Test, ModificationDrawsTheObjectAtItsNewPlaceWithoutTheErasedParts)
{
    TLoaded c;
    ASSERT_TRUE(c.Load());
    ResetBitmaps(c.Host, {400, 300}, {400, 300});
    const player::TModifyEvent &me = c.M.Touches43[0].ModifyEventList43[0];
    const player::TEventDetail *ed = player::FindModifiedDetail43(c.M.Touches43, me);
    ASSERT_NE(ed, nullptr);
    const int i = IndexOfKind(c.M, 0, player::ekEllipse);
    player::RenderModified43(c.M, player::NoteBmp, me.Kind, *ed, me, c.M.Touches43[0].EMList43[size_t(i)]);
    const QRect moved(180, 190, 120, 80);
    // An ellipse touches the left side of its bounds at half height, here at x 180, y 229.
    EXPECT_LT(qGray(player::NoteBmp.pixel(moved.left(), moved.center().y())), 200) << "left edge of the moved ellipse";
    // Rows 0 to 179 end 10 above the moved bounds, which leaves room for the width of the outline.
    EXPECT_EQ(CountDiffering(player::NoteBmp.copy(0, 0, 400, 180), Qt::white), 0) << "nothing at the old place";

    // The pen stroke cut by the area eraser: the cut part stays blank.
    const int pen = IndexOfKind(c.M, 0, player::ekFree);
    const player::TEventDetail &penDetail = c.M.Touches43[0].EDList43[size_t(pen)];
    player::TModifyEvent same;
    same.Kind = player::ekFree;
    // With the bounds unchanged the stroke is drawn where it was, so the fixed columns below can
    // be compared with the original.
    same.BoundRF = penDetail.OriginRF;
    QImage page = Blank({400, 300});
    player::RenderModified43(c.M, page, player::ekFree, penDetail, same, c.M.Touches43[0].EMList43[size_t(pen)]);
    EXPECT_EQ(CountDiffering(page.copy(145, 80, 11, 100), Qt::white), 0) << "erased column";
    EXPECT_GT(CountDiffering(page.copy(60, 80, 60, 100), Qt::white), 100) << "rest of the stroke";

    // Once the erasure is taken back (its eraser's detail deleted) the column is inked again.
    bool undone = false;
    // EDSubList43 ties a stroke, by EventID, to the eraser that cut it, by EraseID. Each such
    // eraser's detail is marked as deleted in place; nothing is added or removed, so penDetail
    // stays a valid reference.
    for (const player::TEventDetailSub &sub : c.M.Touches43[0].EDSubList43)
        if (sub.EventID == penDetail.EventID)
            for (player::TEventDetail &d : c.M.Touches43[0].EDList43)
                if (d.EventID == sub.EraseID)
                    undone = d.Deleted = true;
    // Without a matching link nothing would have been taken back, and the last check would say
    // nothing about undoing.
    ASSERT_TRUE(undone);
    // A fresh page, because RenderModified43 draws on top of what the image already holds.
    page = Blank({400, 300});
    player::RenderModified43(c.M, page, player::ekFree, penDetail, same, c.M.Touches43[0].EMList43[size_t(pen)]);
    EXPECT_GT(CountDiffering(page.copy(145, 80, 11, 100), Qt::white), 0) << "column after the erasure was undone";
}

}  // namespace
