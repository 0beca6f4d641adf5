// Ink on the board through the real input paths: the mouse, two touch
// contacts and a device pen each draw where they went and record one master,
// one detail and their points in their own slot; colours stay what they are;
// a transparent stroke is even; and what was drawn live is what a redraw of
// the page from the recording model gives, at 100 %, 200 % and after a resize.
#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <gtest/gtest.h>

#include "foundation/colors.h"
#include "foundation/messages_ids.h"
#include "foundation/types.h"
#include "tests/canvas/canvas_fixture.h"

namespace {

using namespace canvastest;

constexpr int Down = 50, Move = 10, Up = 60;
const uint32_t Red = RGBColor(255, 0, 0);
const uint32_t Blue = RGBColor(0, 0, 255);

// Count of pixels whose channels differ by more than tolerance, and the largest difference.
struct Diff {
    int Pixels = 0;
    int Max = 0;
};
Diff Compare(const QImage &a, const QImage &b, int tolerance)
{
    Diff d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int m = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            d.Max = std::max(d.Max, m);
            d.Pixels += m > tolerance;
        }
    return d;
}

int FreeMasters(int slot)
{
    int n = 0;
    for (const TEventMaster *em : EMList[size_t(slot)])
        n += em->Kind == ekFree;
    return n;
}

class BoardInk : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        ASSERT_EQ(c->EventKind(), ekFree);
        c->SetPenColor(Red);
        CurrentPenWidth = 4;
    }

    void Mouse(QEvent::Type type, QPoint p) { SendMouse(c, type, p); }
    // A mouse drag through the points, one move per point between the first and the last.
    void Drag(const std::vector<QPoint> &pts) { SendDrag(c, pts); }
    static std::vector<QPoint> Line(QPoint a, QPoint b, int steps)
    {
        std::vector<QPoint> v;
        for (int i = 0; i <= steps; ++i)
            v.push_back(a + (b - a) * i / steps);
        return v;
    }
    void Pen(int pen, QPoint screen, int action) { SendPen(c, pen, screen, action); }
    QRgb At(int x, int y) const { return c->MemBMP.pixel(x, y); }
    // A few strokes of every sort the free pen makes.
    void Scribble(QPoint o)
    {
        std::vector<QPoint> wave;
        for (int i = 0; i <= 40; ++i)
            wave.push_back(o + QPoint(i * 6, int(30 * std::sin(i / 4.0))));
        Drag(wave);
        c->SetPenColor(Blue);
        Drag(Line(o + QPoint(0, 60), o + QPoint(200, 120), 25));
        Drag({o + QPoint(230, 80)});  // a click
        c->SetPenTrans(ptLight);
        Drag({o + QPoint(20, 150), o + QPoint(120, 220), o + QPoint(120, 150), o + QPoint(20, 220)});
        c->SetPenTrans(ptNormal);
        c->SetPenColor(Red);
    }
    void ExpectLiveEqualsRedraw()
    {
        const QImage live = c->MemBMP.copy();
        EXPECT_GT(Compare(live, c->BackBmp.scaled(live.size()), 0).Pixels, 2000);  // there is ink to compare
        c->MemBMP.fill(Qt::magenta);  // the redraw must make every pixel again
        c->DrawBS();
        const Diff d = Compare(live, c->MemBMP, 2);
        EXPECT_EQ(d.Pixels, 0) << "largest difference " << d.Max;
    }
};

TEST_F(BoardInk, MouseDragDrawsInThePenColourAndRecordsOneStroke)
{
    Drag(Line({100, 200}, {400, 200}, 30));
    for (int x : {120, 250, 380}) {
        const QRgb p = At(x, 200);
        EXPECT_EQ(qRed(p), 255) << x;  // red stays red
        EXPECT_LT(qBlue(p), 20) << x;
        EXPECT_LT(qGreen(p), 20) << x;
    }
    EXPECT_EQ(At(250, 230), c->BackBmp.pixel(250, 230));  // nothing off the line

    ASSERT_EQ(FreeMasters(0), 1);
    ASSERT_EQ(EDList[0].Count(), 1);
    const TEventMaster *em = EMList[0].Last();
    const TEventDetail *ed = EDList[0][0];
    EXPECT_EQ(em->EventID, EMList[0].Count() - 1);
    EXPECT_EQ(em->TouchIndex, 0);
    EXPECT_EQ(em->NoteName + ".bmp", NoteList[0].toStdString());
    EXPECT_EQ(ed->EventID, em->EventID);
    EXPECT_EQ(ed->PenColor, Red);
    EXPECT_EQ(ed->PenWidth, 4);
    EXPECT_EQ(ed->Transparent, 255);
    EXPECT_EQ(ed->NoteWidth, c->MemBMP.width());
    EXPECT_EQ(ed->OriginRF, (TMyRect{100, 200, 300, 1}));  // a flat stroke is one pixel high
    EXPECT_EQ(ed->osP, (TMyPoint{100, 200}));
    EXPECT_EQ(ed->oeP, (TMyPoint{400, 200}));
    ASSERT_EQ(FreePtsList[0].Count(), 32);
    EXPECT_EQ(FreePtsList[0][0]->MouseAction, mobDown);
    EXPECT_EQ(FreePtsList[0][1]->MouseAction, mobMove);
    EXPECT_EQ(FreePtsList[0][31]->MouseAction, mobUp);
    for (const TFreePenPoints *p : FreePtsList[0])
        EXPECT_EQ(p->EventID, em->EventID);
}

TEST_F(BoardInk, ClickLeavesADotAndAOnePixelBox)
{
    Drag({{300, 300}});
    ASSERT_EQ(EDList[0].Count(), 1);
    EXPECT_EQ(FreePtsList[0].Count(), 2);
    EXPECT_EQ(EDList[0][0]->OriginRF, (TMyRect{300, 300, 1, 1}));
    EXPECT_EQ(EDList[0][0]->BoundRF, EDList[0][0]->OriginRF);
    EXPECT_EQ(qRed(At(300, 300)), 255);
    EXPECT_LT(qBlue(At(300, 300)), 20);
    // Down and up at one place with moves between also gets the dot.
    Drag({{500, 300}, {540, 300}, {500, 300}});
    EXPECT_EQ(qRed(At(500, 300)), 255);
}

TEST_F(BoardInk, TwoFingersDrawTwoStrokesInTwoSlots)
{
    Info.MultiInputMode = true;
    QTest::touchEvent(c->pb, TouchScreen()).press(0, {100, 100}).press(1, {100, 400});
    for (int x = 120; x <= 400; x += 20)
        QTest::touchEvent(c->pb, TouchScreen()).move(0, {x, 100}).move(1, {x, 400});
    QTest::touchEvent(c->pb, TouchScreen()).release(0, {400, 100}).release(1, {400, 400});
    const int a = 0, b = 1;  // the first two free slots
    EXPECT_EQ(FreeMasters(a), 1);
    EXPECT_EQ(FreeMasters(b), 1);
    EXPECT_EQ(EDList[size_t(a)].Count(), 1);
    EXPECT_EQ(EDList[size_t(b)].Count(), 1);
    EXPECT_EQ(FreePtsList[size_t(a)].Count(), 17);
    EXPECT_EQ(FreePtsList[size_t(b)].Count(), 17);
    EXPECT_EQ(FreePtsList[size_t(b)].Last()->mP, (TMyPoint{400, 400}));
    EXPECT_EQ(EMList[size_t(b)].Last()->TouchIndex, b);
    EXPECT_EQ(qRed(At(250, 100)), 255);
    EXPECT_EQ(qRed(At(250, 400)), 255);
    EXPECT_LT(qBlue(At(250, 400)), 20);
}

TEST_F(BoardInk, DevicePenDrawsOnItsOwnSlotOnlyWithoutMultiInputMode)
{
    for (bool multi : {true, false}) {
        Info.MultiInputMode = multi;
        const int y = multi ? 300 : 500;
        Pen(3, c->pb->mapToGlobal(QPoint(200, y)), Down);
        for (int x = 220; x <= 400; x += 20)
            Pen(3, c->pb->mapToGlobal(QPoint(x, y)), Move);
        Pen(3, c->pb->mapToGlobal(QPoint(400, y)), Up);
        EXPECT_EQ(FreeMasters(3), multi ? 0 : 1) << multi;
        EXPECT_EQ(qRed(At(300, y)), multi ? qRed(c->BackBmp.pixel(300, y)) : 255) << multi;
    }
    EXPECT_EQ(FreePtsList[3].Count(), 1 + 10 + 1);
    EXPECT_EQ(FreeMasters(0), 0);
}

TEST_F(BoardInk, TransparentStrokeIsHalfAndNoDarkerWhereItCrossesItself)
{
    c->SetPenColor(Blue);
    c->SetPenTrans(ptLight);
    const QRgb page = c->BackBmp.pixel(10, 10);
    Drag({{100, 100}, {300, 300}, {300, 100}, {100, 300}});
    ASSERT_EQ(EDList[0].Count(), 1);
    EXPECT_EQ(EDList[0][0]->Transparent, 127);
    EXPECT_EQ(EDList[0][0]->PenWidth, 4 + 5);
    EXPECT_EQ(EDList[0][0]->osP, (TMyPoint{100, 100}));
    EXPECT_EQ(EDList[0][0]->oeP, (TMyPoint{100, 100}));
    const QRgb along = At(150, 150), crossing = At(200, 200);
    const auto half = [](int page, int pen) { return (pen * 127 + page * 128) / 255; };
    EXPECT_NEAR(qRed(along), half(qRed(page), 0), 2);
    EXPECT_NEAR(qBlue(along), half(qBlue(page), 255), 2);
    EXPECT_EQ(crossing, along);
    // A click is a disc as wide as the pen.
    Drag({{500, 500}});
    EXPECT_EQ(At(500, 500), along);
    EXPECT_EQ(At(500 + 6, 500), page);
}

TEST_F(BoardInk, AutomaticColourIsChosenAtEachPenDown)
{
    Info.PenColor = 16;
    Drag(Line({100, 100}, {200, 100}, 5));
    ASSERT_EQ(EDList[0].Count(), 1);
    EXPECT_EQ(EDList[0][0]->PenColor, DetectAutoPenColor());
    EXPECT_EQ(uint32_t(AutoPenColors[0]), EDList[0][0]->PenColor);
}

TEST_F(BoardInk, WhileRecordingOneMovePerMillisecondIsKeptButAllAreDrawn)
{
    c->SetRecState(rcRecording);
    MediaPos = 1.0;
    Mouse(QEvent::MouseButtonPress, {100, 100});
    Mouse(QEvent::MouseMove, {150, 100});  // the millisecond of the down point
    MediaPos = 1.002;
    Mouse(QEvent::MouseMove, {200, 100});
    Mouse(QEvent::MouseMove, {250, 100});  // the same millisecond again
    Mouse(QEvent::MouseButtonRelease, {250, 100});
    c->SetRecState(rcNone);
    ASSERT_EQ(FreePtsList[0].Count(), 3);
    EXPECT_EQ(FreePtsList[0][1]->mP, (TMyPoint{200, 100}));
    EXPECT_EQ(FreePtsList[0][2]->MouseAction, mobUp);
    EXPECT_EQ(qRed(At(240, 100)), 255);  // drawn all the same
}

TEST_F(BoardInk, LiveEqualsRedrawAtFullSizeAtDoubleZoomAndAfterAResize)
{
    Scribble({100, 100});
    {
        SCOPED_TRACE("100 %");
        ExpectLiveEqualsRedraw();
    }
    c->SetZoom(5);  // 200 %: the board is drawn again at twice the size
    ASSERT_EQ(c->MemBMP.width(), 2 * c->BoardRect.width());
    EXPECT_EQ(qBlue(c->MemBMP.pixel(2 * 200, 2 * 190)), 255);  // the blue line, redrawn at 200 %
    Scribble({500, 300});
    {
        SCOPED_TRACE("200 %");
        ExpectLiveEqualsRedraw();
    }
    c->SetZoom(4);
    c->resize(c->width() - 200, c->height() - 100);
    QApplication::processEvents();
    c->SetMemBmp(0);
    Scribble({150, 350});
    {
        SCOPED_TRACE("resized");
        ExpectLiveEqualsRedraw();
    }
}

TEST_F(BoardInk, ZoomEndsAStrokeInProgressBeforeTheBitmapIsReplaced)
{
    Mouse(QEvent::MouseButtonPress, {100, 100});
    Mouse(QEvent::MouseMove, {200, 100});
    c->SetZoom(5);
    Mouse(QEvent::MouseMove, {300, 100});
    Mouse(QEvent::MouseButtonRelease, {300, 100});
    ASSERT_EQ(EDList[0].Count(), 1);
    EXPECT_EQ(FreePtsList[0].Last()->MouseAction, mobUp);
    EXPECT_EQ(FreePtsList[0].Last()->mP, (TMyPoint{200, 100}));
}

}  // namespace
