#pragma once
// The zoom ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatZoom : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatZoom();

    TPngImageButton *btnZoomIn = nullptr;
    TPngImageButton *btnZoomOut = nullptr;
    TPngImageButton *btnZoomRect = nullptr;
    TPngImageButton *btnZoom100 = nullptr;
    TPngImageButton *btnZoom200 = nullptr;
    TPngImageButton *btnZoom300 = nullptr;
    TPngImageButton *btnZoom400 = nullptr;

    // SetZoom (Tag). The main ring's btnZoom remembers the rectangle tool
    // (Tag 3); after a zoom step the drawing tool is selected again.
    void btnZoomClick(TPngImageButton *Sender);
};

extern TfrmFloatZoom *frmFloatZoom;
