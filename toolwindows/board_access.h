#pragma once
// What the tool windows use of the board window. The board implements this
// and registers itself in Board for its lifetime, so the tool windows reach it
// without including the board's headers.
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
};

// The board while it exists; null before it is made and after it is gone.
// Never owns it.
extern TBoardAccess *Board;
