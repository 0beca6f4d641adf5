/*
 * Tests points and areas against turned shapes, and lists the objects of one page for such tests.
 * Point tests turn the point back by the object's angle so that the shape stays axis-aligned; area
 * tests turn the shape's path instead, because there the area is the axis-aligned part.
 * THitIndex::Page keeps its list between calls and builds it again when the page name or a
 * fingerprint of the slot lists differs. Its result refers to that kept list, which a rebuild or
 * Clear empties.
 */
#include "canvas/hit_index.h"

#include <QLineF>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <unordered_map>

namespace scrivo::hit {

namespace {

bool Finite(const QRectF &r, float angle)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height())
        && std::isfinite(angle);
}

QTransform TurnAbout(QPointF c, float angle)
{
    // QTransform products apply from left to right: the centre moves to the origin, the turn
    // follows, and the centre moves back. With y growing downwards, a positive angle turns
    // clockwise.
    return QTransform::fromTranslate(-c.x(), -c.y()) * QTransform().rotate(angle)
        * QTransform::fromTranslate(c.x(), c.y());
}

double SegmentDistance(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    // The foot of the perpendicular as a fraction of the way from a to b, held to 0..1 below so
    // that points beyond an end measure to that end. A segment without length gives 0, the plain
    // distance to a, which NearPolyline uses for a single point.
    double t = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x() - (a.x() + t * dx), p.y() - (a.y() + t * dy));
}

// The right and bottom edges of A are outside it.
QRectF OpenArea(const QRectF &A) { return A.adjusted(0, 0, -1e-6, -1e-6); }

}  // namespace

QRectF BoardRect(const TEventDetail &ED, int W, int H)
{
    const TRectF r = ScaleRectToScreen(W, H, ED.BoundRF, ED.NoteWidth, ED.NoteHeight);
    return {r.X, r.Y, r.Width, r.Height};
}

QRectF TurnedBounds(const QRectF &r, float angle, double margin)
{
    if (!Finite(r, angle))
        return {};
    // A 100 x 20 rectangle turned by 90 degrees gives a 20 x 100 box about the same centre.
    const QRectF b = angle == 0 ? r : TurnAbout(r.center(), angle).mapRect(r);
    return b.adjusted(-margin, -margin, margin, margin);
}

QPointF TurnBack(QPointF p, QPointF c, float angle) { return TurnAbout(c, -angle).map(p); }
QPointF Turn(QPointF p, QPointF c, float angle) { return TurnAbout(c, angle).map(p); }

bool InTurnedRect(const QRectF &r, float angle, QPointF p)
{
    const QPointF q = TurnBack(p, r.center(), angle);
    return q.x() >= r.left() && q.x() <= r.right() && q.y() >= r.top() && q.y() <= r.bottom();
}

bool InTurnedEllipse(const QRectF &r, float angle, QPointF p)
{
    if (r.width() <= 0 || r.height() <= 0)
        return false;
    const QPointF q = TurnBack(p, r.center(), angle) - r.center();
    const double a = r.width() / 2, b = r.height() / 2;
    return (q.x() * q.x()) / (a * a) + (q.y() * q.y()) / (b * b) <= 1.0;
}

bool NearTurnedRectOutline(const QRectF &r, float angle, QPointF p, double halfWidth)
{
    const QPointF q = TurnBack(p, r.center(), angle);
    const QPointF c[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    for (int i = 0; i < 4; ++i)
        if (SegmentDistance(q, c[i], c[(i + 1) % 4]) <= halfWidth)
            return true;
    return false;
}

bool NearTurnedEllipseOutline(const QRectF &r, float angle, QPointF p, double halfWidth)
{
    // The outline is the ring between the ellipse grown and the ellipse shrunk by halfWidth: 100 x
    // 40 with 5 gives 110 x 50 and 90 x 30. When nothing is left of the shrunk one, the whole
    // grown ellipse counts.
    const QRectF outer = r.adjusted(-halfWidth, -halfWidth, halfWidth, halfWidth);
    if (!InTurnedEllipse(outer, angle, p))
        return false;
    const QRectF inner = r.adjusted(halfWidth, halfWidth, -halfWidth, -halfWidth);
    return inner.width() <= 0 || inner.height() <= 0 || !InTurnedEllipse(inner, angle, p);
}

bool NearPolyline(const std::vector<QPointF> &pts, QPointF p, double halfWidth)
{
    if (pts.size() == 1)
        return SegmentDistance(p, pts[0], pts[0]) <= halfWidth;
    for (size_t i = 1; i < pts.size(); ++i)
        if (SegmentDistance(p, pts[i - 1], pts[i]) <= halfWidth)
            return true;
    return false;
}

bool InArea(const QRectF &A, QPointF p)
{
    return p.x() >= A.left() && p.x() < A.right() && p.y() >= A.top() && p.y() < A.bottom();
}

// Liang-Barsky clipping of the segment against A.
bool SegmentTouchesArea(QPointF a, QPointF b, const QRectF &A)
{
    if (InArea(A, a) || InArea(A, b))
        return true;
    const QRectF o = OpenArea(A);
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - o.left(), o.right() - a.x(), a.y() - o.top(), o.bottom() - a.y()};
    // A negative p is an edge the segment enters by and raises t0; a positive p is one it leaves
    // by and lowers t1. From (-5, 5) to (15, 5) against a 10 x 10 area at the origin, t0 becomes
    // 0.25 and t1 about 0.75, so it touches.
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            // The segment runs parallel to this edge: outside it nothing can touch, inside it the
            // edge sets no limit.
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return std::isfinite(t0) && std::isfinite(t1);
}

bool TurnedRectTouchesArea(const QRectF &r, float angle, const QRectF &A)
{
    if (!Finite(r, angle))
        return false;
    QPainterPath path;
    path.addRect(r);
    // The path counts as filled, so an area lying wholly inside the shape touches it too.
    return TurnAbout(r.center(), angle).map(path).intersects(OpenArea(A));
}

bool TurnedEllipseTouchesArea(const QRectF &r, float angle, const QRectF &A)
{
    if (!Finite(r, angle))
        return false;
    QPainterPath path;
    path.addEllipse(r);
    return TurnAbout(r.center(), angle).map(path).intersects(OpenArea(A));
}

}  // namespace scrivo::hit

void THitIndex::Clear()
{
    valid_ = false;
    entries_.clear();
}

const std::vector<THitIndex::TEntry> &THitIndex::Page(const std::string &pageName)
{
    // The fingerprint takes the counts, each slot's first pen point and a hash of the master
    // pointers mixed with their positions, so that two swapped masters show although the counts
    // stay equal. Detail geometry is not part of it, since entries point to the live details.
    std::array<int, SlotCount> masters{}, details{}, points{};
    std::array<const void *, SlotCount> first{};
    uint64_t order = 0;
    for (int s = 0; s < SlotCount; ++s) {
        masters[size_t(s)] = EMList[size_t(s)].Count();
        details[size_t(s)] = EDList[size_t(s)].Count();
        points[size_t(s)] = FreePtsList[size_t(s)].Count();
        first[size_t(s)] = FreePtsList[size_t(s)].At(0);
        uint64_t i = 1;
        for (const TEventMaster *EM : EMList[size_t(s)])  // the paint order, cheaply
            order = order * 1099511628211ULL + (reinterpret_cast<uintptr_t>(EM) ^ i++);
    }
    if (valid_ && page_ == pageName && masters == masters_ && details == details_ && points == points_
        && first == firstPoint_ && order == order_)
        return entries_;
    page_ = pageName;
    masters_ = masters, details_ = details, points_ = points, firstPoint_ = first, order_ = order;
    entries_.clear();
    for (int s = 0; s < SlotCount; ++s) {
        // One pass over the slot's points and details lets each master find its own by EventID
        // without scanning the lists again.
        std::unordered_map<uint16_t, std::vector<int>> pointsOf;
        const auto &pts = FreePtsList[size_t(s)];
        for (int i = 0; i < pts.Count(); ++i)
            pointsOf[pts[i]->EventID].push_back(i);
        std::unordered_map<uint16_t, TEventDetail *> detailOf;
        for (TEventDetail *d : EDList[size_t(s)])
            detailOf.emplace(d->EventID, d);  // the first detail of an EventID
        for (TEventMaster *EM : EMList[size_t(s)]) {
            if (!IsDrawableKind(EM->Kind) || EM->NoteName != pageName)
                continue;
            const auto d = detailOf.find(EM->EventID);
            TEntry e{.EM = EM, .ED = d == detailOf.end() ? nullptr : d->second, .Slot = s, .Points = {}};
            if (EM->TouchIndex != s) {  // only from a damaged file
                // The maps above hold only slot s, so the detail comes from FindEventDetail and
                // the stroke points stay empty.
                entries_.push_back({.EM = EM, .ED = FindEventDetail(EM), .Slot = EM->TouchIndex, .Points = {}});
                continue;
            }
            if (EM->Kind == ekFree || EM->Kind == ekBrush) {
                const auto p = pointsOf.find(EM->EventID);
                if (p != pointsOf.end())
                    e.Points = p->second;
            }
            entries_.push_back(std::move(e));
        }
    }
    valid_ = true;
    return entries_;
}
