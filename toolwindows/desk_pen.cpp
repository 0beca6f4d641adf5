/*
 * Each hook event first splits on EraserOn: an eraser contact drives the eraser panel and its own
 * point list, the rest are judged as ink or mouse action. A contact marked as mouse is decided by
 * time: a move before the mouse-wait tick makes ink, the tick makes a button press. Other contacts
 * start as psNone, and TwoStepTest weighs their moves until KavoState is psPen or psMouse. Down
 * has to come first, since it sets DownPos, resets WaitCount and InkDrawn, and adds the master
 * that later points refer to.
 */
#include "toolwindows/desk_pen.h"

#include <cstdlib>
#include <memory>

namespace {
constexpr int kMouseDecision = 10;
}

void TDeskPen::MouseDown(int X, int Y, uint32_t Marker)
{
    ports_.CollapsePanels();
    if (EraserOn) {
        ports_.EraserDown(X, Y);
        ports_.SetCursorPos(X, Y);
        AddContact(ekFreeEraser);
        AddEraserPoint(mobDown, X, Y);
        EraserDownNow = true;
        return;
    }
    bFirstDown = true;
    if (Marker == DeskMarkerMouse) {
        ports_.EnableMouseWait(true);
        bDrawing = true;
    }
    // A first tap that is too old no longer counts: with the default 500, a lift at 1000 and a
    // down at 1600 give 600 and clear it, so the coming lift is a first tap again. The unsigned
    // difference stays right when the tick counter wraps.
    if (uint32_t(ports_.GetTickCount() - dFirstTime) > DoubleClickTime)
        dFirstTime = 0;
    DownPos = {X, Y};
    ports_.SetCursorPos(X, Y);
    ports_.InkDown(X, Y, FPenColor, FPenWidth);
    AddContact(ekFree);
    AddPenPoint(mobDown, X, Y);
    WaitCount = 0;
    KavoState = psNone;
    InkDrawn = false;
    bDown = true;
    bUp = false;
}

void TDeskPen::MouseMove(int X, int Y, uint32_t Marker)
{
    if (EraserOn) {
        ports_.SetCursorPos(X, Y);
        // A hovering eraser (nothing down) neither erases nor records.
        if (EraserDownNow) {
            ports_.EraserMove(X, Y);
            AddEraserPoint(mobMove, X, Y);
        }
        return;
    }
    MovePos = {X, Y};
    if (Marker != DeskMarkerMouse) {
        const bool pen = Marker == DeskMarkerPen;
        if (pen && bUp)
            SetPenCursors();
        // The move that settles the state does nothing more: ink, or the single press guarded by
        // bFirstDown, begins with the next move.
        if (KavoState == psNone && bDown) {
            TwoStepTest(pen ? 2 : 1, !pen);
        } else if (KavoState == psPen && !bUp) {
            ports_.InkMove(X, Y);
            AddPenPoint(mobMove, X, Y);
            InkDrawn = true;
        } else if (KavoState == psMouse && bFirstDown) {
            Press();
            bFirstDown = false;
        }
    } else {
        ports_.EnableMouseWait(false);
        // bDrawing is still true only if the wait timer has not ticked since the down; after a
        // tick the press is already sent and further moves just shift the cursor.
        if (bDrawing) {
            ports_.InkMove(X, Y);
            AddPenPoint(mobMove, X, Y);
            InkDrawn = bDown;
        } else {
            if (bFirstDown)
                Press();
            bDrawing = false;
            bFirstDown = false;
        }
    }
    ports_.SetCursorPos(X, Y);
}

void TDeskPen::MouseUp(int X, int Y, uint32_t Marker)
{
    if (EraserOn) {
        ports_.EraserUp(X, Y);
        ports_.SetCursorPos(X, Y);
        AddEraserPoint(mobUp, X, Y);
        EraserDownNow = false;
        return;
    }
    ports_.SetCursorPos(X, Y);
    bDrawing = false;
    bFirstDown = false;
    ports_.EnableMouseWait(false);
    WaitCount = 0;
    bUp = true;
    bDown = false;
    AddPenPoint(mobUp, X, Y);
    // Only taps make clicks: two quick strokes of ink are no double click.
    if (InkDrawn) {
        dFirstTime = 0;
        dSecondTime = 0;
    } else if (dFirstTime == 0) {
        dFirstTime = ports_.GetTickCount();
    } else {
        dSecondTime = ports_.GetTickCount();
        if (uint32_t(dSecondTime - dFirstTime) < DoubleClickTime && dRaiseDblClickedTime == 0
            && (Marker == DeskMarkerMouse || Marker == DeskMarkerPen)) {
            dRaiseDblClickedTime = dSecondTime;
            ports_.EnableCheckDblclick(true);
            // These three and the release below make two full clicks. Lifts at 1000 and 1300 are
            // 300 apart and qualify; dRaiseDblClickedTime then bars another double click until the
            // check timer clears it.
            Press();
            Release();
            Press();
        }
        dFirstTime = 0;
        dSecondTime = 0;
    }
    Release();
    SetPenCursors();
}

void TDeskPen::tmrMouseWaitTimer()
{
    bDrawing = false;
    bFirstDown = false;
    ports_.EnableMouseWait(false);
    RestoreCursors();
    Press();
}

void TDeskPen::tmrCheckDblclickTimer()
{
    ports_.EnableCheckDblclick(false);
    dRaiseDblClickedTime = 0;
}

void TDeskPen::SetPenCursors()
{
    if (CursorState != csNothing && CursorState != csSystem)
        return;
    CursorState = csPen;
    ports_.ShowPenCursors();
}

void TDeskPen::RestoreCursors()
{
    if (CursorState != csPen)
        return;
    CursorState = csSystem;
    ports_.ShowSystemCursors();
}

// A contact becomes ink once it leaves the down point by more than the
// threshold, a mouse action once WaitCount reaches 10. Markers other than the
// pen's already take a vertical move of one pixel in the first step.
void TDeskPen::TwoStepTest(int threshold, bool yAtLeastOne)
{
    // A still sample runs CountStill twice, once per step, so WaitCount goes 2, 4, 6, 8, 10 and
    // the fifth such move makes a mouse action. With threshold 1 and yAtLeastOne, dx 0 and dy 1
    // give ink at once, while a pen with threshold 2 needs 3 pixels on one axis.
    const int dx = std::abs(DownPos.X - MovePos.X);
    const int dy = std::abs(DownPos.Y - MovePos.Y);
    if (dx > threshold) {
        BecomePen();
    } else {
        if (yAtLeastOne ? dy >= 1 : dy > threshold)
            BecomePen();
        CountStill();
    }
    if (dy > threshold || dx > threshold)
        BecomePen();
    else
        CountStill();
}

void TDeskPen::BecomePen()
{
    KavoState = psPen;
    SetPenCursors();
}

void TDeskPen::CountStill()
{
    // The first step may have chosen ink already; the second must not count that sample towards a
    // mouse action.
    if (KavoState == psPen)
        return;
    if (++WaitCount >= kMouseDecision) {
        KavoState = psMouse;
        RestoreCursors();
    }
}

void TDeskPen::AddContact(TEventKind kind)
{
    auto em = std::make_unique<TEventMaster>();
    em->MediaPos = 0;
    em->Kind = kind;
    em->StrData = NoStrData;
    // The id is the index the master is about to get, so it is read before Add: with 3 masters
    // present it is 3, and AddPenPoint later finds the same 3 as Count() - 1.
    em->EventID = uint16_t(DeskEventMasters.Count());
    em->Scale = 1;
    const uint16_t id = em->EventID;
    DeskEventMasters.Add(std::move(em));
    auto ed = std::make_unique<TEventDetail>();
    ed->EventID = id;
    ed->PenColor = FPenColor;
    ed->PenWidth = int16_t(kind == ekFreeEraser ? DeskEraserWidth : FPenWidth);
    ed->Transparent = 255;
    ed->NoteWidth = uint16_t(NoteWidth);
    ed->NoteHeight = uint16_t(NoteHeight);
    DeskEventDetails.Add(std::move(ed));
}

// A point belongs to the last contact; a lift with no contact before it
// (the hook started mid-contact) records nothing.
void TDeskPen::AddPenPoint(TMouseBtn action, int X, int Y)
{
    if (DeskEventMasters.IsEmpty())
        return;
    auto p = std::make_unique<TFreePenPoints>();
    p->EventID = uint16_t(DeskEventMasters.Count() - 1);
    p->MouseAction = action;
    p->oP = MakeMyPoint(X, Y);
    p->mP = p->oP;
    DeskPenPoints.Add(std::move(p));
}

void TDeskPen::AddEraserPoint(TMouseBtn action, int X, int Y)
{
    if (DeskEventMasters.IsEmpty())
        return;
    auto p = std::make_unique<TErasePoints>();
    p->EventID = uint16_t(DeskEventMasters.Count() - 1);
    p->MouseAction = action;
    p->oP = MakeMyPoint(X, Y);
    DeskEraserPoints.Add(std::move(p));
}
