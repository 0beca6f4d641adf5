// Live replay: a stroke appears point by point, drawn into the page
// (NoteBmp) and the view (ViewBmp), and the changed part reaches the screen.
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "foundation/smooth_pen.h"
#include "foundation/spline.h"
#include "foundation/stroke_raster.h"
#include "platform/rounding.h"
#include "player/modules/draw43_internal.h"
#include "player/modules/playback_state.h"
#include "player/modules/view_math.h"

namespace player {

using namespace draw43;

namespace {

// The boxes are built from bare points, so they are widened by this many view pixels to take in
// ink beside the line.
constexpr int kBlitMargin = 20;
// Used for every translucent pen stroke, whichever value other than 255 the record's Transparent
// holds.
constexpr uint8_t kLightAlpha = 127;

// The state of one touch's stroke from its down point to its up point.
struct TLive43 {
    // Set by BeginStroke and cleared by FinishStroke. ViewBox outlives it, so a finished stroke
    // can still be copied to the screen.
    bool Active = false;
    // A point carrying another EventID starts a new stroke even when its down point is absent.
    uint16_t EventID = 0;
    // Stays false for brush strokes, so FinishStroke has no path to draw for them.
    bool Light = false;
    TSpline PageSpline{TSplineForm::Player};
    TSpline ViewSpline{TSplineForm::Player};
    TStrokeRaster PageRaster;  // opaque pen: one stroke, drawn segment by segment
    TStrokeRaster ViewRaster;
    QSize PageSize, ViewSize;  // of the bitmaps the rasters were begun on
    QPointF LastPage, LastView;
    std::vector<TPoint> PagePath, ViewPath;        // transparent pen: drawn once at up
    // Null unless the record is a tablet brush stroke; TabletStep skips a null pen.
    std::unique_ptr<TSmoothPen> PagePen, ViewPen;  // tablet brush
    QRect PageBox, ViewBox;
    // Set by the eraser's down point and moved on by EraseSegment43, independently of Active.
    QPoint LastErasePage, LastEraseView;
};

// The live strokes of the open contents, one per replayed touch; the rewind
// and the seeks empty them (ResetLiveStrokes43).
std::array<TLive43, ReplayedTouches43> Live;

// A null box means no point yet. Each point counts as one pixel, so (10,10) followed by (14,12)
// gives a box 5 wide and 3 high.
void Grow(QRect &box, QPoint p) { box = box.isNull() ? QRect(p, QSize(1, 1)) : box.united(QRect(p, QSize(1, 1))); }

// A raster begun on a bitmap that has since been resized draws nothing more.
bool RasterUsable(const TStrokeRaster &r, const QImage &img, QSize begunOn)
{
    return r.Active() && img.size() == begunOn;
}

// The last point moves on even if the raster can no longer draw, so the caller's position keeps
// following the stroke.
void SegmentTo(TStrokeRaster &r, const QImage &img, QSize begunOn, QPointF &last, QPointF to)
{
    if (RasterUsable(r, img, begunOn))
        r.AddSegment(last, to);
    last = to;
}

// Starts the touch's stroke: boxes and smoothers, and for a pen stroke its
// rasters (opaque) or paths (transparent).
void BeginStroke(TModule43 &m, TLive43 &L, const TEventDetail &ED, QPoint page, QPoint view, bool pen)
{
    // Replacing the whole state drops the rasters, paths and pens of a stroke that never ended,
    // and leaves the boxes null as Grow expects for a first point.
    L = TLive43();
    L.Active = true;
    L.EventID = ED.EventID;
    L.Light = pen && ED.Transparent != 255;
    Grow(L.PageBox, page);
    Grow(L.ViewBox, view);
    m.PlaybackHost().AutoScroll(view.y());
    L.LastPage = page;
    L.LastView = view;
    // The splines start at the same points as LastPage and LastView, so the first smoothed segment
    // joins the down point.
    L.PageSpline.Down_Pen(page.x(), page.y());
    L.ViewSpline.Down_Pen(view.x(), view.y());
    // Brush strokes need neither raster nor path: BrushSegment or the tablet pens draw them.
    if (!pen)
        return;
    if (L.Light) {
        L.PagePath.push_back({page.x(), page.y()});
        L.ViewPath.push_back({view.x(), view.y()});
        return;
    }
    const double width = SafeWidth(ED.PenWidth);
    // The sizes are kept for RasterUsable, which stops drawing once a bitmap no longer has the
    // size its raster began on.
    L.PageSize = NoteBmp.size();
    L.ViewSize = ViewBmp.size();
    L.PageRaster.Begin(&NoteBmp, ED.PenColor, 255, std::max(1.0, width));
    // Scaling can push a thin pen below one pixel: width 1 at scale 0.5 gives 0.5 and is raised to
    // 1.
    L.ViewRaster.Begin(&ViewBmp, ED.PenColor, 255, std::max(1.0, width * ViewScale()));
}

// A move (or the up point) of an opaque or transparent pen stroke.
void ContinueStroke(TModule43 &m, TLive43 &L, const TEventDetail &ED, QPoint page, QPoint view)
{
    Grow(L.PageBox, page);
    Grow(L.ViewBox, view);
    if (!L.Light) {
        float x = 0, y = 0;
        L.PageSpline.Move_Pen(page.x(), page.y(), x, y);
        SegmentTo(L.PageRaster, NoteBmp, L.PageSize, L.LastPage, {x, y});
        L.ViewSpline.Move_Pen(view.x(), view.y(), x, y);
        SegmentTo(L.ViewRaster, ViewBmp, L.ViewSize, L.LastView, {x, y});
        // The touch index comes from L's position in the array, so L must be an element of Live
        // and not a copy.
        BlitStrokeRect43(m, int(&L - Live.data()));
        return;
    }
    // Until the up point a translucent stroke is only collected here and shown on the screen;
    // NoteBmp and ViewBmp stay unchanged, so the pieces are not blended into them one by one.
    L.PagePath.push_back({page.x(), page.y()});
    L.ViewPath.push_back({view.x(), view.y()});
    if (QImage *screen = m.PlaybackHost().NoteScreen()) {
        QPainter p;
        if (Begin(p, *screen)) {
            // Flat caps keep neighbouring pieces from overlapping at their ends, where a
            // translucent colour would show darker.
            p.setPen(QPen(DetailColor(ED, kLightAlpha), SafeWidth(ED.PenWidth) * ViewScale(), Qt::SolidLine,
                          Qt::FlatCap, Qt::RoundJoin));
            p.drawLine(L.LastView, QPointF(view));
            p.end();
            const QRect seg = QRectF(L.LastView, QPointF(view)).normalized().toAlignedRect();
            m.PlaybackHost().ScreenChanged(seg.adjusted(-kBlitMargin, -kBlitMargin, kBlitMargin, kBlitMargin));
        }
    }
    L.LastPage = page;
    L.LastView = view;
}

// Commits a stroke: the transparent path is drawn once; the rasters end.
void FinishStroke(TModule43 &m, TLive43 &L, const TEventDetail &ED, int touch)
{
    // The collected points go into both bitmaps in one go. The blit further down then replaces the
    // provisional pieces on the screen with the finished view pixels, so it has to follow
    // view.End().
    if (L.Light && L.Active) {
        DrawStrokePath(NoteBmp, L.PagePath, ED.PenColor, std::max(1, SafeWidth(ED.PenWidth)), kLightAlpha);
        TStrokeRaster view;
        view.Begin(&ViewBmp, ED.PenColor, kLightAlpha, std::max(1.0, SafeWidth(ED.PenWidth) * ViewScale()));
        TracePolyline(view, L.ViewPath);
        view.End();
    }
    // Also reached by brush and translucent strokes, whose rasters never began.
    L.PageRaster.End();
    L.ViewRaster.End();
    L.PagePen.reset();
    L.ViewPen.reset();
    BlitStrokeRect43(m, touch);
    L.Active = false;
}

std::unique_ptr<TSmoothPen> TabletPen(QImage &target, const TEventDetail &ED, double width, QPoint at)
{
    // Canvas, colour, width and kind are set before Down_Pen starts the stroke. The pen is given
    // the target's address, so the bitmap object must outlive it.
    auto pen = std::make_unique<TSmoothPen>(PlayerPenPolicy);
    pen->SetCanvas(&target);
    pen->PenColor = ED.PenColor;
    pen->PenWidth = SafeWidth(width);
    pen->PenKind = pkBrushPen;
    pen->isTablet = true;
    pen->Down_Pen(&target, at.x(), at.y());
    return pen;
}

void TabletStep(TLive43 &L, const TFreePenPoints &P, const TEventDetail &ED, QPoint page, QPoint view, bool up)
{
    // Pressure is capped at 2.1 times the pen width, so a pen of 10 never gets a line above 21.
    // NaN counts as 0, and a negative pressure is raised to 0 below.
    const double size = std::min<double>(std::isnan(P.Press) ? 0 : P.Press, SafeWidth(ED.PenWidth) * 2.1);
    for (auto [pen, at] : {std::pair{L.PagePen.get(), page}, std::pair{L.ViewPen.get(), view}}) {
        if (!pen)
            continue;
        pen->NewPressLineSize = std::max(0.0, size);
        if (up)
            pen->Up_Pen(at.x(), at.y());
        else
            pen->Move_Pen(at.x(), at.y());
        // This step's size becomes the starting size of the next one, so the width changes from
        // point to point without a jump in the bookkeeping.
        pen->OldPressLineSize = pen->NewPressLineSize;
    }
}

// A brush segment between the last and the new smoothed point, width = Press.
void BrushSegment(QImage &img, QPointF from, QPointF to, const TEventDetail &ED, double press)
{
    QPainter p;
    if (!Begin(p, img))
        return;
    // ShapePen's clamp does not stop NaN, so it is replaced here.
    p.setPen(ShapePen(DetailColor(ED), std::isnan(press) ? 0 : press));
    p.drawLine(from, to);
}

bool DrawBrushPoint(TModule43 &m, TLive43 &L, const TEventDetail &ED, const TFreePenPoints &P, int touch)
{
    const QPoint page = Scaled(NoteBmp.size(), P.oP, ED);
    const QPoint view = ShownInView(page);
    // After a reset, or when the down point is absent, the first point seen opens the stroke and
    // is then handled as a move as well. A real down point only opens it.
    if (P.MouseAction == mobDown || !L.Active || L.EventID != ED.EventID) {
        BeginStroke(m, L, ED, page, view, false);
        if (ED.isTablet) {
            L.PagePen = TabletPen(NoteBmp, ED, SafeWidth(ED.PenWidth), page);
            L.ViewPen = TabletPen(ViewBmp, ED, SafeWidth(ED.PenWidth) * ViewScale(), view);
        }
        if (P.MouseAction == mobDown)
            return false;
    }
    const bool up = P.MouseAction == mobUp;
    Grow(L.PageBox, page);
    Grow(L.ViewBox, view);
    if (ED.isTablet) {
        TabletStep(L, P, ED, page, view, up);
    } else {
        // Move_Pen writes its smoothed point into x and y, and the view call reuses them, so the
        // page segment and LastPage must be finished first.
        float x = 0, y = 0;
        L.PageSpline.Move_Pen(page.x(), page.y(), x, y);
        BrushSegment(NoteBmp, L.LastPage, {x, y}, ED, P.Press);
        L.LastPage = {x, y};
        L.ViewSpline.Move_Pen(view.x(), view.y(), x, y);
        BrushSegment(ViewBmp, L.LastView, {x, y}, ED, P.Press);
        L.LastView = {x, y};
    }
    BlitStrokeRect43(m, touch);
    if (up)
        FinishStroke(m, L, ED, touch);
    return up;
}

bool DrawFreePenPoint(TModule43 &m, TLive43 &L, const TEventDetail &ED, const TFreePenPoints &P, int touch)
{
    const QPoint page = Scaled(NoteBmp.size(), P.oP, ED);
    const QPoint view = ShownInView(page);
    if (P.MouseAction == mobDown || !L.Active || L.EventID != ED.EventID) {
        BeginStroke(m, L, ED, page, view, true);
        if (P.MouseAction == mobDown)
            return false;
    }
    // The up point is added as an ordinary point before FinishStroke, so the stroke reaches its
    // recorded end.
    ContinueStroke(m, L, ED, page, view);
    if (P.MouseAction != mobUp)
        return false;
    FinishStroke(m, L, ED, touch);
    return true;
}

// The negated comparison matters: written as pos <= now, a NaN time would never come due and the
// stroke would wait forever.
bool Due(float pos, double now) { return !(double(pos) > now); }  // a NaN time is due at once

}  // namespace

const TEventDetail *FindDetailFromCursor43(TModule43 &m, const TEventMaster &EM)
{
    const int t = EM.TouchIndex;
    if (t < 0 || t >= ReplayedTouches43)
        return nullptr;
    const auto &details = m.Touches43[size_t(t)].EDList43;
    // The search only goes forward, so a detail before the cursor is not found. The cursor stays
    // on the hit instead of passing it, because a stroke looks up the same detail at every step.
    // The returned pointer lasts only while the list is not reallocated.
    for (int i = std::max(0, m.EDCursor43[size_t(t)]); i < int(details.size()); ++i) {
        if (details[size_t(i)].EventID == EM.EventID) {
            m.EDCursor43[size_t(t)] = i;
            return &details[size_t(i)];
        }
    }
    return nullptr;
}

void ResetLiveStrokes43()
{
    // Strokes in progress are dropped without FinishStroke, so a translucent one leaves nothing in
    // the bitmaps.
    for (TLive43 &L : Live)
        L = TLive43();
}

bool DrawStrokeStep43(TModule43 &m, const TEventMaster &EM, const TEventDetail &ED)
{
    const int t = EM.TouchIndex;
    // True counts as complete, so a caller does not wait on a touch that is not replayed.
    if (t < 0 || t >= ReplayedTouches43)
        return true;
    TLive43 &L = Live[size_t(t)];
    auto &points = m.Touches43[size_t(t)].FreePtsList43;
    const double now = m.PlaybackHost().MediaPosition();
    bool undrawn = false;
    // At most one point is drawn per call. With points at 1.0, 1.2 and 1.5 and the media at 1.3,
    // two calls draw the first two, and a third finds 1.5 not yet due and returns false.
    for (int i = std::max(0, m.FreePtsCursor43[size_t(t)]); i < int(points.size()); ++i) {
        TFreePenPoints &P = points[size_t(i)];
        if (P.EventID != ED.EventID || P.Drawed)
            continue;
        undrawn = true;
        if (!Due(P.MediaPos, now))
            break;
        P.Drawed = true;
        // The cursor rests on the point just drawn; its Drawed flag makes the next call pass over
        // it.
        m.FreePtsCursor43[size_t(t)] = i;
        return EM.Kind == ekBrush ? DrawBrushPoint(m, L, ED, P, t) : DrawFreePenPoint(m, L, ED, P, t);
    }
    // Something is still waiting for its time, so the event stays current.
    if (undrawn)
        return false;
    // No point left and no up point came: the stroke ends here.
    if (L.Active && L.EventID == ED.EventID)
        FinishStroke(m, L, ED, t);
    return true;
}

bool DrawEraserStep43(TModule43 &m, const TEventMaster &EM, const TEventDetail &ED)
{
    const int t = EM.TouchIndex;
    if (t < 0 || t >= ReplayedTouches43)
        return true;
    TLive43 &L = Live[size_t(t)];
    QImage &note = NoteBmp;
    QImage &view = ViewBmp;
    const int size = SafeWidth(ED.PenWidth);
    // The square is scaled separately for each axis: size 20 on a page 1000 wide shown in a view
    // 500 wide becomes 10. Without a page the size is used as it is.
    const int vw = note.width() > 0 ? scrivo::RoundHalfEven(double(size) * view.width() / note.width()) : size;
    const int vh = note.height() > 0 ? scrivo::RoundHalfEven(double(size) * view.height() / note.height()) : size;
    auto &points = m.Touches43[size_t(t)].ErasePtsList43;
    const double now = m.PlaybackHost().MediaPosition();
    bool undrawn = false;
    for (int i = std::max(0, m.ErasePtsCursor43[size_t(t)]); i < int(points.size()); ++i) {
        TErasePoints &P = points[size_t(i)];
        if (P.EventID != ED.EventID || P.Drawed)
            continue;
        undrawn = true;
        if (!Due(P.MediaPos, now))
            break;
        P.Drawed = true;
        m.ErasePtsCursor43[size_t(t)] = i;
        const QPoint page = Scaled(note.size(), P.oP, ED);
        const QPoint shown = ShownInView(page);
        // The down point only sets the starting positions. Its square is erased with the next
        // point, since the walk includes both ends.
        if (P.MouseAction == mobDown) {
            L.LastErasePage = page;
            L.LastEraseView = shown;
            return false;
        }
        QImage *screen = m.PlaybackHost().NoteScreen();
        // Saved now because EraseSegment43 moves LastEraseView to the new point, and the changed
        // area must cover the whole segment.
        const QPoint from = L.LastEraseView;
        // Erasing copies the background back: BaseBmp into the page, CopyBmp into the view and the
        // screen. Whatever those two hold, such as pictures placed by DrawShape43, survives the
        // eraser.
        EraseSegment43(L.LastErasePage, page, size, size, &BaseBmp, &note, nullptr, nullptr);
        EraseSegment43(L.LastEraseView, shown, vw, vh, &CopyBmp, &view, screen, nullptr);
        if (screen)
            m.PlaybackHost().ScreenChanged(QRect(from, shown).normalized().adjusted(-vw, -vh, vw, vh));
        return P.MouseAction == mobUp;
    }
    // With every point drawn and no up point found, the event counts as complete.
    return !undrawn;
}

void BlitStrokeRect43(TModule43 &m, int touch)
{
    if (touch < 0 || touch >= ReplayedTouches43 || NoteBmp.isNull() || ViewBmp.isNull())
        return;
    QImage *screen = m.PlaybackHost().NoteScreen();
    const QRect box = Live[size_t(touch)].ViewBox;
    if (!screen || box.isNull())
        return;
    const float z = ZoomFactor > 0 ? ZoomFactor : 1;
    const QRect grown = box.adjusted(-kBlitMargin, -kBlitMargin, kBlitMargin, kBlitMargin);
    const QRect r(QPoint(scrivo::RoundHalfEven(grown.left() / z * z), scrivo::RoundHalfEven(grown.top() / z * z)),
                  QPoint(scrivo::RoundHalfEven(grown.right() / z * z), scrivo::RoundHalfEven(grown.bottom() / z * z)));
    // Pixels are copied at equal coordinates, so the screen image must share ViewBmp's origin and
    // format.
    CopySquare(ViewBmp, *screen, r);
    m.PlaybackHost().ScreenChanged(r);
}

void DrawEvent43(TModule43 &m, const TEventMaster &EM)
{
    const int t = EM.TouchIndex;
    if (t < 0 || t >= ReplayedTouches43)
        return;
    const TEventDetail *ED = FindDetailFromCursor43(m, EM);
    // An event without a detail is stepped over, otherwise the touch would stay on it and never
    // reach its later events.
    if (!ED) {
        ++m.PlayIndex43[size_t(t)];
        return;
    }
    if (EM.Kind == ekFree || EM.Kind == ekBrush) {
        if (DrawStrokeStep43(m, EM, *ED))
            ++m.PlayIndex43[size_t(t)];
    } else if (EM.Kind == ekFreeEraser) {
        if (DrawEraserStep43(m, EM, *ED))
            ++m.PlayIndex43[size_t(t)];
    } else if (EM.Kind == ekImage || (EM.Kind >= ekLine && EM.Kind <= ekEArrow)) {
        // Shapes have no points to wait for, so the event is complete after this one call.
        ++m.PlayIndex43[size_t(t)];
        DrawShape43(m, EM.Kind, *ED, EM);
    } else {
        ++m.PlayIndex43[size_t(t)];
    }
}

void DrawShape43(TModule43 &m, TEventKind kind, const TEventDetail &ED, const TEventMaster &EM)
{
    QImage &note = NoteBmp;
    QImage &view = ViewBmp;
    const QRectF page = Scaled(note.size(), ED.OriginRF, ED);
    // A missing page size falls back to the bitmap's own, and at least 1, so the divisions below
    // are defined. With a view 800 wide and a page 1600 wide, X 400 lands 200 right of the view's
    // left edge.
    const double nw = ED.NoteWidth > 0 ? ED.NoteWidth : std::max(1, note.width());
    const double nh = ED.NoteHeight > 0 ? ED.NoteHeight : std::max(1, note.height());
    const double vw = ViewRect.Right - ViewRect.Left, vh = ViewRect.Bottom - ViewRect.Top;
    const QRectF shown(ViewRect.Left + vw * ED.OriginRF.X / nw, ViewRect.Top + vh * ED.OriginRF.Y / nh,
                       vw * ED.OriginRF.Width / nw, vh * ED.OriginRF.Height / nh);
    const QPoint s = Scaled(note.size(), ED.osP, ED), e = Scaled(note.size(), ED.oeP, ED);
    const QPoint vs = ShownInView(s), ve = ShownInView(e);
    const bool line = kind == ekLine || kind == ekBArrow || kind == ekEArrow;
    m.PlaybackHost().AutoScroll(line ? vs.y() : int(ClampCoord(shown.top())));
    const QImage picture = kind == ekImage ? LoadStrDataPicture43(m, EM.StrData) : QImage();
    const QPen pen = ShapePen(DetailColor(ED), SafeWidth(ED.PenWidth));
    QPainter p;
    if (Begin(p, note)) {
        PaintShape(p, kind, page, s, e, pen, picture);
        // The painter must be ended here because the same object is opened on the view next.
        p.end();
    }
    QPen viewPen = pen;
    viewPen.setWidthF(SafeWidth(ED.PenWidth) * ViewScale());
    if (Begin(p, view)) {
        PaintShape(p, kind, shown, vs, ve, viewPen, picture);
        p.end();
    }
    // The eraser's backgrounds are taken again after both bitmaps are painted, so erasing from now
    // on restores the picture instead of removing it.
    if (kind == ekImage) {
        BaseBmp = note.copy();
        CopyBmp = view.copy();
    }
    const int t = std::clamp<int>(EM.TouchIndex, 0, ReplayedTouches43 - 1);
    TLive43 &L = Live[size_t(t)];
    // The box is replaced, not grown, so the blit covers this shape alone. A line may run in
    // either direction, hence normalized.
    L.ViewBox = line ? QRect(vs, ve).normalized()
                     : QRect(ShownInView(page.topLeft().toPoint()), ShownInView(page.bottomRight().toPoint()));
    BlitStrokeRect43(m, t);
}

}  // namespace player
