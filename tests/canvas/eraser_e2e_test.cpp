// The real program under the X display, as a new user tries the free eraser:
// a stroke drawn with the mouse, the eraser chosen on the floating rings,
// and a drag across the stroke rubs it out there and only there.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "foundation/messages_ids.h"
#include "platform/single_instance.h"
#include "tests/common/test_env.h"

namespace {

// Starts the program as a child process, drives it with synthetic X pointer events and judges it
// by the colours in screenshots alone. Pointer and Shot both use whole-screen coordinates, so a
// position that was dragged over can be looked up directly in the picture. Since the program runs
// on its own, the test polls for the start-up state, the drawn stroke and the erased gap instead
// of expecting them at once.
const QString kBin = QStringLiteral(SCRIVO_BIN_DIR "/Scrivo");
const QColor Green(30, 91, 73), Ink(0, 0, 0);

QImage Shot() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// Owns its own X connection, so it cannot be copied. To, Button, Click and Drag need Ok() to be
// true first.
class Pointer {
public:
    Pointer() : dpy_(XOpenDisplay(nullptr)) {}
    ~Pointer()
    {
        if (dpy_)
            XCloseDisplay(dpy_);
    }
    Pointer(const Pointer &) = delete;
    Pointer &operator=(const Pointer &) = delete;
    bool Ok() const { return dpy_ != nullptr; }
    void To(int x, int y)
    {
        XTestFakeMotionEvent(dpy_, -1, x, y, 0);
        // Xlib buffers requests; without the flush the motion might not be sent until after the
        // pause.
        XFlush(dpy_);
        QThread::msleep(15);
    }
    void Button(bool down)
    {
        XTestFakeButtonEvent(dpy_, 1, down ? True : False, 0);
        XFlush(dpy_);
        QThread::msleep(30);
    }
    void Click(int x, int y)
    {
        To(x, y);
        Button(true);
        Button(false);
        QThread::msleep(200);
    }
    void Drag(QPoint from, QPoint to, int steps)
    {
        To(from.x(), from.y());
        Button(true);
        // Multiplies before dividing, so the last step lands exactly on `to`. From x = 200 to 700
        // in 50 steps gives 210, 220 and so on up to 700.
        for (int i = 1; i <= steps; ++i)
            To(from.x() + (to.x() - from.x()) * i / steps, from.y() + (to.y() - from.y()) * i / steps);
        Button(false);
    }

private:
    Display *dpy_ = nullptr;
};

TEST(ScrivoEraser, TheFreeEraserRubsAStrokeOut)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    testenv::isolateHome();
    QProcess board;
    board.setProcessEnvironment(testenv::ProgramEnvironment());
    board.start(kBin, {});
    ASSERT_TRUE(board.waitForStarted(10000));
    QString said;
    ASSERT_TRUE(testenv::WaitFor([&] {
        // Each read returns just what is new, so the text is gathered over the polls.
        said += QString::fromUtf8(board.readAllStandardError());
        const QImage s = Shot();
        return FindWindow("TfrmCanvas", QString()) != 0 && said.contains("form created: TfrmFloatMain")
            && QColor::fromRgb(s.pixel(s.width() / 2, s.height() / 2)) == Green;
    }));
    Pointer mouse;
    ASSERT_TRUE(mouse.Ok());
    mouse.Drag({200, 400}, {700, 400}, 50);
    ASSERT_TRUE(testenv::WaitFor([&] { return QColor::fromRgb(Shot().pixel(450, 400)) == Ink; }));

    // The main ring's eraser button opens the eraser ring; its middle size button chooses the eraser.
    const int ringLeft = Shot().width() - 239, ringTop = 27;
    mouse.Click(ringLeft + 22 + 10, ringTop + 113 + 10);
    mouse.Click(ringLeft - 43 + 124 + 10, ringTop - 43 + 234 + 10);
    // Crosses the stroke at (450, 400), 150 pixels away from both points that must keep their ink.
    mouse.Drag({450, 340}, {450, 460}, 12);

    QImage s;
    EXPECT_TRUE(testenv::WaitFor([&] {
        s = Shot();
        return QColor::fromRgb(s.pixel(450, 400)) == Green;
    })) << "at 450: "
        << QColor::fromRgb(s.pixel(450, 400)).name().toStdString();
    EXPECT_EQ(QColor::fromRgb(s.pixel(300, 400)), Ink);
    EXPECT_EQ(QColor::fromRgb(s.pixel(600, 400)), Ink);
    board.kill();
    board.waitForFinished(5000);
}

}  // namespace
