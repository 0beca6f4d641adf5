// Drawing of 4.1.18 details and pre-recording events: figures, pictures and
// strokes (opaque pens through two point smoothers, translucent pens as one
// path at the up point, tablet pens through the stroke renderer).
#include "player/modules/draw41181.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "foundation/colors.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "player/modules/draw43_internal.h"
#include "player/modules/module41181.h"
#include "player/modules/playback_state.h"
#include "player/modules/view_math.h"

namespace player {

using namespace draw43;

namespace {

constexpr int kBlitMargin = 20;
constexpr uint8_t kLightAlpha = 127;
// A tablet line may grow to this many times the pen width: a width of 10 allows a line of up to
// 21.
constexpr double kPressLimit = 2.1;

int ClampInt(int v) { return std::clamp(v, -kViewCoordLimit, kViewCoordLimit); }
uint8_t AlphaOf(bool trans) { return trans ? kLightAlpha : 255; }
QColor ColorOf(uint32_t penColor, bool trans) { return PenColorToQColor(penColor, AlphaOf(trans)); }
bool IsLineKind(TDrawTool k) { return k == ntLine || k == ntBArrow || k == ntEArrow; }

// A recorded point of a NoteWidth x NoteHeight space in a bitmap of size bmp.
QPoint ToBitmap(QSize bmp, int x, int y, int nw, int nh)
{
    // A space without a size cannot be scaled from, so the point is then taken as bitmap pixels.
    // Scaling can push a value past the limit, hence the second clamp.
    const QPoint c(ClampInt(x), ClampInt(y));
    if (nw <= 0 || nh <= 0)
        return c;
    const QPoint r = GetZoomInR(bmp.width(), bmp.height(), c, nw, nh);
    return {ClampInt(r.x()), ClampInt(r.y())};
}

QRectF ToBitmap(QSize bmp, const TRectF &r, int nw, int nh)
{
    const QRectF c(ClampCoord(r.X), ClampCoord(r.Y), ClampCoord(r.Width), ClampCoord(r.Height));
    if (nw <= 0 || nh <= 0)
        return c;
    const QRectF s = GetZoomInR(bmp.width(), bmp.height(), c, nw, nh);
    return {ClampCoord(s.x()), ClampCoord(s.y()), ClampCoord(s.width()), ClampCoord(s.height())};
}

// A recorded rectangle in view pixels (of ViewRect).
QRectF ToView(const TRectF &r, int nw, int nh)
{
    // The offset of ViewRect goes to the position only. With Left 10, a view width of 600 and nw
    // 300, X = 30 becomes 70 and Width = 30 becomes 60.
    const double w = ViewRect.Right - ViewRect.Left, h = ViewRect.Bottom - ViewRect.Top;
    const double sw = nw > 0 ? nw : std::max(1, NoteBmp.width());
    const double sh = nh > 0 ? nh : std::max(1, NoteBmp.height());
    return {ClampCoord(ViewRect.Left + w * ClampCoord(r.X) / sw), ClampCoord(ViewRect.Top + h * ClampCoord(r.Y) / sh),
            ClampCoord(w * ClampCoord(r.Width) / sw), ClampCoord(h * ClampCoord(r.Height) / sh)};
}

// Rotation by Angle about the centre of BoundRF mapped into a bitmap of size bmp.
template <class D>
QTransform RotationOf(QSize bmp, const D &d)
{
    // Full turns are taken off, so 450 becomes 90 and 720 becomes 0. Zero, and an angle that is
    // not finite, give the identity, which Mapped then passes over.
    const double a = std::isfinite(d.Angle) ? std::fmod(double(d.Angle), 360.0) : 0.0;
    if (a == 0)
        return {};
    const QPointF c = ToBitmap(bmp, d.BoundRF, d.NoteWidth, d.NoteHeight).center();
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(a);
    t.translate(-c.x(), -c.y());
    return t;
}

// Gives a null image both when FindFile41181 returns no path and when the file cannot be read. The
// premultiplied format is one that Qt paints quickly.
QImage PictureOf(const std::string &name)
{
    const QString path = TModule41181::FindFile41181(WorkDir, scrivo::cp::FromAnsi(name));
    if (path.isEmpty())
        return {};
    QImage img(path);
    return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A figure, line, arrow or picture of d onto bmp at the mapped geometry.
template <class D>
void PaintShapeOn(QImage &bmp, const D &d, const QRectF &rect, QPoint s, QPoint e, double width,
                  const QTransform &rotation, const QImage &picture)
{
    QPainter p;
    if (!Begin(p, bmp))
        return;
    if (d.Kind == ntImage)
        p.setRenderHint(QPainter::Antialiasing, false);
    p.setTransform(rotation);
    const QColor c = ColorOf(d.PenColor, d.Trans);
    const QPen pen = IsLineKind(d.Kind)
        ? ShapePen(c, width)
        : QPen(c, std::clamp(width, 0.0, double(kMaxDrawPen)), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Relies on each TEventKind lying exactly one above the matching TDrawTool. Adding or moving a
    // value in one enum alone would draw the wrong shape.
    PaintShape(p, TEventKind(d.Kind + 1), rect, s, e, pen, picture);
}

// A null box marks the state before the first point, which then becomes a box of one pixel. Points
// (3, 4) and (5, 9) give a top left of (3, 4) and a size of 3 x 6.
void Grow(QRect &box, QPoint p) { box = box.isNull() ? QRect(p, QSize(1, 1)) : box.united(QRect(p, QSize(1, 1))); }

QPointF Mapped(const QTransform &t, QPointF p) { return t.isIdentity() ? p : t.map(p); }

// DrawStrokePath takes no transform, so the points are rotated beforehand. They are clamped once
// more, as rotation can move a point beyond the limit.
std::vector<TPoint> MappedPath(const QTransform &t, const std::vector<TPoint> &path)
{
    std::vector<TPoint> out;
    out.reserve(path.size());
    for (const TPoint &p : path) {
        const QPointF m = Mapped(t, QPointF(p.X, p.Y));
        out.push_back({ClampInt(scrivo::RoundHalfEven(m.x())), ClampInt(scrivo::RoundHalfEven(m.y()))});
    }
    return out;
}

// The raster was begun for a bitmap of size begunOn, so segments are skipped while img has another
// size. last moves on even then, so a later segment does not start from a stale point.
void SegmentTo(TStrokeRaster &r, const QImage &img, QSize begunOn, const QTransform &t, QPointF &last, QPointF to)
{
    // A segment of no length draws nothing (a one-point stroke gets its end dot only).
    if (r.Active() && img.size() == begunOn && last != to)
        r.AddSegment(Mapped(t, last), Mapped(t, to));
    last = to;
}

void LineOn(QImage &img, QPointF from, QPointF to, uint32_t color, double width)
{
    QPainter p;
    if (from == to || !Begin(p, img))
        return;
    p.setPen(ShapePen(ColorOf(color, false), width));
    p.drawLine(from, to);
}

// How a stroke's points are drawn.
enum class TStrokeMode { Light, Tablet, Spline, SplineBrush, Nothing };

// The order of the tests matters. A brush ignores Trans, and for user 0 Trans wins over isTablet,
// so a translucent tablet pen is drawn as a Light path. For other users such pens are Nothing:
// their points are used up but leave no line.
TStrokeMode ModeOf(int user, const TRecDetailObj &d)
{
    if (d.Kind == ntBrush)
        return d.isTablet ? TStrokeMode::Tablet : TStrokeMode::SplineBrush;
    if (user > 0)
        return d.Trans || d.isTablet ? TStrokeMode::Nothing : TStrokeMode::Spline;
    if (d.Trans)
        return TStrokeMode::Light;
    return d.isTablet ? TStrokeMode::Tablet : TStrokeMode::Spline;
}

// The fields are filled in before Down_Pen, which starts the stroke. The pen works on target by
// address through later calls, so it must be released before that image goes away.
std::unique_ptr<TSmoothPen> NewPen(QImage &target, uint32_t color, double width, TPenKind kind, bool tablet, bool live,
                                   QPoint at, const QTransform &rotation)
{
    auto pen = std::make_unique<TSmoothPen>(PlayerPenPolicy);
    pen->SetCanvas(&target);
    pen->PenColor = color;
    pen->PenWidth = int(SafePen41181(width));
    pen->PenKind = kind;
    pen->isTablet = tablet;
    pen->fLive = live;
    pen->Down_Pen(&target, at.x(), at.y(), rotation);
    return pen;
}

// Ends a stroke: a translucent path is drawn once; the rasters and the pen end.
void Finish(TModule41181 &m, int user, TStroke41181 &S, const TRecDetailObj &d)
{
    // Only a translucent stroke has something left to draw here; the other modes paint as their
    // points arrive. Its path is drawn in one call, so overlaps between segments need not darken.
    if (S.Active && ModeOf(user, d) == TStrokeMode::Light && !S.PagePath.empty()) {
        const int w = std::max(1, int(SafePen41181(d.PenWidth)));
        DrawStrokePath(NoteBmp, MappedPath(S.PageRotation, S.PagePath), d.PenColor, w, kLightAlpha);
        if (!ViewBmp.isNull())
            DrawStrokePath(ViewBmp, MappedPath(S.ViewRotation, S.ViewPath), d.PenColor, w, kLightAlpha);
    }
    S.PageRaster.End();
    S.ViewRaster.End();
    S.Pen.reset();
    S.PagePath.clear();
    S.ViewPath.clear();
    S.Active = false;
    if (user == 0)
        m.StrokeActive = false;
}

// One recorded point of detail d's stroke; true at its up point.
bool StrokePoint(TModule41181 &m, int user, TRecDetailObj &d, const TRecPoints &pt, bool live)
{
    // State is kept per user, so strokes of several users can run side by side. A point passes
    // three stages: open a stroke if needed, draw up to the point in the way of its mode, and
    // close the stroke at an up point.
    TStroke41181 &S = m.Strokes41181[size_t(user)];
    const TStrokeMode mode = ModeOf(user, d);
    const QPoint P = ToBitmap(NoteBmp.size(), pt.mPX, pt.mPY, d.NoteWidth, d.NoteHeight);
    const QPoint V = ShownInView(P);
    const bool main = user == 0;
    // Besides a down point, the first point of another detail or after a closed stroke opens a
    // stroke, so recordings without a down point still draw. A stroke still open is finished
    // first, which frees its rasters and pen.
    if (pt.MouseAction == makDown || !S.Active || S.DetailID != d.DetailID) {
        if (S.Active)
            Finish(m, user, S, d);
        S.Active = true;
        S.DetailID = d.DetailID;
        S.PageBox = S.ViewBox = {};
        Grow(S.PageBox, P);
        Grow(S.ViewBox, V);
        // Fixed for the whole stroke, so later points turn about the same centre as the first.
        // Strokes of other users are drawn unrotated.
        S.PageRotation = main ? RotationOf(NoteBmp.size(), d) : QTransform();
        S.ViewRotation = main ? RotationOf(ViewBmp.size(), d) : QTransform();
        if (main) {
            m.StrokeActive = true;
            if (live)
                m.PlaybackHost().AutoScroll(V.y());
        }
        S.LastPage = P;
        S.LastView = V;
        S.LastShown = V;
        S.PagePath.assign(1, TPoint{P.x(), P.y()});
        S.ViewPath.assign(1, TPoint{V.x(), V.y()});
        S.PageSpline.Down_Pen(P.x(), P.y());
        S.ViewSpline.Down_Pen(V.x(), V.y());
        const double width = SafePen41181(d.PenWidth);
        if (mode == TStrokeMode::Tablet && !NoteBmp.isNull())
            S.Pen = NewPen(NoteBmp, d.PenColor, width, pkBrushPen, true, live, P, S.PageRotation);
        if (mode == TStrokeMode::Spline) {
            // SegmentTo compares these sizes with the current ones to notice that a bitmap changed
            // its size in mid stroke.
            S.PageSize = NoteBmp.size();
            S.ViewSize = ViewBmp.size();
            if (!NoteBmp.isNull())
                S.PageRaster.Begin(&NoteBmp, d.PenColor, 255, std::max(1.0, width));
            if (!ViewBmp.isNull())
                S.ViewRaster.Begin(&ViewBmp, d.PenColor, 255, std::max(1.0, width * ViewScale()));
        }
        if (pt.MouseAction == makDown)
            return false;
    }
    const bool up = pt.MouseAction == makUp;
    Grow(S.PageBox, P);
    Grow(S.ViewBox, V);
    switch (mode) {
    case TStrokeMode::Light:
        S.PagePath.push_back({P.x(), P.y()});
        S.ViewPath.push_back({V.x(), V.y()});
        // The bitmaps get a translucent stroke only in Finish, so until then it is drawn straight
        // onto the screen. Joints can overlap and darken there; the blit at the up point replaces
        // this preview with the single path from ViewBmp.
        if (live && main && !up) {
            // The live overlay: the segment on the paint box showing the note.
            if (QImage *screen = m.PlaybackHost().NoteScreen()) {
                QPainter p;
                if (Begin(p, *screen)) {
                    p.setTransform(S.ViewRotation);
                    p.setPen(QPen(ColorOf(d.PenColor, true), SafePen41181(d.PenWidth), Qt::SolidLine, Qt::FlatCap,
                                  Qt::RoundJoin));
                    p.drawLine(S.LastShown, QPointF(V));
                    p.end();
                    const QRect seg = QRectF(S.LastShown, QPointF(V)).normalized().toAlignedRect();
                    m.PlaybackHost().ScreenChanged(seg.adjusted(-kBlitMargin, -kBlitMargin, kBlitMargin, kBlitMargin));
                }
            }
            S.LastShown = V;
        }
        break;
    case TStrokeMode::Tablet:
        if (S.Pen && !up) {
            // SafePen41181 turns a NaN pressure into 0. With a pen width of 5 the limit is 10.5,
            // so higher pressures draw no thicker than that.
            const double press = std::min(SafePen41181(pt.Press), SafePen41181(d.PenWidth) * kPressLimit);
            S.Pen->NewPressLineSize = std::max(0.0, press);
            S.Pen->Move_Pen(P.x(), P.y(), false, true);
            S.Pen->OldPressLineSize = S.Pen->NewPressLineSize;
        }
        break;
    case TStrokeMode::Spline: {
        float x = 0, y = 0;
        S.PageSpline.Move_Pen(P.x(), P.y(), x, y);
        SegmentTo(S.PageRaster, NoteBmp, S.PageSize, S.PageRotation, S.LastPage, {x, y});
        S.ViewSpline.Move_Pen(V.x(), V.y(), x, y);
        SegmentTo(S.ViewRaster, ViewBmp, S.ViewSize, S.ViewRotation, S.LastView, {x, y});
        break;
    }
    case TStrokeMode::SplineBrush: {
        // The width can change with each point, whereas a raster gets one width at Begin, so
        // LineOn draws the segments. A segment has the width of the point it ends at: widths 4 and
        // 6 at two points give a segment of 6.
        const double w = SafePen41181(pt.PenWidth);
        float x = 0, y = 0;
        S.PageSpline.Move_Pen(P.x(), P.y(), x, y);
        LineOn(NoteBmp, Mapped(S.PageRotation, S.LastPage), Mapped(S.PageRotation, {x, y}), d.PenColor, w);
        S.LastPage = {x, y};
        S.ViewSpline.Move_Pen(V.x(), V.y(), x, y);
        LineOn(ViewBmp, Mapped(S.ViewRotation, S.LastView), Mapped(S.ViewRotation, {x, y}), d.PenColor, w);
        S.LastView = {x, y};
        break;
    }
    case TStrokeMode::Nothing: break;
    }
    if (!up) {
        // Light is left out because ViewBmp does not hold the stroke yet; a blit now would wipe
        // the overlay off the screen.
        if (live && main && mode != TStrokeMode::Light)
            m.BlitShape41181(user);
        return false;
    }
    Finish(m, user, S, d);
    // Finish leaves PageBox alone, so it can still be tested here. After a stroke without movement
    // P is the top left of its one-pixel box, and the dot makes the stroke visible.
    if (P == S.PageBox.topLeft())
        DrawDot41181(NoteBmp, P, d.PenColor, d.PenWidth, d.Trans && d.Kind != ntBrush);
    if (live && main)
        m.BlitShape41181(user);
    return true;
}

// A figure, line, arrow or picture of user's detail, into NoteBmp and ViewBmp.
void DrawShape(TModule41181 &m, int user, const TRecDetailObj &d, bool live)
{
    const bool line = IsLineKind(d.Kind);
    const bool main = user == 0;
    const QRectF page = ToBitmap(NoteBmp.size(), d.BoundRF, d.NoteWidth, d.NoteHeight);
    const QRectF shown = ToView(d.BoundRF, d.NoteWidth, d.NoteHeight);
    const QPoint s = ToBitmap(NoteBmp.size(), d.msP.X, d.msP.Y, d.NoteWidth, d.NoteHeight);
    const QPoint e = ToBitmap(NoteBmp.size(), d.meP.X, d.meP.Y, d.NoteWidth, d.NoteHeight);
    const QPoint vs = ShownInView({ClampInt(d.msP.X), ClampInt(d.msP.Y)});
    const QPoint ve = ShownInView({ClampInt(d.meP.X), ClampInt(d.meP.Y)});
    const bool rect = d.Kind == ntRect || d.Kind == ntFillRect;
    if (main && (line || !rect || live))
        m.PlaybackHost().AutoScroll(line ? vs.y() : scrivo::RoundHalfEven(shown.top()));
    const QImage picture = d.Kind == ntImage ? PictureOf(d.ImageName) : QImage();
    const double width = SafePen41181(d.PenWidth);
    PaintShapeOn(NoteBmp, d, page, s, e, width, RotationOf(NoteBmp.size(), d), picture);
    PaintShapeOn(ViewBmp, d, shown, vs, ve, width * ViewScale(), RotationOf(ViewBmp.size(), d), picture);
    TStroke41181 &S = m.Strokes41181[size_t(user)];
    if (line) {
        // BlitShape41181 takes the area to show from the user's stroke state, so the figure's box
        // is put there. normalized() orders the corners of a line drawn up or left.
        S.ViewBox = QRect(vs, ve).normalized();
    } else {
        const QPoint a = ShownInView(
            {ClampInt(scrivo::RoundHalfEven(page.x())), ClampInt(scrivo::RoundHalfEven(page.y()))});
        const QPoint b = ShownInView({ClampInt(scrivo::RoundHalfEven(page.x() + page.width())),
                                      ClampInt(scrivo::RoundHalfEven(page.y() + page.height()))});
        S.ViewBox = QRect(a, b).normalized();
    }
    if (d.Kind != ntImage && (!rect || live))
        m.BlitShape41181(user);
}

}  // namespace

// Serves pressures as well as widths. NaN is caught first because std::clamp would hand it back,
// and several callers convert the result to int, which is undefined for NaN.
double SafePen41181(double w)
{
    if (std::isnan(w))
        return 0;
    return std::clamp(w, 0.0, double(kMaxDrawPen));
}

void DrawDot41181(QImage &bitmap, QPoint p, uint32_t penColor, int32_t penWidth, bool trans)
{
    const int pw = int(SafePen41181(penWidth));
    // The ring is drawn w thick around a circle of diameter w, which fills it to a diameter of 2 *
    // w. An opaque pen of 10 therefore halves to 5 and covers 10 pixels; a translucent one keeps
    // 10 and covers 20.
    const int w = trans ? pw : std::max(1, scrivo::RoundHalfEven(pw / 2.0));
    QPainter painter;
    if (!Begin(painter, bitmap))
        return;
    painter.setPen(QPen(ColorOf(penColor, trans), w));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRect(p.x() - w / 2, p.y() - w / 2, w, w));
}

// Details of another note file are ignored, and pictures are drawn for user 0 only. Strokes are
// drawn whole even if live is set; point by point drawing takes a direct call of DrawStroke41181
// with live on.
void TModule41181::DrawDetail41181(int user, TRecDetailObj &detail, bool live)
{
    if (user < 0 || user >= UserCount41 || scrivo::cp::FromAnsi(detail.BGName) != CurrentNoteFile41181)
        return;
    switch (detail.Kind) {
    case ntImage:
        if (user == 0)
            DrawShape(*this, user, detail, live);
        break;
    case ntFree:
    case ntBrush: DrawStroke41181(user, detail, false); break;
    case ntLine:
    case ntRect:
    case ntFillRect:
    case ntEllipse:
    case ntFillEllipse:
    case ntBArrow:
    case ntEArrow: DrawShape(*this, user, detail, live); break;
    default: break;
    }
}

// With live on, a call handles at most one due point and returns true once the stroke is over.
// With live off it draws the points regardless of Drawed and returns false.
bool TModule41181::DrawStroke41181(int user, TRecDetailObj &detail, bool live)
{
    if (user < 0 || user >= UserCount41 || (detail.Kind != ntFree && detail.Kind != ntBrush)
        || scrivo::cp::FromAnsi(detail.BGName) != CurrentNoteFile41181)
        return false;
    auto &points = Users41[size_t(user)].RecPointsList;
    TStroke41181 &S = Strokes41181[size_t(user)];
    if (live) {
        bool undrawn = false;
        for (TRecPoints &pt : points) {
            if (pt.DetailParentNum != detail.DetailID || pt.Drawed)
                continue;
            undrawn = true;
            if (pt.MediaPos > Host.MediaPosition())
                continue;  // a NaN time is due at once
            pt.Drawed = true;
            // For other users brush points are used up without being drawn, so the detail still
            // comes to its end.
            if (user > 0 && detail.Kind != ntFree)
                return false;
            return StrokePoint(*this, user, detail, pt, true);
        }
        if (undrawn)
            return false;
        // No point left and no up point came: the stroke ends here.
        if (S.Active && S.DetailID == detail.DetailID)
            Finish(*this, user, S, detail);
        return true;
    }
    // While rebuild_ is set, its index gives the positions of a detail's points, which saves a
    // scan of the full list. The index must match the current RecPointsList, since its numbers are
    // used unchecked.
    if (user == 0 && rebuild_) {
        const auto it = rebuild_->Points.find(detail.DetailID);
        if (it != rebuild_->Points.end())
            for (const size_t i : it->second)
                StrokePoint(*this, user, detail, points[i], false);
    } else {
        for (const TRecPoints &pt : points)
            if (pt.DetailParentNum == detail.DetailID)
                StrokePoint(*this, user, detail, pt, false);
    }
    if (S.Active && S.DetailID == detail.DetailID)
        Finish(*this, user, S, detail);
    return false;
}

void TModule41181::BlitShape41181(int user)
{
    if (user < 0 || user >= UserCount41 || NoteBmp.isNull() || ViewBmp.isNull())
        return;
    QImage *screen = Host.NoteScreen();
    const QRect box = Strokes41181[size_t(user)].ViewBox;
    if (!screen || box.isNull())
        return;
    const double z = ZoomFactor > 0 && std::isfinite(ZoomFactor) ? ZoomFactor : 1;
    // An edge is moved by the margin and snapped to the zoom grid: at zoom 2, 33 with margin -20
    // becomes 6.5, then 6 by half-even rounding, then 12.
    const auto at = [z](int v, int margin) {
        return ClampInt(scrivo::RoundHalfEven(double(ClampInt(scrivo::RoundHalfEven((v + margin) / z))) * z));
    };
    const QRect r(QPoint(at(box.left(), -kBlitMargin), at(box.top(), -kBlitMargin)),
                  QPoint(at(box.right(), kBlitMargin), at(box.bottom(), kBlitMargin)));
    CopySquare(ViewBmp, *screen, r);
    Host.ScreenChanged(r);
}

// Drops open strokes without painting them, so unlike with Finish a translucent path still being
// collected is lost. The null boxes make BlitShape41181 return early until something is drawn
// again.
void TModule41181::ResetStrokes41181()
{
    for (TStroke41181 &S : Strokes41181) {
        S.PageRaster.End();
        S.ViewRaster.End();
        S.Pen.reset();
        S.PagePath.clear();
        S.ViewPath.clear();
        S.Active = false;
        S.PageBox = S.ViewBox = {};
    }
    StrokeActive = false;
}

// Paints through PaintShapeOn as DrawShape does, but into the one bitmap given and without
// scrolling or a blit.
void PaintShape41181(QImage &bitmap, const TDrawObj &event)
{
    const QImage picture = event.Kind == ntImage ? PictureOf(event.ImageName) : QImage();
    const QRectF r = ToBitmap(bitmap.size(), event.BoundRF, event.NoteWidth, event.NoteHeight);
    const QPoint s = ToBitmap(bitmap.size(), event.msP.X, event.msP.Y, event.NoteWidth, event.NoteHeight);
    const QPoint e = ToBitmap(bitmap.size(), event.meP.X, event.meP.Y, event.NoteWidth, event.NoteHeight);
    PaintShapeOn(bitmap, event, r, s, e, SafePen41181(event.PenWidth), RotationOf(bitmap.size(), event), picture);
}

// Draws a stroke whole with local state only, so Strokes41181 and a live stroke in it stay
// untouched. Callers pass the points in drawing order, as each segment starts where the last one
// ended.
void PaintStroke41181(QImage &bitmap, const TDrawObj &event, const std::vector<const TPoints *> &points)
{
    if (points.empty() || bitmap.isNull())
        return;
    const bool brush = event.Kind == ntBrush;
    const bool light = !brush && event.Trans;
    const QTransform rotation = brush ? QTransform() : RotationOf(bitmap.size(), event);
    const double width = SafePen41181(event.PenWidth);
    QRect box;
    std::vector<TPoint> path;
    std::unique_ptr<TSmoothPen> pen;
    TStrokeRaster raster;
    TSpline spline(TSplineForm::Player);
    QPointF last;
    QPoint P;
    bool up = false;
    for (const TPoints *pt : points) {
        P = ToBitmap(bitmap.size(), pt->mPX, pt->mPY, event.NoteWidth, event.NoteHeight);
        Grow(box, P);
        up = pt->MouseAction == makUp;
        // The first entry is known by its address. It sets up the tool: a pen for an opaque tablet
        // stroke, the raster for other opaque pens. A brush without a tablet needs neither, as its
        // segments go through LineOn.
        if (pt == points.front()) {
            path.push_back({P.x(), P.y()});
            if (event.isTablet && !light)
                pen = NewPen(bitmap, event.PenColor, width, pkBrushPen, true, false, P, rotation);
            else if (!light && !brush)
                raster.Begin(&bitmap, event.PenColor, 255, std::max(1.0, width));
            spline.Down_Pen(P.x(), P.y());
            last = P;
            if (pt->MouseAction == makDown)
                continue;
        }
        if (light) {
            path.push_back({P.x(), P.y()});
        } else if (pen) {
            pen->NewPressLineSize = std::max(0.0, std::min(SafePen41181(pt->Press), width * kPressLimit));
            pen->Move_Pen(P.x(), P.y());
            pen->OldPressLineSize = pen->NewPressLineSize;
        } else {
            float x = 0, y = 0;
            spline.Move_Pen(P.x(), P.y(), x, y);
            if (brush)
                LineOn(bitmap, last, {x, y}, event.PenColor, SafePen41181(pt->PenWidth));
            else if (raster.Active() && last != QPointF(x, y))
                raster.AddSegment(Mapped(rotation, last), Mapped(rotation, {x, y}));
            last = {x, y};
        }
    }
    // Runs after the loop, so a stroke without an up point is painted as well.
    if (light)
        DrawStrokePath(bitmap, MappedPath(rotation, path), event.PenColor, std::max(1, int(width)), kLightAlpha);
    // Raster and pen are done with the bitmap before DrawDot41181 opens its own painter on it.
    raster.End();
    pen.reset();
    if (up && P == box.topLeft())
        DrawDot41181(bitmap, P, event.PenColor, event.PenWidth, light);
}

}  // namespace player
