/*
 * Turns recorded colours, widths and page coordinates into capped Qt values, and does the shape
 * painting, square copying and picture loading that the renderers share. Coordinates pass through
 * Scaled to reach a bitmap and then through ShownInView to reach the view, while widths pass
 * through SafeWidth. Painting starts with Begin, and PaintShape may run only on a painter it has
 * opened. Erasing paints nothing: EraseSegment43 walks a line and CopySquare restores pixels from
 * a background image. ShownInView and ViewScale depend on the shared page and view state, so their
 * results hold for the current view only.
 */
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/colors.h"
#include "platform/paths.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "player/modules/draw43_internal.h"
#include "player/modules/playback_state.h"
#include "player/modules/view_math.h"

namespace player::draw43 {

int SafeWidth(double w)
{
    // NaN has to be caught first: std::clamp would hand it back, and converting it to int is
    // undefined. Fractions are cut off, so 7.9 gives 7, and 600 gives 512.
    if (std::isnan(w))
        return 0;
    return int(std::clamp(w, 0.0, double(kMaxDrawPen)));
}

QColor DetailColor(const TEventDetail &ED, int alpha)
{
    // A negative alpha selects the record's own Transparent value.
    return PenColorToQColor(ED.PenColor, uint8_t(alpha < 0 ? ED.Transparent : alpha));
}

QPen ShapePen(const QColor &c, double width)
{
    // The clamp lets NaN through, so callers pass a width already freed of it. A width of 0 is
    // Qt's cosmetic pen, which still draws one pixel wide.
    return QPen(c, std::clamp(width, 0.0, double(kMaxDrawPen)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPoint Scaled(QSize bmp, const TMyPoint &p, const TEventDetail &ED)
{
    const QPoint c(std::clamp(p.X, -kViewCoordLimit, kViewCoordLimit),
                   std::clamp(p.Y, -kViewCoordLimit, kViewCoordLimit));
    return GetZoomInR(bmp.width(), bmp.height(), c, ED.NoteWidth, ED.NoteHeight);
}

QRectF Scaled(QSize bmp, const TMyRect &r, const TEventDetail &ED)
{
    // Width and height go in as recorded and are limited only after scaling, together with the
    // scaled position.
    const QRectF c(ClampCoord(r.X), ClampCoord(r.Y), r.Width, r.Height);
    const QRectF s = GetZoomInR(bmp.width(), bmp.height(), c, ED.NoteWidth, ED.NoteHeight);
    return {ClampCoord(s.x()), ClampCoord(s.y()), ClampCoord(s.width()), ClampCoord(s.height())};
}

QPoint ShownInView(QPoint page)
{
    // Limited before and after the conversion, because the view's mapping can carry a bounded page
    // point out of range again.
    const QPoint v = PageToView(std::clamp(page.x(), -kViewCoordLimit, kViewCoordLimit),
                                std::clamp(page.y(), -kViewCoordLimit, kViewCoordLimit));
    return {std::clamp(v.x(), -kViewCoordLimit, kViewCoordLimit), std::clamp(v.y(), -kViewCoordLimit, kViewCoordLimit)};
}

double ViewScale() { return NoteBmp.width() > 0 ? double(ViewW) / NoteBmp.width() : 1.0; }

bool Begin(QPainter &p, QImage &bitmap)
{
    if (bitmap.isNull() || !p.begin(&bitmap))
        return false;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    return true;
}

void PaintShape(QPainter &p, TEventKind kind, const QRectF &rect, QPoint s, QPoint e, const QPen &pen,
                const QImage &picture)
{
    const bool filled = kind == ekFillRect || kind == ekFillEllipse;
    p.setPen(filled ? Qt::NoPen : pen);
    p.setBrush(filled ? QBrush(pen.color()) : QBrush(Qt::NoBrush));
    switch (kind) {
    case ekImage:
        if (!picture.isNull())
            p.drawImage(rect, picture);
        break;
    case ekRect:
    case ekFillRect: p.drawRect(rect); break;
    case ekEllipse:
    case ekFillEllipse: p.drawEllipse(rect); break;
    case ekLine:
    case ekBArrow:
    case ekEArrow: {
        QPainterPath path(s);
        path.lineTo(e);
        QPoint a, b;
        // Shaft and heads form one path, so a translucent pen is not blended twice where they
        // meet. Both arrow kinds get a head at e, and ekBArrow gets another at s.
        if (kind != ekLine) {
            ArrowHeadPoints43(s, e, true, a, b);
            path.moveTo(a);
            path.lineTo(e);
            path.lineTo(b);
        }
        if (kind == ekBArrow) {
            ArrowHeadPoints43(s, e, false, a, b);
            path.moveTo(a);
            path.lineTo(s);
            path.lineTo(b);
        }
        p.drawPath(path);
        break;
    }
    default: break;
    }
}

void CopySquare(const QImage &source, QImage &target, const QRect &r)
{
    // A square reaching over an edge is cut: x from -5 with width 20 leaves columns 0 to 14, 60
    // bytes a row. The byte arithmetic needs equal formats of 32 bits a pixel, otherwise nothing
    // is copied.
    const QRect area = r.intersected(source.rect()).intersected(target.rect());
    if (area.isEmpty() || source.format() != target.format() || source.depth() != 32)
        return;
    const size_t bytes = size_t(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(target.scanLine(y) + size_t(area.left()) * 4, source.constScanLine(y) + size_t(area.left()) * 4,
                    bytes);
}

}  // namespace player::draw43

namespace player {

using namespace draw43;

std::vector<QPoint> EraseSegment43(QPoint &last, QPoint to, int width, int height, const QImage *source, QImage *target,
                                   QImage *live, QPainterPath *clip)
{
    std::vector<QPoint> visited;
    width = std::clamp(width, 0, kMaxDrawPen);
    height = std::clamp(height, 0, kMaxDrawPen);
    // Limiting both ends bounds the number of steps the walk can take.
    int x = std::clamp(last.x(), -kViewCoordLimit, kViewCoordLimit);
    int y = std::clamp(last.y(), -kViewCoordLimit, kViewCoordLimit);
    const int x1 = std::clamp(to.x(), -kViewCoordLimit, kViewCoordLimit);
    const int y1 = std::clamp(to.y(), -kViewCoordLimit, kViewCoordLimit);
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    int err = dx + dy;
    visited.reserve(size_t(std::max(dx, -dy)) + 1);
    for (;;) {
        visited.emplace_back(x, y);
        const QRect square(x - width / 2, y - height / 2, width, height);
        if (clip) {
            clip->addRect(square);
        } else if (source) {
            if (target)
                CopySquare(*source, *target, square);
            if (live)
                CopySquare(*source, *live, square);
        }
        if (x == x1 && y == y1)
            break;
        // Both tests use the error from before this step, so one pass can move diagonally. From
        // (0,0) to (3,1) the positions are (0,0), (1,0), (2,1), (3,1).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    last = to;
    return visited;
}

void ArrowHeadPoints43(QPoint start, QPoint end, bool atEnd, QPoint &p1, QPoint &p2)
{
    CalcArrow(start, end, p1, p2, atEnd);
}

void DrawDot43(QImage &bitmap, QPointF point, const TEventDetail &ED)
{
    const bool light = ED.Transparent != 255;
    // An opaque dot of pen width 5 gives 2.5, rounded to 2, hence radius 1; a translucent one
    // keeps radius 2.5.
    const double w = light ? SafeWidth(ED.PenWidth) : std::max(1, scrivo::RoundHalfEven(SafeWidth(ED.PenWidth) / 2.0));
    QPainter p;
    if (!Begin(p, bitmap))
        return;
    p.setPen(QPen(DetailColor(ED, light ? -1 : 255), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(point, w / 2, w / 2);
}

QImage LoadStrDataPicture43(const TModule43 &m, int index)
{
    if (index < 0 || index >= m.StrDataList43.size())
        return {};
    const QString name = m.StrDataList43.at(index);
    // This check must stay ahead of the join with WorkDir, since nothing later looks at the name.
    if (!scrivo::paths::IsPlainName(name)) {
        scrivo::Trace("player", QStringLiteral("picture name refused: %1").arg(name));
        return {};
    }
    QImage img(WorkDir + name);
    return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace player
