#pragma once
// The recording ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatRec : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatRec();

    TPngImageButton *btnRec, *btnStop, *btnViewVideo;
};

extern TfrmFloatRec *frmFloatRec;
