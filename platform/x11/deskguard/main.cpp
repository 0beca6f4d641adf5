// The desktop pen's guard: started by the program when it first holds the
// pointer or replaces the cursors, it reads what is held from its standard
// input (a pipe from the program) and, once the program is gone (end of
// input), lets go of a left button still pressed and puts the cursors back.
//
// Input bytes: 'D' left button down, 'U' up, 'C' cursors replaced, 'R'
// cursors restored. Argument: the X display name.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "platform/x11/x_cursor_table.h"

int main(int argc, char **argv)
{
    // The terminal's Ctrl+C for the program must not take the guard first.
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    bool down = false;
    bool cursors = false;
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
            switch (buf[i]) {
            case 'D': down = true; break;
            case 'U': down = false; break;
            case 'C': cursors = true; break;
            case 'R': cursors = false; break;
            default: break;
            }
        }
    }
    if (!down && !cursors)
        return 0;
    Display *dpy = XOpenDisplay(argc > 1 ? argv[1] : nullptr);
    if (!dpy)
        return 1;
    if (down)
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    if (cursors)
        scrivo::x11::RestoreNamedCursors(dpy);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}
