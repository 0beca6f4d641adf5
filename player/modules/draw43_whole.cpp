// Events drawn at once: the page rebuild and the pictures burnt into notes
// (DrawEventWhole43), and objects in a modification's geometry
// (RenderModified43).
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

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

// Used for every free-pen stroke that moves and whose Transparent is not 255. The stored value
// only selects this way of drawing, so strokes with 200 and with 10 get the same alpha.
constexpr uint8_t kLightAlpha = 127;
constexpr int kModifiedMargin = 20;

// One stroke's points, already in target pixels, with their pointer actions
// and pressures.
struct TStrokePoint {
    QPoint At;
    TMouseBtn Action = mobNone;
    float Press = 0;
};
using TStroke = std::vector<TStrokePoint>;

// Follows the index list of PointsOfEvent43 into FreePtsList43, keeping its order. The caller's
// map decides whether the original or the moved position is taken and how it is scaled. The result
// is empty for an event without points, so callers test for that before using front(). The touch
// index must already be in range.
template <class Map>
TStroke StrokePoints(const TModule43 &m, const TEventDetail &ED, int touch, Map map)
{
    TStroke out;
    const auto &points = m.Touches43[size_t(touch)].FreePtsList43;
    for (const int32_t i : m.PointsOfEvent43(touch, ED.EventID)) {
        const TFreePenPoints &P = points[size_t(i)];
        out.push_back({map(P), P.MouseAction, P.Press});
    }
    return out;
}

// True for an empty stroke as well: all_of then never calls the lambda, so front() is not reached.
bool AllAtOnePlace(const TStroke &s)
{
    return std::all_of(s.begin(), s.end(), [&](const TStrokePoint &p) { return p.At == s.front().At; });
}

// The centre and diameter are in the coordinates before t. drawEllipse takes radii, so a diameter
// of 6 is passed as 3 and 3.
void Disc(QImage &img, QPointF c, double diameter, const QColor &color, const QTransform &t = {})
{
    QPainter p;
    if (!Begin(p, img))
        return;
    p.setTransform(t);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, diameter / 2, diameter / 2);
}

// An opaque pen stroke through the player's renderer: down, moves, up.
void RenderPenStroke(QImage &img, const TStroke &s, const TEventDetail &ED, const QTransform &t,
                     const TStrokeClip &clip)
{
    TSmoothPen pen(PlayerPenPolicy);
    pen.SetCanvas(&img);
    pen.PenColor = ED.PenColor;
    // A width below 1 is raised to 1, which DrawPenStroke also does for its dots and translucent
    // paths.
    pen.PenWidth = std::max(1, SafeWidth(ED.PenWidth));
    pen.PenKind = pkNormalPen;
    pen.Down_Pen(&img, s.front().At.x(), s.front().At.y(), t, clip);
    // The last point is left to Up_Pen. Four points give down at 0, moves at 1 and 2, and up at 3;
    // a single point serves as both down and up.
    for (size_t i = 1; i + 1 < s.size(); ++i)
        pen.Move_Pen(s[i].At.x(), s[i].At.y());
    pen.Up_Pen(s.back().At.x(), s.back().At.y());
}

// A tablet brush stroke: pressure stamps, each size capped at 2.1 pen widths.
void RenderTabletStroke(QImage &img, const TStroke &s, const TEventDetail &ED, const QTransform &t,
                        const TStrokeClip &clip)
{
    TSmoothPen pen(PlayerPenPolicy);
    pen.SetCanvas(&img);
    pen.PenColor = ED.PenColor;
    pen.PenWidth = SafeWidth(ED.PenWidth);
    pen.PenKind = pkBrushPen;
    pen.isTablet = true;
    pen.Down_Pen(&img, s.front().At.x(), s.front().At.y(), t, clip);
    // The loop runs through the last point, unlike the one for the plain pen, because the up point
    // too needs its pressure set before the pen is called.
    for (size_t i = 1; i < s.size(); ++i) {
        // NaN has to be replaced first: it fails both comparisons in std::clamp and would come out
        // unchanged as the line size.
        const double press = std::isnan(s[i].Press) ? 0 : s[i].Press;
        // With a safe width of 10 the cap is 21, so a press of 15 stays 15 and one of 30 becomes
        // 21.
        pen.NewPressLineSize = std::clamp(press, 0.0, SafeWidth(ED.PenWidth) * 2.1);
        if (i + 1 < s.size())
            pen.Move_Pen(s[i].At.x(), s[i].At.y());
        else
            pen.Up_Pen(s[i].At.x(), s[i].At.y());
        // Copied only after the pen call, so that during the call New belongs to this point and
        // Old to the one before it.
        pen.OldPressLineSize = pen.NewPressLineSize;
    }
}

// A brush stroke without a tablet, as the page rebuild draws it: every move
// point smoothed and joined to the previous smoothed point, width = its Press.
void RenderSmoothedBrush(QImage &img, const TStroke &s, const TEventDetail &ED)
{
    QPainter p;
    if (!Begin(p, img))
        return;
    TSpline spline(TSplineForm::Player);
    spline.Down_Pen(s.front().At.x(), s.front().At.y());
    // The first segment starts at the raw first point; later ones start at the smoothed end of the
    // segment before, which keeps the line unbroken.
    QPointF last = s.front().At;
    for (const TStrokePoint &pt : s) {
        // Points with other actions draw nothing here, so the line ends at the last smoothed move
        // point.
        if (pt.Action != mobMove)
            continue;
        float x = 0, y = 0;
        spline.Move_Pen(pt.At.x(), pt.At.y(), x, y);
        p.setPen(ShapePen(DetailColor(ED), std::isnan(pt.Press) ? 0 : pt.Press));
        p.drawLine(last, QPointF(x, y));
        last = {x, y};
    }
}

// Chooses between three ways of drawing: a disc when the stroke never leaves its first point, the
// smoothing renderer when it is opaque, and one single path at a fixed alpha otherwise. The clip
// is used by the last two.
void DrawPenStroke(QImage &img, const TStroke &s, const TEventDetail &ED, const QTransform &t = {},
                   const TStrokeClip &clip = {})
{
    if (s.empty())
        return;
    const double width = std::max(1, SafeWidth(ED.PenWidth));
    if (AllAtOnePlace(s)) {
        Disc(img, s.back().At, width, DetailColor(ED), t);
        return;
    }
    if (ED.Transparent == 255) {
        RenderPenStroke(img, s, ED, t, clip);
        return;
    }
    // DrawStrokePath takes no transform, so the points are turned and shifted here first. The clip
    // is passed on as it is and must already be in target pixels.
    std::vector<TPoint> pts;
    for (const TStrokePoint &p : s) {
        const QPoint m = t.map(p.At);
        pts.push_back({m.x(), m.y()});
    }
    DrawStrokePath(img, pts, ED.PenColor, int(width), kLightAlpha, clip);
}

// Goes through the touch's whole eraser list in stored order and picks the points by EventID. A
// down point only sets where erasing starts, a move point erases a segment, and other actions are
// passed over. The recorded oP is used, whatever geometry DrawEventWhole43 chose for the event.
void DrawWholeEraser(TModule43 &m, QImage &img, const TEventDetail &ED, int touch)
{
    const int size = SafeWidth(ED.PenWidth);
    QPoint last;
    for (const TErasePoints &E : m.Touches43[size_t(touch)].ErasePtsList43) {
        const TErasePoints *P = &E;
        if (P->EventID != ED.EventID)
            continue;
        const QPoint at = Scaled(img.size(), P->oP, ED);
        if (P->MouseAction == mobDown)
            last = at;
        else if (P->MouseAction == mobMove)
            EraseSegment43(last, at, size, size, &BaseBmp, &img, nullptr, nullptr);
    }
}

// A recorded point moved from the detail's OriginRF into the modification's
// BoundRF (a zero-sized origin moves without scaling).
TMyPoint MapIntoBound(const TMyPoint &p, const TMyRect &O, const TMyRect &B)
{
    // With an origin at X 100 of width 50 and a bound at X 200 of width 100, sx is 2 and a point
    // at 110 lands on (110 - 100) * 2 + 200 = 220.
    const double sx = O.Width > 0 ? double(B.Width) / O.Width : 1.0;
    const double sy = O.Height > 0 ? double(B.Height) / O.Height : 1.0;
    return {scrivo::RoundHalfEven(ClampCoord((double(p.X) - O.X) * sx + B.X)),
            scrivo::RoundHalfEven(ClampCoord((double(p.Y) - O.Y) * sy + B.Y))};
}

// The box a modified object may cover: its scaled BoundRF grown by 20 and
// turned by Angle about its centre, kept within (0, 0) .. (10000, 10000) as
// the recorder does.
QRect ModifiedBox(const QRectF &bound, float angle)
{
    const QRectF g = bound.adjusted(-kModifiedMargin, -kModifiedMargin, kModifiedMargin, kModifiedMargin);
    const TPoint c{scrivo::RoundHalfEven(g.center().x()), scrivo::RoundHalfEven(g.center().y())};
    int minX = 10000, minY = 10000, maxX = 0, maxY = 0;
    // A turned rectangle reaches furthest at its corners, so these four points are enough to find
    // its extent.
    for (const QPointF q : {g.topLeft(), g.topRight(), g.bottomRight(), g.bottomLeft()}) {
        const TPoint r = RotatePoint({scrivo::RoundHalfEven(q.x()), scrivo::RoundHalfEven(q.y())}, c, angle);
        minX = std::min(minX, r.X);
        minY = std::min(minY, r.Y);
        maxX = std::max(maxX, r.X);
        maxY = std::max(maxY, r.Y);
    }
    // QRect built from two points includes both of them: from 0 to 10 is 11 pixels wide.
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

// The squares area erasers cut out of the object, in the temporary bitmap.
// An erasure that was taken back on the board left its eraser's detail deleted.
bool EraserUndone(const std::vector<TEventDetail> &details, uint16_t eraseId)
{
    // The first detail with the eraser's number decides.
    for (const TEventDetail &D : details)
        if (D.EventID == eraseId)
            return D.Deleted;
    // An eraser that has no detail in the list counts as still in force, so its squares are cut.
    return false;
}

// Replays each eraser that touched the object in the object's present place: its points go through
// the same MapIntoBound and Scaled steps as the stroke's own, are shifted by origin into the
// temporary bitmap and turned about centre. Overlapping squares may repeat in the result.
std::vector<QRect> ErasedSquares(const TModule43 &m, const TEventDetail &ED, const TModifyEvent &ME, int touch,
                                 QSize target, QPoint origin, QPointF centre)
{
    std::vector<QRect> out;
    const TMyRect &O = ED.OriginRF;
    const double sx = O.Width > 0 ? double(ME.BoundRF.Width) / O.Width : 1.0;
    const double sy = O.Height > 0 ? double(ME.BoundRF.Height) / O.Height : 1.0;
    for (const TEventDetailSub &S : m.Touches43[size_t(touch)].EDSubList43) {
        const TEventDetailSub *sub = &S;
        if (sub->EventID != ED.EventID || EraserUndone(m.Touches43[size_t(touch)].EDList43, sub->EraseID))
            continue;
        // The eraser grows with the object. An object made twice as wide turns a size of 10 into
        // 20 across, and unequal factors make the squares oblong.
        const int w = SafeWidth(sub->Size * sx), h = SafeWidth(sub->Size * sy);
        // Only the difference between the two angles is applied: a modification at 90 with an
        // erasure stored at 30 turns the points by 60.
        const float turn = ME.Angle - sub->Angle;
        const TPoint c{scrivo::RoundHalfEven(centre.x()), scrivo::RoundHalfEven(centre.y())};
        bool started = false;
        QPoint last;
        for (const TErasePoints &E : m.Touches43[size_t(touch)].ErasePtsList43) {
            const TErasePoints *P = &E;
            if (P->EventID != sub->EraseID)
                continue;
            const QPoint page = Scaled(target, MapIntoBound(P->oP, O, ME.BoundRF), ED) - origin;
            const TPoint r = RotatePoint({page.x(), page.y()}, c, std::isnan(turn) ? 0 : turn);
            const QPoint at(r.X, r.Y);
            if (started) {
                // No bitmap is passed, so only the returned positions matter; the path is filled
                // and dropped.
                QPainterPath ignored;
                for (const QPoint q : EraseSegment43(last, at, w, h, nullptr, nullptr, nullptr, &ignored))
                    out.emplace_back(q.x() - w / 2, q.y() - h / 2, w, h);
            }
            last = at;
            started = true;
        }
    }
    return out;
}

// Non-tablet brush in a modification: lines between consecutive points, each
// as wide as the Press of its start; a stroke that ends where it began is a dot.
void DrawBrushLines(QImage &img, const TStroke &s, const TEventDetail &ED, const QTransform &t,
                    const std::vector<QRect> &cut)
{
    if (s.size() >= 2 && s.front().At == s.back().At && AllAtOnePlace(s)) {
        DrawDot43(img, t.map(QPointF(s.back().At)), ED);
        return;
    }
    QPainter p;
    if (!Begin(p, img))
        return;
    QRegion allowed(img.rect());
    for (const QRect &r : cut)
        allowed -= r;
    // Set before the transform, since QPainter reads a clip region in the coordinates in force at
    // that moment. The cut squares are already in turned bitmap pixels and would otherwise be
    // turned twice.
    p.setClipRegion(allowed);
    p.setTransform(t);
    for (size_t i = 1; i < s.size(); ++i) {
        p.setPen(ShapePen(DetailColor(ED), std::isnan(s[i - 1].Press) ? 0 : s[i - 1].Press));
        p.drawLine(s[i - 1].At, s[i].At);
    }
}

// BaseBmp is copied from the given image, but CopyBmp from ViewBmp. DrawWholeEraser hands BaseBmp
// to EraseSegment43, so a picture must be in it before later erasers run.
void RefreshSources(const QImage &img)
{
    BaseBmp = img.copy();
    CopyBmp = ViewBmp.copy();
}

}  // namespace

// Finds the event's detail, picks one geometry for the box, the end points and the stroke points
// alike, then draws by kind. useInitial takes the o fields as first recorded; without it the m
// fields and BoundRF are used.
void DrawEventWhole43(TModule43 &m, QImage &bitmap, const TEventMaster &EM, bool useInitial)
{
    const TEventDetail *found = FindEventDetail43(m.Touches43, EM);
    const int touch = EM.TouchIndex;
    // The helpers below index Touches43 with touch and do not test it again, so a stored value out
    // of range has to stop here.
    if (!found || found->Deleted || touch < 0 || touch >= ReplayedTouches43 || bitmap.isNull())
        return;
    const TEventDetail &ED = *found;
    const QSize size = bitmap.size();
    const QRectF rect = Scaled(size, useInitial ? ED.OriginRF : ED.BoundRF, ED);
    const QPoint s = Scaled(size, useInitial ? ED.osP : ED.msP, ED);
    const QPoint e = Scaled(size, useInitial ? ED.oeP : ED.meP, ED);
    const auto map = [&](const TFreePenPoints &P) { return Scaled(size, useInitial ? P.oP : P.mP, ED); };
    switch (EM.Kind) {
    case ekFree: DrawPenStroke(bitmap, StrokePoints(m, ED, touch, map), ED); break;
    case ekBrush: {
        const TStroke stroke = StrokePoints(m, ED, touch, map);
        // Both brush renderers read front() without a test of their own.
        if (stroke.empty())
            break;
        if (ED.isTablet)
            RenderTabletStroke(bitmap, stroke, ED, {}, {});
        else
            RenderSmoothedBrush(bitmap, stroke, ED);
        break;
    }
    case ekFreeEraser: DrawWholeEraser(m, bitmap, ED, touch); break;
    case ekImage:
    case ekLine:
    case ekRect:
    case ekFillRect:
    case ekEllipse:
    case ekFillEllipse:
    case ekBArrow:
    case ekEArrow: {
        const QImage picture = EM.Kind == ekImage ? LoadStrDataPicture43(m, EM.StrData) : QImage();
        QPainter p;
        if (Begin(p, bitmap)) {
            PaintShape(p, EM.Kind, rect, s, e, ShapePen(DetailColor(ED), SafeWidth(ED.PenWidth)), picture);
            p.end();
        }
        // Done after the painter has ended, so that the copy holds the finished picture.
        if (EM.Kind == ekImage)
            RefreshSources(bitmap);
        break;
    }
    default: break;
    }
}

// Adds to RenderModifiedOnto43 the refresh of the shared bitmaps after a picture. Call the other
// one directly to draw on a bitmap without changing BaseBmp and CopyBmp.
void RenderModified43(TModule43 &m, QImage &bitmap, TEventKind kind, const TEventDetail &ED, const TModifyEvent &ME,
                      const TEventMaster &EM)
{
    RenderModifiedOnto43(m, bitmap, kind, ED, ME, EM);
    if (kind == ekImage && !bitmap.isNull())
        RefreshSources(bitmap);
}

// Works on a copy of the page area the object may cover: the object is drawn there, turned and
// with erased squares left out, and the area is then put back. Where a square is cut the copied
// page pixels stay as they were.
void RenderModifiedOnto43(const TModule43 &m, QImage &bitmap, TEventKind kind, const TEventDetail &ED,
                          const TModifyEvent &ME, const TEventMaster &EM)
{
    const int touch = EM.TouchIndex;
    if (bitmap.isNull() || touch < 0 || touch >= ReplayedTouches43)
        return;
    const float angle = std::isnan(ME.Angle) ? 0 : ME.Angle;
    const QRectF bound = Scaled(bitmap.size(), ME.BoundRF, ED);
    // Cutting the box to the bitmap limits the temporary image to page size, and an object wholly
    // outside ends the work here.
    const QRect box = ModifiedBox(bound, angle).intersected(bitmap.rect());
    if (box.isEmpty())
        return;
    QImage temp = bitmap.copy(box);
    const QPointF centre = bound.center() - QPointF(box.topLeft());
    const std::vector<QRect> cut = ErasedSquares(m, ED, ME, touch, bitmap.size(), box.topLeft(),
                                                 QPointF(temp.width(), temp.height()) / 2);
    QTransform turn;
    // Qt applies the last call first: the centre moves to the origin, the turn is made, and the
    // centre moves back.
    turn.translate(centre.x(), centre.y()).rotate(angle).translate(-centre.x(), -centre.y());
    // In a QTransform product the left factor acts first. With a box starting at 80, page x 100
    // becomes 20 and is then turned about centre, which is also counted from the box corner.
    const QTransform t = QTransform::fromTranslate(-box.left(), -box.top()) * turn;
    const TStrokeClip clip{.Rect = {}, .Excluded = cut};
    // Starts from the recorded oP and not mP, because MapIntoBound measures from OriginRF.
    const auto map = [&](const TFreePenPoints &P) {
        return Scaled(bitmap.size(), MapIntoBound(P.oP, ED.OriginRF, ME.BoundRF), ED);
    };
    if (kind == ekFree) {
        DrawPenStroke(temp, StrokePoints(m, ED, touch, map), ED, t, clip);
    } else if (kind == ekBrush) {
        const TStroke stroke = StrokePoints(m, ED, touch, map);
        if (!stroke.empty() && ED.isTablet)
            RenderTabletStroke(temp, stroke, ED, t, clip);
        else if (!stroke.empty())
            DrawBrushLines(temp, stroke, ED, t, cut);
    } else {
        QPainter p;
        if (Begin(p, temp)) {
            QRegion allowed(temp.rect());
            for (const QRect &r : cut)
                allowed -= r;
            // As in DrawBrushLines, the clip comes before the transform because the squares are in
            // bitmap pixels. The shape's own coordinates are page pixels and need t.
            p.setClipRegion(allowed);
            p.setTransform(t);
            const QImage picture = kind == ekImage ? LoadStrDataPicture43(m, ME.StrData) : QImage();
            PaintShape(p, kind, bound, Scaled(bitmap.size(), ME.msP, ED), Scaled(bitmap.size(), ME.meP, ED),
                       ShapePen(DetailColor(ED), SafeWidth(ED.PenWidth)), picture);
        }
    }
    QPainter back;
    if (back.begin(&bitmap)) {
        // Source replaces the pixels instead of blending. The copy already contains the page, so
        // blending would lay translucent pixels over themselves.
        back.setCompositionMode(QPainter::CompositionMode_Source);
        back.drawImage(box.topLeft(), temp);
        back.end();
    }
}

}  // namespace player
