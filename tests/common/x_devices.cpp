/*
 * Talks to the X server over connections separate from Qt's, so the server treats these objects as
 * other clients. A TXWindowLog maps a window and moves its button and motion events into events_
 * whenever Pump runs, from a timer or from a query. A TTestMaster adds a master pointer, looks up
 * the ids the server gave it, and sends fake events through its XTEST device. Without a display
 * both constructors return early, so Open() is to be checked first. Each class keeps its server
 * resources in its TDisplay, whose destructor frees them.
 */
#include "tests/common/x_devices.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

// The X headers come last: their macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace xdevices {

struct TXWindowLog::TDisplay {
    Display *d = XOpenDisplay(nullptr);
    Window w = 0;
    Pixmap picture = 0;
    Cursor cursor = 0;
    TDisplay() = default;
    TDisplay(const TDisplay &) = delete;
    TDisplay &operator=(const TDisplay &) = delete;
    // An id stays 0 until its resource exists, so a partly built object frees just what it holds.
    // The connection closes last because the other calls need it.
    ~TDisplay()
    {
        if (!d)
            return;
        if (w)
            XDestroyWindow(d, w);
        if (picture)
            XFreePixmap(d, picture);
        if (cursor)
            XFreeCursor(d, cursor);
        XCloseDisplay(d);
    }
};

namespace {

unsigned long PixelOf(Display *d, QColor c)
{
    XColor xc{};
    // XColor channels have 16 bits. Multiplying by 257 spreads 0..255 over the full range: 128
    // becomes 32896 and 255 becomes 65535.
    xc.red = static_cast<unsigned short>(c.red() * 257);
    xc.green = static_cast<unsigned short>(c.green() * 257);
    xc.blue = static_cast<unsigned short>(c.blue() * 257);
    XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &xc);
    return xc.pixel;
}

// Waits for the window to be mapped, so clicks at once find it.
void WaitMapped(Display *d, Window w)
{
    QElapsedTimer t;
    t.start();
    // Polling the attributes needs no structure events, which the window's event mask leaves out.
    // After five seconds the wait simply ends, without reporting a failure.
    while (t.elapsed() < 5000) {
        XWindowAttributes a{};
        XGetWindowAttributes(d, w, &a);
        if (a.map_state == IsViewable)
            return;
        QThread::msleep(5);
    }
}

}  // namespace

TXWindowLog::TXWindowLog(QRect rect, QColor fill, bool overrideRedirect) : x_(std::make_unique<TDisplay>())
{
    if (!x_->d)
        return;
    Create(rect, overrideRedirect);
    // The server paints a window's background by itself whenever a part is uncovered, so Pump
    // needs no handling of Expose. The clear that follows makes the new colour show at once.
    XSetWindowBackground(x_->d, x_->w, PixelOf(x_->d, fill));
    XClearWindow(x_->d, x_->w);
    XSync(x_->d, False);
}

TXWindowLog::TXWindowLog(QRect rect, const QImage &picture, bool overrideRedirect) : x_(std::make_unique<TDisplay>())
{
    if (!x_->d)
        return;
    Create(rect, overrideRedirect);
    Display *d = x_->d;
    const int screen = DefaultScreen(d);
    // scaled() ignores the aspect ratio by default, so the picture fills rect exactly. The XImage
    // below borrows these pixels, so img has to stay alive until XPutImage has copied them.
    QImage img = picture.scaled(rect.size()).convertToFormat(QImage::Format_RGB32);
    x_->picture = XCreatePixmap(d, x_->w, unsigned(img.width()), unsigned(img.height()),
                                unsigned(DefaultDepth(d, screen)));
    XImage *xi = XCreateImage(d, DefaultVisual(d, screen), unsigned(DefaultDepth(d, screen)), ZPixmap, 0,
                              reinterpret_cast<char *>(img.bits()), unsigned(img.width()), unsigned(img.height()), 32,
                              int(img.bytesPerLine()));
    XPutImage(d, x_->picture, DefaultGC(d, screen), xi, 0, 0, 0, 0, unsigned(img.width()), unsigned(img.height()));
    xi->data = nullptr;  // the QImage owns the pixels
    XDestroyImage(xi);
    XSetWindowBackgroundPixmap(d, x_->w, x_->picture);
    XClearWindow(d, x_->w);
    XSync(d, False);
}

// Needs an open display. It returns with the window mapped, or after WaitMapped gives up, and
// leaves the background to the constructors.
void TXWindowLog::Create(QRect rect, bool overrideRedirect)
{
    Display *d = x_->d;
    XSetWindowAttributes attrs{};
    // With override-redirect the window manager leaves the window alone, so it stays at rect and
    // gets no frame.
    attrs.override_redirect = overrideRedirect ? True : False;
    // Motion is selected for button 1 only: moves with no button or just another one held are not
    // logged.
    attrs.event_mask = ButtonPressMask | ButtonReleaseMask | Button1MotionMask;
    x_->w = XCreateWindow(d, DefaultRootWindow(d), rect.x(), rect.y(), unsigned(rect.width()), unsigned(rect.height()),
                          0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attrs);
    XMapRaised(d, x_->w);
    XSync(d, False);
    WaitMapped(d, x_->w);
    // The timer fires only while the thread runs an event loop. pump_ is the last member declared
    // and so the first destroyed, which means this callback cannot run on a partly destroyed
    // object.
    QObject::connect(&pump_, &QTimer::timeout, [this] { Pump(); });
    pump_.start(10);
}

// Defined here because unique_ptr needs the complete TDisplay to delete it.
TXWindowLog::~TXWindowLog() = default;

bool TXWindowLog::Open() const { return x_->d && x_->w; }

unsigned long TXWindowLog::Id() const { return x_->w; }

void TXWindowLog::Pump()
{
    if (!Open())
        return;
    // XNextEvent blocks on an empty queue; asking XPending before each read keeps the event loop
    // from hanging.
    while (XPending(x_->d) > 0) {
        XEvent ev;
        XNextEvent(x_->d, &ev);
        switch (ev.type) {
        case ButtonPress:
        case ButtonRelease:
            events_.push_back({ev.type == ButtonPress ? TXEvent::Press : TXEvent::Release, ev.xbutton.time,
                               ev.xbutton.x, ev.xbutton.y, ev.xbutton.button});
            break;
        case MotionNotify: events_.push_back({TXEvent::Motion, ev.xmotion.time, ev.xmotion.x, ev.xmotion.y, 0}); break;
        default: break;
        }
    }
}

const std::vector<TXEvent> &TXWindowLog::Events()
{
    // A round trip: whatever the server sent before now is read.
    if (Open())
        XSync(x_->d, False);
    Pump();
    return events_;
}

int TXWindowLog::Count(TXEvent::TKind kind)
{
    int n = 0;
    for (const TXEvent &e : Events())
        n += e.Kind == kind ? 1 : 0;
    return n;
}

void TXWindowLog::Clear()
{
    // Reads first, so that events already waiting on the connection are dropped too instead of
    // turning up in the next count.
    Pump();
    events_.clear();
}

void TXWindowLog::SetNamedCursor(const char *name, unsigned glyph)
{
    if (!Open())
        return;
    // Freeing gives up only this client's id. The window keeps its old cursor until XDefineCursor
    // replaces it.
    if (x_->cursor)
        XFreeCursor(x_->d, x_->cursor);
    x_->cursor = XCreateFontCursor(x_->d, glyph);
    XFixesSetCursorName(x_->d, x_->cursor, name);
    XDefineCursor(x_->d, x_->w, x_->cursor);
    XSync(x_->d, False);
}

void TXWindowLog::Raise()
{
    if (!Open())
        return;
    XRaiseWindow(x_->d, x_->w);
    XSync(x_->d, False);
}

struct TTestMaster::TDisplay {
    Display *d = XOpenDisplay(nullptr);
    int master = 0;
    int device = 0;
    XDevice *xdev = nullptr;
    TDisplay() = default;
    TDisplay(const TDisplay &) = delete;
    TDisplay &operator=(const TDisplay &) = delete;
    ~TDisplay()
    {
        if (!d)
            return;
        if (xdev)
            XCloseDevice(d, xdev);
        if (master) {
            // Devices still attached to the master are set floating rather than moved to another
            // master. The XSync below makes sure the server has handled the removal before the
            // connection closes.
            XIRemoveMasterInfo remove{XIRemoveMaster, master, XIFloating, 0, 0};
            XIChangeHierarchy(d, reinterpret_cast<XIAnyHierarchyChangeInfo *>(&remove), 1);
        }
        XSync(d, False);
        XCloseDisplay(d);
    }
    // Settles the server: what was sent has been handled, and the other
    // clients had a moment to read it.
    void Sync() const
    {
        XSync(d, False);
        QThread::msleep(10);
    }
};

TTestMaster::TTestMaster(const QString &name) : x_(std::make_unique<TDisplay>())
{
    Display *d = x_->d;
    if (!d)
        return;
    int major = 2;
    int minor = 2;
    // A client has to announce its XInput 2 version before it uses the other requests. On failure
    // xdev stays null and Open() gives false.
    if (XIQueryVersion(d, &major, &minor) != Success)
        return;
    QByteArray master = name.toUtf8();
    XIAddMasterInfo add{XIAddMaster, master.data(), True, True};
    XIChangeHierarchy(d, reinterpret_cast<XIAnyHierarchyChangeInfo *>(&add), 1);
    XSync(d, False);
    // The request to add a master returns no ids, so they are found by the names the server
    // builds: "scrivo-test-pen" gives "scrivo-test-pen pointer" and "scrivo-test-pen XTEST
    // pointer".
    const QByteArray pointer = master + " pointer";
    const QByteArray test = master + " XTEST pointer";
    int n = 0;
    XIDeviceInfo *info = XIQueryDevice(d, XIAllDevices, &n);
    for (int i = 0; i < n; ++i) {
        if (pointer == info[i].name && info[i].use == XIMasterPointer)
            x_->master = info[i].deviceid;
        if (test == info[i].name)
            x_->device = info[i].deviceid;
    }
    XIFreeDeviceInfo(info);
    // The XTest device calls take an XDevice from the older XInput interface, so the id found
    // through XInput 2 is opened here as well.
    if (x_->device)
        x_->xdev = XOpenDevice(d, XID(x_->device));
}

TTestMaster::~TTestMaster() = default;

bool TTestMaster::Open() const { return x_->xdev != nullptr; }

int TTestMaster::DeviceId() const { return x_->device; }

// Needs Open() to be true. The position is absolute (the False argument) and is kept in pos_,
// because Button sends it again with each press and release.
void TTestMaster::MoveTo(QPoint p)
{
    pos_ = p;
    int axes[2] = {p.x(), p.y()};
    XTestFakeDeviceMotionEvent(x_->d, x_->xdev, False, 0, axes, 2, CurrentTime);
    x_->Sync();
}

void TTestMaster::Button(unsigned button, bool down)
{
    int axes[2] = {pos_.x(), pos_.y()};
    XTestFakeDeviceButtonEvent(x_->d, x_->xdev, button, down ? True : False, axes, 2, CurrentTime);
    x_->Sync();
}

void TTestMaster::Click(QPoint p)
{
    MoveTo(p);
    Button(1, true);
    Button(1, false);
}

void TTestMaster::Drag(QPoint from, QPoint to, int steps)
{
    MoveTo(from);
    Button(1, true);
    // Multiplying before dividing means rounding happens once per point and the last one is
    // exactly to: from x 300 to 600 in 30 steps gives 310, 320 and so on up to 600. With steps 0
    // the button goes up at from.
    for (int i = 1; i <= steps; ++i)
        MoveTo(from + (to - from) * i / steps);
    Button(1, false);
}

// Opens a connection just for this call. The result is a null image when there is no display or
// the server gives no cursor picture.
QImage CurrentCursor()
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    QImage out;
    if (XFixesCursorImage *c = XFixesGetCursorImage(d)) {
        out = QImage(c->width, c->height, QImage::Format_ARGB32);
        // Copied pixel by pixel, since an unsigned long can have 64 bits and whole rows would then
        // not match the image's 32-bit pixels.
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x)
                out.setPixel(x, y, uint(c->pixels[y * c->width + x]));  // unsigned long per pixel
        }
        XFree(c);
    }
    XCloseDisplay(d);
    return out;
}

}  // namespace xdevices
