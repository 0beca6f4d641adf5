#include "platform/x11/x_display.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include "platform/trace.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <cerrno>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

extern char **environ;

namespace scrivo::x11::detail {
namespace {

struct TConn {
    Display *Dpy = nullptr;
    int XiOpcode = 0;
    bool Tried = false;
};

TConn &State()
{
    static TConn conn;
    return conn;
}

bool HasExtensions(Display *dpy, int &xiOpcode)
{
    int event = 0;
    int error = 0;
    if (!XQueryExtension(dpy, "XInputExtension", &xiOpcode, &event, &error))
        return false;
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(dpy, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2))
        return false;
    int tmajor = 0;
    int tminor = 0;
    return XTestQueryExtension(dpy, &event, &error, &tmajor, &tminor) != 0;
}

// The write end of the guard's input; -1 before the guard runs or when it
// could not be started.
int &GuardFd()
{
    static int fd = -1;
    return fd;
}

// An unmapped window on the connection: the guard sees from it when the
// server has closed that connection.
QByteArray Marker(Display *dpy)
{
    const Window marker = XCreateWindow(dpy, DefaultRootWindow(dpy), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                                        nullptr);
    XFlush(dpy);
    return QByteArray::number(qulonglong(marker));
}

// The same on the toolkit's connection, through xcb: its event queue is the
// toolkit's, read by another thread, which Xlib requests on it would upset.
QByteArray Marker(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return "0";
    const xcb_window_t marker = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, marker, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(c);
    return QByteArray::number(qulonglong(marker));
}

int StartGuard(Display *dpy)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("scrivo-deskguard"));
    if (!QFileInfo(path).isExecutable()) {
        scrivo::Trace("x11", QStringLiteral("no guard process at %1").arg(path));
        return -1;
    }
    // Markers on this connection and on the toolkit's: the guard acts once
    // both are gone, so nothing the program leaves behind undoes its work.
    const QByteArray ownMarker = Marker(dpy);
    QByteArray toolkitMarker = "0";
    if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection())
        toolkitMarker = Marker(x11->connection());
    // A socket pair rather than a pipe: writing to a dead guard must not
    // raise SIGPIPE in the program.
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    // Nothing else of the program's: its sockets would outlive it in the guard.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group: signals for the program's group do not reach it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    const QByteArray file = QFile::encodeName(path);
    char *argv[] = {const_cast<char *>(file.constData()), DisplayString(dpy), const_cast<char *>(ownMarker.constData()),
                    const_cast<char *>(toolkitMarker.constData()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, file.constData(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        return -1;
    }
    return fds[1];
}

}  // namespace

_XDisplay *Conn()
{
    TConn &c = State();
    if (c.Tried)
        return c.Dpy;
    c.Tried = true;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return nullptr;
    if (!HasExtensions(dpy, c.XiOpcode)) {
        XCloseDisplay(dpy);
        return nullptr;
    }
    c.Dpy = dpy;
    return dpy;
}

int XiOpcode() { return State().XiOpcode; }

void Flush()
{
    Display *dpy = Conn();
    if (!dpy)
        return;
    static unsigned flushes = 0;
    if (++flushes % 1024 != 0) {
        XFlush(dpy);
        return;
    }
    XSync(dpy, False);
    DrainQueued();
}

void GuardTell(char what)
{
    Display *dpy = Conn();
    if (!dpy)
        return;
    static bool started = false;
    if (!started) {
        started = true;
        GuardFd() = StartGuard(dpy);
    }
    if (GuardFd() < 0)
        return;
    ssize_t n = 0;
    do
        n = send(GuardFd(), &what, 1, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
}

}  // namespace scrivo::x11::detail
