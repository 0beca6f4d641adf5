#pragma once
// The mouse and keyboard of the X server, moved through its test extension,
// and grabs of the whole screen: how the tests drive the real program.
#include <QImage>
#include <QPoint>
#include <memory>

namespace xinput {

class TXInput {
public:
    TXInput();
    ~TXInput();
    TXInput(const TXInput &) = delete;
    TXInput &operator=(const TXInput &) = delete;

    // False when the display could not be opened; nothing else may be called then.
    bool Open() const;
    void MoveTo(int x, int y);
    // Button 1 left, 3 right.
    void Button(unsigned button, bool down);
    // Press and release of one key given by its keysym (XK_... of <X11/keysym.h>).
    void Key(unsigned long keysym);
    // Left click at p, then a pause for the program to answer.
    void Click(QPoint p);
    // Left button down at from, steps moves on the straight line, up at to.
    void Drag(QPoint from, QPoint to, int steps);

private:
    struct TDisplay;
    std::unique_ptr<TDisplay> dpy_;
};

// The whole screen as it shows now.
QImage ScreenShot();

}  // namespace xinput
