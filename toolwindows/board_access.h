#pragma once
// What the tool windows use of the board window. The board implements this
// and registers itself in Board for its lifetime, so the tool windows reach it
// without including the board's headers.
#include <QObject>

#include "foundation/event43.h"
#include "foundation/types.h"
#include "platform/messages.h"

class TBoardAccess {
public:
    virtual ~TBoardAccess() = default;

    // The board's window handle, the target of its window messages.
    virtual HWND Handle() const = 0;
    // True until the board's first show has run (its FirstShow field).
    virtual bool FirstShowPending() const = 0;
    virtual TRecState RecState() const = 0;
    virtual TToolPosition ToolPosition() const = 0;
    // The current page, from 1.
    virtual int CurrNote() const = 0;
    // Shows CurrentPenWidth on the width buttons and the colour ring.
    virtual void ChangePenWidthRes() = 0;

    // The drawing tool. Each writer keeps the tool pictures of the bars and
    // rings in step; main thread only.
    virtual TEventKind EventKind() const = 0;
    virtual void SetEventKind(TEventKind k) = 0;
    // A colour of PenColorTable (other colours are stored, pictures kept).
    virtual uint32_t PenColor() const = 0;
    virtual void SetPenColor(uint32_t c) = 0;
    virtual TPenTransparency PenTrans() const = 0;
    virtual void SetPenTrans(TPenTransparency t) = 0;
    // Pen kind 1..10 (free pen .. smart figure); other kinds only mark the figure buttons.
    virtual void ChangePenKind(int Kind) = 0;
    // 1 erase the page, 2 object eraser, 3 area eraser, 4..6 eraser size 10/20/30.
    virtual void ChangeEraser(int Kind) = 0;
    // 1 select, 2 move all (offered on some pages only).
    virtual void SetSelect(int Kind) = 0;
    // Re-selects the drawing tool the figure button of the current layout shows.
    virtual void btnFigureClick(QObject *Sender) = 0;

    // Zoom command: 1 in, 2 out, 3 rectangle tool, 4 100 %, 5..7 200..400 %.
    virtual void SetZoom(int Kind) = 0;
    // A new page of Kind 1..6 after the current one.
    virtual void LoadNote(int Kind) = 0;
    virtual void DocumentPrint() = 0;  // document import
    virtual void OpenClipart() = 0;
    virtual void LoadImage() = 0;
    virtual void btnPaperListClick(QObject *Sender) = 0;
    // 1 window mode, 2 desktop pen.
    virtual void SetWindowMode(int Mode) = 0;
    // Previous and next page; nothing while a stroke is under way.
    virtual void btnPrevMouseUp(QObject *Sender) = 0;
    virtual void btnNextMouseUp(QObject *Sender) = 0;
    // Recording: start, pause or resume; stop; the camera preview.
    virtual void btnRecClick(QObject *Sender) = 0;
    virtual void btnStopClick(QObject *Sender) = 0;
    virtual void btnViewVideoClick(QObject *Sender) = 0;

    // Closing from the floating ring after an accepted update.
    // Ends a running camera or sound recording and saves its contents file;
    // nothing when none runs.
    virtual void SaveRunningRecording() = 0;
    // The save question of a close (Yes saves); false on Cancel.
    virtual bool AskSaveOnClose() = 0;
    // Closes the board without asking again (the caller has asked).
    virtual void CloseBoard() = 0;

    // Desktop mode. The mode (csNoteDraw takes the board back and closes the
    // desktop window).
    virtual TClassState ClassState() const = 0;
    virtual void SetClassState(TClassState s) = 0;
    // The desktop window's capture: the screen with the desktop strokes burnt
    // in becomes a page after the current one; the board comes back.
    virtual void DoCapture(bool bDrawPen) = 0;
    // Inserts a picture file into the page (X = Y = -1: centred on the screen).
    virtual bool AddImageFile(int X, int Y, const QString &Filename) = 0;
    // A captured region was inserted: the board comes back with it selected.
    virtual void SetSelCaptured(bool Value) = 0;

    // Overlay windows: the height of the docked tool bar panel (pnlTopBottom),
    // and the spotlight and curtain commands of the board's menu and the
    // floating ring's menu, disabled while one of the two windows is open.
    virtual int TopBottomBarHeight() const = 0;
    virtual void EnableOverlayCommands(bool Enable) = 0;

    // The board's message box: DlgType 16/32/48/64 error/question/warning/
    // information, ButtonType 0 OK, 3 Yes/No/Cancel, 4 Yes/No; returns 1 OK,
    // 2 Cancel, 6 Yes, 7 No.
    virtual int DisplayMsg(const QString &Msg, int DlgType, int ButtonType) = 0;

    // A choice in a multi-user strip: Kind 8..23, the button's Tag.
    virtual void UserStripClick(int /*Kind*/, int /*Tag*/) {}
};

// The board while it exists; null before it is made and after it is gone.
// Never owns it.
extern TBoardAccess *Board;
