// The real program, tried as a new user would: a rectangle picked on the
// floating rings and drawn with the mouse; a stroke taken off with the area
// eraser while its neighbour stays. The mouse is moved by the X server itself;
// where to click is read from the rings' own layout. Undo, redo and the free
// eraser sizes have no button the program shows; the in-process board tests
// cover them.
#include <QColor>
#include <gtest/gtest.h>
#include <vector>

#include "tests/canvas/canvas_fixture.h"
#include "tests/canvas/rectangle_lesson.h"
#include "tests/canvas/x_input.h"

namespace {

using testenv::WaitFor;
using xinput::ScreenShot;

const QColor Green(30, 91, 73);

// Where a ring button shows on the screen, and whether it shows at all.
struct TPlace {
    QPoint Centre;
    bool Shown = false;
};

TPlace PlaceOf(QWidget *ring, const QWidget *button)
{
    return {ring->geometry().topLeft() + button->geometry().center(), button->isVisibleTo(ring)};
}

// The buttons the tests press, as a board of this process lays out its rings
// on this screen with the same (absent) settings: the main ring where the
// first start puts it, each sub-ring where the main ring opens it.
struct TRingLayout {
    TPlace Figure, Rectangle, Eraser, EraserArea;
};

TRingLayout ReadRingLayout()
{
    canvastest::StartBoard();
    TRingLayout l;
    l.Figure = PlaceOf(frmFloatMain, frmFloatMain->btnFigure);
    l.Eraser = PlaceOf(frmFloatMain, frmFloatMain->btnEraser);
    frmFloatMain->ShowSubRing(frmFloatFigure);
    l.Rectangle = PlaceOf(frmFloatFigure, frmFloatFigure->btnRectangle);
    frmFloatMain->ShowSubRing(frmFloatEraser);
    l.EraserArea = PlaceOf(frmFloatEraser, frmFloatEraser->btnEraserArea);
    canvastest::DestroyForms();
    ResetAllGlobals();
    return l;
}

bool IsInk(QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }
// Ink at p or a pixel next to it.
bool InkNear(const QImage &shot, QPoint p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (IsInk(shot.pixelColor(p + QPoint(dx, dy))))
                return true;
    return false;
}
bool GreenAround(const QImage &shot, QPoint p)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (shot.pixelColor(p + QPoint(dx, dy)) != Green)
                return false;
    return true;
}

class RingToolsProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        canvastest::PrepareHome({});
        rings = ReadRingLayout();
        ASSERT_TRUE(scrivo.Start());
        ASSERT_TRUE(scrivo.WaitForRing([](const QImage &s) {
            return s.pixelColor(s.width() / 2, s.height() / 2) == Green;
        })) << Traced().toStdString();
        ASSERT_TRUE(mouse.Open());
    }
    void TearDown() override
    {
        if (HasFailure())
            testenv::keepFailurePicture(ScreenShot(), QStringLiteral("ring_tools_e2e.png"));
    }
    const QString &Traced() { return scrivo.Traced(); }
    // Clicks a main-ring button and waits until the sub-ring it opens shows
    // over the board at the place of one of its buttons.
    void OpenSubRing(const TPlace &mainButton, const TPlace &subButton)
    {
        mouse.Click(mainButton.Centre);
        ASSERT_TRUE(WaitFor([&] { return ScreenShot().pixelColor(subButton.Centre) != Green; }, 10000));
    }
    // Waits until every point of on shows ink and every point of off the page alone.
    bool Shows(const std::vector<QPoint> &on, const std::vector<QPoint> &off)
    {
        return WaitFor(
            [&] {
                const QImage s = ScreenShot();
                for (const QPoint p : on)
                    if (!InkNear(s, p))
                        return false;
                for (const QPoint p : off)
                    if (!GreenAround(s, p))
                        return false;
                return true;
            },
            10000);
    }

    TRingLayout rings;
    rectlesson::TProgram scrivo;
    xinput::TXInput mouse;
};

// The rectangle (300, 300)-(600, 500) drawn with the default pen: black ink on
// its four sides, the page inside and outside.
const std::vector<QPoint> RectSides{{450, 300}, {600, 400}, {450, 500}, {300, 400}};
const std::vector<QPoint> RectInsideOutside{{450, 400}, {450, 280}, {620, 400}};

TEST_F(RingToolsProgram, RectanglePickedOnTheRingsIsDrawnWithTheMouse)
{
    ASSERT_TRUE(rings.Figure.Shown && rings.Rectangle.Shown);
    OpenSubRing(rings.Figure, rings.Rectangle);
    mouse.Click(rings.Rectangle.Centre);
    mouse.Drag({300, 300}, {600, 500}, 15);
    EXPECT_TRUE(Shows(RectSides, RectInsideOutside)) << Traced().toStdString();
}

TEST_F(RingToolsProgram, AreaEraserTakesTheStrokeItCrossesAndLeavesItsNeighbour)
{
    mouse.Drag({250, 350}, {650, 350}, 40);
    mouse.Drag({250, 450}, {650, 450}, 40);
    const std::vector<QPoint> upper{{300, 350}, {450, 350}, {600, 350}};
    const std::vector<QPoint> lower{{300, 450}, {450, 450}, {600, 450}};
    ASSERT_TRUE(Shows({upper[0], upper[2], lower[0], lower[2]}, {{450, 400}})) << Traced().toStdString();

    ASSERT_TRUE(rings.Eraser.Shown && rings.EraserArea.Shown);
    OpenSubRing(rings.Eraser, rings.EraserArea);
    mouse.Click(rings.EraserArea.Centre);
    mouse.Drag({420, 320}, {480, 380}, 12);
    EXPECT_TRUE(Shows(lower, upper)) << Traced().toStdString();
}

}  // namespace
