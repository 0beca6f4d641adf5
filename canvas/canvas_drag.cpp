// Moving, resizing and rotating the selection: the drag steps that only
// change the outline shown over the board, the commits that change the
// objects' geometry (note coordinates) and record an edit snapshot, the
// move-all tool, and the reset to the shape as drawn.
#include <QPointF>
#include <QRegion>
#include <cmath>

#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "canvas/hit_index.h"
#include "platform/rounding.h"

using scrivo::RoundHalfEven;
namespace hit = scrivo::hit;

namespace {

// Board pixels per note pixel: a 1600 wide board over an 800 wide note gives 2.0. Note distances
// are multiplied by it, board distances divided. A note size of zero or less gives 1.0, so
// coordinates pass unscaled.
double Scale(int board, int note) { return note > 0 ? double(board) / note : 1.0; }

// v + d, kept within 32 bits (coordinates from files may lie near the ends).
int32_t Shift(int32_t v, double d) { return RoundHalfEven(double(v) + d); }

// The midpoint, halved toward zero.
TPoint Half(TPoint a, TPoint b) { return {int((int64_t(a.X) + b.X) / 2), int((int64_t(a.Y) + b.Y) / 2)}; }

// Each row holds a lower limit, an upper limit and the angle to snap to, with both limits
// exclusive. Zero is missing because its range wraps around 360; SnappedPointerAngle handles it
// separately.
constexpr float SnapAngles[][3] = {{85, 95, 90}, {175, 185, 180}, {265, 275, 270}};

}  // namespace

// Angle of the pointer seen from C, clockwise, with zero straight up. The vector runs from pointer
// to centre and board y grows downward: a pointer above C gives atan2 = 90 and so 0, one to the
// right gives 180 and so 90, and one to the left gives 0 - 90, which becomes 270.
float TfrmCanvas::PointerAngle(TPointF C, int X, int Y)
{
    double a = std::atan2(double(C.Y) - Y, double(C.X) - X) * 180.0 / M_PI - 90.0;
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360.0;
    // Adding 360 to a tiny negative value can round to exactly 360.0, which is the same direction
    // as zero.
    return a >= 360.0 ? 0.0f : float(a);
}

// 87 snaps to 90 and 357 to 0, while exactly 85 or 355 stays as it is.
float TfrmCanvas::SnappedPointerAngle(TPointF C, int X, int Y)
{
    const float a = PointerAngle(C, X, Y);
    for (const auto &s : SnapAngles)
        if (a > s[0] && a < s[1])
            return s[2];
    return a > 355 || a < 5 ? 0.0f : a;
}

// True for a single selected stroke of at most two points. The resize steps and FinishResize leave
// such a stroke alone.
bool TfrmCanvas::IsDotStroke()
{
    if (SelEMList.Count() != 1)
        return false;
    const TEventMaster *EM = SelEMList[0]->EM;
    if (EM->Kind != ekFree && EM->Kind != ekBrush)
        return false;
    return Cache().Points(EM->TouchIndex, EM->EventID).size() <= 2;
}

// Stores the outline shown on the board as the objects' outline in note coordinates. Only mRPts
// changes here; bounds, points and angle are left to the callers.
void TfrmCanvas::CommitSelectionOutline()
{
    for (TSelEMInfo *s : SelEMList)
        if (TEventDetail *ED = FindEventDetail(s->EM))
            for (int k = 0; k < 4; ++k)
                ED->mRPts[size_t(k)] = ScreenPointFToNote(
                    {float(s->ModifyRPts[size_t(k)].X), float(s->ModifyRPts[size_t(k)].Y)}, ED->NoteWidth,
                    ED->NoteHeight);
}

// --- move ---

void TfrmCanvas::MoveSelectionOutline(int X, int Y)
{
    // The displacement is measured from the start of the drag, and the objects' geometry stays
    // unchanged until FinishMove. Each step therefore replaces the last one, and rounding errors
    // don't add up.
    const int bx = X - OldPt.X, by = Y - OldPt.Y;
    if (SelEMList.Count() == 1) {
        TSelEMInfo &s = *SelEMList[0];
        const TEventDetail *ED = FindEventDetail(s.EM);
        if (!ED)
            return;
        // The displacement is rounded to whole note pixels, as in FinishMove, so the outline shows
        // where the object will land: 7 board pixels at scale 2 are 3.5, rounded to 4 note pixels.
        const int W = MemBMP.width(), H = MemBMP.height();
        const double dx = RoundHalfEven(bx / Scale(W, ED->NoteWidth)),
                     dy = RoundHalfEven(by / Scale(H, ED->NoteHeight));
        const TMyRect &b = ED->BoundRF;
        const TRectF g = ScaleRectToScreen(W, H, b, ED->NoteWidth, ED->NoteHeight);
        // The 5 pixel margin on each side cancels out, leaving the centre of the bounds: X = 100
        // and Width = 40 give (190 + 50) / 2 = 120. It is then moved by the drag in board pixels.
        const TPoint c{Shift(RoundHalfEven((2.0 * (g.X - 5) + g.Width + 10) / 2), bx),
                       Shift(RoundHalfEven((2.0 * (g.Y - 5) + g.Height + 10) / 2), by)};
        // BoundRF is the upright rectangle, so its corners are moved first and then turned about
        // the moved centre by the object's angle.
        const double x0 = b.X + dx, y0 = b.Y + dy, x1 = x0 + b.Width, y1 = y0 + b.Height;
        const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int k = 0; k < 4; ++k) {
            const TPoint q{RoundHalfEven(corners[k][0] * Scale(W, ED->NoteWidth)),
                           RoundHalfEven(corners[k][1] * Scale(H, ED->NoteHeight))};
            s.ModifyRPts[size_t(k)] = RotatePoint(q, c, ED->Angle);
        }
    } else {
        // In a group the stored mRPts are already turned, so each member's outline only needs
        // shifting.
        for (TSelEMInfo *s : SelEMList) {
            const TEventDetail *ED = FindEventDetail(s->EM);
            if (!ED)
                continue;
            const double dx = RoundHalfEven(bx / Scale(MemBMP.width(), ED->NoteWidth));
            const double dy = RoundHalfEven(by / Scale(MemBMP.height(), ED->NoteHeight));
            for (int k = 0; k < 4; ++k)
                s->ModifyRPts[size_t(k)] = NotePointToScreen(
                    {RoundHalfEven(ED->mRPts[size_t(k)].X + dx), RoundHalfEven(ED->mRPts[size_t(k)].Y + dy)},
                    ED->NoteWidth, ED->NoteHeight);
        }
        // The group's frame is shifted from tmpSelsObjPts, the frame as of the last finished move
        // or rotation.
        for (int k = 0; k < 4; ++k)
            mSelsObjPts[size_t(k)] = {Shift(tmpSelsObjPts[size_t(k)].X, bx), Shift(tmpSelsObjPts[size_t(k)].Y, by)};
    }
    DrawSelectionOutline();
}

// Moves the object's current geometry by (dx, dy) note pixels.
void TfrmCanvas::MoveEntry(TSelEMInfo &S, TEventDetail &ED, double dx, double dy)
{
    // Only the current geometry moves. The originals (OriginRF, oP, osP, oeP) stay, since
    // mnuResetClick restores from them.
    ED.BoundRF.X = Shift(ED.BoundRF.X, dx);
    ED.BoundRF.Y = Shift(ED.BoundRF.Y, dy);
    const TEventMaster &EM = *S.EM;
    // Strokes keep their points in a list per touch, and lines keep two ends in the detail. For
    // other kinds, moving the bounds is all there is.
    if (EM.Kind == ekFree || EM.Kind == ekBrush) {
        const auto &list = FreePtsList[size_t(EM.TouchIndex)];
        for (int i : Cache().Points(EM.TouchIndex, EM.EventID)) {
            TMyPoint &m = list[i]->mP;
            m = {Shift(m.X, dx), Shift(m.Y, dy)};
        }
    } else if (EM.Kind == ekLine || EM.Kind == ekBArrow || EM.Kind == ekEArrow) {
        for (TMyPoint *m : {&ED.msP, &ED.meP})
            *m = {Shift(m->X, dx), Shift(m->Y, dy)};
    }
}

// Commits the outline left by the last MoveSelectionOutline, then moves the geometry by the
// displacement to (X, Y). Both must refer to the same pointer position, or the outline and the
// bounds would disagree. The snapshot comes last, once the geometry is final.
void TfrmCanvas::FinishMove(int X, int Y)
{
    CommitSelectionOutline();
    const int W = MemBMP.width(), H = MemBMP.height();
    const int bx = X - OldPt.X, by = Y - OldPt.Y;
    if (SelEMList.Count() > 1) {
        for (TSelEMInfo *s : SelEMList) {
            const TEventDetail *ED = FindEventDetail(s->EM);
            if (!ED)
                continue;
            // The outline is read back from note coordinates, so the board shows what was stored.
            for (int k = 0; k < 4; ++k) {
                const TPointF q = NotePointFToScreen(ED->mRPts[size_t(k)], ED->NoteWidth, ED->NoteHeight);
                s->ModifyRPts[size_t(k)] = {RoundHalfEven(q.X), RoundHalfEven(q.Y)};
            }
            // OldRF is the place from which RotateGroupMember turns a member, so it has to follow
            // the move. It is kept in note coordinates and takes the unrounded displacement.
            s->OldRF.X += float(bx / Scale(W, ED->NoteWidth));
            s->OldRF.Y += float(by / Scale(H, ED->NoteHeight));
        }
        // The unturned frame is recovered by turning the moved one back about its centre: with
        // RotateAngle 30 it turns by 330. RotateSelectionOutline applies its angle to this frame.
        const TPoint c = Half(mSelsObjPts[0], mSelsObjPts[2]);
        for (int k = 0; k < 4; ++k)
            oSelsObjPts[size_t(k)] = RotatePoint(mSelsObjPts[size_t(k)], c, 360 - RotateAngle);
        // The next move starts from this frame.
        tmpSelsObjPts = mSelsObjPts;
    }
    for (TSelEMInfo *s : SelEMList)
        if (TEventDetail *ED = FindEventDetail(s->EM))  // one rounding of the displacement for every coordinate
            MoveEntry(*s, *ED, RoundHalfEven(bx / Scale(W, ED->NoteWidth)),
                      RoundHalfEven(by / Scale(H, ED->NoteHeight)));
    RecordEditSnapshot(ekDel);
}

// --- move-all ---

void TfrmCanvas::MoveAllStep(int X, int Y, bool Final)
{
    // Unlike MoveSelectionOutline, this changes the objects themselves on every step, not just an
    // outline.
    const int W = MemBMP.width(), H = MemBMP.height();
    for (TSelEMInfo *s : SelEMList) {
        const TEventMaster &EM = *s->EM;
        TEventDetail *ED = Cache().Detail(EM.TouchIndex, EM.EventID);
        if (!ED)
            continue;
        TMyRect &b = ED->BoundRF;
        ED->mRPts = {TPointF{float(b.X), float(b.Y)}, TPointF{float(double(b.X) + b.Width), float(b.Y)},
                     TPointF{float(double(b.X) + b.Width), float(double(b.Y) + b.Height)},
                     TPointF{float(b.X), float(double(b.Y) + b.Height)}};
        // The position is computed from OldRF and the whole drag so far, so steps don't
        // accumulate: OldRF.X = 100 and 30 board pixels at scale 2 give 115.
        b.X = RoundHalfEven(s->OldRF.X + (X - OldPt.X) / Scale(W, ED->NoteWidth));
        b.Y = RoundHalfEven(s->OldRF.Y + (Y - OldPt.Y) / Scale(H, ED->NoteHeight));
        const TMyRect &o = ED->OriginRF;
        // Maps a point from the original bounds to the current ones, which covers an earlier
        // resize as well as this move. With o.X = 10, o.Width = 100, b.X = 60 and b.Width = 200,
        // the point x = 35 lands at 25 * 200 / 100 + 60 = 110.
        const auto place = [&](TMyPoint from) {
            const double x = o.Width ? (double(from.X) - o.X) * b.Width / o.Width + b.X : from.X;
            const double y = o.Height ? (double(from.Y) - o.Y) * b.Height / o.Height + b.Y : from.Y;
            return TMyPoint{RoundHalfEven(x), RoundHalfEven(y)};
        };
        if (EM.Kind == ekFree || EM.Kind == ekBrush) {
            const auto &list = FreePtsList[size_t(EM.TouchIndex)];
            for (int i : Cache().Points(EM.TouchIndex, EM.EventID))
                list[i]->mP = place(list[i]->oP);
        } else if (EM.Kind == ekLine || EM.Kind == ekBArrow || EM.Kind == ekEArrow) {
            ED->msP = place(ED->osP);
            ED->meP = place(ED->oeP);
        }
    }
    // Only the last step records a snapshot, so a whole drag counts as one edit.
    if (Final && !SelEMList.IsEmpty())
        RecordEditSnapshot(ekDel);
    UpdateCanvas(true, true);
}

// --- reset ---

void TfrmCanvas::mnuResetClick()
{
    if (IsAnyTouchDrawing())
        return;
    // Taken before the geometry changes, because the place the objects leave has to be repainted
    // too.
    const QRegion before = SelectionArea();
    for (TSelEMInfo *s : SelEMList) {
        const TEventMaster &EM = *s->EM;
        TEventDetail *ED = FindEventDetail(&EM);
        if (!ED)
            continue;
        // Every piece of current geometry is overwritten by its original, which undoes moves,
        // resizes and rotations together.
        ED->msP = ED->osP;
        ED->meP = ED->oeP;
        ED->BoundRF = ED->OriginRF;
        ED->Angle = 0;
        if (EM.Kind == ekFree || EM.Kind == ekBrush) {
            const auto &list = FreePtsList[size_t(EM.TouchIndex)];
            for (int i : Cache().Points(EM.TouchIndex, EM.EventID))
                list[i]->mP = list[i]->oP;
        }
    }
    // The selection is checked, and its new area taken, before ClearSelObjs drops it.
    const bool any = !SelEMList.IsEmpty();
    const QRegion area = before + SelectionArea();
    RotateAngle = 0;
    ClearSelObjs();
    if (any)
        RecordEditSnapshot(ekDel);  // so that a replay shows the reset too
    RedrawArea(area);
}

// --- resize ---

namespace {

// Per corner tracker: the corner dragged, the neighbour that takes the
// pointer's x, the one that takes its y (outline order tl, tr, br, bl).
struct TCornerRule {
    // Indexes into the outline. For tracker 1, corner 0 is dragged, corner 3 takes its x and
    // corner 1 its y, while the opposite corner 2 stays put.
    int Tracker, Dragged, TakesX, TakesY;
};
constexpr TCornerRule CornerRules[] = {{1, 0, 3, 1}, {3, 1, 2, 0}, {5, 2, 1, 3}, {7, 3, 0, 2}};

const TCornerRule *RuleOf(int tracker)
{
    for (const TCornerRule &r : CornerRules)
        if (r.Tracker == tracker)
            return &r;
    // Other tracker numbers have no rule, and the callers then do nothing.
    return nullptr;
}

// The dragged corner stays strictly on its own side of the opposite ones (object orientation).
bool CornerKeepsSide(int tracker, QPointF p, const std::array<QPointF, 4> &o)
{
    // The comparisons are strict, so the rectangle can neither flip over nor shrink to zero width
    // or height. The points must already be turned back to upright.
    switch (tracker) {
    case 1: return p.x() < o[1].x() && p.y() < o[2].y();
    case 3: return p.x() > o[0].x() && p.y() < o[2].y();
    case 5: return p.x() > o[0].x() && p.y() > o[1].y();
    case 7: return p.x() < o[1].x() && p.y() > o[1].y();
    default: return false;
    }
}

TPoint Rounded(QPointF p) { return {RoundHalfEven(p.x()), RoundHalfEven(p.y())}; }
// The midpoint of the diagonal is the centre of a turned rectangle too.
QPointF Centre(const std::array<QPointF, 4> &o) { return (o[0] + o[2]) / 2; }

}  // namespace

// The resize drag starts from the object's own rectangle (without the
// frame's margin), so an unmoved corner changes nothing.
void TfrmCanvas::BeginResize()
{
    // Has to run before ResizeSelectionOutline and FinishResize, which work on the sizeOutline_
    // and sizeGrip_ set here.
    const TCornerRule *rule = RuleOf(trNum);
    if (SelEMList.Count() != 1 || !rule)
        return;
    TSelEMInfo &s = *SelEMList[0];
    const TEventDetail *ED = FindEventDetail(s.EM);
    if (!ED)
        return;
    const QRectF r = hit::BoardRect(*ED, MemBMP.width(), MemBMP.height());
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    // sizeOutline_ keeps the exact corners for the following steps, while ModifyRPts gets a
    // rounded copy for display. Continuing from the rounded copy would let errors grow with each
    // step.
    for (int k = 0; k < 4; ++k) {
        sizeOutline_[size_t(k)] = hit::Turn(corners[k], r.center(), ED->Angle);
        s.ModifyRPts[size_t(k)] = Rounded(sizeOutline_[size_t(k)]);
    }
    sizeGrip_ = sizeOutline_[size_t(rule->Dragged)];
}

void TfrmCanvas::ResizeSelectionOutline(int X, int Y)
{
    if (IsDotStroke() || SelEMList.Count() != 1)
        return;
    // The drag's displacement is added to the corner's own position, so pressing a few pixels
    // beside the corner does not make it jump to the pointer.
    const QPointF P = sizeGrip_ + QPointF(X - OldPt.X, Y - OldPt.Y);
    switch (trNum) {
    case 1: ResizeFromTopLeft(P); break;
    case 3: ResizeFromTopRight(P); break;
    case 5: ResizeFromBottomRight(P); break;
    case 7: ResizeFromBottomLeft(P); break;
    default: break;
    }
}

void TfrmCanvas::ResizeFromTopLeft(QPointF P) { ResizeCorner(1, P); }
void TfrmCanvas::ResizeFromTopRight(QPointF P) { ResizeCorner(3, P); }
void TfrmCanvas::ResizeFromBottomRight(QPointF P) { ResizeCorner(5, P); }
void TfrmCanvas::ResizeFromBottomLeft(QPointF P) { ResizeCorner(7, P); }

// Turns the outline back to upright, moves the corner there, and turns the result again. Both
// turns use the same centre and angle, so the opposite corner keeps its place on the board even
// though the rectangle's centre shifts.
void TfrmCanvas::ResizeCorner(int Tracker, QPointF P)
{
    TSelEMInfo &s = *SelEMList[0];
    const TEventDetail *ED = FindEventDetail(s.EM);
    const TCornerRule *rule = RuleOf(Tracker);
    if (!ED || !rule)
        return;
    const QPointF c = Centre(sizeOutline_);
    std::array<QPointF, 4> o{};
    for (int k = 0; k < 4; ++k)
        o[size_t(k)] = hit::TurnBack(sizeOutline_[size_t(k)], c, ED->Angle);
    const QPointF p = hit::TurnBack(P, c, ED->Angle);
    // A pointer past an opposite side is ignored, and the last accepted outline stays.
    if (!CornerKeepsSide(Tracker, p, o))
        return;
    // Keeps the shape a rectangle: with corner 0 at (10, 10) and corner 2 at (50, 40), dragging
    // corner 0 to (20, 15) makes corner 3 (20, 40) and corner 1 (50, 15).
    o[size_t(rule->Dragged)] = p;
    o[size_t(rule->TakesX)].setX(p.x());
    o[size_t(rule->TakesY)].setY(p.y());
    for (int k = 0; k < 4; ++k) {
        sizeOutline_[size_t(k)] = hit::Turn(o[size_t(k)], c, ED->Angle);
        s.ModifyRPts[size_t(k)] = Rounded(sizeOutline_[size_t(k)]);
    }
    DrawSelectionOutline();
}

// Rescales the points and line ends from the old to the new rectangle (note
// coordinates); a point whose arithmetic fails stays where it was.
void TfrmCanvas::RescaleEntry(TSelEMInfo &S, TEventDetail &ED, const TMyRect &Old, const TMyRect &New)
{
    // Keeps a point's relative place in the rectangle: v.X = 30 with Old.X = 10, Old.Width = 40,
    // New.X = 20 and New.Width = 80 becomes 20 * 80 / 40 + 20 = 60.
    const auto rescale = [&](TMyPoint &v) {
        if (Old.Width == 0 || Old.Height == 0)
            return;
        v = {RoundHalfEven((double(v.X) - Old.X) * New.Width / Old.Width + New.X),
             RoundHalfEven((double(v.Y) - Old.Y) * New.Height / Old.Height + New.Y)};
    };
    const TEventMaster &EM = *S.EM;
    if (EM.Kind == ekFree || EM.Kind == ekBrush) {
        const auto &list = FreePtsList[size_t(EM.TouchIndex)];
        for (int i : Cache().Points(EM.TouchIndex, EM.EventID))
            rescale(list[i]->mP);
    } else if (EM.Kind == ekLine || EM.Kind == ekBArrow || EM.Kind == ekEArrow) {
        rescale(ED.msP);
        rescale(ED.meP);
    }
}

// The object takes the turned rectangle Outline (board, floats) as its new bounds.
void TfrmCanvas::ApplyResizeOutline(TSelEMInfo &S, TEventDetail &ED, const std::array<QPointF, 4> &Outline)
{
    const double sx = Scale(MemBMP.width(), ED.NoteWidth), sy = Scale(MemBMP.height(), ED.NoteHeight);
    for (int k = 0; k < 4; ++k)
        ED.mRPts[size_t(k)] = {float(Outline[size_t(k)].x() / sx), float(Outline[size_t(k)].y() / sy)};
    // Turning three corners back by the object's angle is enough for the upright rectangle: corner
    // 0 gives the position, corner 1 the right edge and corner 3 the bottom. ED.Angle must already
    // be the angle of Outline.
    const QPointF c = Centre(Outline);
    const QPointF c0 = hit::TurnBack(Outline[0], c, ED.Angle), c1 = hit::TurnBack(Outline[1], c, ED.Angle);
    const QPointF c3 = hit::TurnBack(Outline[3], c, ED.Angle);
    const int x = RoundHalfEven(c0.x() / sx), y = RoundHalfEven(c0.y() / sy);
    // The size is the difference of the rounded edges, so the right edge lands on its own rounded
    // place: edges at 10.4 and 20.6 become 10 and 21, giving a width of 11.
    const TMyRect New{x, y, scrivo::RoundClampTo<uint16_t>(RoundHalfEven(c1.x() / sx) - double(x)),
                      scrivo::RoundClampTo<uint16_t>(RoundHalfEven(c3.y() / sy) - double(y))};
    // The points are rescaled before BoundRF is replaced. Old refers to ED.BoundRF itself, so in
    // the other order both rectangles would be equal and no point would move.
    RescaleEntry(S, ED, ED.BoundRF, New);
    ED.BoundRF = New;
}

void TfrmCanvas::FinishResize()
{
    // A dot was never resized, so it gets no snapshot either.
    if (IsDotStroke())
        return;
    TEventDetail *ED = SelEMList.Count() == 1 ? FindEventDetail(SelEMList[0]->EM) : nullptr;
    // The exact outline is used here, not the rounded ModifyRPts.
    if (ED)
        ApplyResizeOutline(*SelEMList[0], *ED, sizeOutline_);
    RecordEditSnapshot(ekDel);
}

// Commits size, position and angle together from ModifyRPts and PendingAngle, for a single object
// only. It records no edit snapshot itself.
void TfrmCanvas::FinishGestureTransform()
{
    TEventDetail *ED = SelEMList.Count() == 1 ? FindEventDetail(SelEMList[0]->EM) : nullptr;
    if (!ED)
        return;
    CommitSelectionOutline();
    // Set before ApplyResizeOutline, which turns the outline back by this angle.
    ED->Angle = PendingAngle;
    std::array<QPointF, 4> outline{};
    for (int k = 0; k < 4; ++k)
        outline[size_t(k)] = QPointF(SelEMList[0]->ModifyRPts[size_t(k)].X, SelEMList[0]->ModifyRPts[size_t(k)].Y);
    ApplyResizeOutline(*SelEMList[0], *ED, outline);
}

// --- rotate ---

void TfrmCanvas::RotateSelectionOutline(int X, int Y)
{
    if (SelEMList.Count() == 1) {
        TSelEMInfo &s = *SelEMList[0];
        const TEventDetail *ED = FindEventDetail(s.EM);
        if (!ED)
            return;
        // The bounds are upright, so the pointer's angle is applied as the object's whole angle,
        // not added to its present one. ED->Angle stays unchanged until FinishRotate; PendingAngle
        // carries the value there.
        const QRectF r = hit::BoardRect(*ED, MemBMP.width(), MemBMP.height());
        const float a = SnappedPointerAngle({float(r.center().x()), float(r.center().y())}, X, Y);
        PendingAngle = a;
        const TPoint c = Rounded(r.center());
        const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        for (int k = 0; k < 4; ++k)
            s.ModifyRPts[size_t(k)] = RotatePoint(Rounded(corners[k]), c, a);
    } else {
        // The group's frame is likewise turned from its unturned corners on every step, so
        // RotateAngle is the total angle.
        const TPoint c = Half(oSelsObjPts[0], oSelsObjPts[2]);
        RotateAngle = SnappedPointerAngle({float(c.X), float(c.Y)}, X, Y);
        for (int k = 0; k < 4; ++k)
            mSelsObjPts[size_t(k)] = RotatePoint(oSelsObjPts[size_t(k)], c, RotateAngle);
    }
    DrawSelectionOutline();
}

// The angle comes from the release point itself, never from an earlier drag.
void TfrmCanvas::FinishRotate(int X, int Y)
{
    // Updates the outline and PendingAngle or RotateAngle for the release point, which the commits
    // below then use.
    RotateSelectionOutline(X, Y);
    if (SelEMList.Count() == 1) {
        CommitSelectionOutline();
        if (TEventDetail *ED = FindEventDetail(SelEMList[0]->EM))
            ED->Angle = PendingAngle;
        RecordEditSnapshot(ekDel);
        return;
    }
    // The centre keeps halves, where Half would drop them: 10 and 15 give 12.5. The formula relies
    // on the frame being unturned, so that corners 0 and 1 share the same y.
    const TPoint o0 = oSelsObjPts[0], o1 = oSelsObjPts[1], o2 = oSelsObjPts[2];
    const TPointF centre{float(o0.X + (double(o1.X) - o0.X) / 2), float(o0.Y + (double(o2.Y) - o1.Y) / 2)};
    for (TSelEMInfo *s : SelEMList)
        if (TEventDetail *ED = FindEventDetail(s->EM))
            RotateGroupMember(*s, *ED, centre);
    // Both are updated after the loop, because RotateGroupMember needs the previous RotateAngle2
    // for every member.
    tmpSelsObjPts = mSelsObjPts;
    RotateAngle2 = RotateAngle;
    RecordEditSnapshot(ekDel);
}

// A group member turns about the group's centre from its place at selection
// time (OldRF) by RotateAngle, keeping its size.
void TfrmCanvas::RotateGroupMember(TSelEMInfo &S, TEventDetail &ED, TPointF BoardCentre)
{
    // The centre is converted per member, since each object carries its own note size.
    const TPointF cn = ScreenPointFToNote(BoardCentre, ED.NoteWidth, ED.NoteHeight);
    const TPoint c{RoundHalfEven(cn.X), RoundHalfEven(cn.Y)};
    const int x = RoundHalfEven(S.OldRF.X), y = RoundHalfEven(S.OldRF.Y);
    const int x1 = RoundHalfEven(double(S.OldRF.X) + S.OldRF.Width),
              y1 = RoundHalfEven(double(S.OldRF.Y) + S.OldRF.Height);
    std::array<TPoint, 4> P{TPoint{x, y}, TPoint{x1, y}, TPoint{x1, y1}, TPoint{x, y1}};
    // The corners turn about the group's centre, which changes the member's place as well as its
    // direction.
    for (int k = 0; k < 4; ++k) {
        P[size_t(k)] = RotatePoint(P[size_t(k)], c, RotateAngle);
        ED.mRPts[size_t(k)] = {float(P[size_t(k)].X), float(P[size_t(k)].Y)};
    }
    // Turning corner 0 back about the member's own new centre gives the top left corner of its
    // upright bounds, the form in which BoundRF is stored.
    const TPoint a{RoundHalfEven((double(P[0].X) + P[2].X) / 2), RoundHalfEven((double(P[0].Y) + P[2].Y) / 2)};
    const TPoint q0 = RotatePoint(P[0], a, 360 - RotateAngle);
    // Only the part not yet applied is added. After a finished rotation to 30, a second one to 50
    // adds 20.
    ED.Angle += RotateAngle - RotateAngle2;
    // The shift runs from the current bounds to the new place, so points and line ends move along
    // without being rescaled.
    MoveEntry(S, ED, double(q0.X) - ED.BoundRF.X, double(q0.Y) - ED.BoundRF.Y);
}
