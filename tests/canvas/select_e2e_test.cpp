// The real program, used as a new user would: a lesson with a rectangle is
// opened, the context menu's "Select all" picks the rectangle, and the mouse,
// moved by the X server itself, drags it to a new place, where it shows with
// its frame.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/canvas/canvas_fixture.h"
#include "tests/canvas/rectangle_lesson.h"
#include "tests/canvas/x_input.h"

#include <X11/keysym.h>

namespace {

using rectlesson::IsRed;
using testenv::WaitFor;
using xinput::ScreenShot;

bool IsWhite(const QImage &shot, int x, int y) { return QColor::fromRgb(shot.pixel(x, y)) == QColor(Qt::white); }

TEST(SelectProgram, RectanglePickedAndDraggedShowsAtItsNewPlaceWithItsFrame)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    const QString lesson = rectlesson::PrepareRectangleLesson();
    ASSERT_FALSE(lesson.isEmpty());

    rectlesson::TProgram scrivo;
    ASSERT_TRUE(scrivo.StartOnLesson(lesson)) << scrivo.Traced().toStdString();

    xinput::TXInput x;
    ASSERT_TRUE(x.Open());
    // The context menu at an empty place of the page, its fifth item: "Select all".
    x.MoveTo(900, 650);
    x.Button(3, true);
    x.Button(3, false);
    QThread::msleep(400);
    for (int i = 0; i < 5; ++i)
        x.Key(XK_Down);
    x.Key(XK_Return);
    // The frame: a white square on each corner, 5 pixels out.
    QImage shot;
    EXPECT_TRUE(WaitFor([&] { return IsWhite(shot = ScreenShot(), 395, 295) && IsWhite(shot, 605, 455); }, 10000))
        << scrivo.Traced().toStdString();

    // Drag from inside the rectangle by (200, 100).
    x.Drag({500, 375}, {700, 475}, 10);
    const bool moved = WaitFor(
        [&] {
            shot = ScreenShot();
            return IsRed(shot, 600, 475) && IsRed(shot, 700, 400) && !IsRed(shot, 400, 375) && !IsRed(shot, 500, 300)
                && IsWhite(shot, 595, 395) && IsWhite(shot, 805, 555);
        },
        10000);
    EXPECT_TRUE(moved) << scrivo.Traced().toStdString();
    if (!moved)
        testenv::keepFailurePicture(shot, QStringLiteral("select_e2e.png"));
}

}  // namespace
