#pragma once
// The eraser ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatEraser : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatEraser();

    TPngImageButton *btnEraserAll, *btnEraserSel, *btnEraserArea, *btnEraser10, *btnEraser20, *btnEraser30;
};

extern TfrmFloatEraser *frmFloatEraser;
