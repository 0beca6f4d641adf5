// The desktop pen's guard: started by the program when it first holds the
// pointer or replaces the cursors, it reads what is held from its standard
// input (a socket from the program) and, once the program is gone (end of
// input), lets go of a left button still pressed and puts the cursors back.
//
// Cursors a client put back by name lose their shape when that client's
// connection closes, so the cursors are put back here whenever the program
// changed them at all (also when it restored them itself), and this
// connection's resources are kept by the server after it closes.
//
// Input bytes: 'D' left button down, 'U' up, 'C' cursors replaced; others
// ('R', cursors restored) change nothing here. Arguments: the X display name and one window on each of
// the program's X connections (the guard waits for the server to close them:
// what the server does at their close must not undo the restore).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "platform/x11/x_cursor_table.h"

namespace {

int IgnoreErrors(Display *, XErrorEvent *) { return 0; }

// Waits (at most about 3 s) until the window is gone.
void WaitGone(Display *dpy, Window marker)
{
    XSetErrorHandler(IgnoreErrors);
    for (int i = 0; marker != 0 && i < 300; ++i) {
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(dpy, marker, &attrs))
            return;
        usleep(10000);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    // The terminal's Ctrl+C for the program must not take the guard first.
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    bool down = false;
    bool cursors = false;  // ever replaced
    char buf[256];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            down = buf[i] == 'D' || (down && buf[i] != 'U');
            cursors = cursors || buf[i] == 'C';
        }
    }
    if (!down && !cursors)
        return 0;
    Display *dpy = XOpenDisplay(argc > 1 ? argv[1] : nullptr);
    if (!dpy)
        return 1;
    for (int i = 2; i < argc; ++i)
        WaitGone(dpy, Window(std::strtoul(argv[i], nullptr, 10)));
    // The button first: the server is done with the press (and its grab)
    // before the cursors change.
    if (down) {
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XSync(dpy, False);
    }
    if (cursors) {
        scrivo::x11::RestoreNamedCursors(dpy);
        XSetCloseDownMode(dpy, RetainPermanent);
    }
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}
