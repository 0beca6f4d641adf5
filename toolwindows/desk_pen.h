#pragma once
// Desktop pen: tells, contact by contact, whether the pointer writes ink over
// the desktop or acts as a mouse for the application beneath, replays mouse
// actions, synthesises double clicks from quick taps, and records every
// contact in the four desktop lists (DeskEventMasters ...).
//
// Pure logic: time, the pointer, the cursors, the timers and the drawing come
// through TDeskPenPorts. The owner feeds the three hook events and the two
// timer ticks. Main thread only.
#include <cstdint>

#include "foundation/event43.h"
#include "foundation/types.h"

constexpr uint32_t DeskMarkerMouse = 0;
constexpr uint32_t DeskMarkerPen = 65534;
// Width of the eraser panel, recorded as the eraser detail's pen width.
constexpr int DeskEraserWidth = 40;
constexpr int DeskEraserHeight = 36;

class TDeskPenPorts {
public:
    virtual ~TDeskPenPorts() = default;
    // Milliseconds since some start; wraps at 2^32.
    virtual uint32_t GetTickCount() = 0;
    virtual void SetCursorPos(int X, int Y) = 0;
    // A synthetic left press (true) or release (false) where the cursor stands.
    virtual void SendMouseButton(bool Down) = 0;
    // The system cursors show the pen, or their own pictures again.
    virtual void ShowPenCursors() = 0;
    virtual void ShowSystemCursors() = 0;
    // tmrMouseWait and tmrCheckDblclick (100 ms each); their ticks come back
    // as tmrMouseWaitTimer / tmrCheckDblclickTimer.
    virtual void EnableMouseWait(bool On) = 0;
    virtual void EnableCheckDblclick(bool On) = 0;
    // Both side panels collapse and the colour and width pop-ups hide.
    virtual void CollapsePanels() = 0;
    // Ink: a stroke starts at (X, Y) in the given colour (TColor) and width,
    // and runs on to (X, Y).
    virtual void InkDown(int X, int Y, uint32_t Color, int Width) = 0;
    virtual void InkMove(int X, int Y) = 0;
    // The eraser panel shows centred on (X, Y), follows to (X, Y), hides.
    virtual void EraserDown(int X, int Y) = 0;
    virtual void EraserMove(int X, int Y) = 0;
    virtual void EraserUp(int X, int Y) = 0;
};

class TDeskPen {
public:
    explicit TDeskPen(TDeskPenPorts &ports) : ports_(ports) {}

    // The three hook events: screen point and source marker.
    void MouseDown(int X, int Y, uint32_t Marker);
    void MouseMove(int X, int Y, uint32_t Marker);
    void MouseUp(int X, int Y, uint32_t Marker);
    void tmrMouseWaitTimer();
    void tmrCheckDblclickTimer();

    // Cursor switching, guarded by CursorState.
    void SetPenCursors();
    void RestoreCursors();

    // Set by the owner.
    uint32_t FPenColor = 0;
    int FPenWidth = 1;
    bool EraserOn = false;  // the eraser buttons' Tag
    uint32_t DoubleClickTime = 500;
    int NoteWidth = 0;  // the window's size, recorded in each detail
    int NoteHeight = 0;

    // State, readable for the owner and tests.
    bool bDrawing = false;
    bool bDown = false;
    bool bUp = false;
    TKavoState KavoState = psNone;
    bool bFirstDown = false;
    TPoint DownPos;
    TPoint MovePos;
    int WaitCount = 0;
    uint32_t dFirstTime = 0;
    uint32_t dSecondTime = 0;
    uint32_t dRaiseDblClickedTime = 0;
    TCursorState CursorState = csNothing;
    bool EraserDownNow = false;  // an eraser contact is down
    bool InkDrawn = false;       // the current contact drew ink: it is no click

private:
    void TwoStepTest(int threshold, bool yAtLeastOne);
    void BecomePen();
    void CountStill();
    void AddContact(TEventKind kind);
    void AddPenPoint(TMouseBtn action, int X, int Y);
    void AddEraserPoint(TMouseBtn action, int X, int Y);
    void Press() { ports_.SendMouseButton(true); }
    void Release() { ports_.SendMouseButton(false); }

    TDeskPenPorts &ports_;
};
