// Brush strokes: a stroke whose width changes along its length, recorded
// like a free pen stroke with each point's width in its Press.
//
// Tablet mode (slot 0, a press of the tablet pen): every move takes up to 32
// packets of the tablet queue and feeds the pointer's point to the slot's
// renderer once per packet, the width following the packet's pressure.
// Width-ramp mode (every other press): the raw points go through the slot's
// point smoother and are joined by straight antialiased lines whose width
// grows over the first moves and while the pointer is slow, and shrinks while
// it is fast. A redraw passes the recorded raw points through a fresh
// smoother in the same way, so it gives the pixels drawn live.
#include <QPainter>
#include <cmath>

#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "foundation/colors.h"
#include "foundation/smooth_pen.h"
#include "foundation/tablet_pen.h"
#include "platform/rounding.h"
#include "platform/trace.h"

using scrivo::RoundHalfEven;

namespace {

constexpr int kPacketsPerMove = 32;
constexpr float kTabletWidthFactor = 2.1f;

// One segment of a width-ramp stroke.
void DrawRampSegment(QPainter &p, const QColor &colour, float width, TPoint from, TPoint to)
{
    p.setPen(QPen(colour, double(width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(from.X, from.Y), QPointF(to.X, to.Y));
}

// The width after a move: W the width so far, Moves the moves before this
// one, SegLen the length of the segment drawn at the previous move.
float NextRampWidth(float W, int Moves, double SegLen, float MaxWidth)
{
    if (Moves <= 5)
        W = W + 0.1f * W;
    else if (SegLen >= 10)
        W = W > 1 && W < 2 ? W - 0.1f : W - 0.3f;
    else
        W = W + 0.7f;
    if (W >= MaxWidth)
        W = MaxWidth;
    if (W < 1)
        W = 1;
    return W;
}

TPoint Rounded(float x, float y) { return {RoundHalfEven(x), RoundHalfEven(y)}; }

QRegion ClipRegionOf(const TStrokeClip &clip)
{
    QRegion r(clip.Rect);
    for (const QRect &e : clip.Excluded)
        r -= e;
    return r;
}

}  // namespace

void TfrmCanvas::BrushDown(int X, int Y, TEventKind, int Slot, int PenWidth, uint32_t PenColor)
{
    if (Slot < 0 || Slot >= SlotCount)
        return;
    const size_t s = size_t(Slot);
    TakeStrokeTool(Slot, ekBrush);
    DownPoints[s] = LastPoints[s] = {X, Y};
    bool tablet = false;
    if (Slot == 0 && TabletPen) {
        // Only a press of the pen itself draws from the tablet; whatever was
        // queued before (hover, earlier strokes) never counts.
        TabletPen->TabletDraw = TabletPen->PenPressed();
        TabletPen->Drain();
        if (TabletPen->TabletDraw)
            LastPressure = 0;
        tablet = TabletPen->TabletDraw;
    }
    BrushTablet[s] = tablet;
    StrokeLight[s] = false;
    const uint32_t colour = Info.PenColor == 16 ? uint32_t(AutoPenColors[s] = int(DetectAutoPenColor())) : PenColor;
    RecordStrokeStart(X, Y, Slot, PenWidth, colour, false);
    if (TEventMaster *em = StrokeMaster[s]) {
        em->Kind = ekBrush;
        TEventDetail *ed = StrokeDetail[s];
        ed->osP = ed->oeP = MakeMyPoint(X, Y);
        ed->OriginRF = ed->BoundRF = {X, Y, 1, 1};
        ed->isTablet = tablet;
    }
    StrokeMax[s] = StrokeMin[s] = {X, Y};
    MoveCounts[s] = 0;
    scrivo::Trace("brush",
                  QStringLiteral("slot %1 down at %2,%3, %4").arg(Slot).arg(X).arg(Y).arg(tablet ? "tablet" : "ramp"));
    if (tablet) {
        TSmoothPen &pen = SlotPen(Slot);
        pen.PenColor = colour;
        pen.NewPressLineSize = 0;
        pen.fLive = true;
        pen.isTablet = true;
        pen.PenKind = pkBrushPen;
        pen.PenWidth = PenWidth;
        pen.Down_Pen(&MemBMP, X, Y);
        return;
    }
    BrushMaxWidths[s] = float(PenWidth + 2);
    BrushWidths[s] = 0.3f * float(PenWidth);
    BrushPens[s] = {.Colour = colour, .Width = 0.3f * BrushWidths[s]};
    BrushSegLens[s] = 0;
    SegmentFrom[s] = {X, Y};
    Splines[s].Down_Pen(X, Y);
}

void TfrmCanvas::BrushMove(int X, int Y, TEventKind, int Slot)
{
    if (Slot < 0 || Slot >= SlotCount)
        return;
    const size_t s = size_t(Slot);
    LastPoints[s] = {X, Y};
    BrushTablet[s] ? BrushMoveTablet(X, Y, Slot) : BrushMoveRamp(X, Y, Slot);
    GrowStroke(Slot, X, Y);
    const int grow = BrushReach(Slot);
    RefreshRect(StrokeRefreshRect(Slot).adjusted(-grow, -grow, grow, grow));
    ++MoveCounts[s];
}

void TfrmCanvas::BrushMoveRamp(int X, int Y, int Slot)
{
    const size_t s = size_t(Slot);
    const float W = NextRampWidth(BrushWidths[s], MoveCounts[s], BrushSegLens[s], BrushMaxWidths[s]);
    BrushWidths[s] = W;
    float rX = 0, rY = 0;
    Splines[s].Move_Pen(X, Y, rX, rY);
    SegmentTo[s] = Rounded(rX, rY);
    const TPoint from = SegmentFrom[s], to = SegmentTo[s];
    BrushSegLens[s] = std::hypot(double(to.X) - from.X, double(to.Y) - from.Y);
    if (!MemBMP.isNull()) {
        QPainter p(&MemBMP);
        p.setRenderHint(QPainter::Antialiasing);
        DrawRampSegment(p, PenColorToQColor(BrushPens[s].Colour, 255), BrushPens[s].Width, from, to);
    }
    BrushPens[s].Width = W;
    SegmentFrom[s] = to;
    const size_t before = size_t(FreePtsList[s].Count());
    RecordStrokePoint(X, Y, Slot, mobMove);
    SetLastPointPress(Slot, before, W);
}

void TfrmCanvas::BrushMoveTablet(int X, int Y, int Slot)
{
    std::array<TTabletPacket, kPacketsPerMove> packets{};
    const int n = TabletPen ? TabletPen->WTPacketsGet(packets) : 0;
    TSmoothPen &pen = SlotPen(Slot);
    const int stress = TabletPen ? std::max(TabletPen->PenStress, 1) : 1024;
    for (int i = 0; i < n; ++i) {
        if (packets[size_t(i)].Pressure != 0)
            LastPressure = std::clamp(packets[size_t(i)].Pressure, 0, stress);
        const float press = float(pen.PenWidth) * kTabletWidthFactor * float(LastPressure) / float(stress);
        const size_t before = size_t(FreePtsList[size_t(Slot)].Count());
        RecordStrokePoint(X, Y, Slot, mobMove);
        SetLastPointPress(Slot, before, press);
        pen.NewPressLineSize = std::min(double(press), double(kTabletWidthFactor) * pen.PenWidth);
        pen.Move_Pen(X, Y, true, false);
        pen.OldPressLineSize = pen.NewPressLineSize;
    }
}

// How far the stroke's ink may reach past its points, in board pixels.
int TfrmCanvas::BrushReach(int Slot)
{
    const size_t s = size_t(Slot);
    const float w = BrushTablet[s] ? kTabletWidthFactor * float(SlotPen(Slot).PenWidth) : BrushMaxWidths[s];
    return int(std::ceil(w / FBGScale));
}

// The point just recorded (if one was) gets Press.
void TfrmCanvas::SetLastPointPress(int Slot, size_t CountBefore, float Press)
{
    const auto &list = FreePtsList[size_t(Slot)];
    if (size_t(list.Count()) > CountBefore)
        list.Last()->Press = Press;
}

void TfrmCanvas::BrushUp(int X, int Y, TEventKind, int Slot, int)
{
    if (Slot < 0 || Slot >= SlotCount)
        return;
    const size_t s = size_t(Slot);
    GrowStroke(Slot, X, Y);
    TEventDetail *ed = StrokeDetail[s];
    const int16_t width = ed ? ed->PenWidth : 0;
    const size_t before = size_t(FreePtsList[s].Count());
    RecordStrokeEnd(X, Y, Slot, width);
    if (ed) {
        SetLastPointPress(Slot, before, BrushTablet[s] ? 0.0f : BrushWidths[s]);
        ed->oeP = ed->meP = MakeMyPoint(LastPoints[s].X, LastPoints[s].Y);
        ed->osP = ed->msP = MakeMyPoint(DownPoints[s].X, DownPoints[s].Y);
    }
    if (BrushTablet[s]) {
        TSmoothPen &pen = SlotPen(Slot);
        pen.OldPressLineSize = pen.NewPressLineSize;
        pen.Up_Pen(X, Y, true);
        if (TabletPen)
            TabletPen->TabletDraw = false;
    } else {
        float rX = 0, rY = 0;
        Splines[s].Up_Pen(X, Y, rX, rY);  // no closing segment
    }
    QRect r = StrokeRefreshRect(Slot);
    if (DownPoints[s] == TPoint{X, Y}) {
        if (ed) {
            ed->PenWidth = int16_t(strokeTools_[s].PenWidth);  // the width the stroke began with
            DrawDetailDot(MemBMP, X, Y, *ed);  // DrawPenDot's dot, as a redraw makes it
        } else {
            DrawPenDot(MemBMP, X, Y, Slot);
        }
        const double sc = FBGScale;
        r |= QRect(QPoint(RoundHalfEven((X - 20) / sc), RoundHalfEven((Y - 20) / sc)),
                   QPoint(RoundHalfEven((X + 20) / sc), RoundHalfEven((Y + 20) / sc)));
    }
    const int grow = BrushReach(Slot);
    RefreshRect(r.adjusted(-grow, -grow, grow, grow));
    StrokeMaster[s] = nullptr;
    StrokeDetail[s] = nullptr;
    BrushWidths[s] = 0;
    BrushTablet[s] = false;
}

void TfrmCanvas::DrawBrushStroke(const TEventMaster &EM, const TEventDetail &ED, QImage &Bmp,
                                 const QTransform &rotation, const TStrokeClip &clip)
{
    const int slot = EM.TouchIndex;
    const auto &list = FreePtsList[size_t(slot)];
    const std::vector<int> &pts = Cache().Points(slot, ED.EventID);
    const auto at = [&](const TFreePenPoints *p) {
        return ScalePointToScreen(Bmp.width(), Bmp.height(), TPoint{p->mP.X, p->mP.Y}, ED.NoteWidth, ED.NoteHeight);
    };
    if (ED.isTablet) {
        TSmoothPen pen(BoardPenPolicy);
        pen.PenKind = pkBrushPen;
        pen.isTablet = true;
        pen.PenColor = ED.PenColor;
        pen.PenWidth = ED.PenWidth;
        for (int i : pts) {
            const TFreePenPoints *p = list[i];
            const TPoint q = at(p);
            if (p->MouseAction == mobDown) {
                pen.Down_Pen(&Bmp, q.X, q.Y, rotation, clip);
            } else if (p->MouseAction == mobMove) {
                pen.NewPressLineSize = std::min(double(p->Press), double(kTabletWidthFactor) * ED.PenWidth);
                pen.Move_Pen(q.X, q.Y, true, false);
                pen.OldPressLineSize = pen.NewPressLineSize;
            } else if (p->MouseAction == mobUp) {
                pen.Up_Pen(q.X, q.Y, true);  // as the stroke's release did
            }
        }
        return;
    }
    QPainter painter(&Bmp);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRegion(ClipRegionOf(clip));
    painter.setTransform(rotation);
    const QColor colour = PenColorToQColor(ED.PenColor, ED.Transparent);
    TSpline spline;
    float width = 0;
    TPoint from{}, down{};
    for (int i : pts) {
        const TFreePenPoints *p = list[i];
        const TPoint q = at(p);
        if (p->MouseAction == mobDown) {
            down = from = q;
            spline.Down_Pen(q.X, q.Y);
            width = 0.3f * (0.3f * float(ED.PenWidth));
        } else if (p->MouseAction == mobMove) {
            float rX = 0, rY = 0;
            spline.Move_Pen(q.X, q.Y, rX, rY);
            const TPoint to = Rounded(rX, rY);
            DrawRampSegment(painter, colour, width, from, to);
            width = p->Press;
            from = to;
        } else if (p->MouseAction == mobUp && q == down) {
            painter.end();
            const QPointF t = rotation.map(QPointF(q.X, q.Y));
            DrawDetailDot(Bmp, RoundHalfEven(t.x()), RoundHalfEven(t.y()), ED, clip);
            return;
        }
    }
}
