// Smart figures and gestures on the shown board: the recogniser's cases, the
// swipe's direction count, a freehand square becoming a rectangle that one
// undo takes back to the very pixels before it, the drop of the stroke a
// swipe's press began (and nothing else), and the gesture points of the
// pointer-device software: their directions, scrolling only while zoomed, a
// page-turning swipe, and hostile points.
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

#include "foundation/colors.h"
#include "foundation/messages_ids.h"
#include "tests/canvas/canvas_fixture.h"

namespace {

using namespace canvastest;

const uint32_t Red = RGBColor(255, 0, 0);

// The points of a walk through the corners, about step pixels apart.
std::vector<QPoint> Walk(const std::vector<QPoint> &corners, int step)
{
    std::vector<QPoint> v{corners.front()};
    for (size_t i = 1; i < corners.size(); ++i) {
        const QPoint a = corners[i - 1], b = corners[i];
        // The longer axis sets the number of points: 200 pixels at step 10 give 20, the last
        // exactly on the corner. A leg shorter than step gives none, and its end corner is left
        // out.
        const int n = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())) / step;
        for (int k = 1; k <= n; ++k)
            v.push_back(a + (b - a) * k / n);
    }
    return v;
}

class Gestures : public ShownBoard {
protected:
    void SetUp() override
    {
        // Has to come first, since the lines after it already use the board.
        ShownBoard::SetUp();
        c->SetPenColor(Red);
        CurrentPenWidth = 4;
    }

    void Mouse(QEvent::Type type, QPoint p) { SendMouse(c, type, p); }
    void Drag(const std::vector<QPoint> &pts) { SendDrag(c, pts); }
    void GesturePoint(int x, int y)
    {
        // Packs x into the high and y into the low 16 bits; the cast keeps the bit pattern of
        // negative values, so -1 travels as 65535. Tests read the board's state right after, so
        // they count on the message being handled before SendMessage returns.
        const WPARAM w = (WPARAM(uint16_t(x)) << 16) | WPARAM(uint16_t(y));
        SendMessage(c->Handle(), WM_DEVICE_GESTURE_POINT, w, 0);
    }
    // n gesture points from o, step pixels apart at angle degrees (0 right, 90 down).
    void GestureLine(QPoint o, double angle, int n, double step = 10)
    {
        // The first point is o itself, so n points span n - 1 steps: 10 points 15 apart cover 135
        // pixels. Screen y grows downward, which is why 90 degrees points down.
        const double r = angle * M_PI / 180;
        for (int i = 0; i < n; ++i)
            GesturePoint(o.x() + int(std::lround(i * step * std::cos(r))),
                         o.y() + int(std::lround(i * step * std::sin(r))));
    }
    int Masters(TEventKind kind) const
    {
        // Counts slot 0 alone; strokes made in other slots do not show here.
        int n = 0;
        for (const TEventMaster *em : EMList[0])
            n += em->Kind == kind;
        return n;
    }
};

std::vector<TPoint> Pts(const std::vector<QPoint> &q)
{
    std::vector<TPoint> v;
    for (const QPoint p : q)
        v.push_back({p.x(), p.y()});
    return v;
}

TEventKind Recognise(const std::vector<TPoint> &p)
{
    // Needs at least one point, as the box of the stroke grows from the first. The recogniser
    // takes that box from its caller instead of working it out.
    TPoint lo = p[0], hi = p[0];
    for (const TPoint q : p) {
        lo = {std::min(lo.X, q.X), std::min(lo.Y, q.Y)};
        hi = {std::max(hi.X, q.X), std::max(hi.Y, q.Y)};
    }
    return TfrmCanvas::SmartFigureKind(p.data(), int(p.size()), lo, hi);
}

TEST(SmartFigure, RecogniserCases)
{
    std::vector<TPoint> circle;
    // The last point is at 330 degrees, which leaves a gap of 30 degrees: a chord of about 52
    // pixels on a radius of 100.
    for (int deg = 0; deg <= 331; deg += 5)
        circle.push_back({300 + int(std::lround(100 * std::cos(deg * M_PI / 180))),
                          300 + int(std::lround(100 * std::sin(deg * M_PI / 180)))});
    // Zigzags around the straight line from (0, 0) to (300, 0), so dy is the distance of every
    // inner point from it.
    const auto wavy = [](int dy) {
        std::vector<TPoint> v{{0, 0}};
        for (int i = 1; i < 30; ++i)
            v.push_back({i * 10, i % 2 ? dy : -dy});
        v.push_back({300, 0});
        return v;
    };
    // chord 60 and a box diagonal of 100 (ratio 1): the line test with tolerance 9.
    const auto short60 = [](int dy) {
        // The point (30, 80) stretches the box to 60 by 80, hence the diagonal of 100. It lies far
        // off the line itself, yet the stroke can still pass as a line; the nine points at dy
        // decide.
        std::vector<TPoint> v{{0, 0}, {30, 80}};
        for (int k = 1; k <= 9; ++k)
            v.push_back({6 * k, dy});
        v.push_back({60, 0});
        return v;
    };
    struct TCase {
        const char *Name;
        std::vector<TPoint> P;
        TEventKind Want;
    };
    const TCase cases[] = {
        {"ends where it began", {{100, 100}, {150, 150}, {100, 100}}, ekNone},
        {"a single point", {{100, 100}}, ekNone},
        {"straight within 19 of the line", wavy(19), ekLine},
        {"straight but 25 off", wavy(25), ekNone},
        {"rough circle open by 50", circle, ekEllipse},
        {"square through its corners", Pts(Walk({{300, 300}, {500, 300}, {500, 500}, {300, 500}, {300, 340}}, 10)),
         ekRect},
        {"short stroke 8 off the line", short60(8), ekLine},
        {"short stroke 9 off the line", short60(9), ekNone},
    };
    for (const TCase &k : cases)
        EXPECT_EQ(Recognise(k.P), k.Want) << k.Name;
}

TEST_F(Gestures, ClassifySwipeCountsCodesAndBreaksTiesRightLeftUpDown)
{
    struct TCase {
        std::vector<uint8_t> Codes;  // from index 1
        int Want;
    };
    // The codes are 1 up, 2 down, 3 left and 4 right. One each of 4 and 3 gives 4, 3 beats 1, and
    // 1 beats 2; {1, 3, 3, 4} is a plain majority for 3. No codes give 0.
    const TCase cases[] = {{{}, 0},        {{4, 3}, 4},       {{3, 1}, 3},      {{1, 2}, 1},
                           {{2, 2, 1}, 2}, {{1, 3, 3, 4}, 3}, {{2, 1, 3, 4}, 4}};
    for (const TCase &k : cases) {
        // One more than the number of codes, because the first point of a gesture has no direction
        // and index 0 stays out of the count.
        c->GesturePointCount = int(k.Codes.size()) + 1;
        for (size_t i = 0; i < k.Codes.size(); ++i)
            c->GestureDirections[i + 1] = k.Codes[i];
        EXPECT_EQ(c->ClassifySwipe(), k.Want);
    }
}

TEST_F(Gestures, FreehandSquareBecomesARectangleThatOneUndoTakesBackToThePixelsBefore)
{
    Drag({{100, 100}, {160, 130}, {220, 110}});  // something already on the page
    c->SetEventKind(ekSmartFigure);
    // Redrawn before the snapshot, so that the comparison after the undo sets one full drawing
    // against another.
    c->DrawBS();
    const QImage before = c->MemBMP.copy();
    const size_t undoBefore = UndoList.size();
    // Along the bottom edge the hand dips inward to y 470 at x 400.
    Drag(Walk({{300, 300}, {500, 300}, {500, 500}, {420, 500}, {400, 470}, {380, 500}, {300, 500}, {300, 340}}, 5));
    ASSERT_EQ(Masters(ekRect), 1);
    const TEventDetail &ed = *EDList[0].Last();
    // The corners are the extremes of the walk; the dip to y 470 lies inside them and leaves no
    // trace in the figure.
    EXPECT_EQ(ed.osP, (TMyPoint{300, 300}));
    EXPECT_EQ(ed.oeP, (TMyPoint{500, 500}));
    EXPECT_EQ(ed.BoundRF, (TMyRect{300, 300, 200, 200}));
    EXPECT_EQ(ed.PenWidth, 4);
    // The figure is the only new undo entry. Had the freehand stroke been pushed as well, one undo
    // would not bring the old page back.
    ASSERT_EQ(UndoList.size(), undoBefore + 1);
    EXPECT_EQ(UndoList.back(), EMList[0].Last());
    EXPECT_EQ(c->MemBMP.pixel(400, 300), qRgb(255, 0, 0)) << "the rectangle's top edge";
    // The probe sits two pixels below the tip of the dip, where the live stroke had been painted
    // and no edge of the rectangle runs.
    EXPECT_EQ(c->MemBMP.pixel(400, 472), before.pixel(400, 472)) << "the live stroke is gone";
    const QImage shown = c->MemBMP.copy();
    c->DrawBS();
    EXPECT_EQ(shown, c->MemBMP) << "what shows is what a redraw gives";
    c->btnUndoClick();
    EXPECT_EQ(c->MemBMP, before);
    EXPECT_EQ(UndoList.size(), undoBefore);
}

TEST_F(Gestures, SmartStrokesThatResembleNothingMakeNothingAndPushNothing)
{
    c->SetEventKind(ekSmartFigure);
    const QImage before = c->MemBMP.copy();
    const int masters = EMList[0].Count();
    Drag({{200, 200}, {260, 260}, {320, 200}, {200, 200}});  // back to its start
    // A press and release with no way between them.
    Drag({{200, 300}});
    EXPECT_EQ(EMList[0].Count(), masters);
    EXPECT_TRUE(UndoList.empty());
    EXPECT_EQ(c->MemBMP, before);
}

TEST_F(Gestures, DeletePrevEventDropsOnlyTheStrokeOfThePressWithEveryReferenceOnce)
{
    const int masters = EMList[0].Count();       // the page's own events
    Drag({{100, 100}, {150, 120}, {200, 100}});  // an earlier stroke, kept
    UndoList.push_back(EMList[0].Last());
    TEventMaster *kept = EMList[0].Last();
    // A stroke under way, referenced from everywhere.
    Mouse(QEvent::MouseButtonPress, {300, 300});
    Mouse(QEvent::MouseMove, {340, 320});
    // The press alone already creates the master, before any release.
    ASSERT_EQ(EMList[0].Count(), masters + 2);
    TEventMaster *M = EMList[0].Last();
    c->mnuSelectAllClick();
    c->mnuCopyClick();
    c->mnuSelectAllClick();
    // CopyList holds a copy of its own, so it is checked by EventID further down, while the
    // selection, undo and redo lists hold the master by plain pointer. Each must lose its entry
    // when the master goes.
    if (CopyList.Count() == 1)  // a stroke under way is not selectable yet: refer to it all the same
        CopyList.Add(std::make_unique<TEventMaster>(*M));
    if (SelEMList.Count() == 1) {
        auto sel = std::make_unique<TSelEMInfo>();
        sel->EM = M;
        SelEMList.Add(std::move(sel));
    }
    ASSERT_EQ(CopyList.Count(), 2);
    ASSERT_EQ(SelEMList.Count(), 2);
    UndoList.push_back(M);
    RedoList.push_back(M);
    // Slot 2 has a stroke under way at the same time, to show that the drop stays within the slot
    // it is given.
    c->BrushDown(600, 600, ekBrush, 2, 4, Red);  // another slot's stroke under way

    c->DeletePrevEvent(0);
    ASSERT_EQ(EMList[0].Count(), masters + 1);
    EXPECT_EQ(EMList[0].Last(), kept);
    EXPECT_EQ(EDList[0].Count(), 1);
    // Points are tied to their stroke by EventID alone, so any left over from the dropped one
    // would show here.
    for (const TFreePenPoints *p : FreePtsList[0])
        EXPECT_EQ(p->EventID, kept->EventID);
    EXPECT_EQ(UndoList, std::vector<TEventMaster *>{kept});
    EXPECT_TRUE(RedoList.empty());
    ASSERT_EQ(SelEMList.Count(), 1);
    EXPECT_EQ(SelEMList[0]->EM, kept);
    ASSERT_EQ(CopyList.Count(), 1);
    EXPECT_EQ(CopyList[0]->EventID, kept->EventID);
    EXPECT_EQ(EMList[2].Count(), 1) << "another slot's stroke stays";

    // The first call also forgets the press. If it did not, this one would go on to take the kept
    // stroke.
    c->DeletePrevEvent(0);  // once only: the earlier stroke stays
    EXPECT_EQ(EMList[0].Count(), masters + 1);
    Mouse(QEvent::MouseMove, {380, 340});
    Mouse(QEvent::MouseButtonRelease, {380, 340});  // the release of the dropped stroke records nothing
    EXPECT_EQ(EMList[0].Count(), masters + 1);
    EXPECT_EQ(FreePtsList[0].Count(), 4);

    // The clipboard must still work after losing one entry: what gets pasted is the kept freehand
    // stroke.
    c->mnuPasteClick();
    ASSERT_EQ(EMList[0].Count(), masters + 2);
    EXPECT_EQ(EMList[0].Last()->Kind, ekFree);
    c->btnUndoClick();
    c->btnRedoClick();
    c->SetEventKind(ekFree);
    const int before = EMList[0].Count();
    Drag({{500, 200}, {560, 220}});
    ASSERT_EQ(EMList[0].Count(), before + 1);
    // Event ids run on from 0 without gaps, so with 7 masters present the next one gets id 7, even
    // after a drop, an undo and a redo.
    EXPECT_EQ(EMList[0].Last()->EventID, before);

    c->LoadNote(1);  // a page change is last
    const int n = EMList[0].Count();
    c->DeletePrevEvent(0);
    EXPECT_EQ(EMList[0].Count(), n);
    // Slots run from 0 to SlotCount - 1; these two calls sit just outside and only have to return.
    c->DeletePrevEvent(-1);
    c->DeletePrevEvent(SlotCount);
}

TEST_F(Gestures, GesturePointsTakeTheirSectorAndScrollOnlyWhileZoomed)
{
    c->mnuGesture->setChecked(true);
    // Horz and Vert are the scroll change for one point, opposite to the movement: a point to the
    // right scrolls by -30. Diagonals take the code of left or right but scroll both ways.
    struct TCase {
        double Angle;
        int Code, Horz, Vert;
    };
    // clang-format off
    const TCase cases[] = {
        {90, 2, 0, -20}, {270, 1, 0, 20}, {0, 4, -30, 0}, {180, 3, 30, 0},
        {225, 3, 30, 20}, {135, 3, 30, -20}, {45, 4, -30, -20}, {315, 4, -30, 20},
    };
    // clang-format on
    QScrollBar *h = c->ScrollBox1->horizontalScrollBar(), *v = c->ScrollBox1->verticalScrollBar();
    for (const bool zoomed : {false, true}) {
        if (zoomed) {
            c->SetZoom(5);
            ASSERT_EQ(c->BGScale(), 2.0f);
        }
        for (const TCase &k : cases) {
            SCOPED_TRACE(testing::Message() << "angle " << k.Angle << (zoomed ? " zoomed" : ""));
            // Calls the timer's handler directly instead of waiting out its 500 ms.
            c->tmrGesture2Timer();  // the previous gesture is over
            // Starting from the middle keeps the ends of the range from cutting the change, which
            // reaches 210 across (30 + 6 * 30) and 120 down (6 * 20).
            h->setValue(h->maximum() / 2);
            v->setValue(v->maximum() / 2);
            const int h0 = h->value(), v0 = v->value();
            GestureLine({2000, 2000}, k.Angle, 8);
            ASSERT_EQ(c->GesturePointCount, 8);
            EXPECT_EQ(c->GestureDirections[1], 4) << "the second point is measured from itself";
            for (int i = 2; i < 8; ++i)
                EXPECT_EQ(c->GestureDirections[size_t(i)], k.Code) << i;
            // The second point counts as "right" (-30, 0), the six after it by their sector.
            EXPECT_EQ(h->value() - h0, zoomed ? -30 + 6 * k.Horz : 0);
            EXPECT_EQ(v->value() - v0, zoomed ? 6 * k.Vert : 0);
            EXPECT_EQ(c->GestureScrolled, zoomed);
            EXPECT_TRUE(c->tmrGesture2->isActive());
            EXPECT_EQ(c->tmrGesture2->interval(), 500);
            // No mouse release follows in this test to clear the flag, so it is reset by hand for
            // the next case.
            c->GestureScrolled = false;
        }
    }
}

TEST_F(Gestures, ALeftSwipeTurnsToTheNextPageDroppingItsStrokeAndBlocksTheMouseBriefly)
{
    c->LoadNote(1);
    // LoadNote has left the board on a later page; going back to page 1 gives the swipe a next
    // page to turn to.
    c->btnPrevMouseUp(nullptr);
    ASSERT_EQ(c->CurrNote(), 1);
    c->SetEventKind(ekFree);
    Drag({{100, 100}, {150, 130}});  // an earlier stroke stays
    c->mnuGesture->trigger();
    ASSERT_TRUE(c->mnuGesture->isChecked());
    const int masters = EMList[0].Count();
    // The press starts an ink stroke before the device's points arrive, so the board learns only
    // afterwards that the hand is swiping.
    Mouse(QEvent::MouseButtonPress, {600, 400});
    GestureLine({900, 500}, 180, 10, 15);
    Mouse(QEvent::MouseMove, {500, 400});
    Mouse(QEvent::MouseMove, {400, 400});
    Mouse(QEvent::MouseButtonRelease, {400, 400});
    EXPECT_EQ(c->CurrNote(), 2);
    EXPECT_EQ(Masters(ekFree), 1) << "the swipe's stroke is dropped";
    EXPECT_EQ(EMList[0].Count(), masters + 1) << "and the page change recorded";
    EXPECT_EQ(c->GesturePointCount, 0);
    EXPECT_TRUE(c->tmrGesture->isActive());
    Mouse(QEvent::MouseButtonPress, {300, 300});  // blocked for 200 ms
    Mouse(QEvent::MouseButtonRelease, {300, 300});
    EXPECT_EQ(Masters(ekFree), 1);
    // Runs the event loop until the block ends; a press sent sooner would be ignored and the next
    // swipe would have no stroke to drop.
    QTRY_VERIFY(!c->tmrGesture->isActive());

    // A right swipe goes back; one on the first page only drops its stroke.
    Mouse(QEvent::MouseButtonPress, {600, 400});
    GestureLine({300, 500}, 0, 10, 15);
    Mouse(QEvent::MouseButtonRelease, {600, 400});
    EXPECT_EQ(c->CurrNote(), 1);
    QTRY_VERIFY(!c->tmrGesture->isActive());
    Mouse(QEvent::MouseButtonPress, {600, 400});
    Mouse(QEvent::MouseMove, {620, 400});
    GestureLine({300, 500}, 0, 10, 15);
    Mouse(QEvent::MouseButtonRelease, {620, 400});
    EXPECT_EQ(c->CurrNote(), 1);
    EXPECT_EQ(Masters(ekFree), 1);
    // No page was turned, so the mouse is not blocked either.
    EXPECT_FALSE(c->tmrGesture->isActive());

    // A short gesture is no swipe: the stroke is kept.
    Mouse(QEvent::MouseButtonPress, {600, 400});
    // Four points 10 apart, 30 pixels in all.
    GestureLine({300, 500}, 0, 4, 10);
    Mouse(QEvent::MouseMove, {640, 420});
    Mouse(QEvent::MouseButtonRelease, {640, 420});
    EXPECT_EQ(Masters(ekFree), 2);
    c->mnuGesture->trigger();
    EXPECT_FALSE(c->mnuGesture->isChecked());
    // Remembered rather than assumed to be zero, as only the lack of change matters.
    const int points = c->GesturePointCount;
    GesturePoint(10, 10);
    EXPECT_EQ(c->GesturePointCount, points) << "ignored outside gesture mode";
}

TEST_F(Gestures, ASwipeThatScrolledTheZoomedBoardDropsItsStrokeWithoutTurningThePage)
{
    c->LoadNote(1);
    c->btnPrevMouseUp(nullptr);
    c->SetZoom(5);
    c->SetEventKind(ekFree);
    c->mnuGesture->trigger();
    Mouse(QEvent::MouseButtonPress, {600, 400});
    Mouse(QEvent::MouseMove, {700, 400});
    GestureLine({900, 500}, 180, 10, 15);
    // At 200 % the points scroll the board as they arrive, and this flag tells the release that
    // the gesture has been used up.
    EXPECT_TRUE(c->GestureScrolled);
    Mouse(QEvent::MouseButtonRelease, {700, 400});
    EXPECT_EQ(c->CurrNote(), 1);
    EXPECT_EQ(Masters(ekFree), 0);
    // The release clears the flag, or the next swipe would be taken for a scroll too.
    EXPECT_FALSE(c->GestureScrolled);
}

TEST_F(Gestures, HostileGesturePointsStayWithinTheirBuffersAndTheScrollRange)
{
    c->SetZoom(5);
    c->mnuGesture->setChecked(true);
    QScrollBar *h = c->ScrollBox1->horizontalScrollBar(), *v = c->ScrollBox1->verticalScrollBar();
    // Twice as many points as are kept, leaping between the ends of the signed 16-bit range; the
    // count has to stop at 1000.
    for (int i = 0; i < 2000; ++i)
        GesturePoint(i % 2 ? 32767 : -32767, i % 3 ? -32767 : 32767);
    EXPECT_EQ(c->GesturePointCount, 1000);
    // Starts at 1 because the first point has no direction; even the widest leaps must give one of
    // the four codes.
    for (int i = 1; i < 1000; ++i)
        ASSERT_TRUE(c->GestureDirections[size_t(i)] >= 1 && c->GestureDirections[size_t(i)] <= 4) << i;
    EXPECT_GE(h->value(), h->minimum());
    EXPECT_LE(h->value(), h->maximum());
    EXPECT_GE(v->value(), v->minimum());
    EXPECT_LE(v->value(), v->maximum());
    // The buffer is still full at this point, and the leftovers must not turn a plain drag into a
    // swipe.
    c->SetEventKind(ekFree);
    Drag({{300, 300}, {310, 300}});  // no swipe: the stroke is kept
    EXPECT_EQ(Masters(ekFree), 1);
}

}  // namespace
