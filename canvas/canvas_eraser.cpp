// The free eraser: a square that follows the mouse rubs ink out. The stroke
// is recorded with its track, and every object whose ink a square of the
// track covers is tied to the stroke by a detail sub; the board then shows
// that area as a redraw from the model does, so that what is rubbed out
// live is what every later redraw, save and replay shows.
#include <QPainter>
#include <cmath>
#include <unordered_set>

#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "canvas/hit_index.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/trace.h"

using scrivo::RoundHalfEven;
namespace hit = scrivo::hit;

namespace {

constexpr int MaxEraserSize = 1000;  // board pixels; larger settings are cut to it

THitIndex &EraserIndex()
{
    static THitIndex index;
    return index;
}

uint16_t U16(int v) { return uint16_t(std::clamp(v, 0, 0xFFFF)); }

// How far the ink of a pen PenWidth wide reaches from its line on the board
// (half the width, at the larger of note and board size, and the anti-aliased edge).
double InkReach(const TEventDetail &ED, int W)
{
    const double scale = ED.NoteWidth > 0 ? double(W) / ED.NoteWidth : 1.0;
    return std::max(1.0, double(ED.PenWidth) * std::max(1.0, scale)) / 2 + 2;
}

// The stroke's points, or the line's and its arrow heads' segments, on the board, turned.
std::vector<std::pair<QPointF, QPointF>> InkSegments(const THitEntry &e, const TEventDetail &ED, int W, int H)
{
    const QRectF r = hit::BoardRect(ED, W, H);
    const auto place = [&](TPoint q) {
        return ED.Angle == 0 ? QPointF(q.X, q.Y) : hit::Turn(QPointF(q.X, q.Y), r.center(), ED.Angle);
    };
    const auto scaled = [&](TMyPoint m) {
        return ScalePointToScreen(W, H, TPoint{m.X, m.Y}, ED.NoteWidth, ED.NoteHeight);
    };
    std::vector<std::pair<QPointF, QPointF>> out;
    if (e.EM->Kind == ekFree || e.EM->Kind == ekBrush) {
        const auto &list = FreePtsList[size_t(e.Slot)];
        QPointF prev;
        bool first = true;
        for (int i : e.Points) {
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
        if (!atEnd && e.EM->Kind != ekBArrow)
            break;
        if (e.EM->Kind != ekEArrow && e.EM->Kind != ekBArrow)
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

// Whether the square covers any ink of the object as drawn.
bool SquareWipes(const THitEntry &e, const TEventDetail &ED, int W, int H, const QRect &square)
{
    const double reach = InkReach(ED, W);
    const QRectF sq(square);
    const QRectF r = hit::BoardRect(ED, W, H);
    switch (e.EM->Kind) {
    case ekFillRect: return hit::TurnedRectTouchesArea(r.adjusted(-2, -2, 2, 2), ED.Angle, sq);
    case ekFillEllipse: return hit::TurnedEllipseTouchesArea(r.adjusted(-2, -2, 2, 2), ED.Angle, sq);
    case ekRect:
    case ekEllipse: {
        const bool ellipse = e.EM->Kind == ekEllipse;
        const QRectF outer = r.adjusted(-reach, -reach, reach, reach);
        if (!(ellipse ? hit::TurnedEllipseTouchesArea(outer, ED.Angle, sq)
                      : hit::TurnedRectTouchesArea(outer, ED.Angle, sq)))
            return false;
        const QRectF inner = r.adjusted(reach, reach, -reach, -reach);
        return inner.width() <= 0 || inner.height() <= 0 || !SquareInside(inner, ED.Angle, sq, ellipse);
    }
    case ekFree:
    case ekBrush:
    case ekLine:
    case ekBArrow:
    case ekEArrow: {
        const QRectF grown = sq.adjusted(-reach, -reach, reach, reach);
        for (const auto &[a, b] : InkSegments(e, ED, W, H))
            if (hit::SegmentTouchesArea(a, b, grown))
                return true;
        return false;
    }
    default: return false;  // images keep their pixels
    }
}

}  // namespace

void TfrmCanvas::CollectObjectsUnderEraser(const std::vector<QRect> &Squares, std::vector<TEventMaster *> &List)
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
    const std::vector<THitEntry> &entries = EraserIndex().Page(scrivo::cp::ToAnsi(NoteList[note].chopped(4)));
    // The reach of each object's ink, kept for the moves of one stroke while the page stays as it is.
    if (eraserReach_.size() != entries.size() || eraserReachSize_ != MemBMP.size()) {
        eraserReach_.clear();
        for (const THitEntry &e : entries)
            eraserReach_.push_back(
                e.ED ? hit::TurnedBounds(hit::BoardRect(*e.ED, W, H), e.ED->Angle, InkReach(*e.ED, W) + 2) : QRectF());
        eraserReachSize_ = MemBMP.size();
    }
    const QRectF area(walk);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!eraserReach_[i].intersects(area))
            continue;
        const THitEntry &e = entries[i];
        const TEventDetail *ED = e.ED;
        if (!ED || ED->Deleted || !IsOnPage(*e.EM, note) || e.EM->Kind == ekImage)
            continue;
        if (std::find(List.begin(), List.end(), e.EM) != List.end())
            continue;
        for (const QRect &s : Squares)
            if (SquareWipes(e, *ED, W, H, s)) {
                List.push_back(e.EM);
                break;
            }
    }
}

int TfrmCanvas::EraserSquareSize() { return std::clamp(EraserSizeInUse, 1, MaxEraserSize); }

void TfrmCanvas::FreeEraserDown(int X, int Y, TEventKind Kind, int Slot)
{
    const size_t s = size_t(std::clamp(Slot, 0, SlotCount - 1));
    DownPoints[s] = LastPoints[s] = {X, Y};
    LastErasePoint = eraserLast_ = {X, Y};
    eraserTied_.clear();
    eraserReach_.clear();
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
    const int size = EraserSquareSize();
    std::vector<QRect> squares;
    std::vector<TPoint> corners;
    LastErasePoint = eraserLast_;
    EraseAlongLine(X, Y, size, size, &squares, false, corners);
    eraserLast_ = {X, Y};
    AddErasePoint(mobMove, X, Y);
    std::vector<TEventMaster *> touched;
    CollectObjectsUnderEraser(squares, touched);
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
