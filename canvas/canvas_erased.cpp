// The erased areas of an object at redraw: every step of every eraser stroke
// tied to it (and not undone), carried along with the object's moves, resizes
// and rotations since. The subs and tracks come from the erasure index; runs
// of a track whose bounds stay clear of the object are passed over whole.
#include <QRegion>
#include <cmath>

#include "canvas/canvas.h"
#include "canvas/erase_index.h"
#include "platform/rounding.h"

using scrivo::RoundHalfEven;

namespace {

constexpr int MaxEraseSide = 1 << 16;   // erase squares from files are cut to this side
constexpr int MaxErasePoint = 1 << 20;  // farther erase points are left out

// Where the points of one eraser stroke land in the object's work area.
struct TPlacement {
    const TEventDetail &ED;
    double ToNoteX = 1, ToNoteY = 1, ToBmpX = 1, ToBmpY = 1;
    int ShiftX = 0, ShiftY = 0;
    TPoint Centre;
    float Angle = 0;

    double MapX(double a) const { return (a - ED.OriginRF.X) * ED.BoundRF.Width / ED.OriginRF.Width + ED.BoundRF.X; }
    double MapY(double a) const { return (a - ED.OriginRF.Y) * ED.BoundRF.Height / ED.OriginRF.Height + ED.BoundRF.Y; }
    // Both rise with their argument (every factor is positive).
    int X(int v) const { return RoundHalfEven(MapX(v * ToNoteX) * ToBmpX) + ShiftX; }
    int Y(int v) const { return RoundHalfEven(MapY(v * ToNoteY) * ToBmpY) + ShiftY; }
    TPoint At(TMyPoint p) const
    {
        const TPoint at{X(p.X), Y(p.Y)};
        return Angle == 0 ? at : RotatePoint(at, Centre, Angle);
    }
    // A box holding At of every point of the run; empty when it cannot be told.
    QRect Bounds(const TEraseIndex::TRun &r) const
    {
        const QRect box(QPoint(X(r.MinX), Y(r.MinY)), QPoint(X(r.MaxX), Y(r.MaxY)));
        if (Angle == 0)
            return box;
        if (!std::isfinite(Angle))
            return {};
        QRect turned;
        for (const QPoint c : {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}) {
            const TPoint q = RotatePoint({c.x(), c.y()}, Centre, Angle);
            turned |= QRect(q.X, q.Y, 1, 1);
        }
        return turned.adjusted(-1, -1, 1, 1);  // rounding
    }
};

bool Near(const QRect &box)
{
    return std::max({std::abs(box.left()), std::abs(box.top()), std::abs(box.right()), std::abs(box.bottom())})
        <= MaxErasePoint;
}

// Appends the steps of the sub's eraser stroke that meet the work area (local
// to it; out gets them on the bitmap). False when the index does not match
// the lists.
// Collects erase squares, joining each with the one before it where the two
// make one rectangle (a walk along a row or a column).
class TSquares {
public:
    TSquares(std::vector<QRect> &out, QPoint shift) : out_(out), shift_(shift) {}
    TSquares(const TSquares &) = delete;
    TSquares &operator=(const TSquares &) = delete;
    ~TSquares() { Flush(); }
    void Add(const QRect &q)
    {
        const QRect &p = pending_;
        const bool row = p.top() == q.top() && p.height() == q.height() && q.left() <= p.right() + 1
            && q.right() >= p.left() - 1;
        const bool column = p.left() == q.left() && p.width() == q.width() && q.top() <= p.bottom() + 1
            && q.bottom() >= p.top() - 1;
        if (!p.isEmpty() && (row || column)) {
            pending_ |= q;
            return;
        }
        Flush();
        pending_ = q;
    }
    void Flush()
    {
        if (!pending_.isEmpty())
            out_.push_back(pending_.translated(shift_));
        pending_ = {};
    }

private:
    std::vector<QRect> &out_;
    QPoint shift_;
    QRect pending_;
};

using TWalk = void (*)(TPoint, TPoint, int, int, const std::function<void(QRect)> &);

bool WalkTrack(const TEventDetailSub &S, const TPlacement &pl, int ew, int eh, const QRect &work, const QRect &area,
               TWalk walk, std::vector<QRect> &out)
{
    const auto &points = ErasePtsList[0];
    const QRect local = area.translated(-work.topLeft()) & QRect(0, 0, work.width(), work.height());
    if (local.isEmpty())
        return true;
    TSquares squares(out, work.topLeft());
    const TEraseIndex::TTrack &track = ErasureIndex().TrackOf(S.EraseID);
    bool chain = false;
    TPoint last{};
    for (const TEraseIndex::TRun &r : track.Runs) {
        if (!r.Joined)
            chain = false;
        QRect box = pl.Bounds(r);
        if (chain && !box.isEmpty())
            box |= QRect(last.X, last.Y, 1, 1);
        if (!box.isEmpty() && Near(box) && !box.adjusted(-ew, -eh, ew, eh).intersects(local)) {
            const TErasePoints *P = points.At(track.Points[size_t(r.Last)]);
            if (!P || P->EventID != S.EraseID)
                return false;
            last = pl.At(P->oP);
            chain = true;
            continue;
        }
        for (int k = r.First; k <= r.Last; ++k) {
            const TErasePoints *P = points.At(track.Points[size_t(k)]);
            if (!P || P->EventID != S.EraseID)
                return false;
            const TPoint at = pl.At(P->oP);
            if (std::abs(at.X) > MaxErasePoint || std::abs(at.Y) > MaxErasePoint) {
                chain = false;  // a point from a damaged file: no walk to or from it
                continue;
            }
            const QRect reach = QRect(QPoint(std::min(last.X, at.X), std::min(last.Y, at.Y)),
                                      QPoint(std::max(last.X, at.X), std::max(last.Y, at.Y)))
                                    .adjusted(-ew, -eh, ew, eh);
            if (chain && reach.intersects(local))
                walk(last, at, ew, eh, [&](QRect q) {
                    if (q.intersects(local))
                        squares.Add(q);
                });
            last = at;
            chain = true;
        }
    }
    return true;
}

// The erased squares of one eraser stroke over an area, on the bitmap, for
// every object that stayed as it was when erased (unmoved, at the eraser's
// note size, unturned since): those objects place the track alike, so one
// walk serves them all. The squares are joined into a few rectangles.
struct TSharedKey {
    uint16_t EraseID = 0;
    uint64_t Generation = 0;
    size_t Points = 0;
    double ToBmpX = 0, ToBmpY = 0;
    int ShiftX = 0, ShiftY = 0, Width = 0, Height = 0;
    QRect Area;
    bool operator==(const TSharedKey &) const = default;
};

std::vector<std::pair<TSharedKey, std::vector<QRect>>> &SharedWalks()
{
    static std::vector<std::pair<TSharedKey, std::vector<QRect>>> walks;
    return walks;
}

}  // namespace

void TfrmCanvas::ErasedAreas(TEventDetail &ED, const QImage &Bmp, const QRect &work, std::vector<QRect> &out)
{
    ErasedAreasIn(ED, Bmp.size(), work, work, out);
}

void TfrmCanvas::ErasedAreasIn(TEventDetail &ED, QSize bmp, const QRect &work, const QRect &area,
                               std::vector<QRect> &out)
{
    const auto &subs = EDSubList[0];
    if (subs.IsEmpty() || ErasePtsList[0].IsEmpty())
        return;
    for (TMyRect *r : {&ED.OriginRF, &ED.BoundRF}) {
        r->Width = std::max<uint16_t>(r->Width, 1);
        r->Height = std::max<uint16_t>(r->Height, 1);
    }
    TEraseIndex &index = ErasureIndex();
    const size_t kept = out.size();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0) {
            out.resize(kept);
            index.Rebuild();
        }
        bool matched = true;
        for (const int i : std::vector<int>(index.SubsOf(ED.EventID))) {
            const TEventDetailSub *S = subs.At(i);
            if (!S || S->EventID != ED.EventID) {
                matched = false;
                break;
            }
            const TEventDetail *eraser = FindErasedDetail(S);
            if (!eraser || eraser->Deleted)
                continue;
            if (!(matched = ErasedBySub(ED, *S, *eraser, bmp, work, area, out)))
                break;
        }
        if (matched)
            return;
    }
}

bool TfrmCanvas::ErasedBySub(const TEventDetail &ED, const TEventDetailSub &S, const TEventDetail &eraser, QSize bmp,
                             const QRect &work, const QRect &area, std::vector<QRect> &out)
{
    const int W = bmp.width(), H = bmp.height();
    // The track is in board pixels of the moment of erasing (the eraser's
    // NoteWidth x NoteHeight): into this object's note space, then onto Bmp.
    TPlacement pl{.ED = ED,
                  .ToNoteX = eraser.NoteWidth > 0 ? double(ED.NoteWidth) / eraser.NoteWidth : 1.0,
                  .ToNoteY = eraser.NoteHeight > 0 ? double(ED.NoteHeight) / eraser.NoteHeight : 1.0,
                  .ToBmpX = ED.NoteWidth > 0 ? double(W) / ED.NoteWidth : 1.0,
                  .ToBmpY = ED.NoteHeight > 0 ? double(H) / ED.NoteHeight : 1.0,
                  .ShiftX = 0,
                  .ShiftY = 0,
                  .Centre = {work.width() / 2, work.height() / 2},
                  .Angle = ED.Angle - S.Angle};
    const TRectF cur = ScaleRectToScreen(W, H, ED.BoundRF, ED.NoteWidth, ED.NoteHeight);
    const TRectF then = ScaleRectToScreen(W, H, S.BoundRF, ED.NoteWidth, ED.NoteHeight);
    const int ew = std::clamp(RoundHalfEven(S.Size * pl.ToNoteX * pl.ToBmpX * ED.BoundRF.Width / ED.OriginRF.Width), 0,
                              MaxEraseSide);
    const int eh = std::clamp(RoundHalfEven(S.Size * pl.ToNoteY * pl.ToBmpY * ED.BoundRF.Height / ED.OriginRF.Height),
                              0, MaxEraseSide);
    pl.ShiftX = RoundHalfEven(pl.MapX(RoundHalfEven(cur.X)) - pl.MapX(RoundHalfEven(then.X)) - pl.MapX(work.left()));
    pl.ShiftY = RoundHalfEven(pl.MapY(RoundHalfEven(cur.Y)) - pl.MapY(RoundHalfEven(then.Y)) - pl.MapY(work.top()));
    const bool shared = ED.OriginRF == ED.BoundRF && pl.ToNoteX == 1.0 && pl.ToNoteY == 1.0 && pl.Angle == 0
        && std::max(std::abs(work.left()), std::abs(work.top())) < MaxErasePoint / 4;
    if (!shared)
        return WalkTrack(S, pl, ew, eh, work, area, &TfrmCanvas::EraseWalk, out);
    // On the bitmap: the same placement, without the work area's corner.
    const TEraseIndex::TTrack &track = ErasureIndex().TrackOf(S.EraseID);
    TPlacement onBmp = pl;
    onBmp.ShiftX += work.left();
    onBmp.ShiftY += work.top();
    const TSharedKey key{.EraseID = S.EraseID,
                         .Generation = ErasureIndex().Generation(),
                         .Points = track.Points.size(),
                         .ToBmpX = pl.ToBmpX,
                         .ToBmpY = pl.ToBmpY,
                         .ShiftX = onBmp.ShiftX,
                         .ShiftY = onBmp.ShiftY,
                         .Width = ew,
                         .Height = eh,
                         .Area = area};
    auto &walks = SharedWalks();
    for (const auto &[k, rects] : walks)
        if (k == key) {
            out.insert(out.end(), rects.begin(), rects.end());
            return true;
        }
    // The track must stay well inside the far limit, so that no point is left
    // out on the bitmap that the work area would keep, or the other way.
    QRect bounds;
    for (const TEraseIndex::TRun &r : track.Runs)
        bounds |= onBmp.Bounds(r);
    if (!bounds.isEmpty()
        && std::max(
               {std::abs(bounds.left()), std::abs(bounds.top()), std::abs(bounds.right()), std::abs(bounds.bottom())})
            >= MaxErasePoint / 2)
        return WalkTrack(S, pl, ew, eh, work, area, &TfrmCanvas::EraseWalk, out);
    std::vector<QRect> squares;
    if (!WalkTrack(S, onBmp, ew, eh, QRect(0, 0, MaxErasePoint, MaxErasePoint), area, &TfrmCanvas::EraseWalk, squares))
        return false;
    if (squares.size() <= 4096) {
        QRegion joined;
        for (const QRect &q : squares)
            joined += q;
        squares.assign(joined.begin(), joined.end());
    }
    out.insert(out.end(), squares.begin(), squares.end());
    if (walks.size() >= 64)
        walks.erase(walks.begin());
    walks.emplace_back(key, std::move(squares));
    return true;
}
