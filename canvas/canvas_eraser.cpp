// The free eraser: a square that follows the mouse rubs ink out. The stroke
// is recorded with its track, and every object whose ink a square of the
// track covers is tied to the stroke by a detail sub; the board then shows
// that area as a redraw from the model does, so that what is rubbed out
// live is what every later redraw, save and replay shows.
#include <QPainter>
#include <QScopeGuard>
#include <cmath>
#include <unordered_set>

#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "canvas/hit_index.h"
#include "canvas/page_grid.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/trace.h"

using scrivo::RoundHalfEven;
namespace hit = scrivo::hit;

namespace {

constexpr int MaxEraserSize = 1000;  // board pixels; larger settings are cut to it

uint16_t U16(int v) { return uint16_t(std::clamp(v, 0, 0xFFFF)); }

// How far the ink of a pen PenWidth wide reaches from its line on the board
// (half the width, at the larger of note and board size, and the anti-aliased edge).
double InkReach(const TEventDetail &ED, int W)
{
    const double scale = ED.NoteWidth > 0 ? double(W) / ED.NoteWidth : 1.0;
    return std::max(1.0, double(ED.PenWidth) * std::max(1.0, scale)) / 2 + 2;
}

// The stroke's points, or the line's and its arrow heads' segments, on the board, turned.
std::vector<std::pair<QPointF, QPointF>> InkSegments(const TEventMaster &EM, const TEventDetail &ED,
                                                     const std::vector<int> &points, int W, int H)
{
    const QRectF r = hit::BoardRect(ED, W, H);
    const auto place = [&](TPoint q) {
        return ED.Angle == 0 ? QPointF(q.X, q.Y) : hit::Turn(QPointF(q.X, q.Y), r.center(), ED.Angle);
    };
    const auto scaled = [&](TMyPoint m) {
        return ScalePointToScreen(W, H, TPoint{m.X, m.Y}, ED.NoteWidth, ED.NoteHeight);
    };
    std::vector<std::pair<QPointF, QPointF>> out;
    if (EM.Kind == ekFree || EM.Kind == ekBrush) {
        const auto &list = FreePtsList[size_t(EM.TouchIndex)];
        QPointF prev;
        bool first = true;
        for (int i : points) {
            const TFreePenPoints *p = list.At(i);
            if (!p)
                continue;
            const QPointF q = place(scaled(p->mP));
            out.emplace_back(first ? q : prev, q);
            prev = q;
            first = false;
        }
        return out;
    }
    const TPoint s = scaled(ED.msP), t = scaled(ED.meP);
    out.emplace_back(place(s), place(t));
    for (const bool atEnd : {true, false}) {
        if (!atEnd && EM.Kind != ekBArrow)
            break;
        if (EM.Kind != ekEArrow && EM.Kind != ekBArrow)
            break;
        TPoint p1, p2;
        TfrmCanvas::CalcArrow(s, t, p1, p2, atEnd);
        const TPoint tip = atEnd ? t : s;
        out.emplace_back(place(p1), place(tip));
        out.emplace_back(place(tip), place(p2));
    }
    return out;
}

bool SquareInside(const QRectF &r, float angle, const QRectF &sq, bool ellipse)
{
    const auto in = [&](QPointF p) {
        return ellipse ? hit::InTurnedEllipse(r, angle, p) : hit::InTurnedRect(r, angle, p);
    };
    return in(sq.topLeft()) && in(sq.topRight()) && in(sq.bottomRight()) && in(sq.bottomLeft());
}

// Whether the square covers any ink of a figure as drawn (not a stroke or line).
bool SquareWipesFigure(TEventKind Kind, const TEventDetail &ED, int W, int H, const QRect &square)
{
    const double reach = InkReach(ED, W);
    const QRectF sq(square);
    const QRectF r = hit::BoardRect(ED, W, H);
    switch (Kind) {
    case ekFillRect: return hit::TurnedRectTouchesArea(r.adjusted(-2, -2, 2, 2), ED.Angle, sq);
    case ekFillEllipse: return hit::TurnedEllipseTouchesArea(r.adjusted(-2, -2, 2, 2), ED.Angle, sq);
    case ekRect:
    case ekEllipse: {
        const bool ellipse = Kind == ekEllipse;
        const QRectF outer = r.adjusted(-reach, -reach, reach, reach);
        if (!(ellipse ? hit::TurnedEllipseTouchesArea(outer, ED.Angle, sq)
                      : hit::TurnedRectTouchesArea(outer, ED.Angle, sq)))
            return false;
        const QRectF inner = r.adjusted(reach, reach, -reach, -reach);
        return inner.width() <= 0 || inner.height() <= 0 || !SquareInside(inner, ED.Angle, sq, ellipse);
    }
    default: return false;  // images keep their pixels
    }
}

bool IsLineKind(TEventKind k) { return k == ekFree || k == ekBrush || k == ekLine || k == ekBArrow || k == ekEArrow; }

// Whether one of the squares (within walk, their union) covers any ink of the
// object as drawn: for strokes and lines, a segment widened by half the pen.
bool InkWiped(const TEventMaster &EM, const TEventDetail &ED, const std::vector<int> &points, int W, int H,
              const std::vector<QRect> &Squares, const QRect &walk)
{
    if (!IsLineKind(EM.Kind)) {
        for (const QRect &s : Squares)
            if (SquareWipesFigure(EM.Kind, ED, W, H, s))
                return true;
        return false;
    }
    const double reach = InkReach(ED, W);
    const QRectF all = QRectF(walk).adjusted(-reach, -reach, reach, reach);
    std::vector<std::pair<QPointF, QPointF>> near;
    for (const auto &[a, b] : InkSegments(EM, ED, points, W, H))
        if (hit::SegmentTouchesArea(a, b, all))
            near.emplace_back(a, b);
    for (const QRect &s : Squares) {
        const QRectF grown = QRectF(s).adjusted(-reach, -reach, reach, reach);
        for (const auto &[a, b] : near)
            if (hit::SegmentTouchesArea(a, b, grown))
                return true;
    }
    return false;
}

}  // namespace

void TfrmCanvas::CollectObjectsUnderEraser(const std::vector<QRect> &Squares, std::vector<TEventMaster *> &List,
                                           const std::unordered_set<uint16_t> *Tied)
{
    if (Squares.empty())
        return;
    const int note = FCurrNote - 1;
    if (note < 0 || note >= NoteList.size() || !NoteList[note].endsWith(QLatin1String(".bmp")))
        return;
    QRect walk;
    for (const QRect &s : Squares)
        walk |= s;
    const int W = MemBMP.width(), H = MemBMP.height();
    TPageGrid &grid = PageGrid();
    std::vector<int> hits;
    grid.Query(walk, hits);
    const QRectF area(walk);
    for (const int i : hits) {
        const TPageGrid::TEntry &e = grid.Entries()[size_t(i)];
        const TEventDetail *ED = e.ED;
        if (!ED || ED->Deleted || e.EM->Kind == ekImage || (Tied && Tied->count(ED->EventID)))
            continue;
        // The reach of the object's ink.
        if (!hit::TurnedBounds(hit::BoardRect(*ED, W, H), ED->Angle, InkReach(*ED, W) + 2).intersects(area))
            continue;
        if (std::find(List.begin(), List.end(), e.EM) != List.end())
            continue;
        static const std::vector<int> none;
        const bool stroke = e.EM->Kind == ekFree || e.EM->Kind == ekBrush;
        if (InkWiped(*e.EM, *ED, stroke ? Cache().Points(e.EM->TouchIndex, e.EM->EventID) : none, W, H, Squares, walk))
            List.push_back(e.EM);
    }
}

int TfrmCanvas::EraserSquareSize() { return std::clamp(EraserSizeInUse, 1, MaxEraserSize); }

void TfrmCanvas::FreeEraserDown(int X, int Y, TEventKind Kind, int Slot)
{
    const size_t s = size_t(std::clamp(Slot, 0, SlotCount - 1));
    DownPoints[s] = LastPoints[s] = {X, Y};
    TakeStrokeTool(int(s), Kind);
    LastErasePoint = eraserLast_ = {X, Y};
    eraserTied_.clear();
    const int note = FCurrNote - 1;
    const std::string page = note >= 0 && note < NoteList.size() ? scrivo::cp::ToAnsi(NoteList[note]) : std::string();
    eraserMaster_ = NewEventMaster(int(s), Kind, MediaPos, page, FBGScale, 0, 0);
    if (!eraserMaster_) {
        scrivo::Trace("eraser", QStringLiteral("slot %1 is full: the eraser stroke is not recorded").arg(s));
        return;
    }
    auto ed = std::make_unique<TEventDetail>();
    ed->EventID = eraserMaster_->EventID;
    ed->PenWidth = int16_t(EraserSquareSize());
    ed->NoteWidth = U16(MemBMP.width());
    ed->NoteHeight = U16(MemBMP.height());
    EDList[s].Add(std::move(ed));
    AddErasePoint(mobDown, X, Y);
}

void TfrmCanvas::AddErasePoint(TMouseBtn Action, int X, int Y)
{
    auto p = std::make_unique<TErasePoints>();
    p->EventID = eraserMaster_->EventID;
    p->MouseAction = Action;
    p->MediaPos = float(MediaPos);
    p->oP = {X, Y};
    ErasePtsList[eraserMaster_->TouchIndex].Add(std::move(p));
}

void TfrmCanvas::FreeEraserMove(int X, int Y, TEventKind, int Slot)
{
    const size_t s = size_t(std::clamp(Slot, 0, SlotCount - 1));
    LastPoints[s] = {X, Y};
    if (!eraserMaster_)
        return;
    const int size = std::clamp(strokeTools_[s].EraserSize, 1, MaxEraserSize);  // as the stroke began
    std::vector<QRect> squares;
    std::vector<TPoint> corners;
    LastErasePoint = eraserLast_;
    EraseAlongLine(X, Y, size, size, &squares, false, corners);
    eraserLast_ = {X, Y};
    AddErasePoint(mobMove, X, Y);
    std::vector<TEventMaster *> touched;
    CollectObjectsUnderEraser(squares, touched, &eraserTied_);
    for (const TEventMaster *EM : touched) {
        const TEventDetail *ED = Cache().Detail(EM->TouchIndex, EM->EventID);
        if (!ED || !eraserTied_.insert(ED->EventID).second)
            continue;
        auto sub = std::make_unique<TEventDetailSub>();
        sub->EventID = ED->EventID;
        sub->EraseID = eraserMaster_->EventID;
        sub->BoundRF = ED->BoundRF;
        sub->Angle = ED->Angle;
        sub->Size = U16(size);
        EDSubList[eraserMaster_->TouchIndex].Add(std::move(sub));
    }
    QRect walk;
    for (const QRect &q : squares)
        walk |= q;
    // Only ties were added since the search: the grid it synced still holds.
    gridHeld_ = true;
    const auto release = qScopeGuard([this] { gridHeld_ = false; });
    RedrawArea(walk);
}

void TfrmCanvas::FreeEraserUp(int X, int Y, TEventKind, int Slot)
{
    const size_t s = size_t(std::clamp(Slot, 0, SlotCount - 1));
    if (eraserMaster_)
        AddErasePoint(mobUp, X, Y);
    LastPoints[s] = {X, Y};
    eraserMaster_ = nullptr;
    eraserTied_.clear();
}
