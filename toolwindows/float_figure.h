#pragma once
// The drawing-tool ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatFigure : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatFigure();

    TPngImageButton *btnPenTrans, *btnFreePen, *btnBrushPen, *btnLine, *btnRectangle, *btnFillRectangle,
        *btnCircle, *btnFillCircle, *btnBArrow, *btnEArrow, *btnUndo, *btnRedo, *btnSmartFigure;
};

extern TfrmFloatFigure *frmFloatFigure;
