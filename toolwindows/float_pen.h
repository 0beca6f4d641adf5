#pragma once
// The selection and desktop-mode ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatPen : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatPen();

    TPngImageButton *btnSwapModeInteligent = nullptr;
    TPngImageButton *btnSwapMode = nullptr;
    TPngImageButton *btnSelect = nullptr;
    TPngImageButton *btnMoveAll = nullptr;

    // SetSelect (Tag) on the board: 1 select, 2 move all.
    void btnSelectClick(TPngImageButton *Sender);
};

extern TfrmFloatPen *frmFloatPen;
