#include <QImage>
#include <vector>

#include "platform/x11/desk_hook.h"
#include "platform/x11/x_cursor_table.h"
#include "platform/x11/x_display.h"

// The X headers come last: their macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace scrivo::x11 {
namespace {

bool &Replaced()
{
    static bool replaced = false;
    return replaced;
}

// One bit per pixel, rows padded to bytes, least significant bit first: the
// layout of XCreateBitmapFromData.
std::vector<char> Bits(const QImage &img, bool (*on)(QRgb))
{
    const int stride = (img.width() + 7) / 8;
    std::vector<char> bits(size_t(stride) * size_t(img.height()), 0);
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        char *row = bits.data() + ptrdiff_t(y) * stride;
        for (int x = 0; x < img.width(); ++x) {
            if (on(line[x]))
                row[x / 8] = char(row[x / 8] | (1 << (x % 8)));
        }
    }
    return bits;
}

bool Opaque(QRgb c) { return qAlpha(c) >= 128; }
bool Dark(QRgb c) { return qGray(c) < 128; }

// A two-colour cursor of the picture (dark pixels black, light ones white,
// transparent ones transparent), hot spot in its centre.
Cursor MakeCursor(Display *dpy, const QImage &picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    const Window root = DefaultRootWindow(dpy);
    const std::vector<char> source = Bits(img, Dark);
    const std::vector<char> mask = Bits(img, Opaque);
    const Pixmap src = XCreateBitmapFromData(dpy, root, source.data(), unsigned(img.width()), unsigned(img.height()));
    const Pixmap msk = XCreateBitmapFromData(dpy, root, mask.data(), unsigned(img.width()), unsigned(img.height()));
    XColor black{};
    XColor white{};
    white.red = white.green = white.blue = 0xFFFF;
    const Cursor cursor = XCreatePixmapCursor(dpy, src, msk, &black, &white, unsigned(img.width() / 2),
                                              unsigned(img.height() / 2));
    XFreePixmap(dpy, src);
    XFreePixmap(dpy, msk);
    return cursor;
}

}  // namespace

bool ReplaceSystemCursors(const QString &cursorFile)
{
    Display *dpy = detail::Conn();
    if (!dpy)
        return false;
    const QImage picture(cursorFile);
    if (picture.isNull() || picture.width() > 256 || picture.height() > 256)
        return false;
    // The guard hears of it first: a kill between the two leaves nothing changed.
    detail::GuardTell('C');
    for (int i = 0; i < CursorNameCount(); ++i) {
        const Cursor pen = MakeCursor(dpy, picture);
        // The replacement takes the name along, so the restore finds it.
        XFixesSetCursorName(dpy, pen, CursorName(i));
        XFixesChangeCursorByName(dpy, pen, CursorName(i));
        XFreeCursor(dpy, pen);
    }
    XFlush(dpy);
    Replaced() = true;
    return true;
}

void RestoreSystemCursors()
{
    Display *dpy = detail::Conn();
    if (!dpy || !Replaced())
        return;
    RestoreNamedCursors(dpy);
    Replaced() = false;
    detail::GuardTell('R');
}

}  // namespace scrivo::x11
