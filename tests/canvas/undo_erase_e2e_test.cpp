// The real program, tried as a new user would: a rectangle picked on the
// floating rings and drawn with the mouse, taken back and brought back; a
// stroke rubbed out with the free eraser. The mouse is moved by the X server
// itself; where to click is read from the rings' own layout. A step whose
// button the program does not show is skipped, saying so.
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
    TPlace Figure, Rectangle, Undo, Redo, Eraser, EraserArea, Eraser20;
};

TRingLayout ReadRingLayout()
{
    canvastest::StartBoard();
    TRingLayout l;
    l.Figure = PlaceOf(frmFloatMain, frmFloatMain->btnFigure);
    l.Eraser = PlaceOf(frmFloatMain, frmFloatMain->btnEraser);
    frmFloatMain->ShowSubRing(frmFloatFigure);
    l.Rectangle = PlaceOf(frmFloatFigure, frmFloatFigure->btnRectangle);
    l.Undo = PlaceOf(frmFloatFigure, frmFloatFigure->btnUndo);
    l.Redo = PlaceOf(frmFloatFigure, frmFloatFigure->btnRedo);
    frmFloatMain->ShowSubRing(frmFloatEraser);
    l.EraserArea = PlaceOf(frmFloatEraser, frmFloatEraser->btnEraserArea);
    l.Eraser20 = PlaceOf(frmFloatEraser, frmFloatEraser->btnEraser20);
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

class UndoEraseProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        home = canvastest::PrepareHome({});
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
            ScreenShot().save(home + "/../undo_erase_e2e_failure.png");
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

    QString home;
    TRingLayout rings;
    rectlesson::TProgram scrivo;
    xinput::TXInput mouse;
};

// The rectangle (300, 300)-(600, 500) drawn with the default pen: black ink on
// its four sides, the page inside and outside.
const std::vector<QPoint> RectSides{{450, 300}, {600, 400}, {450, 500}, {300, 400}};
const std::vector<QPoint> RectInsideOutside{{450, 400}, {450, 280}, {620, 400}};

TEST_F(UndoEraseProgram, RectangleDrawnUndoneAndRedoneDisappearsAndComesBack)
{
    ASSERT_TRUE(rings.Figure.Shown && rings.Rectangle.Shown);
    OpenSubRing(rings.Figure, rings.Rectangle);
    mouse.Click(rings.Rectangle.Centre);
    mouse.Drag({300, 300}, {600, 500}, 15);
    ASSERT_TRUE(Shows(RectSides, RectInsideOutside)) << Traced().toStdString();

    if (!rings.Undo.Shown || !rings.Redo.Shown)
        GTEST_SKIP() << "no undo and redo buttons on the screen: the first show hides them on the bars and the "
                        "drawing-tool ring, and no key or menu item takes their place";
    mouse.Click(rings.Undo.Centre);
    EXPECT_TRUE(Shows({}, {{450, 300}, {600, 400}, {450, 500}, {300, 400}, {450, 400}})) << Traced().toStdString();
    mouse.Click(rings.Redo.Centre);
    EXPECT_TRUE(Shows(RectSides, RectInsideOutside)) << Traced().toStdString();
}

TEST_F(UndoEraseProgram, FreeEraserRubsAStrokeOutWhereItPassesOnly)
{
    mouse.Drag({200, 400}, {700, 400}, 50);
    ASSERT_TRUE(Shows({{300, 400}, {450, 400}, {600, 400}}, {{450, 380}})) << Traced().toStdString();

    ASSERT_TRUE(rings.Eraser.Shown);
    OpenSubRing(rings.Eraser, rings.EraserArea);
    if (!rings.Eraser20.Shown)
        GTEST_SKIP() << "no way to the free eraser: the eraser ring hides its size buttons and no other "
                        "command selects it";
    mouse.Click(rings.Eraser20.Centre);
    mouse.Drag({450, 340}, {450, 460}, 12);
    EXPECT_TRUE(Shows({{300, 400}, {600, 400}}, {{450, 400}})) << Traced().toStdString();
}

}  // namespace
