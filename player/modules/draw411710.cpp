// Drawing of 4.1.17.10 details: figures and pictures at once, pen and brush
// strokes point by point (live) or whole, into NoteBmp in note pixels and
// (pens and figures) ViewBmp in view pixels, the changed part shown at once.
//
// Recorded coordinates, widths and pressures are clamped before anything is
// drawn; picture names pass the plain-name check.
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "foundation/colors.h"
#include "foundation/smooth_pen.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "player/modules/draw43_internal.h"
#include "player/modules/module411710.h"
#include "player/modules/playback_state.h"
#include "player/modules/view_math.h"

namespace player {

using namespace draw43;

namespace {

// Boxes hold bare points without the pen's width, so each side is widened by this much to take in
// the line's outer half.
constexpr int kBlitMargin = 20;
constexpr uint8_t kLightAlpha = 127;

// NaN needs its own test, since std::clamp hands it back unchanged and a later conversion to int
// would be undefined. Negative widths become 0, infinity becomes kMaxPen411710.
double PenOf(double w)
{
    if (std::isnan(w))
        return 0;
    return std::clamp(w, 0.0, double(kMaxPen411710));
}

// opaque overrides Trans, because strokes drawn segment by segment overlap at their joints, where
// alpha 127 would be blended twice and come out near 191.
QColor ColorOf(const TRecDetailObj &D, bool opaque = false)
{
    return PenColorToQColor(D.PenColor, opaque || !D.Trans ? 255 : kLightAlpha);
}

QPoint ClampPoint(int x, int y)
{
    return {std::clamp(x, -kViewCoordLimit, kViewCoordLimit), std::clamp(y, -kViewCoordLimit, kViewCoordLimit)};
}

QPoint ClampPoint(QPoint p) { return ClampPoint(p.x(), p.y()); }

// A recorded point in note pixels.
QPoint NotePoint(int x, int y, const TRecDetailObj &D)
{
    return ClampPoint(GetZoomInR(NoteBmp.width(), NoteBmp.height(), ClampPoint(x, y), D.NoteWidth, D.NoteHeight));
}

QRectF NoteRect(const TRecDetailObj &D)
{
    const TRectF &b = D.BoundRF;
    const QRectF c(ClampCoord(b.X), ClampCoord(b.Y), ClampCoord(b.Width), ClampCoord(b.Height));
    const QRectF s = GetZoomInR(NoteBmp.width(), NoteBmp.height(), c, D.NoteWidth, D.NoteHeight);
    return {ClampCoord(s.x()), ClampCoord(s.y()), ClampCoord(s.width()), ClampCoord(s.height())};
}

// The box in view pixels: the note's part of the view scaled from the
// detail's space (from the note's when that space has no size).
QRectF ViewRectOf(const TRecDetailObj &D)
{
    // Example: a view part 800 wide starting at 10 and a NoteWidth of 400 turn x = 100 into 800 *
    // 100 / 400 + 10 = 210. Widths and heights are lengths, so they take no offset.
    const double w = ViewRect.Right - ViewRect.Left;
    const double h = ViewRect.Bottom - ViewRect.Top;
    const TRectF &b = D.BoundRF;
    const QRectF c(ClampCoord(b.X), ClampCoord(b.Y), ClampCoord(b.Width), ClampCoord(b.Height));
    const double nw = D.NoteWidth > 0 ? D.NoteWidth : std::max(1, NoteBmp.width());
    const double nh = D.NoteHeight > 0 ? D.NoteHeight : std::max(1, NoteBmp.height());
    return {ClampCoord(w * c.x() / nw + ViewRect.Left), ClampCoord(h * c.y() / nh + ViewRect.Top),
            ClampCoord(w * c.width() / nw), ClampCoord(h * c.height() / nh)};
}

// Rotation by the detail's angle about centre.
QTransform RotationAbout(QPointF centre, const TRecDetailObj &D)
{
    QTransform t;
    if (!std::isfinite(D.Angle) || D.Angle == 0)
        return t;
    // QTransform applies the step added last first: the centre goes to the origin, the turn is
    // made there, and the first translate puts it back.
    t.translate(centre.x(), centre.y());
    t.rotate(D.Angle);
    t.translate(-centre.x(), -centre.y());
    return t;
}

QTransform NoteRotation(const TRecDetailObj &D) { return RotationAbout(NoteRect(D).center(), D); }

QTransform ViewRotation(const TRecDetailObj &D)
{
    // The pivot is the centre of the note's box sent through ShownInView, as stroke points are, so
    // a stroke turns about the same spot in both bitmaps.
    const QPointF c = NoteRect(D).center();
    return RotationAbout(ShownInView(QPoint(scrivo::RoundHalfEven(c.x()), scrivo::RoundHalfEven(c.y()))), D);
}

bool BeginOn(QPainter &p, QImage &bmp, const QTransform &t)
{
    if (!Begin(p, bmp))
        return false;
    p.setTransform(t);
    return true;
}

// Opens a painter for one segment and closes it on return. Qt allows one active painter per image,
// so one left open would block the next segment.
void Segment(QImage &bmp, const QTransform &t, const QPen &pen, QPointF from, QPointF to)
{
    QPainter p;
    if (!BeginOn(p, bmp, t))
        return;
    p.setPen(pen);
    p.drawLine(from, to);
}

// The dot that ends a stroke made without movement.
void DrawDot(QImage &bmp, QPoint at, const TRecDetailObj &D, const QTransform &t, bool opaque)
{
    QPainter p;
    if (!BeginOn(p, bmp, t))
        return;
    const double r = std::max(1.0, PenOf(D.PenWidth)) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(ColorOf(D, opaque));
    p.drawEllipse(QPointF(at), r, r);
}

// Both corners must start at the stroke's first point, since this only pushes them apart. Corners
// at (10, 10) and a point (5, 20) give mn (5, 10) and mx (10, 20).
void Grow(QPoint &mx, QPoint &mn, QPoint p)
{
    mx = {std::max(mx.x(), p.x()), std::max(mx.y(), p.y())};
    mn = {std::min(mn.x(), p.x()), std::min(mn.y(), p.y())};
}

// Fills in the settings before Down_Pen starts the stroke. The pen gets target by address and
// later calls name no image, so target must stay in place while the pen is in use. The width loses
// its fraction: 3.7 becomes 3.
std::unique_ptr<TSmoothPen> TabletPen(QImage &target, const TRecDetailObj &D, double width, QPoint at,
                                      const QTransform &t, bool live)
{
    auto pen = std::make_unique<TSmoothPen>(PlayerPenPolicy);
    pen->SetCanvas(&target);
    pen->PenColor = D.PenColor;
    pen->PenWidth = int(PenOf(width));
    pen->PenKind = pkBrushPen;
    pen->isTablet = true;
    pen->fLive = live;
    pen->Down_Pen(&target, at.x(), at.y(), t);
    return pen;
}

// ekNone doubles as the answer for "not a figure", which DrawDetail411710 uses to pass over a
// detail. A new figure tool has to be added here or it is skipped silently.
TEventKind FigureKind(TDrawTool k)
{
    switch (k) {
    case ntImage: return ekImage;
    case ntLine: return ekLine;
    case ntRect: return ekRect;
    case ntFillRect: return ekFillRect;
    case ntEllipse: return ekEllipse;
    case ntFillEllipse: return ekFillEllipse;
    case ntBArrow: return ekBArrow;
    case ntEArrow: return ekEArrow;
    default: return ekNone;
    }
}

}  // namespace

void TModule411710::DrawDetail411710(const TRecDetailObj &D)
{
    if (!OnCurrentNote(D.NoteIndex))
        return;
    if (D.Kind == ntFree || D.Kind == ntBrush)
        DrawStroke411710(D, false);
    else if (FigureKind(D.Kind) != ekNone)
        DrawFigure411710(D);
}

// With Live on, a call draws at most one due point and returns true once the stroke has ended, so
// a stroke takes repeated calls. With Live off all points are drawn, whatever their Drawed marks,
// and the result is true.
bool TModule411710::DrawStroke411710(const TRecDetailObj &D, bool Live)
{
    if ((D.Kind != ntFree && D.Kind != ntBrush) || !OnCurrentNote(D.NoteIndex))
        return false;
    const auto point = [&](const TRecPoints &P, bool refresh) {
        return D.Kind == ntFree ? FreePenPoint411710(P, D, refresh) : BrushPoint411710(P, D, refresh);
    };
    if (Live) {
        bool left = false;
        auto &points = Lists().RecPointsList;
        for (size_t i : PointsOfDetail41(D.DetailID)) {
            TRecPoints &P = points[i];
            if (P.Drawed)
                continue;
            // Set even for points that are not due yet; it tells a stroke still waiting for its
            // time from one with no points left.
            left = true;
            if (Host.MediaPosition() >= P.MediaPos) {
                P.Drawed = true;
                return point(P, true);
            }
        }
        if (left)
            return false;
        // No point left and no up point came: the stroke ends here.
        FinishStroke411710(D);
        BlitShape411710();
        return true;
    }
    Stroke.Reset();
    for (size_t i : PointsOfDetail41(D.DetailID))
        point(Lists().RecPointsList[i], false);
    // Still active means that no up point came. Without this call a translucent path would not
    // reach the bitmaps, as it is painted only at the end.
    if (Stroke.StrokeActive)
        FinishStroke411710(D);
    return true;
}

void TModule411710::FinishStroke411710(const TRecDetailObj &D)
{
    // Pixels are added only if the open stroke belongs to D. After an up point StrokeActive is
    // false, so another call paints nothing and just clears the state.
    if (Stroke.StrokeActive && Stroke.DetailID == D.DetailID) {
        // The path is stroked by one drawPolyline per bitmap, so places where it overlaps itself
        // are blended once and do not turn darker.
        if (D.Kind == ntFree && D.Trans) {
            const double w = std::max(1.0, PenOf(D.PenWidth));
            const QPen pen(ColorOf(D), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            for (auto [bmp, path, t, scale] :
                 {std::tuple{&NoteBmp, &Stroke.LightPath, NoteRotation(D), 1.0},
                  std::tuple{&ViewBmp, &Stroke.LightViewPath, ViewRotation(D), ViewScale()}}) {
                QPainter p;
                if (path->empty() || !BeginOn(p, *bmp, t))
                    continue;
                QPen scaled = pen;
                scaled.setWidthF(w * scale);
                p.setPen(scaled);
                p.drawPolyline(path->data(), int(path->size()));
            }
        } else if (D.Kind == ntFree && D.isTablet) {
            for (auto *pen : {Stroke.NoteTablet.get(), Stroke.ViewTablet.get()})
                if (pen)
                    pen->Up_Pen(int(pen->GPMovePos.X), int(pen->GPMovePos.Y));
        }
    }
    // Reset clears the box, but BlitShape411710 still needs it to show what was just finished.
    const QPoint viewMin = Stroke.ViewMin, viewMax = Stroke.ViewMax;
    Stroke.Reset();
    Stroke.ViewMin = viewMin;  // what a blit after the stroke shows
    Stroke.ViewMax = viewMax;
}

// Feeds one point to what the detail calls for: a path for translucent pens, a pair of TSmoothPen
// for tablets, a pair of splines otherwise. Returns true at the up point.
bool TModule411710::FreePenPoint411710(const TRecPoints &P, const TRecDetailObj &D, bool Refresh)
{
    const QPoint n = NotePoint(P.mPX, P.mPY, D);
    const QPoint v = ShownInView(n);
    const bool light = D.Trans;
    const bool begin = P.MouseAction == makDown || !Stroke.StrokeActive || Stroke.DetailID != D.DetailID;
    if (begin) {
        Stroke.Reset();
        Stroke.StrokeActive = true;
        Stroke.DetailID = D.DetailID;
        Stroke.NoteMax = Stroke.NoteMin = n;
        Stroke.ViewMax = Stroke.ViewMin = v;
        Stroke.NoteLast = n;
        Stroke.ViewLast = v;
        if (light) {
            Stroke.LightPath.push_back(n);
            Stroke.LightViewPath.push_back(v);
        } else if (D.isTablet) {
            Stroke.NoteTablet = TabletPen(NoteBmp, D, D.PenWidth, n, NoteRotation(D), Refresh);
            Stroke.ViewTablet = TabletPen(ViewBmp, D, PenOf(D.PenWidth) * ViewScale(), v, ViewRotation(D), Refresh);
        } else {
            Stroke.NoteSpline.Down_Pen(n.x(), n.y());
            Stroke.ViewSpline.Down_Pen(v.x(), v.y());
        }
        // A down or none point only sets the start. A move or up point that opens a stroke goes on
        // below and is handled as a movement too.
        if (P.MouseAction == makDown || P.MouseAction == makNone)
            return false;
    }
    Grow(Stroke.NoteMax, Stroke.NoteMin, n);
    Grow(Stroke.ViewMax, Stroke.ViewMin, v);
    const bool up = P.MouseAction == makUp;
    if (light) {
        Stroke.LightPath.push_back(n);
        Stroke.LightViewPath.push_back(v);
    } else if (D.isTablet) {
        // Pressure is capped at 2.1 times the pen width, so a width of 10 allows up to 21. NaN
        // counts as no pressure.
        const double press = std::isnan(P.Press) ? 0 : std::clamp(P.Press, 0.0, PenOf(D.PenWidth) * 2.1);
        for (auto [pen, at, scale] :
             {std::tuple{Stroke.NoteTablet.get(), n, 1.0}, std::tuple{Stroke.ViewTablet.get(), v, ViewScale()}}) {
            if (!pen)
                continue;
            // The new size is set before the move and copied to the old one after it, so the next
            // move has the sizes of both its ends.
            pen->NewPressLineSize = press * scale;
            if (up)
                pen->Up_Pen(at.x(), at.y());
            else
                pen->Move_Pen(at.x(), at.y(), Refresh, false);
            pen->OldPressLineSize = pen->NewPressLineSize;
        }
    } else {
        const double w = PenOf(D.PenWidth);
        float x = 0, y = 0;
        // Move_Pen answers with a smoothed position in x and y. The next segment starts there and
        // not at the recorded point, or the line would have gaps.
        Stroke.NoteSpline.Move_Pen(n.x(), n.y(), x, y);
        Segment(NoteBmp, NoteRotation(D), ShapePen(ColorOf(D, true), w), Stroke.NoteLast, {x, y});
        Stroke.NoteLast = {x, y};
        Stroke.ViewSpline.Move_Pen(v.x(), v.y(), x, y);
        Segment(ViewBmp, ViewRotation(D), ShapePen(ColorOf(D, true), w * ViewScale()), Stroke.ViewLast, {x, y});
        Stroke.ViewLast = {x, y};
    }
    if (!up) {
        // A translucent path is not in ViewBmp before its up point, so there is nothing new to
        // show.
        if (!light && Refresh)
            BlitShape411710();
        return false;
    }
    // Copied first, because FinishStroke411710 resets the stroke and NoteMin with it.
    const QPoint noteMin = Stroke.NoteMin;
    if (light)
        FinishStroke411710(D);  // the translucent path reaches the note only now
    if (n == noteMin) {
        DrawDot(NoteBmp, n, D, NoteRotation(D), false);
        DrawDot(ViewBmp, v, D, ViewRotation(D), false);
    }
    if (Refresh)
        BlitShape411710();
    Stroke.NoteTablet.reset();
    Stroke.ViewTablet.reset();
    Stroke.StrokeActive = false;
    return true;
}

bool TModule411710::BrushPoint411710(const TRecPoints &P, const TRecDetailObj &D, bool Refresh)
{
    const QPoint n = NotePoint(P.mPX, P.mPY, D);
    const bool begin = P.MouseAction == makDown || !Stroke.StrokeActive || Stroke.DetailID != D.DetailID;
    if (begin) {
        Stroke.Reset();
        Stroke.StrokeActive = true;
        Stroke.DetailID = D.DetailID;
        Stroke.NoteMax = Stroke.NoteMin = n;
        Stroke.GPDownPos = n;
        Stroke.BrushWidth = PenOf(P.PenWidth);
        if (P.MouseAction == makDown || P.MouseAction == makNone)
            return false;
    }
    Grow(Stroke.NoteMax, Stroke.NoteMin, n);
    const auto refresh = [&] {
        const float z = ZoomFactor > 0 ? ZoomFactor : 1;
        // The box is widened first and then divided by the zoom: at zoom 2 a left edge at 60
        // becomes (60 - 20) / 2 = 20.
        const auto r = [z](int c) { return scrivo::RoundHalfEven(double(c) / z); };
        Host.RefreshRect(QRect(QPoint(r(Stroke.NoteMin.x() - kBlitMargin), r(Stroke.NoteMin.y() - kBlitMargin)),
                               QPoint(r(Stroke.NoteMax.x() + kBlitMargin), r(Stroke.NoteMax.y() + kBlitMargin))));
    };
    if (P.MouseAction != makUp) {
        // A segment has the width recorded at its starting point, so BrushWidth may be replaced
        // only after drawing. Widths 4, 6 and 8 at a down point and two moves give one segment of
        // 4 and one of 6.
        Segment(NoteBmp, NoteRotation(D), ShapePen(ColorOf(D, true), Stroke.BrushWidth), Stroke.GPDownPos, n);
        Stroke.BrushWidth = PenOf(P.PenWidth);
        Stroke.GPDownPos = n;
        if (Refresh)
            refresh();
        return false;
    }
    if (n == Stroke.NoteMax)
        DrawDot(NoteBmp, n, D, NoteRotation(D), true);
    refresh();
    Stroke.StrokeActive = false;
    return true;
}

// Lines and arrows are placed by their end points, other figures by their box. Both leave their
// extent in Stroke.ViewMin and ViewMax, where BlitShape411710 reads the area to show.
void TModule411710::DrawFigure411710(const TRecDetailObj &D)
{
    const TEventKind kind = FigureKind(D.Kind);
    const double w = PenOf(D.PenWidth);
    QRectF rect, viewRect;
    QPoint s, e, dp, mp;
    QImage picture;
    if (kind == ekLine || kind == ekBArrow || kind == ekEArrow) {
        s = NotePoint(D.msP.X, D.msP.Y, D);
        e = NotePoint(D.meP.X, D.meP.Y, D);
        dp = ShownInView(ClampPoint(D.msP.X, D.msP.Y));
        mp = ShownInView(ClampPoint(D.meP.X, D.meP.Y));
        Stroke.ViewMin = dp;
        Stroke.ViewMax = mp;
    } else {
        rect = NoteRect(D);
        viewRect = ViewRectOf(D);
        const QPoint tl(scrivo::RoundHalfEven(rect.left()), scrivo::RoundHalfEven(rect.top()));
        const QPoint br(scrivo::RoundHalfEven(rect.right()), scrivo::RoundHalfEven(rect.bottom()));
        Stroke.ViewMin = ShownInView(tl);
        Stroke.ViewMax = ShownInView(br);
        if (kind == ekImage) {
            const QString path = WorkFile411710(QString::fromLocal8Bit(D.ImageName.c_str()));
            if (!path.isEmpty())
                picture = QImage(path);
            if (picture.isNull()) {
                scrivo::Trace("player", QStringLiteral("picture missing: %1").arg(D.ImageName.c_str()));
                return;
            }
        }
    }
    const QColor c = ColorOf(D);
    QPainter p;
    if (BeginOn(p, NoteBmp, NoteRotation(D))) {
        PaintShape(p, kind, rect, s, e, ShapePen(c, w), picture);
        // p has to be ended before it can begin on ViewBmp. The view is tried even if NoteBmp
        // could not be painted.
        p.end();
    }
    if (BeginOn(p, ViewBmp, ViewRotation(D))) {
        PaintShape(p, kind, viewRect, dp, mp, ShapePen(c, w * ViewScale()), picture);
        p.end();
    }
    if (kind != ekImage)
        BlitShape411710();
}

void TModule411710::BlitShape411710()
{
    const float z = ZoomFactor > 0 ? ZoomFactor : 1;
    // Snaps an edge to the zoom grid: at zoom 2, 33 becomes 16.5, then 16 by half-even rounding,
    // then 32. ClampPoint is used for its x alone.
    const auto round = [z](int c) {
        return ClampPoint(scrivo::RoundHalfEven(scrivo::RoundHalfEven(double(c) / z) * double(z)), 0).x();
    };
    // The two corners need not be sorted, as a line stores its start and end there. From (200, 50)
    // to (80, 90) the left edge is 80 and the right 200, before the margin.
    const QPoint &a = Stroke.ViewMin, &b = Stroke.ViewMax;
    const QRect R(QPoint(round(std::min(a.x(), b.x()) - kBlitMargin), round(std::min(a.y(), b.y()) - kBlitMargin)),
                  QPoint(round(std::max(a.x(), b.x()) + kBlitMargin), round(std::max(a.y(), b.y()) + kBlitMargin)));
    QImage *screen = Host.NoteScreen();
    if (!screen || NoteBmp.isNull() || ViewBmp.isNull())
        return;
    CopySquare(ViewBmp, *screen, R);
    Host.ScreenChanged(R);
}

}  // namespace player
