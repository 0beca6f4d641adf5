// Pointer input of the board: the mouse on the paint box (slot 0), touch
// contacts (slots taken in VTouchIndex), the device pens (pen n on slot n)
// and their busy messages, and the routing of down (50), move (10) and
// up (60) to the stroke operations of the tool in force.
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTabletEvent>
#include <QTouchEvent>

#include "canvas/canvas.h"
#include "foundation/messages_ids.h"
#include "foundation/tablet_pen.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"

namespace {

// The device pen messages carry these values in LParam, and the mouse and touch paths pass the
// same ones to PointerDispatchMulti, so a change here must match what the pen driver sends.
constexpr int ActDown = 50;
constexpr int ActMove = 10;
constexpr int ActUp = 60;

// Touch is set for mouse events that Qt makes from a touch screen. The pbMouse handlers accept it
// in place of a held left button, since a finger may come without one.
TShiftState ShiftOf(const QMouseEvent *e)
{
    return {.Buttons = e->buttons(),
            .Touch = e->deviceType() == QInputDevice::DeviceType::TouchScreen,
            .Modifiers = e->modifiers()};
}

// Mouse and touch positions are both rounded here, so the two kinds of input land on the same
// whole pixel.
QPoint BoardPoint(const QPointF &p) { return {scrivo::RoundHalfEven(p.x()), scrivo::RoundHalfEven(p.y())}; }

}  // namespace

// --- paint box events ---

void TBoardPaintBox::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = BoardPoint(e->position());
    canvas_->pbMouseDown(e->button(), ShiftOf(e), p.x(), p.y());
}

void TBoardPaintBox::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = BoardPoint(e->position());
    canvas_->pbMouseMove(ShiftOf(e), p.x(), p.y());
}

void TBoardPaintBox::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint p = BoardPoint(e->position());
    canvas_->pbMouseUp(e->button(), ShiftOf(e), p.x(), p.y());
}

bool TBoardPaintBox::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const bool handled = canvas_->WMTouch(*static_cast<QTouchEvent *>(e));
        // The flag decides what Qt does next: a touch left unaccepted is sent again as mouse
        // events, which is how the tools that do not draw get their input from a finger.
        e->setAccepted(handled);
        return handled;
    }
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        // Left unaccepted: Qt then makes the mouse events the strokes use.
        canvas_->TabletEvent(*static_cast<QTabletEvent *>(e));
        e->ignore();
        return true;
    default: return QWidget::event(e);
    }
}

// --- messages ---

void TfrmCanvas::RegisterInputHandlers()
{
    // The lambda copies pen, so each handler keeps its own slot number after the loop has moved
    // on.
    for (int pen = 0; pen < SlotCount; ++pen)
        OnMessage(DevicePenMessage(pen), [this, pen](TMessage &m) { WMDevicePen(pen, m); });
    // Two message ids raise the flag and two lower it, with the same effect. While it is up, the
    // mouse handlers neither begin, extend nor end a stroke.
    for (UINT on : {WM_DEVICE_BUSY_ON, WM_DEVICE_BUSY_ON_ALT})
        OnMessage(on, [](TMessage &) { DeviceBusy = true; });
    for (UINT off : {WM_DEVICE_BUSY_OFF, WM_DEVICE_BUSY_OFF_ALT})
        OnMessage(off, [](TMessage &) { DeviceBusy = false; });
}

void TfrmCanvas::WMDevicePen(int Pen, TMessage &m)
{
    // The screen position is packed as X in the high word and Y in the low word: 0x012C00C8 gives
    // X 300 and Y 200. The masks leave both in the range 0 to 65535, so a negative coordinate
    // cannot arrive as such.
    const int X = int((m.WParam >> 16) & 0xFFFF);
    const int Y = int(m.WParam & 0xFFFF);
    const int action = int(m.LParam);
    const QWidget *under = QApplication::widgetAt(X, Y);
    const bool multi = FToolPosition == fpMulti;
    // In the multi-user layout pens also press the user panels and their strips.
    const bool panelOrStrip = multi && under && Pen <= 3
        && (pnlMulti->isAncestorOf(under) || under == pnlMulti || under->window() != window());
    // A pen that is over neither the board nor an allowed panel loses its drawing flag, and
    // PointerDispatch then ignores its moves and its up until the next down on the board.
    if (!under || (!panelOrStrip && under != ScrollBox1 && !ScrollBox1->isAncestorOf(under))) {
        TouchDrawing[size_t(Pen)] = false;
        return;
    }
    // Pen 0 must be able to work the scroll bars without drawing beneath them. With a visible
    // vertical bar on a screen 1920 wide, everything from X 1900 on is left alone.
    if (Pen == 0) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        if (ScrollBox1->verticalScrollBar()->isVisible() && X >= screen.width() - 20)
            return;
        if (ScrollBox1->horizontalScrollBar()->isVisible() && Y >= screen.height() - 20)
            return;
    }
    // Strokes are kept in board coordinates, so the scroll offset is added: X 300 on a board
    // scrolled by 500 becomes 800.
    const TPoint P{X + HScrollPos(), Y + VScrollPos()};
    // In the multi layout only pens 0 to 3 draw. Elsewhere pen 0 is always routed, while the
    // higher pens are routed only when MultiInputMode is off, because with it on WMTouch takes the
    // contacts.
    if (Pen == 0)
        multi ? PointerDispatchMulti(P, action, 0) : PointerDispatch(P, action, 0);
    else if (Pen <= 3 && multi)
        PointerDispatchMulti(P, action, Pen);
    else if (!multi && !Info.MultiInputMode)
        PointerDispatch(P, action, Pen);
}

void TfrmCanvas::TabletEvent(const QTabletEvent &e)
{
    // TabletPen is created near the end of the first show and released in the teardown, so events
    // outside that span are dropped.
    if (TabletPen)
        TabletPen->TabletEvent(e);
}

// --- routing ---

void TfrmCanvas::TakeStrokeTool(int Slot, TEventKind Kind)
{
    if (Slot < 0 || Slot >= SlotCount)
        return;
    // The tool is copied at the press so that a change of width, colour or tool in mid-stroke
    // cannot alter a stroke already begun. Moves and ups read this copy instead of the current
    // settings.
    strokeTools_[size_t(Slot)] = {.Kind = Kind,
                                  .PenWidth = CurrentPenWidth,
                                  .PenColor = FPenColor,
                                  .Light = FPenTrans == ptLight,
                                  .AutoColour = Info.PenColor == 16,
                                  .EraserSize = EraserSizeInUse};
}

// The range test relies on the shape kinds standing together in TEventKind from ekLine to
// ekEArrow. A new shape must be declared between them, here and in StrokeMove and StrokeUp. Kinds
// outside the three groups are ignored.
void TfrmCanvas::StrokeDown(TPoint P, TEventKind Kind, int Slot)
{
    if (Kind == ekFree || Kind == ekSmartFigure)
        PenDown(P.X, P.Y, Kind, Slot, CurrentPenWidth, FPenColor);
    else if (Kind == ekBrush)
        BrushDown(P.X, P.Y, Kind, Slot, CurrentPenWidth, FPenColor);
    else if (Kind >= ekLine && Kind <= ekEArrow)
        ShapeDown(P.X, P.Y, Kind, Slot);
}

void TfrmCanvas::StrokeMove(TPoint P, TEventKind Kind, int Slot)
{
    if (Kind == ekFree || Kind == ekSmartFigure)
        PenMove(P.X, P.Y, Kind, Slot);
    else if (Kind == ekBrush)
        BrushMove(P.X, P.Y, Kind, Slot);
    else if (Kind >= ekLine && Kind <= ekEArrow)
        ShapeMove(P.X, P.Y, Kind, Slot);
}

void TfrmCanvas::StrokeUp(TPoint P, TEventKind Kind, int Slot)
{
    // The clamp keeps the lookup inside the array for a bad slot: -1 reads entry 0. The width and
    // colour passed on are those of the press.
    const TStrokeTool &t = strokeTools_[size_t(std::clamp(Slot, 0, SlotCount - 1))];
    if (Kind == ekFree || Kind == ekSmartFigure)
        PenUp(P.X, P.Y, Kind, Slot, t.PenWidth);
    else if (Kind == ekBrush)
        BrushUp(P.X, P.Y, Kind, Slot, t.PenWidth);
    else if (Kind >= ekLine && Kind <= ekEArrow)
        ShapeUp(P.X, P.Y, Kind, Slot, t.PenWidth, t.PenColor);
}

void TfrmCanvas::PointerDispatch(TPoint P, int Action, int Slot)
{
    if (Slot < 0 || Slot >= SlotCount)
        return;
    bool &drawing = TouchDrawing[size_t(Slot)];
    // Down follows the tool now in force, but move and up follow the kind stored for the slot, so
    // switching tools between them does not send a pen stroke to the shape code.
    const TEventKind began = strokeTools_[size_t(Slot)].Kind;
    if (Action == ActDown) {
        if (!IsDrawingKind(FEventKind))
            return;
        StrokeDown(P, FEventKind, Slot);
        drawing = true;
    } else if (Action == ActMove && drawing && IsDrawingKind(began)) {
        StrokeMove(P, began, Slot);
    } else if (Action == ActUp && drawing && IsDrawingKind(began)) {
        StrokeUp(P, began, Slot);
        drawing = false;
    }
}

// Ends a stroke without a pointer event, at the last point stored for the slot. A flag left by a
// tool that makes no stroke, such as ekSelect, is just cleared.
void TfrmCanvas::EndSlotStroke(int Slot)
{
    bool &drawing = TouchDrawing[size_t(Slot)];
    if (!drawing)
        return;
    const TEventKind began = strokeTools_[size_t(Slot)].Kind;
    if (IsDrawingKind(began) || began == ekSmartFigure) {
        scrivo::Trace("input", QStringLiteral("slot %1: stroke ended before the board bitmap changes").arg(Slot));
        StrokeUp(LastPoints[size_t(Slot)], began, Slot);
    }
    drawing = false;
}

// --- mouse ---

bool TfrmCanvas::MouseBlocked() const
{
    // tmrGesture runs for 200 ms at a time, as FormCreate sets it, and mouse input is ignored
    // meanwhile.
    if (tmrGesture->isActive())
        return true;
    // A slot value other than -1 is a finger on the board. Shutting the mouse out then keeps that
    // finger from drawing a second time through the mouse events made from it.
    return std::any_of(VTouchIndex.begin(), VTouchIndex.begin() + 9, [](int id) { return id != -1; });
}

void TfrmCanvas::pbMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (MouseBlocked())
        return;
    // A right press first finishes the stroke of the left button. DeviceBusy must be cleared
    // before the call, because pbMouseUp would otherwise skip the end of the stroke.
    if (Button == Qt::RightButton) {
        DeviceBusy = false;
        pbMouseUp(Qt::LeftButton, {.Buttons = Qt::LeftButton}, X, Y);
    }
    if (FToolPosition == fpMulti) {
        if (DeviceBusy)
            return;
        bMouseDrawing = true;
        PointerDispatchMulti({X, Y}, ActDown, 0);
        return;
    }
    if ((Shift.Buttons & Qt::LeftButton) || Shift.Touch || Button == Qt::LeftButton) {
        // Kept because MouseToolDown receives only the position, while SelectDown also needs the
        // buttons and modifier keys of the press.
        pressShift_ = Shift;
        MouseToolDown(X, Y);
    } else if (Shift.Buttons & Qt::RightButton)
        mnuPopup->popup(QCursor::pos());
}

void TfrmCanvas::MouseToolDown(int X, int Y)
{
    DownPoints[0] = {X, Y};
    // A press counts as a change whatever the tool, even a selection, so FormCloseQuery will ask
    // about saving. Presses made while recording do not set the flag here.
    if (FRecState != rcRecording) {
        DocState.Modified = true;
        mnuSave->setEnabled(true);
        if (frmFloatMain)
            frmFloatMain->mnuSave->setEnabled(true);
    }
    TouchDrawing[0] = true;
    bMouseDrawing = true;
    pressStroke_[0] = nullptr;
    const TEventKind k = FEventKind;
    // This must come before the tool branches: later moves and the release look up the kind in
    // strokeTools_[0], not in FEventKind.
    TakeStrokeTool(0, k);
    if (k == ekFree || k == ekSmartFigure || k == ekBrush || (k >= ekLine && k <= ekEArrow)) {
        if (!DeviceBusy)
            StrokeDown({X, Y}, k, 0);
    } else if (k == ekSelect || k == ekAreaEraser || k == ekZoomRect) {
        LastPoints[0] = {X, Y};  // where the rubber band starts
        if (k == ekSelect)
            SelectDown(pressShift_, X, Y);
    } else if (k == ekMoveAll) {
        OldPt = {X, Y};
        ClearSelObjs();
        UpdateCanvas(false, true);
        SelectAllForMoveAll();
        PrepareMoveAllPreview();
    } else if (k == ekImage) {
        if (AddImageFile(X, Y, strClipArt))
            RefreshRect(MemBMP.rect());
    } else if (k == ekSelEraser) {
        EraseObjectAtPoint();
    } else if (k == ekFreeEraser) {
        FreeEraserDown(X, Y, k, 0);
    }
}

void TfrmCanvas::pbMouseMove(TShiftState Shift, int X, int Y)
{
    if (MouseBlocked())
        return;
    if (FToolPosition == fpMulti) {
        if (!DeviceBusy)
            PointerDispatchMulti({X, Y}, ActMove, 0);
        return;
    }
    const bool held = (Shift.Buttons & Qt::LeftButton) || Shift.Touch;
    if (!held && FEventKind == ekSelect)
        HitTestTrackers(X, Y);  // the hover cursor
    if (!held || !TouchDrawing[0])
        return;
    const TEventKind k = strokeTools_[0].Kind;  // the tool of the press
    if (k == ekFree || k == ekSmartFigure || k == ekBrush || (k >= ekLine && k <= ekEArrow)) {
        if (!DeviceBusy)
            StrokeMove({X, Y}, k, 0);
    } else if (k == ekSelect) {
        SelectDragStep(X, Y);
    } else if (k == ekMoveAll) {
        MoveAllStep(X, Y, false);
    } else if (k == ekAreaEraser || k == ekZoomRect) {
        AddRect_Move(X, Y);
    } else if (k == ekFreeEraser) {
        FreeEraserMove(X, Y, k, 0);
    }
}

// The band itself is drawn with the selection frame; here it only follows the pointer.
void TfrmCanvas::AddRect_Move(int X, int Y) { LastPoints[0] = {X, Y}; }

void TfrmCanvas::pbMouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (MouseBlocked())
        return;
    // No mouse press is open, for instance because TouchDown abandoned it, so the release must not
    // end anything.
    if (!bMouseDrawing) {
        TouchDrawing[0] = false;
        return;
    }
    // The pair -1, -1 stands for a release without a position; the stroke then ends at the last
    // stored point.
    if (X == -1 && Y == -1) {
        X = LastPoints[0].X;
        Y = LastPoints[0].Y;
    }
    if (FToolPosition == fpMulti) {
        if (!DeviceBusy)
            PointerDispatchMulti({X, Y}, ActUp, 0);
        return;
    }
    if ((Button != Qt::LeftButton && !Shift.Touch) || !TouchDrawing[0])
        return;
    if (!DeviceBusy)
        TouchDrawing[0] = false;
    if (!SwipeCheck())
        MouseToolUp(X, Y);
    // Reset only after MouseToolUp, which reads it to leave a pen stroke unfinished when the
    // gesture scrolled the board.
    GestureScrolled = false;
}

void TfrmCanvas::MouseToolUp(int X, int Y)
{
    const TEventKind k = strokeTools_[0].Kind;  // the tool of the press
    if (k == ekFree || k == ekSmartFigure) {
        if (!GestureScrolled && !DeviceBusy && bMouseDrawing) {
            PenUp(X, Y, k, 0, strokeTools_[0].PenWidth);
            bMouseDrawing = false;
            // Recognised here for want of the system's shape gestures, and
            // so pushed for undo here as well.
            const int masters = EMList[0].Count();
            if (k == ekSmartFigure && RecogniseSmartFigure(0))
                PushUndoIfRecorded(masters);
        }
    } else if (k == ekBrush || (k >= ekLine && k <= ekEArrow)) {
        if (!DeviceBusy) {
            // A brush stroke's master was recorded at its press.
            const TEventMaster *stroke = k == ekBrush ? StrokeMaster[0] : nullptr;
            // Other strokes use the count before their up. A brush stroke is already in the list,
            // so its index serves: as the fifth master it gives 4, the count before its press,
            // where Count() would give 5.
            const int masters = stroke ? EMList[0].IndexOf(stroke) : EMList[0].Count();
            StrokeUp({X, Y}, k, 0);
            PushUndoIfRecorded(masters);
        }
    } else if (k == ekZoomRect) {
        pb->update();  // the band goes
        LastPoints[0] = {X, Y};
        ZoomToRect();
        TouchDrawing[0] = false;
    } else if (k == ekSelect) {
        SelectUp(X, Y);
    } else if (k == ekMoveAll) {
        MoveAllStep(X, Y, true);
    } else if (k == ekFreeEraser) {
        const int masters = EMList[0].Count();
        FreeEraserUp(X, Y, k, 0);
        // The mark is set one below the count at the release: with 5 masters 4 is passed, so the
        // last of the five lies at the mark and not before it.
        PushUndoIfRecorded(masters - 1);
    } else if (k == ekAreaEraser) {
        pb->update();  // the band goes
        // The corners are the press and the last move. A click without a move leaves both at the
        // press point, since MouseToolDown stored it in each.
        ApplyAreaRect(DownPoints[0], LastPoints[0], false);
    }
}

// --- touch ---

bool TfrmCanvas::WMTouch(QTouchEvent &e)
{
    if (e.type() == QEvent::TouchCancel) {
        TouchCancel();
        return true;
    }
    // Outside the drawing tools the contacts reach the board as mouse input;
    // a stroke begun before the tool changed is still taken to its end.
    const bool drawTool = Info.MultiInputMode && (FToolPosition == fpMulti || IsDrawingKind(FEventKind));
    bool strokeHeld = false;
    for (int slot = 0; slot < SlotCount; ++slot)
        strokeHeld |= VTouchIndex[size_t(slot)] != -1 && TouchDrawing[size_t(slot)];
    // With only a held stroke to serve, moves and releases are handled but new presses are not,
    // because TouchDown below asks for drawTool.
    const bool handled = drawTool || (Info.MultiInputMode && strokeHeld);
    // Ids are collected and freed after the loop, so a finger pressed in the same event cannot be
    // given the slot of one that is just being lifted.
    std::vector<int> released;
    for (const QEventPoint &tp : e.points()) {
        const QPoint q = BoardPoint(tp.position());
        const TPoint P{q.x(), q.y()};
        const auto held = std::find(VTouchIndex.rbegin(), VTouchIndex.rend(), tp.id());
        // The search runs from the back, so the reverse distance is turned into a normal index: an
        // id in slot 3 of ten is 4 steps from rend, and 4 - 1 = 3. An unknown id gives -1.
        const int slot = held == VTouchIndex.rend() ? -1 : int(std::distance(held, VTouchIndex.rend())) - 1;
        if (tp.state() == QEventPoint::Released) {
            released.push_back(tp.id());  // freed whatever the tool
            if (handled && slot >= 0)
                TouchUp(P, slot);
            if (slot >= 0 && FToolPosition != fpMulti)
                TouchDrawing[size_t(slot)] = false;
        } else if (drawTool && tp.state() == QEventPoint::Pressed) {
            TouchDown(P, tp.id());
        } else if (handled && tp.state() == QEventPoint::Updated && slot >= 0) {
            TouchMove(P, slot);
        }
    }
    for (int id : released)
        std::replace(VTouchIndex.begin(), VTouchIndex.end(), id, -1);
    return handled;
}

int TfrmCanvas::TouchDown(TPoint P, int Id)
{
    if (bMouseDrawing) {  // a mouse stroke in progress is abandoned, without its up
        bMouseDrawing = false;
        TouchDrawing[0] = false;
    }
    // The lowest free slot is taken, so slot numbers are reused as soon as their fingers have
    // lifted.
    const auto free = std::find(VTouchIndex.begin(), VTouchIndex.end(), -1);
    if (free == VTouchIndex.end())
        return -1;  // all ten slots taken
    *free = Id;
    const int slot = int(free - VTouchIndex.begin());
    if (FToolPosition == fpMulti) {
        PointerDispatchMulti(P, ActDown, slot);
    } else {
        StrokeDown(P, FEventKind, slot);
        TouchDrawing[size_t(slot)] = true;
    }
    return slot;
}

void TfrmCanvas::TouchMove(TPoint P, int Slot)
{
    if (FToolPosition == fpMulti)
        PointerDispatchMulti(P, ActMove, Slot);
    else if (TouchDrawing[size_t(Slot)] && IsDrawingKind(strokeTools_[size_t(Slot)].Kind))
        StrokeMove(P, strokeTools_[size_t(Slot)].Kind, Slot);
}

void TfrmCanvas::TouchUp(TPoint P, int Slot)
{
    if (FToolPosition == fpMulti) {
        PointerDispatchMulti(P, ActUp, Slot);
        LastPoints[size_t(Slot)] = {};
    } else if (TouchDrawing[size_t(Slot)] && IsDrawingKind(strokeTools_[size_t(Slot)].Kind)) {
        StrokeUp(P, strokeTools_[size_t(Slot)].Kind, Slot);
        TouchDrawing[size_t(Slot)] = false;
        LastPoints[size_t(Slot)] = {};
    }
}

// The system took the contacts back: their strokes end where they were and their slots are freed.
void TfrmCanvas::TouchCancel()
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (VTouchIndex[size_t(slot)] == -1)
            continue;
        // The stroke has to end before LastPoints is cleared below, because EndSlotStroke takes
        // its end point from there.
        EndSlotStroke(slot);
        VTouchIndex[size_t(slot)] = -1;
        LastPoints[size_t(slot)] = {};
    }
}
