// The brush on the shown board: the width ramp and what each stroke records,
// tablet strokes fed by tablet events sent to the paint box the way Qt sends
// them (the tablet event left unaccepted, then the mouse events Qt makes from
// it), hostile tablet samples, the ink's width along a stroke, and a redraw
// that gives the pixels drawn live in both modes at 100 % and 200 %.
#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "foundation/colors.h"
#include "foundation/tablet_pen.h"
#include "tests/canvas/canvas_fixture.h"

namespace {

using namespace canvastest;

const uint32_t Red = RGBColor(255, 0, 0);

const QPointingDevice *Stylus()
{
    static const QPointingDevice dev("test stylus", 7, QInputDevice::DeviceType::Stylus,
                                     QPointingDevice::PointerType::Pen,
                                     QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return &dev;
}

class Brush : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareHome({});
        c = StartBoard();
        c->SetPenColor(Red);
        c->SetEventKind(ekBrush);
        ASSERT_EQ(c->EventKind(), ekBrush);
        ASSERT_TRUE(c->TabletPen);
        CurrentPenWidth = 10;
        page = c->MemBMP.pixel(0, 0);
        masters = EMList[0].Count();  // the page's own events
    }
    void TearDown() override { DestroyForms(); }

    // A mouse event of the paint box; from the stylus, as Qt makes it from an unaccepted tablet event.
    void Mouse(QEvent::Type type, QPoint p, bool stylus = false)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const QPointF g = c->pb->mapToGlobal(QPointF(p));
        QMouseEvent e(type, p, p, g, button, held, Qt::NoModifier,
                      stylus ? Qt::MouseEventSynthesizedByQt : Qt::MouseEventNotSynthesized,
                      stylus ? Stylus() : QPointingDevice::primaryPointingDevice());
        QApplication::sendEvent(c->pb, &e);
    }
    // A tablet event of the paint box; true when the board left it unaccepted.
    bool Tablet(QEvent::Type type, QPoint p, double pressure)
    {
        const bool up = type == QEvent::TabletRelease || (type == QEvent::TabletMove && pressure == 0);
        const Qt::MouseButtons held = up ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent e(type, Stylus(), QPointF(p), c->pb->mapToGlobal(QPointF(p)), pressure, 0, 0, 0, 0, 0,
                       Qt::NoModifier, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, held);
        QApplication::sendEvent(c->pb, &e);
        return !e.isAccepted();
    }
    void PenPress(QPoint p, double pressure)
    {
        EXPECT_TRUE(Tablet(QEvent::TabletPress, p, pressure));
        Mouse(QEvent::MouseButtonPress, p, true);
    }
    // Tablet samples at p, then the one mouse move Qt makes of them.
    void PenMove(QPoint p, const std::vector<double> &pressures)
    {
        for (const double pr : pressures)
            EXPECT_TRUE(Tablet(QEvent::TabletMove, p, pr));
        Mouse(QEvent::MouseMove, p, true);
    }
    void PenRelease(QPoint p)
    {
        EXPECT_TRUE(Tablet(QEvent::TabletRelease, p, 0));
        Mouse(QEvent::MouseButtonRelease, p, true);
    }
    // Press at the first point, a move to each of the others, release at the last (or at release).
    void MouseDrag(const std::vector<QPoint> &pts, QPoint release = {-1, -1})
    {
        Mouse(QEvent::MouseButtonPress, pts.front());
        for (size_t i = 1; i < pts.size(); ++i)
            Mouse(QEvent::MouseMove, pts[i]);
        Mouse(QEvent::MouseButtonRelease, release.x() < 0 ? pts.back() : release);
    }
    std::vector<const TFreePenPoints *> Points(int slot = 0) const
    {
        std::vector<const TFreePenPoints *> v;
        for (const TFreePenPoints *p : FreePtsList[size_t(slot)])
            v.push_back(p);
        return v;
    }
    // Rows of ink (not the page's colour) in column x.
    int InkHeight(int x) const
    {
        int n = 0;
        for (int y = 0; y < c->MemBMP.height(); ++y)
            n += c->MemBMP.pixel(x, y) != page;
        return n;
    }
    void ExpectLiveEqualsRedraw()
    {
        const QImage live = c->MemBMP.copy();
        c->MemBMP.fill(Qt::magenta);  // the redraw must make every pixel again
        c->DrawBS();
        int differing = 0;
        for (int y = 0; y < live.height(); ++y)
            for (int x = 0; x < live.width(); ++x)
                differing += live.pixel(x, y) != c->MemBMP.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }

    TfrmCanvas *c = nullptr;
    QRgb page = 0;
    int masters = 0;
};

TEST_F(Brush, WidthRampGrowsOverTheFirstMovesAndWhileSlowAndShrinksWhileFast)
{
    c->BrushDown(100, 300, ekBrush, 1, 10, Red);  // slot 1: always width-ramp
    int x = 100;
    // Slow: one pixel a move.
    for (int i = 0; i < 30; ++i)
        c->BrushMove(++x, 300, ekBrush, 1);
    const auto slow = Points(1);
    ASSERT_EQ(slow.size(), 31u);
    EXPECT_EQ(slow[0]->Press, 0.0f);
    const float ramp[] = {3.3f, 3.63f, 3.993f, 4.3923f, 4.83153f, 5.314683f};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(slow[i + 1]->Press, ramp[i], 1e-4) << "move " << i;
    for (size_t i = 7; i < slow.size(); ++i)
        EXPECT_NEAR(slow[i]->Press, std::min(12.0f, slow[i - 1]->Press + 0.7f), 1e-4) << "move " << i;
    EXPECT_EQ(slow.back()->Press, 12.0f);
    // Fast: 60 pixels a move, down to 1 by 0.3 and by 0.1 between 1 and 2.
    for (int i = 0; i < 80; ++i)
        c->BrushMove(x += 60, 300 + (i % 2) * 40, ekBrush, 1);
    const auto all = Points(1);
    EXPECT_EQ(all.back()->Press, 1.0f);
    size_t first = slow.size();
    while (first < all.size() && all[first]->Press == 12.0f)
        ++first;  // until the smoothed segments are long
    ASSERT_LT(first, slow.size() + 10);
    int shrinks = 0;
    for (size_t i = first; i < all.size(); ++i) {
        const float before = all[i - 1]->Press, step = before - all[i]->Press;
        if (before == 1.0f)
            continue;
        const float want = before > 1 && before < 2 ? 0.1f : 0.3f;
        EXPECT_NEAR(step, std::min(want, before - 1.0f), 1e-4) << "point " << i;
        ++shrinks;
    }
    EXPECT_GT(shrinks, 30);
    c->BrushUp(x, 300, ekBrush, 1, 10);
    EXPECT_EQ(Points(1).back()->MouseAction, mobUp);
    EXPECT_EQ(Points(1).back()->Press, 1.0f);
}

TEST_F(Brush, AClickRecordsTwoPointsTakesTheCurrentWidthAndDrawsItsDot)
{
    CurrentPenWidth = 6;
    c->BrushDown(300, 300, ekBrush, 0, 10, Red);
    c->BrushUp(300, 300, ekBrush, 0, 10);
    ASSERT_EQ(EMList[0].Count(), masters + 1);
    EXPECT_EQ(EMList[0].Last()->Kind, ekBrush);
    ASSERT_EQ(EDList[0].Count(), 1);
    const TEventDetail &ed = *EDList[0][0];
    EXPECT_EQ(ed.PenWidth, 6);
    EXPECT_FALSE(ed.isTablet);
    EXPECT_EQ(ed.oeP, (TMyPoint{300, 300}));
    EXPECT_EQ(ed.OriginRF, (TMyRect{300, 300, 1, 1}));
    const auto pts = Points();
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0]->MouseAction, mobDown);
    EXPECT_EQ(pts[0]->Press, 0.0f);
    EXPECT_EQ(pts[1]->MouseAction, mobUp);
    EXPECT_FLOAT_EQ(pts[1]->Press, 3.0f);
    EXPECT_EQ(qRed(c->MemBMP.pixel(300, 300)), 255);
    EXPECT_LT(qGreen(c->MemBMP.pixel(300, 300)), 60);
}

TEST_F(Brush, MouseStrokeIsPushedForUndoKeepsItsLastMoveAsEndAndThickensWhenSlow)
{
    std::vector<QPoint> pts;
    for (int x = 100; x <= 400; x += 3)
        pts.push_back({x, 200});
    MouseDrag(pts, {404, 230});  // released away from the last move
    ASSERT_EQ(EMList[0].Count(), masters + 1);
    ASSERT_EQ(UndoList.size(), 1u);
    EXPECT_EQ(UndoList[0], EMList[0].Last());
    EXPECT_TRUE(c->btnUndo->isEnabled());
    const TEventDetail &ed = *EDList[0][0];
    EXPECT_EQ(ed.osP, (TMyPoint{100, 200}));
    EXPECT_EQ(ed.oeP, (TMyPoint{400, 200}));
    EXPECT_EQ(ed.OriginRF, (TMyRect{100, 200, 304, 30}));
    EXPECT_GT(InkHeight(380), InkHeight(110) + 5) << "thin start, thick end";
    EXPECT_GE(InkHeight(380), 11);
    c->btnUndoClick();
    EXPECT_EQ(InkHeight(380), 0);
}

TEST_F(Brush, TabletEventsGiveATabletStrokeWithAPressurePerSampleThenTheMouseDrawsInWidthRampMode)
{
    CurrentPenWidth = 4;
    PenPress({200, 300}, 0.3);
    ASSERT_EQ(c->TabletPen->QueuedCount(), 0) << "the press drains the queue";
    EXPECT_TRUE(c->TabletPen->TabletDraw);
    PenMove({210, 300}, {0.5, 0.0, 0.25});  // 512, none (the last kept), 256
    const auto pts = Points();
    ASSERT_EQ(pts.size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(pts[i]->MouseAction, mobMove);
        EXPECT_EQ(pts[i]->mP, (TMyPoint{210, 300})) << "every sample at the pointer's point";
    }
    EXPECT_FLOAT_EQ(pts[1]->Press, 4.2f);
    EXPECT_FLOAT_EQ(pts[2]->Press, 4.2f);
    EXPECT_FLOAT_EQ(pts[3]->Press, 2.1f);
    Mouse(QEvent::MouseMove, {220, 300}, true);  // a move without samples: nothing
    EXPECT_EQ(Points().size(), 4u);
    PenMove({230, 300}, {1.0});
    EXPECT_FLOAT_EQ(Points().back()->Press, 8.4f);
    PenRelease({240, 300});
    EXPECT_FALSE(c->TabletPen->TabletDraw);
    ASSERT_EQ(EDList[0].Count(), 1);
    EXPECT_TRUE(EDList[0][0]->isTablet);
    EXPECT_EQ(Points().back()->Press, 0.0f);
    EXPECT_EQ(EDList[0][0]->oeP, (TMyPoint{230, 300}));
    ASSERT_EQ(UndoList.size(), 1u);

    // The pen hovers (samples queued), then the mouse draws: width-ramp mode.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Tablet(QEvent::TabletMove, {300 + i, 400}, 0));
    MouseDrag({{300, 400}, {310, 400}, {320, 400}});
    ASSERT_EQ(EDList[0].Count(), 2);
    EXPECT_FALSE(EDList[0][1]->isTablet);
    EXPECT_EQ(FreePtsList[0].Count(), 6 + 4);
    EXPECT_NEAR(Points()[7]->Press, 1.32f, 1e-4);  // 0.3 x 4, grown by a tenth
}

TEST_F(Brush, HostileTabletSamplesKeepWidthsInBoundsAndTheQueueWithinItsCap)
{
    CurrentPenWidth = 4;
    // Moves without a press only queue samples; the press drops them.
    for (int i = 0; i < 300; ++i)
        Tablet(QEvent::TabletMove, {100 + i, 100}, 0.7);
    EXPECT_LE(c->TabletPen->QueuedCount(), scrivo::tablet::TTabletQueue::kCapacity);
    PenPress({100, 300}, 0.5);
    EXPECT_EQ(c->TabletPen->QueuedCount(), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PenMove({110, 300}, {nan, -3.0, 7.5, 1e300, -0.0});
    for (int i = 0; i < 10000; ++i)
        Tablet(QEvent::TabletMove, {120, 300}, (i % 7) / 3.0);
    EXPECT_LE(c->TabletPen->QueuedCount(), scrivo::tablet::TTabletQueue::kCapacity);
    Mouse(QEvent::MouseMove, {120, 300}, true);
    Mouse(QEvent::MouseMove, {130, 300}, true);
    PenRelease({130, 300});
    for (const TFreePenPoints *p : FreePtsList[0]) {
        EXPECT_GE(p->Press, 0.0f);
        EXPECT_LE(p->Press, 8.4f + 1e-4);
    }
    EXPECT_EQ(FreePtsList[0].Count(), 1 + 5 + 32 + 32 + 1);
    EXPECT_FLOAT_EQ(FreePtsList[0][3]->Press, 8.4f);  // 7.5 counts as full pressure
    // The drawn ink stays within the widest tablet line (8.4) around the stroke.
    for (int y = 0; y < 300 - 8; ++y)
        ASSERT_EQ(c->MemBMP.pixel(115, y), page) << y;
}

TEST_F(Brush, TabletStrokeIsThickerWhereThePressureRose)
{
    CurrentPenWidth = 8;
    PenPress({100, 300}, 0.1);
    for (int x = 104; x <= 400; x += 4)
        PenMove({x, 300}, {0.1 + 0.9 * (x - 100) / 300.0});
    PenRelease({400, 300});
    EXPECT_GT(InkHeight(360), InkHeight(140) + 5);
}

TEST_F(Brush, LiveEqualsRedrawInBothModesAt100And200Percent)
{
    const auto draw = [this](QPoint o) {
        std::vector<QPoint> wave;
        for (int i = 0; i <= 60; ++i)
            wave.push_back(o + QPoint(i * (i < 30 ? 2 : 9), int(40 * std::sin(i / 6.0))));
        MouseDrag(wave);
        MouseDrag({o + QPoint(30, 120)});  // a click
        PenPress(o + QPoint(0, 160), 0.2);
        for (int i = 1; i <= 40; ++i)
            PenMove(o + QPoint(i * 6, 160 + i), {0.2 + i / 50.0, 0.1 + i / 60.0});
        PenRelease(o + QPoint(240, 200));
    };
    draw({100, 100});
    {
        SCOPED_TRACE("100 %");
        ExpectLiveEqualsRedraw();
    }
    c->SetZoom(5);
    ASSERT_EQ(c->BGScale(), 2.0f);
    draw({600, 400});
    {
        SCOPED_TRACE("200 %");
        ExpectLiveEqualsRedraw();
    }
}

}  // namespace
