// Free pen strokes: recorded as one master, one detail and the stroke's
// points in the slot's lists, and drawn while the pointer moves. An opaque
// stroke is smoothed and drawn by the slot's renderer; a transparent one
// (highlighter) is drawn as one even path through its points.
#include <QScrollBar>

#include "canvas/canvas.h"
#include "foundation/colors.h"
#include "foundation/smooth_pen.h"
#include "platform/codepage.h"
#include "platform/rounding.h"

using scrivo::RoundHalfEven;

namespace {

// Clamping keeps an out-of-range value from wrapping in a 16-bit field: -3 becomes 0 and 70000
// becomes 65535.
uint16_t U16(int v) { return uint16_t(std::clamp(v, 0, 0xFFFF)); }

}  // namespace

// Divides the stroke's box, widened by 20 on each side, by the board scale, because RefreshRect
// multiplies by that scale again. At scale 2 a box starting at X 100 gives (100 - 20) / 2 = 40,
// which RefreshRect turns back into 80.
QRect TfrmCanvas::StrokeRefreshRect(int Slot) const
{
    const TPoint lo = StrokeMin[size_t(Slot)], hi = StrokeMax[size_t(Slot)];
    const double s = FBGScale;
    const auto sc = [s](int v) { return RoundHalfEven(v / s); };
    return QRect(QPoint(sc(lo.X - 20), sc(lo.Y - 20)), QPoint(sc(hi.X + 20), sc(hi.Y + 20)));
}

// The box can only widen here; PenDown collapses it to the press point, so each stroke has to
// begin there.
void TfrmCanvas::GrowStroke(int Slot, int X, int Y)
{
    TPoint &lo = StrokeMin[size_t(Slot)], &hi = StrokeMax[size_t(Slot)];
    lo = {std::min(lo.X, X), std::min(lo.Y, Y)};
    hi = {std::max(hi.X, X), std::max(hi.Y, Y)};
}

void TfrmCanvas::RecordStrokeStart(int X, int Y, int Slot, int PenWidth, uint32_t Colour, bool Light)
{
    const size_t s = size_t(Slot);
    // Cleared first so that a full slot leaves null pointers, on which RecordStrokePoint and
    // RecordStrokeEnd return without recording.
    StrokeMaster[s] = nullptr;
    StrokeDetail[s] = nullptr;
    const std::string page = FCurrNote >= 1 && FCurrNote <= NoteList.size()
        ? scrivo::cp::ToAnsi(NoteList[FCurrNote - 1])
        : std::string();
    TEventMaster *em = NewEventMaster(Slot, ekFree, MediaPos, page, FBGScale, U16(VScrollPos()), U16(HScrollPos()));
    if (!em)
        return;  // the slot is full: the stroke is drawn but not kept
    auto ed = std::make_unique<TEventDetail>();
    ed->EventID = em->EventID;
    ed->PenColor = Colour;
    // A provisional width: RecordStrokeEnd sets it again when the stroke is released.
    ed->PenWidth = int16_t(PenWidth + (Light && FToolPosition != fpFloating ? 5 : 0));
    ed->Transparent = Light ? 127 : 255;
    // The bitmap size that the recorded points refer to; drawing scales them from it to the size
    // of the target bitmap.
    ed->NoteWidth = U16(MemBMP.width());
    ed->NoteHeight = U16(MemBMP.height());
    StrokeMaster[s] = em;
    // The plain pointer is taken before the detail is moved into EDList, which owns it from then
    // on.
    StrokeDetail[s] = ed.get();
    pressStroke_[s] = em;
    EDList[s].Add(std::move(ed));
    // Has to follow the setting of StrokeMaster, since RecordStrokePoint drops points while that
    // is null.
    RecordStrokePoint(X, Y, Slot, mobDown);
}

void TfrmCanvas::RecordStrokePoint(int X, int Y, int Slot, TMouseBtn Action)
{
    const TEventMaster *em = StrokeMaster[size_t(Slot)];
    if (!em)
        return;
    // Times are compared as whole milliseconds: after a point at 1.2341 s a move at 1.2344 s is
    // dropped, as both give 1234, while one at 1.2346 s gives 1235 and is kept. Presses and
    // releases are not thinned.
    auto &list = FreePtsList[size_t(Slot)];
    // While recording, at most one move per millisecond is kept.
    if (Action == mobMove && FRecState == rcRecording && !list.IsEmpty()
        && std::llround(MediaPos * 1000) == std::llround(double(list.Last()->MediaPos) * 1000))
        return;
    auto p = std::make_unique<TFreePenPoints>();
    p->EventID = em->EventID;
    // The press copies the master's time, so the stroke and its first point start at the same
    // value.
    p->MediaPos = Action == mobDown ? em->MediaPos : float(MediaPos);
    p->MouseAction = Action;
    p->oP = p->mP = MakeMyPoint(X, Y);
    list.Add(std::move(p));
}

void TfrmCanvas::RecordStrokeEnd(int X, int Y, int Slot, int PenWidth)
{
    const size_t s = size_t(Slot);
    TEventDetail *ed = StrokeDetail[s];
    if (!ed)
        return;
    RecordStrokePoint(X, Y, Slot, mobUp);
    // An opaque stroke stores its press and release points. A transparent one stores the press
    // point for both ends, and its width gets the same extra 5 as the live drawing started in
    // PenDown.
    if (ed->Transparent == 255) {
        ed->osP = MakeMyPoint(DownPoints[s].X, DownPoints[s].Y);
        ed->oeP = MakeMyPoint(X, Y);
        ed->PenWidth = int16_t(PenWidth);
    } else {
        ed->osP = ed->oeP = MakeMyPoint(TransDownPoints[s].X, TransDownPoints[s].Y);
        ed->PenWidth = int16_t(PenWidth + 5);
    }
    ed->msP = ed->osP;
    ed->meP = ed->oeP;
    const TPoint lo = StrokeMin[s], hi = StrokeMax[s];
    // A click without movement has equal corners; the lower bound of 1 keeps its box from having a
    // zero side.
    const auto side = [](int v) { return uint16_t(std::clamp(v, 1, 0xFFFF)); };
    ed->OriginRF = {lo.X, lo.Y, side(hi.X - lo.X), side(hi.Y - lo.Y)};
    ed->BoundRF = ed->OriginRF;
    const TMyRect &b = ed->BoundRF;
    ed->mRPts = {TPointF{float(b.X), float(b.Y)}, TPointF{float(b.X + b.Width), float(b.Y)},
                 TPointF{float(b.X + b.Width), float(b.Y + b.Height)}, TPointF{float(b.X), float(b.Y + b.Height)}};
}

void TfrmCanvas::PenDown(int X, int Y, TEventKind Kind, int Slot, int PenWidth, uint32_t PenColor)
{
    if (Slot < 0 || Slot >= SlotCount)
        return;
    const size_t s = size_t(Slot);
    TakeStrokeTool(Slot, Kind);
    const bool light = FPenTrans == ptLight;
    // Kept per slot so that PenMove and PenUp finish the stroke in the mode it was pressed in,
    // even if FPenTrans changes meanwhile.
    StrokeLight[s] = light;
    const uint32_t colour = Info.PenColor == 16 ? uint32_t(AutoPenColors[s] = int(DetectAutoPenColor())) : PenColor;
    StrokeMax[s] = StrokeMin[s] = {X, Y};
    if (Kind == ekFree) {
        DownPoints[s] = LastPoints[s] = {X, Y};
        TransDownPoints[s] = {X, Y};
        RecordStrokeStart(X, Y, Slot, PenWidth, colour, light);
    } else {
        // Without this, PenUp could take the detail of an earlier stroke for this one.
        StrokeMaster[s] = nullptr;
        StrokeDetail[s] = nullptr;
        if (Kind == ekSmartFigure) {
            // FigurePointCount is the index of the last point stored, not the number of points, so
            // the press at index 0 leaves it at 0.
            FigurePointCount = 0;
            FigurePoints[0] = {X, Y};
            KeepFigureBackdrop();
        }
    }
    TSmoothPen &pen = SlotPen(Slot);
    pen.PenColor = colour;
    pen.NewPressLineSize = 0;
    if (!light) {
        pen.fLive = true;
        pen.isTablet = false;
        pen.PenKind = pkNormalPen;
        pen.PenWidth = PenWidth;
        pen.Down_Pen(&MemBMP, X, Y);
    } else {
        TransDownPoints[s] = SegmentFrom[s] = {X, Y};
        TransStrokes[s].Begin(&MemBMP, colour, 127, PenWidth + 5);
    }
}

void TfrmCanvas::PenMove(int X, int Y, TEventKind Kind, int Slot)
{
    if (Slot < 0 || Slot >= SlotCount)
        return;
    const size_t s = size_t(Slot);
    LastPoints[s] = {X, Y};
    GrowStroke(Slot, X, Y);
    if (Kind == ekFree) {
        RecordStrokePoint(X, Y, Slot, mobMove);
    } else if (Kind == ekSmartFigure && FigurePointCount < int(FigurePoints.size()) - 1) {
        // The test above stops the index at the last array element; later moves are still drawn
        // but no longer stored.
        FigurePoints[size_t(++FigurePointCount)] = {X, Y};
    }
    if (!StrokeLight[s]) {
        TSmoothPen &pen = SlotPen(Slot);
        pen.NewPressLineSize = 0;
        pen.Move_Pen(X, Y, true, false);
        pen.OldPressLineSize = 0;
        RefreshRect(StrokeRefreshRect(Slot));
    } else {
        const TPoint from = SegmentFrom[s];
        TransStrokes[s].AddSegment(QPointF(from.X, from.Y), QPointF(X, Y));
        SegmentFrom[s] = {X, Y};
        RefreshRect(StrokeRefreshRect(Slot));
    }
}

void TfrmCanvas::PenUp(int X, int Y, TEventKind Kind, int Slot, int PenWidth)
{
    if (Slot < 0 || Slot >= SlotCount)
        return;
    const size_t s = size_t(Slot);
    LastPoints[s] = {X, Y};
    // The release point has to be in the box before RecordStrokeEnd copies the box into the
    // detail.
    GrowStroke(Slot, X, Y);
    if (Kind == ekFree)
        RecordStrokeEnd(X, Y, Slot, PenWidth);
    // Read before the slot's pointers are cleared; the detail itself lives on in EDList.
    TEventDetail *ed = StrokeDetail[s];
    StrokeMaster[s] = nullptr;
    StrokeDetail[s] = nullptr;
    QRect r = StrokeRefreshRect(Slot);
    if (!StrokeLight[s]) {
        SlotPen(Slot).Up_Pen(X, Y, true);
        // Only the two end points are compared, so a stroke that returns exactly to its start gets
        // a dot as well. A stroke that was not kept has no detail, and its dot is drawn from the
        // slot's tool.
        if (DownPoints[s] == TPoint{X, Y} && FToolPosition != fpMulti) {
            ed ? DrawDetailDot(MemBMP, X, Y, *ed) : DrawPenDot(MemBMP, X, Y, Slot);
            const double sc = FBGScale;
            r |= QRect(QPoint(RoundHalfEven((X - 20) / sc), RoundHalfEven((Y - 20) / sc)),
                       QPoint(RoundHalfEven((X + 20) / sc), RoundHalfEven((Y + 20) / sc)));
        }
        RefreshRect(r);
    } else {
        // The live drawing is replaced by the stroke drawn once from its points.
        TransStrokes[s].Restore();
        TransStrokes[s].End();
        if (ed)
            CommitTransparentStroke(*ed, Slot);
        RefreshRect(r);
    }
    if (Kind == ekSmartFigure)
        RemoveLiveFigureStroke();
}

void TfrmCanvas::CommitTransparentStroke(const TEventDetail &ED, int Slot)
{
    if (Slot < 0 || Slot >= SlotCount || MemBMP.isNull())
        return;
    std::vector<TPoint> pts;
    // The list holds the points of all the slot's strokes, so those of this one are picked by
    // EventID.
    for (const TFreePenPoints *p : FreePtsList[size_t(Slot)])
        if (p->EventID == ED.EventID)
            pts.push_back(ScalePointToScreen(MemBMP.width(), MemBMP.height(), TPoint{p->mP.X, p->mP.Y}, ED.NoteWidth,
                                             ED.NoteHeight));
    const QRect drawn = DrawStrokePath(MemBMP, pts, ED.PenColor, ED.PenWidth, ED.Transparent);
    const double s = FBGScale;
    const auto sc = [s](int v) { return RoundHalfEven(v / s); };
    RefreshRect(QRect(QPoint(sc(drawn.left() - 20), sc(drawn.top() - 20)),
                      QPoint(sc(drawn.right() + 20), sc(drawn.bottom() + 20))));
}

// Creates the slot's pen on first use and keeps it for later strokes. Slot is not checked here;
// PenDown, PenMove and PenUp do so before calling.
TSmoothPen &TfrmCanvas::SlotPen(int Slot)
{
    auto &pen = SmoothPens[size_t(Slot)];
    if (!pen) {
        pen = std::make_unique<TSmoothPen>(BoardPenPolicy);
        pen->SetCanvas(&MemBMP);
    }
    return *pen;
}
