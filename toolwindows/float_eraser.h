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
};

extern TfrmFloatEraser *frmFloatEraser;
