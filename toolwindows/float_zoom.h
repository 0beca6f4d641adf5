#pragma once
// The zoom ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatZoom : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatZoom();

    TPngImageButton *btnZoomIn, *btnZoomOut, *btnZoomRect, *btnZoom100, *btnZoom200, *btnZoom300, *btnZoom400;
};

extern TfrmFloatZoom *frmFloatZoom;
