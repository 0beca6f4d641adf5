/*
 * Turns raw pointer points into a drawn line or stamps. A move puts its point in the newest window
 * slot, Walk steps towards the smoothed position, and Stamp makes an ellipse or a segment of each
 * step. A live opaque line reaches raster_ by way of pending_, a live light one goes to a
 * QPainter, and a line that is not live gathers in path_ until Up_Pen. Down_Pen with an image has
 * to come first: until it sets drawing_, nothing reaches a surface. The free functions at the end
 * rasterise complete paths and point lists without a TSmoothPen.
 */
#include "foundation/smooth_pen.h"

#include <algorithm>
#include <cmath>

#include "foundation/colors.h"

using namespace scrivo::smoothing;

namespace {

// NaN is tested first because std::clamp finds both comparisons false and would pass it on.
double SafeSize(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, kMaxPenSize); }

// A stamp or segment whose box misses the image is not drawn.
bool Touches(const QImage &image, const QTransform &transform, const QRectF &box, qreal margin)
{
    // A segment running left or up gives a box of negative size, and a level one a box without
    // height; normalizing and the margin turn both into a real area that intersects can test.
    const QRectF grown = box.normalized().adjusted(-margin, -margin, margin, margin);
    return transform.mapRect(grown).intersects(QRectF(image.rect()));
}

// True when b -> c goes on in the direction of a -> b (the walk's one-pixel
// steps): the two segments can be drawn as one.
bool Continues(QPointF a, QPointF b, QPointF c)
{
    const QPointF u = b - a, v = c - b;
    const double cross = u.x() * v.y() - u.y() * v.x();
    const double dot = QPointF::dotProduct(u, v);
    // cross / dot is the tangent of the turn: u = (1, 0), v = (1, 0.5) gives 0.5, far over the
    // limit. A reversal has a negative dot and a zero-length step a zero one, so neither merges.
    return dot > 0 && std::fabs(cross) <= 1e-4 * dot;
}

}  // namespace

TSmoothPen::TSmoothPen(const TSmoothPenPolicy &policy)
    : ataT(KnotVector()), policy_(policy), weights_(BasisWeights(ataT, kEvalAt))
{}

void TSmoothPen::SetCanvas(QImage *canvas)
{
    // A stroke aimed at some other image through Down_Pen goes on; just one on the old canvas is
    // ended.
    if (surface_ == canvas_ && canvas != canvas_)
        SetTarget(nullptr);
    canvas_ = canvas;
}

void TSmoothPen::SetTarget(QImage *surface)
{
    if (surface == surface_)
        return;
    // The painter is closed before surface_ changes, or Painter() would go on returning the one
    // opened on the old image. The pending segment is dropped, not drawn.
    EndPaint();
    pending_.reset();
    raster_.End();
    surface_ = surface;
    drawing_ = false;
    path_ = QPainterPath();
}

void TSmoothPen::Down_Pen(QImage *GP, int X, int Y, const QTransform &transform, const TStrokeClip &clip)
{
    const TPoint p = ClampPoint(X, Y);
    StartPen = true;
    ptMPoint.fill(p);
    iMPointNum = kWindow - 1;
    Oldnx = float(p.X);
    Oldny = float(p.Y);
    lastAccepted_ = p;
    if (!GP)
        return;
    SetTarget(GP);
    // SetTarget returns early when the surface is unchanged, so leftovers of an earlier stroke are
    // cleared here as well.
    pending_.reset();
    raster_.End();
    transform_ = transform;
    clip_ = clip;
    drawing_ = true;
    path_ = QPainterPath();
    stampBox_ = QRectF();
    path_.setFillRule(Qt::OddEvenFill);
    GPPrevMovePos = {float(p.X), float(p.Y)};
    const double width = std::clamp(PenWidth, 0, int(kMaxPenSize));
    pen_ = QPen(PenColorToQColor(PenColor, fLight ? kLightLiveAlpha : 255), width, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin);
    // BeginRaster reads pen_, clip_ and surface_, so it has to come after all three are set.
    if (RasterLive())
        BeginRaster(255);
}

void TSmoothPen::BeginRaster(uint8_t alpha) { raster_.Begin(surface_, PenColor, alpha, pen_.widthF(), clip_); }

void TSmoothPen::Move_Pen(int X, int Y, bool /*Refresh*/, bool IsScreen)
{
    const TPoint p = ClampPoint(X, Y);
    // Tested before the window is touched, since even a repeated point would shift it and pull the
    // line nearer. A move on the down point is skipped too.
    if (policy_.SkipRepeatedPoint && p == lastAccepted_)
        return;
    ptMPoint[kWindow - 1] = p;
    // With a new size of 10 the first brush walk starts at 5 and widens to 10.
    if (StartPen && policy_.HalvePressureAtStart)
        OldPressLineSize = NewPressLineSize / 2;
    Render(IsScreen && policy_.ScreenFlagSkipsBrush);
    // Shifting must follow Render, which needs all ten points with the new one in slot 9.
    ShiftWindow(ptMPoint);
    iMPointNum = kWindow - 1;
    StartPen = false;
    lastAccepted_ = p;
    // Merging thus stays within one call, and the line is on the image when the owner gets control
    // back.
    FlushPending();
    EndPaint();
}

void TSmoothPen::Up_Pen(int X, int Y, bool IsScreen)
{
    const TPoint p = ClampPoint(X, Y);
    // The smoothed point trails, so one walk falls short. After a down at x = 0 and an up at 100,
    // Move_Pen aims at about 13.4, the extra Render, with the point now in two slots, at about
    // 43.6, and the closing segment covers the rest.
    if (policy_.UpMovesAndClosesLine) {
        Move_Pen(X, Y, false, false);
        ptMPoint[kWindow - 1] = p;
        if (!isTablet) {
            Render(IsScreen && policy_.ScreenFlagSkipsBrush);
            AddSegment({float(p.X), float(p.Y)});
        }
    } else {
        ptMPoint[kWindow - 1] = p;
        Render(false);
    }
    const bool screenOnly = IsScreen && policy_.UpMovesAndClosesLine;
    if (!fLive && !screenOnly) {
        if (fLight) {
            QColor c = pen_.color();
            c.setAlpha(kLightUpAlpha);
            pen_.setColor(c);
        }
        DrawPath();
    }
    // Has to follow the fLive test above, which decides whether the collected path is drawn.
    if (policy_.ResetAfterUp) {
        NewPressLineSize = 0;
        OldPressLineSize = 0;
        fLive = false;
    }
    // Draws what the closing segment left in pending_, so it must run before raster_.End(). It
    // goes by pending_ alone, so clearing fLive above does not lose the segment.
    FlushPending();
    raster_.End();
    EndPaint();
}

void TSmoothPen::Render(bool stampFlag)
{
    switch (PenKind) {
    case pkBrushPen: Walk(TWalkForm::Brush, stampFlag); break;
    case pkNormalPen:
    case pkSignPen: Walk(TWalkForm::Normal, false); break;
    // No walk is taken, so Oldnx and Oldny stay at the down point.
    case pkLightPen: break;
    }
}

void TSmoothPen::Walk(TWalkForm form, bool stampFlag)
{
    const TPointF s = SmoothedPoint(ptMPoint, weights_);
    const TWalk walk = WalkTowards(Oldnx, Oldny, s);
    const float n = walk.N;

    double h = std::clamp(PenWidth, 0, int(kMaxPenSize)) / 2.0;
    double sign = 0;
    double widthStep = 0;
    if (form == TWalkForm::Brush) {
        const double oldSize = SafeSize(OldPressLineSize);
        const double newSize = SafeSize(NewPressLineSize);
        if (!(policy_.ZeroPressureUsesPenWidth && oldSize == 0 && newSize == 0)) {
            h = oldSize / 2;
            const double w = newSize - oldSize;
            sign = w >= 0 ? 1 : -1;
            // h is a half-width, hence the division by 2. Sizes 4 to 10 over about 6 steps start
            // at 2 and add 0.5 a step. n is above zero even for a still pointer (see WalkTowards).
            widthStep = (std::fabs(w) / 2) / n;
        }
    }

    float cx = Oldnx;
    float cy = Oldny;
    // Each position is stamped before the step, so the end of this walk is left to the next one.
    // At least one round runs.
    for (int k = 0; float(k) < n; ++k) {
        // For h = 2.5 the radii are 0.5, 1.5 and 2.5, the largest last, which is the box stampBox_
        // keeps. For a line the repeats at one position add no segment.
        for (double r = h - std::trunc(h); r <= h; r += 1)
            Stamp(cx, cy, float(r), stampFlag);
        h += sign * widthStep;
        cx += walk.StepX;
        cy += walk.StepY;
    }
    EndWalk(walk, s, cx, cy, Oldnx, Oldny);
}

void TSmoothPen::Stamp(float x, float y, float r, bool flag)
{
    if (flag)
        return;
    if (isTablet) {
        // The ellipse's box has its top-left corner, not its centre, at (x, y).
        const float e = r * (2.4f - r / 25) + 1;
        // The size grows to 37 at r = 30, then shrinks, and a little above r = 60 it is no longer
        // positive: the box is empty and no stamp is drawn.
        stampBox_ = e > 0 ? QRectF(x, y, e, e) : QRectF();
        QPainter *painter = Painter();
        if (painter && !stampBox_.isEmpty() && Touches(*surface_, transform_, stampBox_, 1)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(PenColorToQColor(PenColor, kBrushStampAlpha));
            painter->drawEllipse(stampBox_);
        }
        return;
    }
    // GPPrevMovePos stays put for a skipped point, so the next kept one is joined straight to the
    // last kept one.
    if (policy_.ClipOffBitmapPoints && !(x > -1 && y > -1))
        return;
    AddSegment({x, y});
}

// A zero-length segment draws nothing (no round-cap dot); callers draw click
// dots themselves.
void TSmoothPen::AddSegment(TPointF to)
{
    GPMovePos = to;
    if (to == GPPrevMovePos)
        return;
    const QPointF from(GPPrevMovePos.X, GPPrevMovePos.Y);
    const QPointF end(to.X, to.Y);
    if (RasterLive()) {
        // Steps (0,0), (1,0), (2,0) become one segment from (0,0) to (2,0). Comparison is in
        // stroke coordinates; the transform is applied in FlushPending.
        if (drawing_ && pending_ && pending_->second == from && Continues(pending_->first, from, end)) {
            pending_->second = end;
        } else if (drawing_) {
            FlushPending();
            pending_.emplace(from, end);
        }
    } else if (fLive) {
        QPainter *painter = Painter();
        if (painter && Touches(*surface_, transform_, QRectF(from, end), pen_.widthF() / 2 + 2)) {
            painter->setPen(pen_);
            painter->drawLine(from, end);
        }
    } else if (drawing_) {
        const int n = path_.elementCount();
        // Moving the last element's end keeps a long straight run at two elements. This needs a
        // line element last, whose start is the element before it.
        if (n >= 2 && path_.currentPosition() == from && path_.elementAt(n - 1).isLineTo()
            && Continues(QPointF(path_.elementAt(n - 2)), from, end)) {
            path_.setElementPositionAt(n - 1, end.x(), end.y());
            return void(GPPrevMovePos = to);
        }
        // Without moveTo, an empty QPainterPath would start its line at (0, 0).
        if (n == 0 || path_.currentPosition() != from)
            path_.moveTo(from);
        path_.lineTo(end);
    }
    GPPrevMovePos = to;
}

void TSmoothPen::FlushPending()
{
    if (pending_)
        raster_.AddSegment(transform_.map(pending_->first), transform_.map(pending_->second));
    pending_.reset();
}

void TSmoothPen::DrawPath()
{
    // The whole path is rasterised as one stroke, with the alpha Up_Pen may just have changed in
    // pen_.
    if (!isTablet) {
        if (drawing_ && surface_)
            RasterPath(*surface_, path_, transform_, PenColor, uint8_t(pen_.color().alpha()), pen_.widthF(), clip_);
        return;
    }
    // The path of a tablet stroke holds only its last stamp.
    QPainter *painter = Painter();
    if (!painter || stampBox_.isEmpty())
        return;
    painter->setPen(pen_);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(stampBox_);
}

QPainter *TSmoothPen::Painter()
{
    if (!drawing_ || !surface_ || surface_->isNull())
        return nullptr;
    if (!painter_) {
        painter_.emplace();
        // A failed begin leaves painter_ empty, so callers get nullptr and the next call tries
        // again.
        if (!painter_->begin(surface_)) {
            painter_.reset();
            return nullptr;
        }
        painter_->setRenderHint(QPainter::Antialiasing);
        painter_->setTransform(transform_);
    }
    return &*painter_;
}

void TSmoothPen::EndPaint()
{
    if (painter_)
        painter_->end();
    painter_.reset();
}

void TracePath(TStrokeRaster &raster, const QPainterPath &path, const QTransform &transform)
{
    raster.Expect(transform.mapRect(path.controlPointRect()).toAlignedRect());
    QPointF from;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF to = transform.map(QPointF(e.x, e.y));
        if (e.isLineTo())
            raster.AddSegment(from, to);
        // A move element adds no segment but sets the start of the next one.
        from = to;
    }
}

void TracePolyline(TStrokeRaster &raster, std::span<const TPoint> points)
{
    if (points.empty())
        return;
    const auto at = [&](size_t i) {
        const TPoint p = ClampPoint(points[i].X, points[i].Y);
        return QPointF(p.X, p.Y);
    };
    // A single point never enters the loop, so this zero-length segment is what gives it a dot.
    raster.AddSegment(at(0), at(0));
    for (size_t i = 1; i < points.size(); ++i)
        raster.AddSegment(at(i - 1), at(i));
}

QRect RasterPath(QImage &image, const QPainterPath &path, const QTransform &transform, uint32_t penColor, uint8_t alpha,
                 double width, const TStrokeClip &clip)
{
    if (path.isEmpty())
        return {};
    thread_local TStrokeRaster raster;  // keeps its masks' memory between strokes
    raster.Begin(&image, penColor, alpha, width, clip);
    TracePath(raster, path, transform);
    return raster.Dirty();
}

QRect DrawStrokePath(QImage &image, std::span<const TPoint> points, uint32_t penColor, int penWidth, uint8_t alpha,
                     const TStrokeClip &clip)
{
    if (points.empty() || image.isNull())
        return {};
    thread_local TStrokeRaster raster;
    // The width is at least 1 here, while TSmoothPen accepts 0.
    raster.Begin(&image, penColor, alpha, std::clamp(penWidth, 1, int(kMaxPenSize)), clip);
    TracePolyline(raster, points);
    return raster.Dirty();
}
