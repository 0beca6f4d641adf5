/*
 * Checks whether a display can be opened, and turns SIGTERM and SIGHUP into a callback on the main
 * thread. OnSignal writes a byte to g_signalPipe, the socket notifier on the read end wakes in the
 * event loop, and its handler empties the pipe and hands onEnd to EndWhenLoopRuns.
 */
#include "platform/session.h"

#include "platform/trace.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace scrivo::session {
namespace {

QString EnvText(const char *name)
{
    const char *v = std::getenv(name);
    return v ? QString::fromLocal8Bit(v) : QString();
}

// The platform named on the command line or in the environment, or empty.
QString RequestedPlatform(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return EnvText("QT_QPA_PLATFORM");
}

// Read end, then write end; a read end of 0 or more tells OnSessionEnd that it is already set up.
int g_signalPipe[2] = {-1, -1};

// Start-up work that lets events through runs before the main loop, where
// quitting does nothing: the end waits until an event loop runs.
void EndWhenLoopRuns(const std::function<void()> &onEnd)
{
    // Processing events without exec leaves the level at 0, so the timer below asks again every 50
    // ms until a loop runs.
    if (QThread::currentThread()->loopLevel() > 0) {
        onEnd();
        return;
    }
    QTimer::singleShot(50, QCoreApplication::instance(), [onEnd] { EndWhenLoopRuns(onEnd); });
}

void OnSignal(int signo)
{
    // The handler can interrupt code that is about to look at errno, so the value is put back
    // after write.
    const int saved = errno;
    const char b = char(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &b, 1);
    errno = saved;
}

}  // namespace

QString DisplayProblem(int argc, char **argv)
{
    // Keeps the first platform without its options: "wayland;xcb" gives "wayland".
    const QString platform = RequestedPlatform(argc, argv).section(u':', 0, 0).section(u';', 0, 0);
    if (!platform.isEmpty() && platform != u"xcb")
        return {};
    const QString display = EnvText("DISPLAY");
    if (display.isEmpty()) {
        // A Wayland display is enough only when no platform was named; a request for xcb still
        // needs DISPLAY.
        if (platform.isEmpty() && !EnvText("WAYLAND_DISPLAY").isEmpty())
            return {};
        return QStringLiteral("no display: DISPLAY is not set");
    }
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return QStringLiteral("cannot open display \"%1\"").arg(display);
    XCloseDisplay(d);
    return {};
}

bool HasVisibleDisplay()
{
    const QString p = QGuiApplication::platformName();
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && p != u"offscreen" && p != u"minimal";
}

void OnSessionEnd(std::function<void()> onEnd)
{
    if (g_signalPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    // O_NONBLOCK ends the read loop below at an empty pipe and keeps a full pipe from blocking the
    // signal handler. O_CLOEXEC keeps the pipe out of programs started later.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Trace("session", QStringLiteral("no signal pipe: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onEnd = std::move(onEnd)] {
        char buf[16];
        while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {}
        Trace("session", QStringLiteral("end of session signal"));
        EndWhenLoopRuns(onEnd);
    });
    // Installed last, because OnSignal needs the pipe to exist.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

}  // namespace scrivo::session
