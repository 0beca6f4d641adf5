/*
 * Sends made-up pointer and key events to the X server over a connection of its own, so that
 * another program receives them like real input. Each basic action queues XTest events and then
 * calls Sync; Click and Drag are built from MoveTo and Button. ScreenShot uses Qt's screen instead
 * and needs no TXInput.
 */
#include "tests/canvas/x_input.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

// The X headers come last: their macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace xinput {

struct TXInput::TDisplay {
    Display *d = XOpenDisplay(nullptr);
    TDisplay() = default;
    TDisplay(const TDisplay &) = delete;
    TDisplay &operator=(const TDisplay &) = delete;
    ~TDisplay()
    {
        if (d)
            XCloseDisplay(d);
    }
    void Sync() const
    {
        // XFlush sends the events without waiting for the server, hence the short pause.
        XFlush(d);
        QThread::msleep(20);
    }
};

TXInput::TXInput() : dpy_(std::make_unique<TDisplay>()) {}
TXInput::~TXInput() = default;

bool TXInput::Open() const { return dpy_->d != nullptr; }

void TXInput::MoveTo(int x, int y)
{
    XTestFakeMotionEvent(dpy_->d, -1, x, y, 0);
    dpy_->Sync();
}

void TXInput::Button(unsigned button, bool down)
{
    XTestFakeButtonEvent(dpy_->d, button, down ? True : False, 0);
    dpy_->Sync();
}

void TXInput::Key(unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(dpy_->d, KeySym(keysym));
    XTestFakeKeyEvent(dpy_->d, code, True, 0);
    XTestFakeKeyEvent(dpy_->d, code, False, 0);
    dpy_->Sync();
}

void TXInput::Click(QPoint p)
{
    MoveTo(p.x(), p.y());
    Button(1, true);
    Button(1, false);
    QThread::msleep(200);
}

void TXInput::Drag(QPoint from, QPoint to, int steps)
{
    MoveTo(from.x(), from.y());
    Button(1, true);
    // Multiplying before dividing makes the last step land exactly on the target: 380 to 620 in 8
    // steps moves 30 at a time.
    for (int i = 1; i <= steps; ++i)
        MoveTo(from.x() + (to.x() - from.x()) * i / steps, from.y() + (to.y() - from.y()) * i / steps);
    Button(1, false);
}

QImage ScreenShot() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

}  // namespace xinput
