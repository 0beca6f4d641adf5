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

    // SetSelect (Tag) on the board: 1 select, 2 move all; the main ring's
    // btnPenMode remembers it.
    void btnSelectClick(TPngImageButton *Sender);
    // Desktop mode Tag - 2 (1 window, 2 desktop pen), after storing the main
    // ring's place.
    void btnSwapModeClick(TPngImageButton *Sender);
};

extern TfrmFloatPen *frmFloatPen;
