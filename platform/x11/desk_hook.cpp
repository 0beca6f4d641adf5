#include "platform/x11/desk_hook.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cmath>
#include <map>

#include "platform/trace.h"
#include "platform/x11/x_display.h"

// The X headers come last: their macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace scrivo::x11 {
namespace {

using detail::Conn;

// What one device event of a grabbed device says, copied out of Xlib's cookie.
struct TDeviceEvent {
    int Type = 0;
    int Device = 0;
    int Button = 0;
    QPoint Pos;
    uint32_t Time = 0;
};

struct THook {
    HWND Window = 0;
    std::function<bool(QPoint)> PassThrough;
    QPointer<QSocketNotifier> Notifier;  // child of the application
    std::map<int, uint32_t> Grabbed;     // device id -> marker
    bool Running = false;
    bool ReportedDown = false;  // a reported press waits for its release
    bool PassingDown = false;   // a press over the owner's panels was replayed
    bool HeldDown = false;      // the core pointer's left button is down by our replay
};

THook &Hook()
{
    static THook hook;
    return hook;
}

// The core pointer's button, pressed or released where it stands.
void FakeButton(unsigned button, bool down)
{
    Display *dpy = Conn();
    XTestFakeButtonEvent(dpy, button, down ? True : False, CurrentTime);
    if (button == 1 && Hook().HeldDown != down) {
        Hook().HeldDown = down;
        detail::GuardTell(down ? 'D' : 'U');
    }
    detail::Flush();
}

void WarpCore(QPoint p)
{
    Display *dpy = Conn();
    XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, p.x(), p.y());
    detail::Flush();
}

bool IsDirectTouch(const XIDeviceInfo &d)
{
    for (int i = 0; i < d.num_classes; ++i) {
        if (d.classes[i]->type == XITouchClass
            && reinterpret_cast<XITouchClassInfo *>(d.classes[i])->mode == XIDirectTouch)
            return true;
    }
    return false;
}

bool HasButtons(const XIDeviceInfo &d)
{
    for (int i = 0; i < d.num_classes; ++i) {
        if (d.classes[i]->type == XIButtonClass)
            return true;
    }
    return false;
}

// A physical (or test master's) pointer device: not a master, not the core
// pointer's own test device, through which the replays go.
bool IsHookedDevice(const XIDeviceInfo &d, int corePointer)
{
    if (d.use != XISlavePointer && !(d.use == XIFloatingSlave && HasButtons(d)))
        return false;
    const bool coreTest = d.attachment == corePointer && QByteArray(d.name).contains("XTEST");
    return !coreTest;
}

void GrabDevice(Display *dpy, const XIDeviceInfo &d)
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_ButtonPress);
    XISetMask(bits, XI_ButtonRelease);
    XISetMask(bits, XI_Motion);
    XIEventMask mask{d.deviceid, int(sizeof bits), bits};
    // Grabbing a slave floats it: its events reach only this connection.
    const Status st = XIGrabDevice(dpy, d.deviceid, DefaultRootWindow(dpy), CurrentTime, None, XIGrabModeAsync,
                                   XIGrabModeAsync, False, &mask);
    if (st != Success) {
        scrivo::Trace("x11", QStringLiteral("grab of %1 failed (%2)").arg(QString::fromUtf8(d.name)).arg(st));
        return;
    }
    Hook().Grabbed[d.deviceid] = MarkerOfDevice(QString::fromUtf8(d.name), IsDirectTouch(d));
}

// Grabs every pointer device not yet held; false when there were devices to
// grab and none could be.
bool GrabAll()
{
    Display *dpy = Conn();
    int n = 0;
    XIDeviceInfo *info = XIQueryDevice(dpy, XIAllDevices, &n);
    // The virtual core pointer is the server's first master pointer.
    int corePointer = 0;
    for (int i = 0; i < n; ++i) {
        if (info[i].use == XIMasterPointer && (corePointer == 0 || info[i].deviceid < corePointer))
            corePointer = info[i].deviceid;
    }
    int wanted = 0;
    for (int i = 0; i < n; ++i) {
        if (!IsHookedDevice(info[i], corePointer))
            continue;
        ++wanted;
        if (!Hook().Grabbed.contains(info[i].deviceid))
            GrabDevice(dpy, info[i]);
    }
    XIFreeDeviceInfo(info);
    return wanted == 0 || !Hook().Grabbed.empty();
}

void UngrabAll()
{
    Display *dpy = Conn();
    for (const auto &[id, marker] : Hook().Grabbed)
        XIUngrabDevice(dpy, id, CurrentTime);
    Hook().Grabbed.clear();
}

void SelectHierarchy(bool on)
{
    Display *dpy = Conn();
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on)
        XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask{XIAllDevices, int(sizeof bits), bits};
    XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
}

void Report(UINT msg, const TDeviceEvent &e, uint32_t marker)
{
    TMouseHookRecord rec;
    rec.X = e.Pos.x();
    rec.Y = e.Pos.y();
    rec.Time = e.Time;
    rec.ExtraInfo = marker;
    SendMessage(Hook().Window, msg, 0, LPARAM(&rec));
}

bool OverPanels(QPoint p) { return Hook().PassThrough && Hook().PassThrough(p); }

void OnPress(const TDeviceEvent &e, uint32_t marker)
{
    THook &h = Hook();
    if (e.Button != 1 || OverPanels(e.Pos)) {
        WarpCore(e.Pos);
        if (e.Button == 1)
            h.PassingDown = true;
        FakeButton(unsigned(e.Button), true);
        return;
    }
    h.ReportedDown = true;
    Report(WM_HOOK_MOUSEDOWN, e, marker);
}

void OnMotion(const TDeviceEvent &e, uint32_t marker)
{
    const THook &h = Hook();
    if (h.PassingDown || (!h.ReportedDown && OverPanels(e.Pos)))
        WarpCore(e.Pos);
    else
        Report(WM_HOOK_MOUSEMOVE, e, marker);
}

void OnRelease(const TDeviceEvent &e, uint32_t marker)
{
    THook &h = Hook();
    if (e.Button != 1 || h.PassingDown) {
        WarpCore(e.Pos);
        if (e.Button == 1)
            h.PassingDown = false;
        FakeButton(unsigned(e.Button), false);
        return;
    }
    // A release whose press came before the hook, over the panels: dropped.
    if (!h.ReportedDown && OverPanels(e.Pos))
        return;
    h.ReportedDown = false;
    Report(WM_HOOK_MOUSEUP, e, marker);
}

void OnHierarchy(const XIHierarchyEvent &e)
{
    THook &h = Hook();
    for (int i = 0; i < e.num_info; ++i) {
        if (e.info[i].flags & (XISlaveRemoved | XIDeviceDisabled))
            h.Grabbed.erase(e.info[i].deviceid);
    }
    if (e.flags & (XISlaveAdded | XISlaveAttached | XISlaveDetached | XIDeviceEnabled))
        GrabAll();
}

void Dispatch(const TDeviceEvent &e)
{
    const THook &h = Hook();
    if (!h.Running)
        return;
    const auto it = h.Grabbed.find(e.Device);
    if (it == h.Grabbed.end())
        return;
    const uint32_t marker = it->second;
    switch (e.Type) {
    case XI_ButtonPress: OnPress(e, marker); break;
    case XI_Motion: OnMotion(e, marker); break;
    case XI_ButtonRelease: OnRelease(e, marker); break;
    default: break;
    }
}

// Handles every event Xlib has or can read now. Handlers may re-enter (a
// message box in a hook handler); each event is copied out before it runs.
void Drain()
{
    Display *dpy = Conn();
    while (XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        XGenericEventCookie *cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != detail::XiOpcode() || !XGetEventData(dpy, cookie))
            continue;
        if (cookie->evtype == XI_HierarchyChanged) {
            const XIHierarchyEvent hier = *static_cast<XIHierarchyEvent *>(cookie->data);
            if (Hook().Running)
                OnHierarchy(hier);
            XFreeEventData(dpy, cookie);
            continue;
        }
        const auto *d = static_cast<const XIDeviceEvent *>(cookie->data);
        const TDeviceEvent e{.Type = cookie->evtype,
                             .Device = d->deviceid,
                             .Button = d->detail,
                             .Pos = QPoint(int(std::lround(d->root_x)), int(std::lround(d->root_y))),
                             .Time = uint32_t(d->time)};
        XFreeEventData(dpy, cookie);
        Dispatch(e);
    }
}

// Xlib may have queued events while waiting for a reply; the socket will not
// tell of those again.
void DrainLater()
{
    if (Conn() && XEventsQueued(Conn(), QueuedAlready) > 0)
        QTimer::singleShot(0, Drain);
}

}  // namespace

void detail::DrainQueued() { DrainLater(); }

bool Available() { return Conn() != nullptr; }

uint32_t MarkerOfDevice(const QString &name, bool directTouch)
{
    if (directTouch)
        return MarkerTouch;
    for (const char *word : {"pen", "stylus", "eraser"}) {
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return MarkerPen;
    }
    // A touch pad moves the pointer as a mouse does; a touch screen does not.
    if (name.contains(QLatin1String("touch"), Qt::CaseInsensitive)
        && !name.contains(QLatin1String("touchpad"), Qt::CaseInsensitive))
        return MarkerTouch;
    return MarkerMouse;
}

bool RunHook(HWND window, std::function<bool(QPoint)> passThrough)
{
    Display *dpy = Conn();
    if (!dpy)
        return false;
    THook &h = Hook();
    h.Window = window;
    h.PassThrough = std::move(passThrough);
    if (h.Running)
        return true;
    if (!h.Notifier) {
        h.Notifier = new QSocketNotifier(ConnectionNumber(dpy), QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(h.Notifier, &QSocketNotifier::activated, [] { Drain(); });
    }
    h.ReportedDown = false;
    h.PassingDown = false;
    h.Running = true;
    SelectHierarchy(true);
    if (!GrabAll()) {
        KillHook();
        return false;
    }
    XFlush(dpy);
    DrainLater();
    return true;
}

void KillHook()
{
    Display *dpy = Conn();
    THook &h = Hook();
    if (!dpy || !h.Running)
        return;
    if (h.HeldDown)
        FakeButton(1, false);
    UngrabAll();
    SelectHierarchy(false);
    h.Running = false;
    h.ReportedDown = false;
    h.PassingDown = false;
    h.Window = 0;
    h.PassThrough = {};
    XFlush(dpy);
}

bool HookRunning() { return Hook().Running; }

void SetCursorPos(int x, int y)
{
    if (!Conn())
        return;
    WarpCore(QPoint(x, y));
    DrainLater();
}

void SendMouseButton(bool down)
{
    if (!Conn())
        return;
    FakeButton(1, down);
    DrainLater();
}

}  // namespace scrivo::x11
