// Figures through the real input paths: the mouse and a touch contact on slot
// 3 drag out each of the seven kinds, which lands in MemBMP where it belongs
// and is recorded once; the band shown while dragging is painted over the
// board (never into it), per slot, on any page colour and at any zoom and
// scroll; short lines are dropped; and what is drawn live is what a redraw
// of the page gives.
#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "foundation/colors.h"
#include "foundation/types.h"
#include "platform/codepage.h"
#include "tests/canvas/canvas_fixture.h"

namespace {

using namespace canvastest;

// Drags go in mostly as Qt mouse or touch events, and the outcome is read in three places: EMList,
// EDList and UndoList for what was recorded, MemBMP for what was drawn into the page, and a grab
// of the paint box for what the user sees, bands included. The mouse works on slot 0, while
// TouchDrag reaches slot 3 by keeping three other contacts down. The lists, Info, MediaPos and the
// pen width are globals, so tests set what they need before the drag, and those with several
// rounds call PrepareNew or repaint the page in between.
const uint32_t Red = RGBColor(255, 0, 0);
const uint32_t Blue = RGBColor(0, 0, 255);
constexpr TEventKind FigureKinds[] = {ekLine, ekRect, ekFillRect, ekEllipse, ekFillEllipse, ekBArrow, ekEArrow};

// Counts by kind because a slot's list also holds masters that are no figures, such as page
// changes.
int MastersOf(int slot, TEventKind kind)
{
    int n = 0;
    for (const TEventMaster *em : EMList[size_t(slot)])
        n += em->Kind == kind;
    return n;
}

// The last match wins; null if there is none, so callers check the count first.
const TEventMaster *LastMaster(int slot, TEventKind kind)
{
    const TEventMaster *found = nullptr;
    for (const TEventMaster *em : EMList[size_t(slot)])
        if (em->Kind == kind)
            found = em;
    return found;
}

// Brings pictures from different sources to one format, so that pixel values can be compared
// directly.
QImage Rgb(const QImage &i) { return i.convertToFormat(QImage::Format_RGB32); }

// A band's dotted line shows at p or at one of the next two pixels along step.
bool Marked(const QImage &shown, QPoint p, QPoint step, QRgb page)
{
    // Looks at offsets 0, 1 and 2, since p itself may fall into a gap of the dots. All three
    // points must lie inside the picture.
    for (int i = 0; i < 3; ++i)
        if (shown.pixel(p + step * i) != page)
            return true;
    return false;
}

class Figures : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        // The recorded details are compared with this colour and width, unless a test chooses its
        // own.
        c->SetPenColor(Red);
        CurrentPenWidth = 4;
    }

    void Use(TEventKind kind)
    {
        c->SetEventKind(kind);
        ASSERT_EQ(c->EventKind(), kind);
    }
    void Mouse(QEvent::Type type, QPoint p) { SendMouse(c, type, p); }
    // Press at the first point, a move to each of the others, release at the last.
    void MouseDrag(const std::vector<QPoint> &pts, QPoint release = {-1, -1}) { SendDrag(c, pts, release); }
    // A touch drag on slot 3: three contacts held at the view's top left take
    // slots 0..2 first and are let go after the drag.
    void TouchDrag(const std::vector<QPoint> &pts)
    {
        const QWidget *view = c->ScrollBox1->viewport();
        // Mapped from the viewport, so the held contacts stay in the visible corner however far
        // the board is scrolled.
        const auto held = [&](int id) { return c->pb->mapFrom(view, QPoint(20 + 20 * id, 20)); };
        // Contacts get slots in the order they go down, so id 9 comes fourth and lands on slot 3.
        // Each of these statements sends its event when the temporary object dies at its end.
        QTest::touchEvent(c->pb, TouchScreen()).press(0, held(0)).press(1, held(1)).press(2, held(2)).press(9, pts[0]);
        // The three held contacts are named as stationary in every event, because a touch event
        // describes all the points that are down.
        for (size_t i = 1; i < pts.size(); ++i)
            QTest::touchEvent(c->pb, TouchScreen()).move(9, pts[i]).stationary(0).stationary(1).stationary(2);
        QTest::touchEvent(c->pb, TouchScreen()).release(9, pts.back()).stationary(0).stationary(1).stationary(2);
        // -1 marks a free slot: the dragging finger has let go of slot 3 while contact 2 still
        // holds slot 2.
        ASSERT_EQ(c->VTouchIndex[3], -1);
        ASSERT_EQ(c->VTouchIndex[2], 2);
    }
    // Separate from TouchDrag so that a test can look at the board while the contacts are down.
    // Without it slots 0 to 2 stay taken, and the next TouchDrag could not count on slot 3.
    void LetGo()
    {
        const QWidget *view = c->ScrollBox1->viewport();
        const auto held = [&](int id) { return c->pb->mapFrom(view, QPoint(20 + 20 * id, 20)); };
        QTest::touchEvent(c->pb, TouchScreen()).release(0, held(0)).release(1, held(1)).release(2, held(2));
        ASSERT_EQ(c->VTouchIndex[0], -1);
    }
    // Start, quarter, middle and end: from (200, 150) to (400, 300) the middle is (300, 225). The
    // points between give the band several moves to follow.
    static std::vector<QPoint> Path(QPoint a, QPoint b) { return {a, (a * 3 + b) / 4, (a + b) / 2, b}; }
    // Each channel may be off by less than 40, which leaves room for softened edges but still
    // tells red from blue or from a white page.
    bool IsPen(QPoint p, uint32_t colour) const
    {
        const QColor want = PenColorToQColor(colour, 255);
        const QRgb q = c->MemBMP.pixel(p);
        return std::abs(qRed(q) - want.red()) < 40 && std::abs(qGreen(q) - want.green()) < 40
            && std::abs(qBlue(q) - want.blue()) < 40;
    }
    // What the paint box shows in the board-pixel area r.
    QImage Shown(const QRect &r) const { return Rgb(c->pb->grab(r).toImage()); }
    // Goes by the size of a, so b must be at least as large.
    int Differing(const QImage &a, const QImage &b) const
    {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    void ExpectLiveEqualsRedraw()
    {
        const QImage live = c->MemBMP.copy();
        // The empty page is scaled to the bitmap's size first, as the two differ when the board is
        // zoomed.
        EXPECT_GT(Differing(Rgb(live), Rgb(c->BackBmp.scaled(live.size()))), 5000);  // there is ink to compare
        // A colour no figure uses: whatever the redraw fails to cover stays magenta and counts as
        // a difference.
        c->MemBMP.fill(Qt::magenta);
        c->DrawBS();
        EXPECT_EQ(Differing(live, c->MemBMP), 0);
    }
};

// Pixels that each kind inks, and pixels it leaves as they were, for a drag from a to b.
struct TInkCheck {
    std::vector<QPoint> Inked, Clear;
};
TInkCheck InkOf(TEventKind kind, QPoint a, QPoint b)
{
    const QPoint mid = (a + b) / 2;
    // Two pixels inside the first corner: within a filled rectangle but outside an ellipse with
    // the same bounds. This needs b to lie below and to the right of a.
    const QPoint corner = a + QPoint(2, 2);
    TPoint e1, e2, s1, s2;
    // The last argument picks the end that gets the head: true for b, false for a.
    TfrmCanvas::CalcArrow({a.x(), a.y()}, {b.x(), b.y()}, e1, e2, true);
    TfrmCanvas::CalcArrow({a.x(), a.y()}, {b.x(), b.y()}, s1, s2, false);
    const QPoint end1(e1.X, e1.Y), end2(e2.X, e2.Y), start1(s1.X, s1.Y), start2(s2.X, s2.Y);
    switch (kind) {
    // The points where arrow heads would end must stay clear, which tells a plain line from an
    // arrow; the one 30 pixels below the middle guards against a filled shape.
    case ekLine: return {{mid, a + (b - a) / 4}, {mid + QPoint(0, 30), end1, start1}};
    case ekRect: return {{QPoint(mid.x(), a.y()), QPoint(a.x(), mid.y()), QPoint(b.x(), mid.y())}, {mid}};
    // Six pixels out from the corner is beyond the reach of a pen 4 wide.
    case ekFillRect: return {{mid, corner}, {a - QPoint(6, 6)}};
    case ekEllipse: return {{QPoint(a.x(), mid.y()), QPoint(mid.x(), b.y())}, {mid, corner}};
    case ekFillEllipse: return {{mid}, {corner}};
    // Has a head at b alone, so the two points near a must stay clear; ekBArrow below has both
    // heads.
    case ekEArrow: return {{mid, end1, end2}, {start1, start2}};
    case ekBArrow: return {{mid, end1, end2, start1, start2}, {}};
    default: return {};
    }
}

TEST_F(Figures, EachKindInksItsPixelsAndRecordsOneMasterAndDetailOnTheMouseAndOnATouchSlot)
{
    // The tests here that use touch contacts set this first.
    Info.MultiInputMode = true;
    const QPoint a(200, 150), b(400, 300);
    for (const bool touch : {false, true}) {
        for (const TEventKind kind : FigureKinds) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << (touch ? " touch" : " mouse"));
            // Empties the lists for every combination, so the counts of 1 below belong to this
            // drag alone.
            c->PrepareNew({});
            Use(kind);
            MediaPos = 2.5;
            // Both buttons start out disabled, so finding them enabled later is the work of the
            // drag.
            c->btnUndo->setEnabled(false);
            c->btnUndoLR->setEnabled(false);
            const QImage before = c->MemBMP.copy();
            const int slot = touch ? 3 : 0;
            if (touch) {
                TouchDrag(Path(a, b));
            } else {
                MouseDrag(Path(a, b));
            }
            // Checked before LastMaster is dereferenced, as that returns null without a match.
            ASSERT_EQ(MastersOf(slot, kind), 1);
            ASSERT_EQ(EDList[size_t(slot)].Count(), 1);
            const TEventMaster &m = *LastMaster(slot, kind);
            EXPECT_EQ(m.MediaPos, 2.5f);
            EXPECT_EQ(m.StrData, NoStrData);
            // The number of a master is its index in the slot's list, and its detail carries the
            // same number.
            EXPECT_EQ(m.EventID, EMList[size_t(slot)].IndexOf(&m));
            EXPECT_EQ(m.Scale, 1.0f);
            EXPECT_EQ(m.TouchIndex, slot);
            EXPECT_EQ(m.NoteName, scrivo::cp::ToAnsi(QFileInfo(NoteList[0]).completeBaseName()));
            TEventDetail want;
            want.EventID = m.EventID;
            want.osP = want.msP = {a.x(), a.y()};
            want.oeP = want.meP = {b.x(), b.y()};
            // Left, top, width and height: 400 - 200 = 200 and 300 - 150 = 150, which happen to
            // equal the left and top here.
            want.OriginRF = want.BoundRF = {200, 150, 200, 150};
            // The four corners of that rectangle, clockwise from the top left.
            want.mRPts = {TPointF{200, 150}, TPointF{400, 150}, TPointF{400, 300}, TPointF{200, 300}};
            want.PenColor = Red;
            want.PenWidth = 4;
            want.NoteWidth = uint16_t(c->MemBMP.width());
            want.NoteHeight = uint16_t(c->MemBMP.height());
            // Compares the whole detail, so fields not set above must still have their default
            // values.
            EXPECT_EQ(*EDList[size_t(slot)][0], want);

            const TInkCheck ink = InkOf(kind, a, b);
            for (const QPoint p : ink.Inked)
                EXPECT_TRUE(IsPen(p, Red)) << p.x() << "," << p.y();
            for (const QPoint p : ink.Clear)
                EXPECT_EQ(c->MemBMP.pixel(p), before.pixel(p)) << p.x() << "," << p.y();
            // The mouse's figure goes onto the undo stack and enables undo; a touch figure does not.
            EXPECT_EQ(UndoList, touch ? std::vector<TEventMaster *>{} : std::vector{EMList[0].Last()});
            EXPECT_EQ(c->btnUndo->isEnabled(), !touch);
            EXPECT_EQ(c->btnUndoLR->isEnabled(), !touch);
            if (touch)
                LetGo();
        }
    }
}

TEST_F(Figures, ShortLinesAreDroppedAndEveryOtherReleaseRecordsWhereThePointerWas)
{
    // clang-format off
    const struct { TEventKind Kind; std::vector<QPoint> Drag; QPoint Release; bool Kept; TMyPoint S, E; TMyRect Origin; }
    // Lines and arrows are measured along each axis separately: a drag of (-10, 10) is dropped
    // although it is about 14 long, while 11 along one axis is enough. Rectangles and ellipses are
    // kept even for a click. The stored rectangle is at least 1 wide and high and starts at the
    // smaller coordinates: (100, 100) to (100, 89) gives left 100, top 89, width 1, height 11.
    cases[] = {
        {ekLine,        {{100, 100}, {108, 95}},  {108, 95},  false, {}, {}, {}},
        {ekLine,        {{100, 100}, {111, 100}}, {111, 100}, true,  {100, 100}, {111, 100}, {100, 100, 11, 1}},
        {ekEArrow,      {{100, 100}, {90, 110}},  {90, 110},  false, {}, {}, {}},
        {ekBArrow,      {{100, 100}, {100, 89}},  {100, 89},  true,  {100, 100}, {100, 89}, {100, 89, 1, 11}},
        // the last move decides; the figure ends where the pointer is released
        {ekLine,        {{100, 100}, {160, 100}}, {105, 104}, true,  {100, 100}, {105, 104}, {100, 100, 5, 4}},
        {ekEArrow,      {{100, 100}, {104, 100}}, {300, 300}, false, {}, {}, {}},
        {ekLine,        {{100, 100}},             {100, 100}, false, {}, {}, {}},
        {ekRect,        {{50, 50}},               {50, 50},   true,  {50, 50}, {50, 50}, {50, 50, 1, 1}},
        {ekFillEllipse, {{50, 50}},               {50, 50},   true,  {50, 50}, {50, 50}, {50, 50, 1, 1}},
        {ekRect,        {{200, 150}, {100, 50}},  {100, 50},  true,  {200, 150}, {100, 50}, {100, 50, 100, 100}},
        {ekEllipse,     {{300, 100}, {250, 120}}, {310, 90},  true,  {300, 100}, {310, 90}, {300, 90, 10, 10}},
    };
    // clang-format on
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind) << " to " << k.Release.x() << "," << k.Release.y());
        c->PrepareNew({});
        Use(k.Kind);
        // A baseline rather than 0, as the list need not be empty after PrepareNew.
        const int masters = EMList[0].Count();
        const QImage before = c->MemBMP.copy();
        MouseDrag(k.Drag, k.Release);
        EXPECT_EQ(EMList[0].Count(), masters + (k.Kept ? 1 : 0));
        ASSERT_EQ(EDList[0].Count(), k.Kept ? 1 : 0);
        EXPECT_EQ(UndoList.size(), k.Kept ? 1U : 0U);
        if (!k.Kept) {
            // The pointer did draw a band on the way, so this also shows that a dropped line
            // leaves no trace in the bitmap.
            EXPECT_EQ(c->MemBMP, before);
            continue;
        }
        const TEventDetail &d = *EDList[0][0];
        EXPECT_EQ(d.osP, k.S);
        EXPECT_EQ(d.oeP, k.E);
        EXPECT_EQ(d.OriginRF, k.Origin);
        EXPECT_EQ(d.BoundRF, k.Origin);
    }
}

TEST_F(Figures, FullSlotKeepsNothingAndLeavesNoBand)
{
    Use(ekFillRect);
    // Filled up with page-change masters, which bring no detail and no ink, so the checks for an
    // empty EDList and an unchanged board still hold.
    while (SlotHasRoom(0))
        NewEventMaster(0, ekNoteChange, 0, "x", 1, 0, 0);
    c->btnUndo->setEnabled(false);
    const QImage board = c->MemBMP.copy();
    const QRect area(50, 50, 300, 250);
    MouseDrag({{100, 100}, {200, 160}, {300, 250}});
    EXPECT_EQ(EMList[0].Count(), MaxEventsPerSlot);
    EXPECT_TRUE(EDList[0].IsEmpty());
    EXPECT_TRUE(UndoList.empty());
    EXPECT_FALSE(c->btnUndo->isEnabled());
    EXPECT_EQ(c->MemBMP, board);
    // The window equals the bitmap again, so the band was taken away although nothing was made of
    // it.
    EXPECT_EQ(Differing(Shown(area), Rgb(board.copy(area))), 0);
}

TEST_F(Figures, TransparentFigureRecordsAlphaAndAWiderPenOutsideTheFloatingLayout)
{
    for (const bool floating : {false, true}) {
        c->SetToolPosition(floating ? fpFloating : fpBottom);
        c->PrepareNew({});
        Use(ekRect);
        // Chosen after Use, right before the drag; the light setting is recorded as an alpha of
        // 127.
        c->SetPenTrans(ptLight);
        MouseDrag({{100, 100}, {200, 160}});
        ASSERT_EQ(EDList[0].Count(), 1) << floating;
        EXPECT_EQ(EDList[0][0]->Transparent, 127) << floating;
        // Outside the floating layout 5 is added to the chosen width: 4 + 5 = 9.
        EXPECT_EQ(EDList[0][0]->PenWidth, floating ? 4 : 4 + 5) << floating;
    }
}

TEST_F(Figures, ArrowHeadsOfShortAndUpwardSegments)
{
    // clang-format off
    const struct { TPoint From, To; bool End; TPoint Pt1, Pt2; } cases[] = {
        {{0, 0}, {0, 100}, false, {15, 20},   {-15, 20}},
        {{0, 0}, {10, 0},  true,  {-10, 15},  {-10, -15}},  // shorter than the head: behind the base
        {{50, 50}, {50, 50}, true, {30, 65},  {30, 35}},    // no length: points right
    };
    // clang-format on
    for (const auto &k : cases) {
        // A head reaches 20 back from its tip and 15 to either side. For (0, 0) to (10, 0) with
        // the head at the end, the tip is (10, 0), the base lies at 10 - 20 = -10, and the points
        // are (-10, 15) and (-10, -15).
        TPoint a, b;
        TfrmCanvas::CalcArrow(k.From, k.To, a, b, k.End);
        EXPECT_EQ(a, k.Pt1) << k.To.X << "," << k.To.Y << " " << k.End;
        EXPECT_EQ(b, k.Pt2) << k.To.X << "," << k.To.Y << " " << k.End;
    }
}

TEST_F(Figures, BandIsPaintedOverTheBoardOnAnyPageColourAndClearedNotRedrawn)
{
    Use(ekRect);
    // Encloses both bands used below. Grabs start at its corner, so board positions are shifted by
    // (150, 100) before a pixel is read.
    const QRect area(150, 100, 450, 350);
    for (const QColor page : {QColor(Qt::white), QColor(Qt::black), QColor(128, 128, 128), QColor(Qt::red)}) {
        SCOPED_TRACE(page.name().toStdString());
        // The page is painted straight into the bitmap, so the comparison with `board` needs no
        // redraw.
        c->MemBMP.fill(page);
        const QImage board = c->MemBMP.copy();
        Mouse(QEvent::MouseButtonPress, {200, 150});
        Mouse(QEvent::MouseMove, {500, 400});
        QImage shown = Shown(area);
        EXPECT_EQ(c->MemBMP, board);  // the band is not in the board bitmap
        int seen = 0;
        // Walks along the top edge, 301 pixels. The line is dotted, so a good share of them is
        // asked for and not the full number.
        for (int x = 200; x <= 500; ++x)
            seen += shown.pixel(x - area.x(), 150 - area.y()) != page.rgb();
        EXPECT_GT(seen, 80);  // the top edge stands out from the page
        // The exact middle of the band from (200, 150) to (500, 400), which must show the bare
        // page: the band is an outline.
        EXPECT_EQ(shown.pixel(350 - area.x(), 275 - area.y()), page.rgb());
        // A smaller band replaces the bigger one: its old edges are gone.
        Mouse(QEvent::MouseMove, {300, 250});
        shown = Shown(area);
        EXPECT_EQ(c->MemBMP, board);
        // The old right edge, from y = 260 on, because the new band ends at (300, 250) and cannot
        // cover it.
        for (int y = 260; y <= 400; y += 10)
            EXPECT_EQ(shown.pixel(500 - area.x(), y - area.y()), page.rgb()) << y;
        EXPECT_TRUE(Marked(shown, QPoint(300, 200) - area.topLeft(), {0, 1}, page.rgb()));
        // After the release the window shows the board bitmap alone.
        Mouse(QEvent::MouseButtonRelease, {300, 250});
        EXPECT_EQ(Differing(Shown(area), Rgb(c->MemBMP.copy(area))), 0);
    }
}

TEST_F(Figures, BandsOfTwoSlotsAndOfTheAreaEraserAreKeptApart)
{
    Info.MultiInputMode = true;
    Use(ekLine);
    const QImage board = c->MemBMP.copy();
    // The first two contacts take slots 0 and 1; the eraser is then given slot 2 by hand, so three
    // bands are up together.
    QTest::touchEvent(c->pb, TouchScreen()).press(0, {100, 100}).press(1, {100, 300});
    QTest::touchEvent(c->pb, TouchScreen()).move(0, {500, 100}).move(1, {500, 300});
    c->ShapeDown(100, 500, ekAreaEraser, 2);  // the area eraser of the multi-user layout
    c->ShapeMove(500, 600, ekAreaEraser, 2);
    const QRect area(0, 0, 650, 650);  // clear of the page number
    QImage shown = Shown(area);
    const QRgb page = Rgb(board).pixel(300, 200);
    // One point on each line, then the top and the left edge of the eraser's rectangle from (100,
    // 500) to (500, 600).
    EXPECT_TRUE(Marked(shown, {300, 100}, {1, 0}, page));
    EXPECT_TRUE(Marked(shown, {300, 300}, {1, 0}, page));
    EXPECT_TRUE(Marked(shown, {300, 500}, {1, 0}, page));
    EXPECT_TRUE(Marked(shown, {100, 550}, {0, 1}, page));
    EXPECT_EQ(c->MemBMP, board);

    // Two of the three bands end, in different ways, while contact 1 stays down; its band must
    // outlive the repaint that both cause.
    QTest::touchEvent(c->pb, TouchScreen()).release(0, {500, 100}).stationary(1);
    c->ShapeUp(500, 600, ekAreaEraser, 2, 4, Red);
    shown = Shown(area);
    EXPECT_TRUE(IsPen({300, 100}, Red));                    // slot 0's line is made
    EXPECT_TRUE(Marked(shown, {300, 300}, {1, 0}, page));   // slot 1's band stays
    EXPECT_FALSE(Marked(shown, {300, 500}, {1, 0}, page));  // the eraser's band is gone
    EXPECT_FALSE(Marked(shown, {100, 550}, {0, 1}, page));
    // The eraser's drag leaves no detail behind, unlike a figure's.
    EXPECT_EQ(EDList[2].Count(), 0);
    QTest::touchEvent(c->pb, TouchScreen()).release(1, {500, 300});
    EXPECT_TRUE(IsPen({300, 300}, Red));
    EXPECT_EQ(Differing(Shown(area), Rgb(c->MemBMP.copy(area))), 0);
}

TEST_F(Figures, BandSitsUnderThePointerAtDoubleZoomScrolled)
{
    c->SetZoom(5);
    c->ScrollBox1->horizontalScrollBar()->setValue(300);
    c->ScrollBox1->verticalScrollBar()->setValue(200);
    // Lets the pending layout and scroll events run, so the positions mapped below match what is
    // on screen.
    QApplication::processEvents();
    Use(ekLine);
    // With the view scrolled by (300, 200), these points lie at about (300, 300) and (700, 300) in
    // it.
    const QPoint from(600, 500), to(1000, 500);  // board pixels of the 200 % bitmap, inside the view
    Mouse(QEvent::MouseButtonPress, from);
    Mouse(QEvent::MouseMove, to);
    // Grabs the whole window and maps through the paint box, so a band drawn with a wrong scale or
    // scroll offset would be missed at these points.
    const QImage window = Rgb(c->grab().toImage());
    const QRgb page = Rgb(c->MemBMP).pixel(800, 500);
    int seen = 0;
    for (int x = 650; x < 950; ++x)
        seen += window.pixel(c->pb->mapTo(c, QPoint(x, 500))) != page;
    EXPECT_GT(seen, 80);
    // Twenty pixels below the line the page is bare, so the count above comes from a thin band and
    // not from a filled area.
    EXPECT_EQ(window.pixel(c->pb->mapTo(c, QPoint(800, 520))), page);
    Mouse(QEvent::MouseButtonRelease, to);
    ASSERT_EQ(EDList[0].Count(), 1);
    // The detail keeps the size of the zoomed bitmap, the one its coordinates refer to.
    EXPECT_EQ(EDList[0][0]->NoteWidth, c->MemBMP.width());
    EXPECT_TRUE(IsPen({800, 500}, Red));
}

TEST_F(Figures, LiveEqualsRedrawForEveryKindOpaqueAndTransparentAtOneAndTwoTimes)
{
    Info.MultiInputMode = true;
    CurrentPenWidth = 9;
    for (const int zoom : {4, 5}) {
        SCOPED_TRACE(zoom == 4 ? "100 %" : "200 %");
        c->PrepareNew({});
        c->SetZoom(zoom);
        ASSERT_EQ(c->BGScale(), zoom == 4 ? 1.0f : 2.0f);
        int i = 0;
        for (const TEventKind kind : FigureKinds) {
            for (const bool light : {false, true}) {
                c->SetPenColor(light ? Blue : Red);
                c->SetPenTrans(light ? ptLight : ptNormal);
                Use(kind);
                // Each round moves 60 to the right and cycles through three heights, so
                // neighbouring figures overlap and the order of painting matters. The first runs
                // from (60, 60) to (180, 210), the last starts at (840, 80).
                const QPoint a(60 + 60 * i, 60 + 20 * (i % 3)), b = a + QPoint(120, 150 + 5 * i);
                // Touch slot 3 first, then the mouse across it: slot 0 lies under slot 3 in a redraw.
                c->ScrollBox1->horizontalScrollBar()->setValue(0);  // touch input scrolls the view
                c->ScrollBox1->verticalScrollBar()->setValue(0);
                TouchDrag(Path(a, b));
                // The held contacts must be up before the mouse draws and before the next
                // TouchDrag.
                LetGo();
                // Runs the other way across the touch figure, in the first round from (220, 210)
                // to (40, 120). Painting it simply on top would differ from the redraw.
                MouseDrag(Path(b + QPoint(40, 0), a + QPoint(-20, 60)));
                ++i;
            }
        }
        // Seven kinds, each opaque and light, make 14 touch figures. A figure that was dropped, or
        // that landed on another slot, would otherwise go unnoticed, because live and redrawn
        // pictures would still agree.
        EXPECT_EQ(EDList[3].Count(), 14);
        for (const TEventKind kind : FigureKinds)
            EXPECT_EQ(MastersOf(3, kind), 2) << int(kind);
        int light = 0;
        for (const TEventDetail *d : EDList[3])
            light += d->Transparent == 127;
        EXPECT_EQ(light, 7);
        ExpectLiveEqualsRedraw();
    }
}

}  // namespace
