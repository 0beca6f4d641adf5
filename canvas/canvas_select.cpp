// Selection and hit tests: the objects under a point or inside a rectangle,
// building and clearing the selection, the select tool's press, drag step and
// release, and the conversions between board and note coordinates.
#include <QMenu>
#include <QRegion>

#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "canvas/hit_index.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/trace.h"

using scrivo::RoundHalfEven;
namespace hit = scrivo::hit;

namespace {

// Board pixels per note unit: a board 1920 wide over a note 960 wide gives 2.0. A note size of
// zero or less gives 1.0, so there is no division by it.
double Scale(int board, int note) { return note > 0 ? double(board) / note : 1.0; }

// One index serves every canvas; it is built on the first call, and PageEntries reads it.
THitIndex &PageIndex()
{
    static THitIndex index;
    return index;
}

constexpr double OutlineReach = 5;  // half of the 10-pixel pen of an outline figure
constexpr double LineReach = 10;    // half of the 20-pixel pen of a stroke or a line

}  // namespace

// --- conversions ---

TPoint TfrmCanvas::NotePointToScreen(TPoint P, int NoteWidth, int NoteHeight) const
{
    // Width and height have their own factors, so a note of another shape is stretched to the
    // board. With a board 1920 wide and a note 1280 wide, X 100 becomes 150.
    return {RoundHalfEven(P.X * Scale(MemBMP.width(), NoteWidth)),
            RoundHalfEven(P.Y * Scale(MemBMP.height(), NoteHeight))};
}

TPointF TfrmCanvas::NotePointFToScreen(TPointF P, int NoteWidth, int NoteHeight) const
{
    return {float(P.X * Scale(MemBMP.width(), NoteWidth)), float(P.Y * Scale(MemBMP.height(), NoteHeight))};
}

// The inverse of NotePointToScreen, but both round to whole numbers, so a round trip can shift a
// point: at a scale of 0.5, note X 101 falls on 50.5 and comes back as 100 or 102. The float pair
// avoids this rounding.
TPoint TfrmCanvas::ScreenPointToNote(TPoint P, int NoteWidth, int NoteHeight) const
{
    return {RoundHalfEven(P.X / Scale(MemBMP.width(), NoteWidth)),
            RoundHalfEven(P.Y / Scale(MemBMP.height(), NoteHeight))};
}

TPointF TfrmCanvas::ScreenPointFToNote(TPointF P, int NoteWidth, int NoteHeight) const
{
    return {float(P.X / Scale(MemBMP.width(), NoteWidth)), float(P.Y / Scale(MemBMP.height(), NoteHeight))};
}

// --- what is on the page ---

// The current page's NoteName ("" when the page file is no ".bmp").
static std::string CurrentPageName(int currNote)
{
    // Pages count from 1, the list from 0. The ending is compared with case, so a name in ".BMP"
    // also gives the empty result.
    const int i = currNote - 1;
    if (i < 0 || i >= NoteList.size() || !NoteList[i].endsWith(QLatin1String(".bmp")))
        return {};
    return scrivo::cp::ToAnsi(NoteList[i].chopped(4));
}

bool TfrmCanvas::IsVisibleObject(const TEventMaster *EM)
{
    if (!EM || !IsDrawableKind(EM->Kind) || !IsOnPage(*EM, FCurrNote - 1))
        return false;
    // The detail is looked up by slot and event number; an object without one counts as not
    // visible.
    const TEventDetail *ED = Cache().Detail(EM->TouchIndex, EM->EventID);
    return ED && !ED->Deleted;
}

// The selectable entries of the current page (deleted ones included; callers test Deleted).
static const std::vector<THitEntry> &PageEntries(int currNote)
{
    // The function returns a reference, so a page without a name needs an empty list that outlives
    // the call.
    static const std::vector<THitEntry> none;
    const std::string page = CurrentPageName(currNote);
    return page.empty() ? none : PageIndex().Page(page);
}

// An entry of the index that is shown now (its detail not deleted, its page still this one).
bool TfrmCanvas::Shown(const THitEntry &e) const { return e.ED && !e.ED->Deleted && IsOnPage(*e.EM, FCurrNote - 1); }

// The stroke's points, or the line's ends, on the board and turned with the object.
static std::vector<QPointF> BoardLine(const THitEntry &e, const TEventDetail &ED, int W, int H, const QRectF &r)
{
    std::vector<QPointF> out;
    const auto place = [&](TMyPoint m) {
        // Scaling comes before turning because r, whose centre is the pivot, is already in board
        // pixels.
        const TPoint q = ScalePointToScreen(W, H, TPoint{m.X, m.Y}, ED.NoteWidth, ED.NoteHeight);
        const QPointF t = hit::Turn(QPointF(q.X, q.Y), r.center(), ED.Angle);
        out.emplace_back(RoundHalfEven(t.x()), RoundHalfEven(t.y()));
    };
    if (e.EM->Kind == ekFree || e.EM->Kind == ekBrush) {
        // Points holds positions in the slot's point list. Empty places are skipped, so the result
        // can be shorter than Points, even empty.
        const auto &list = FreePtsList[size_t(e.Slot)];
        out.reserve(e.Points.size());
        for (int i : e.Points)
            if (const TFreePenPoints *p = list.At(i))
                place(p->mP);
    } else {
        // Arrows give just their shaft; the heads are not part of the hit test.
        place(ED.msP);
        place(ED.meP);
    }
    return out;
}

static bool HitsObject(const THitEntry &e, const TEventDetail &ED, int W, int H, QPointF p)
{
    const QRectF r = hit::BoardRect(ED, W, H);
    // A cheap rejection before the exact test. The margin of 12 must stay above the largest reach,
    // 10, or clicks just beside a line would be lost here.
    if (!hit::TurnedBounds(r, ED.Angle, LineReach + 2).contains(p))
        return false;
    switch (e.EM->Kind) {
    case ekImage:
    case ekFillRect: return hit::InTurnedRect(r, ED.Angle, p);
    case ekFillEllipse: return hit::InTurnedEllipse(r, ED.Angle, p);
    // Outline figures are hit near their line alone, so a click in the hollow middle goes on to
    // the other objects.
    case ekRect: return hit::NearTurnedRectOutline(r, ED.Angle, p, OutlineReach);
    case ekEllipse: return hit::NearTurnedEllipseOutline(r, ED.Angle, p, OutlineReach);
    case ekFree:
    case ekBrush:
    case ekLine:
    case ekBArrow:
    case ekEArrow: return hit::NearPolyline(BoardLine(e, ED, W, H, r), p, LineReach);
    default: return false;
    }
}

TEventMaster *TfrmCanvas::FindObjectAt(int X, int Y)
{
    const auto &entries = PageEntries(FCurrNote);
    const QPointF p(X, Y);
    const int W = MemBMP.width(), H = MemBMP.height();
    // Slot by slot from slot 0; within a slot the upper (later) object first.
    size_t end = 0;
    // This relies on the entries being grouped by slot. With slots 0, 0, 0, 1, 1 the order of
    // tests is 2, 1, 0 and then 4, 3, so a hit in slot 0 wins over one in slot 1.
    while (end < entries.size()) {
        size_t begin = end;
        while (end < entries.size() && entries[end].Slot == entries[begin].Slot)
            ++end;
        for (size_t i = end; i-- > begin;) {
            const THitEntry &e = entries[i];
            if (Shown(e) && HitsObject(e, *e.ED, W, H, p))
                return e.EM;
        }
    }
    return nullptr;
}

// --- area ---

static bool TouchesArea(const THitEntry &e, const TEventDetail &ED, int W, int H, const QRectF &A, bool Select)
{
    const QRectF r = hit::BoardRect(ED, W, H);
    if (!hit::TurnedBounds(r, ED.Angle, 1).intersects(A))
        return false;
    const TEventKind k = e.EM->Kind;
    if (k == ekImage || k == ekEllipse || k == ekFillEllipse || k == ekRect || k == ekFillRect) {
        // An image is tested as an ellipse here, whereas a click tests its rectangle.
        const bool ellipse = k == ekImage || k == ekEllipse || k == ekFillEllipse;
        if (!(ellipse ? hit::TurnedEllipseTouchesArea(r, ED.Angle, A) : hit::TurnedRectTouchesArea(r, ED.Angle, A)))
            return false;
        if (Select || (k != ekRect && k != ekEllipse))
            return true;
        // The area eraser spares an outline figure drawn around the whole area.
        const auto inside = [&](QPointF q) {
            return ellipse ? hit::InTurnedEllipse(r, ED.Angle, q) : hit::InTurnedRect(r, ED.Angle, q);
        };
        // Both shapes are convex, so four corners inside mean the whole area is inside. An area
        // from 100 to 200 within a rectangle from 0 to 400 leaves that rectangle alone.
        return !(inside(A.topLeft()) && inside(A.topRight()) && inside(A.bottomRight()) && inside(A.bottomLeft()));
    }
    if (k == ekFree || k == ekBrush || k == ekLine || k == ekBArrow || k == ekEArrow) {
        const std::vector<QPointF> line = BoardLine(e, ED, W, H, r);
        // A stroke of one point has no segment, so the loop below would never find it.
        if (line.size() == 1)
            return hit::InArea(A, line[0]);
        for (size_t i = 1; i < line.size(); ++i)
            if (hit::SegmentTouchesArea(line[i - 1], line[i], A))
                return true;
    }
    return false;
}

void TfrmCanvas::ApplyAreaRect(TPoint P1, TPoint P2, bool Select)
{
    // The corners are sorted, so the drag may run in any direction. A band without width or height
    // is empty and touches nothing.
    const QRectF A(QPointF(std::min(P1.X, P2.X), std::min(P1.Y, P2.Y)),
                   QPointF(std::max(P1.X, P2.X), std::max(P1.Y, P2.Y)));
    const int W = MemBMP.width(), H = MemBMP.height();
    bool erased = false;
    QRegion gone;
    if (!A.isEmpty()) {
        for (const THitEntry &e : PageEntries(FCurrNote)) {
            if (!Shown(e) || !TouchesArea(e, *e.ED, W, H, A, Select))
                continue;
            if (Select) {
                AddToSelection(W, H, e.EM);
            } else {
                // The area is gathered now but redrawn after the loop, when every erased object is
                // already marked and is not part of the page any more.
                gone += WorkArea(*e.ED, W, H);
                e.ED->Deleted = true;
                // An erased object leaves both stacks, so neither undo nor redo can pick it up
                // from there.
                for (std::vector<TEventMaster *> *stack : {&UndoList, &RedoList})  // the first occurrence in each
                    if (const auto it = std::find(stack->begin(), stack->end(), e.EM); it != stack->end())
                        stack->erase(it);
                erased = true;
            }
        }
    }
    // One snapshot covers the whole area. It must follow the marking, because RecordEditSnapshot
    // leaves out deleted details.
    if (!Select && erased)
        RecordEditSnapshot(ekDel);
    // The count is read once, so members appended by AddSelGroupedEM do not lengthen the loop;
    // they need no visit, as their group has just been added.
    if (Select)
        for (int i = SelEMList.Count(); i-- > 0;)
            AddSelGroupedEM(SelEMList[i]->EM);
    RedrawArea(gone);  // selecting changes nothing on the board
}

// --- selection ---

static bool Selected(const TEventMaster *EM)
{
    for (const TSelEMInfo *s : SelEMList)
        if (s->EM == EM)
            return true;
    return false;
}

void TfrmCanvas::AddSelGroupedEM(TEventMaster *EM)
{
    // The zero identifier means no group. Without this test all ungrouped objects would be
    // selected as one group.
    if (!EM || EM->Group == TGuid{})
        return;
    // Group members are looked for in slot 0 alone.
    const auto &list = EMList[0];
    for (int i = list.Count(); i-- > 0;) {
        TEventMaster *M = list[i];
        // Members deleted or on another page are left out: they are not shown.
        if (M != EM && M->Group == EM->Group && M->EventID != EM->EventID && !Selected(M) && IsVisibleObject(M))
            AddToSelection(MemBMP.width(), MemBMP.height(), M);
    }
}

void TfrmCanvas::mnuSelectAllClick()
{
    // Clearing first keeps an object from being added twice. Groups need no extra step, since
    // every shown object is added anyway.
    ClearSelObjs();
    SetEventKind(ekSelect);
    for (const THitEntry &e : PageEntries(FCurrNote))
        if (Shown(e))
            AddToSelection(MemBMP.width(), MemBMP.height(), e.EM);
    if (!SelEMList.IsEmpty())
        UpdateCanvas(false, true);  // the frame comes with the repaint
}

// Takes slot 0 only, and neither clears the earlier selection nor repaints.
void TfrmCanvas::SelectAllForMoveAll()
{
    for (const THitEntry &e : PageEntries(FCurrNote))
        if (e.Slot == 0 && Shown(e))
            AddToSelection(MemBMP.width(), MemBMP.height(), e.EM);
}

void TfrmCanvas::ClearSelObjs()
{
    // The angles belong to the selection and go with it; otherwise the next one would start with
    // the old turn.
    SelEMList.Clear();
    RotateAngle = 0;
    RotateAngle2 = 0;
    outlineShown_ = false;
    if (pb)
        pb->update();  // the frame goes with the selection
}

// Outlines and bands are painted over the board and cleared, not drawn twice.
void TfrmCanvas::PrepareRubberPen() { outlineShown_ = false; }

// --- the select tool ---

void TfrmCanvas::SelectDown(TShiftState Shift, int X, int Y)
{
    PrepareRubberPen();
    PendingAngle = 0;
    // The handles are tested before the objects, so a press on one acts on the selection even
    // where another object lies there. Numbers 1 to 8 resize, 9 rotates, 10 moves and 11 opens the
    // menu.
    HitTestTrackers(X, Y);
    if (trNum >= 1 && trNum <= 8) {
        FDragMode = dmSize;
        OldPt = {X, Y};
        BeginResize();
        DrawSelectionOutline();
    } else if (trNum == 9) {
        FDragMode = dmRotate;
        DrawSelectionOutline();
    } else if (trNum == 10) {
        FDragMode = dmMove;
        OldPt = {X, Y};
        DrawSelectionOutline();
    } else if (trNum == 11) {
        // popup returns at once, so the press is ended here and not when the menu closes.
        mnuPopup->popup(QCursor::pos());
        trNum = -1;
        TouchDrawing[0] = false;
    } else {
        TempSelObj = FindObjectAt(X, Y);
        if (TempSelObj) {
            // Shift must be the only modifier and the left button the only button. The selection
            // stays as it is, and TempSelObj keeps the object found.
            if (Shift.Modifiers == Qt::ShiftModifier && Shift.Buttons == Qt::LeftButton)
                return;
            ClearSelObjs();
            AddToSelection(MemBMP.width(), MemBMP.height(), TempSelObj);
            AddSelGroupedEM(TempSelObj);
            UpdateCanvas(false, true);
            FDragMode = dmMove;
            OldPt = {X, Y};
            DrawSelectionOutline();
        } else if (!SelEMList.IsEmpty()) {
            ClearSelObjs();
            UpdateCanvas(false, true);
        }
        // The band's end starts at the press; otherwise a release without a move could span an
        // area to the end of an earlier drag.
        LastPoints[0] = {X, Y};
    }
}

void TfrmCanvas::SelectDragStep(int X, int Y)
{
    if (SelEMList.IsEmpty() || FDragMode == dmNone) {
        AddRect_Move(X, Y);
        pb->update();
        return;
    }
    switch (FDragMode) {
    case dmMove:
    case dmGesture: MoveSelectionOutline(X, Y); break;
    case dmSize: ResizeSelectionOutline(X, Y); break;
    case dmRotate:
        // Small jitter does not turn the selection: from a press at 100, 110 is ignored and 111
        // rotates.
        if (std::abs(X - DownPoints[0].X) > 10 || std::abs(Y - DownPoints[0].Y) > 10)
            RotateSelectionOutline(X, Y);
        break;
    default: break;
    }
}

void TfrmCanvas::SelectUp(int X, int Y)
{
    HideSelectionOutline();
    const auto beyond = [&](TPoint from) { return std::abs(X - from.X) > 10 || std::abs(Y - from.Y) > 10; };
    if (SelEMList.IsEmpty()) {
        pb->update();  // the band goes
        ApplyAreaRect(DownPoints[0], LastPoints[0], true);
    } else if (FDragMode == dmMove || FDragMode == dmRotate) {
        // A click on an object only selects it; moving or turning needs more than 10 pixels in one
        // direction. Resizing below has no such threshold.
        if (beyond(FDragMode == dmMove ? OldPt : DownPoints[0])) {
            // The area is taken before and after the change, so the old place is redrawn as well
            // as the new one.
            const QRegion before = SelectionArea();
            FDragMode == dmMove ? FinishMove(X, Y) : FinishRotate(X, Y);
            RedrawArea(before + SelectionArea());
        }
    } else if (FDragMode == dmSize || FDragMode == dmGesture) {
        const QRegion before = SelectionArea();
        FDragMode == dmSize ? FinishResize() : FinishGestureTransform();
        RedrawArea(before + SelectionArea());
    }
    // With the mode back at none, a later drag step draws a band even while objects are selected.
    FDragMode = dmNone;
    pb->update();
}

void TfrmCanvas::ConnectSelectionMenus()
{
    connect(mnuSelectAll, &QAction::triggered, this, &TfrmCanvas::mnuSelectAllClick);
    connect(mnuReset, &QAction::triggered, this, &TfrmCanvas::mnuResetClick);
}

QRegion TfrmCanvas::SelectionArea()
{
    QRegion area;
    // Objects without a detail have no geometry and add nothing.
    for (const TSelEMInfo *s : SelEMList)
        if (const TEventDetail *ED = FindEventDetail(s->EM))
            area += WorkArea(*ED, MemBMP.width(), MemBMP.height());
    return area;
}

void TfrmCanvas::RedrawArea(const QRegion &Area)
{
    // A region yields rectangles that do not overlap, so no part is drawn twice. An empty region
    // still updates the canvas.
    for (const QRect &r : Area)
        DrawBSRect(r);
    UpdateCanvas(false, true);
}
