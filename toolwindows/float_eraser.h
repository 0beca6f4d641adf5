#pragma once
// The eraser ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatEraser : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatEraser();

    TPngImageButton *btnEraserAll = nullptr;
    TPngImageButton *btnEraserSel = nullptr;
    TPngImageButton *btnEraserArea = nullptr;
    TPngImageButton *btnEraser10 = nullptr;
    TPngImageButton *btnEraser20 = nullptr;
    TPngImageButton *btnEraser30 = nullptr;

    // ChangeEraser (Tag) on the board; Tags 2..6 are shown by the main ring's btnEraser.
    void btnEraserClick(TPngImageButton *Sender);
};

extern TfrmFloatEraser *frmFloatEraser;
