// The real program, used as a new user would: a lesson with a red rectangle
// is opened, the zoom rectangle is chosen on the floating zoom ring, and a
// rectangle dragged over the figure by the X server's own mouse shows the
// figure enlarged, with the navigator in the bottom-right corner.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/canvas/canvas_fixture.h"
#include "tests/canvas/rectangle_lesson.h"
#include "tests/canvas/x_input.h"
#include "toolwindows/navi.h"

namespace {

using rectlesson::IsRed;
using testenv::WaitFor;
using xinput::ScreenShot;

// Where the program puts what the user clicks: screen points taken from the
// same forms made in this process from the same settings.
struct TLayout {
    QPoint ZoomButton;      // the main ring's zoom button
    QPoint ZoomRectButton;  // the zoom ring's rectangle choice
    QSize Navigator;
    QSize Board;
};

TLayout ReadLayout(TfrmCanvas *c)
{
    TLayout l;
    l.ZoomButton = frmFloatMain->pos() + frmFloatMain->btnZoom->geometry().center();
    const QPoint ring = frmFloatMain->pos() - QPoint(frmFloatMain->FormSpace, frmFloatMain->FormSpace);
    l.ZoomRectButton = ring + frmFloatZoom->btnZoomRect->geometry().center();
    TfrmNavi navi;
    l.Navigator = navi.size();
    l.Board = c->size();
    return l;
}

TEST(ZoomProgram, RectangleDraggedOverAFigureShowsItEnlargedWithTheNavigator)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    TLayout layout;
    const QString lesson = rectlesson::PrepareRectangleLesson([&](TfrmCanvas *c) { layout = ReadLayout(c); });
    ASSERT_FALSE(lesson.isEmpty());

    rectlesson::TProgram scrivo;
    ASSERT_TRUE(scrivo.StartOnLesson(lesson)) << scrivo.Traced().toStdString();

    xinput::TXInput x;
    ASSERT_TRUE(x.Open());
    x.Click(layout.ZoomButton);
    QThread::msleep(300);
    x.Click(layout.ZoomRectButton);
    QThread::msleep(300);
    // The rectangle (380, 280)-(620, 470) around the figure.
    const QPoint from(380, 280), to(620, 470);
    x.Drag(from, to, 8);

    // The board is now W' = W x form width / 240 wide, the view at the rectangle's corner.
    const double s = double(layout.Board.width()) / (to.x() - from.x());
    const int W2 = qRound(layout.Board.width() * s),
              H2 = qRound(layout.Board.height() * double(W2) / layout.Board.width());
    const int h = qRound(double(W2) * from.x() / layout.Board.width());
    const int v = qRound(double(H2) * from.y() / layout.Board.height());
    const auto screenX = [&](int boardX) { return qRound(boardX * double(W2) / layout.Board.width()) - h; };
    const auto screenY = [&](int boardY) { return qRound(boardY * double(H2) / layout.Board.height()) - v; };
    const QPoint navi(layout.Board.width() - layout.Navigator.width() - 18,
                      layout.Board.height() - layout.Navigator.height() - 18);
    QImage shot;
    const bool zoomed = WaitFor(
        [&] {
            const QString &trace = scrivo.Traced();
            shot = ScreenShot();
            return IsRed(shot, screenX(400), screenY(375)) && IsRed(shot, screenX(600), screenY(375))
                && IsRed(shot, screenX(500), screenY(300)) && !IsRed(shot, screenX(500), screenY(375))
                && QColor::fromRgb(shot.pixel(navi + QPoint(3, 3))) == QColor(0x57, 0x57, 0x57)
                && trace.contains("rectangle 240 wide");
        },
        10000);
    EXPECT_TRUE(zoomed) << scrivo.Traced().toStdString();
    if (!zoomed)
        testenv::keepFailurePicture(shot, QStringLiteral("zoom_e2e.png"));
    // The enlarged edges lie far apart: the figure shows some five times its size.
    EXPECT_GT(screenX(600) - screenX(400), 1000);
}

}  // namespace
