#include <QByteArray>
#include <algorithm>
#include <vector>

#include "platform/x11/desk_hook.h"
#include "platform/x11/x_display.h"

// The X headers come last: their macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace scrivo::x11 {
namespace {

std::vector<XRectangle> Rectangles(const QRegion &region)
{
    // X rectangles hold 16-bit places and sizes.
    const QRegion fit = region.intersected(QRect(-32768, -32768, 65535, 65535));
    std::vector<XRectangle> out;
    out.reserve(size_t(fit.rectCount()));
    for (const QRect &r : fit) {
        out.push_back(XRectangle{short(r.x()), short(r.y()), static_cast<unsigned short>(r.width()),
                                 static_cast<unsigned short>(r.height())});
    }
    return out;
}

bool HasShape(Display *dpy)
{
    int event = 0;
    int error = 0;
    return XShapeQueryExtension(dpy, &event, &error) != 0;
}

// Requests of at most this many rectangles stay under the core protocol's
// length limit; a larger shape goes out in parts (set, then union).
constexpr size_t kRectsPerRequest = 8000;

void Combine(Display *dpy, WId window, int kind, const QRegion &region, int op)
{
    std::vector<XRectangle> rects = Rectangles(region);
    size_t done = 0;
    do {
        const size_t n = std::min(kRectsPerRequest, rects.size() - done);
        XShapeCombineRectangles(dpy, Window(window), kind, 0, 0, rects.data() + done, int(n),
                                done > 0 && op == ShapeSet ? ShapeUnion : op, Unsorted);
        done += n;
    } while (done < rects.size());
}

}  // namespace

void SetWindowShapes(WId window, const QRegion &bounding, const QRegion &input)
{
    Display *dpy = detail::Conn();
    if (!dpy || !window || !HasShape(dpy))
        return;
    Combine(dpy, window, ShapeBounding, bounding, ShapeSet);
    Combine(dpy, window, ShapeInput, input, ShapeSet);
    detail::Flush();
}

void CombineBoundingShape(WId window, const QRegion &region, bool add)
{
    Display *dpy = detail::Conn();
    if (!dpy || !window || !HasShape(dpy))
        return;
    Combine(dpy, window, ShapeBounding, region, add ? ShapeUnion : ShapeSubtract);
    detail::Flush();
}

bool CompositorRunning()
{
    Display *dpy = detail::Conn();
    if (!dpy)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(dpy));
    const Atom atom = XInternAtom(dpy, name.constData(), False);
    return XGetSelectionOwner(dpy, atom) != None;
}

}  // namespace scrivo::x11
