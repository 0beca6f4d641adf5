#pragma once
// The recording ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatRec : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatRec();

    TPngImageButton *btnRec = nullptr;
    TPngImageButton *btnStop = nullptr;
    TPngImageButton *btnViewVideo = nullptr;
};

extern TfrmFloatRec *frmFloatRec;
