#pragma once
// The drawing-tool ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatFigure : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatFigure();

    TPngImageButton *btnPenTrans = nullptr;
    TPngImageButton *btnFreePen = nullptr;
    TPngImageButton *btnBrushPen = nullptr;
    TPngImageButton *btnLine = nullptr;
    TPngImageButton *btnRectangle = nullptr;
    TPngImageButton *btnFillRectangle = nullptr;
    TPngImageButton *btnCircle = nullptr;
    TPngImageButton *btnFillCircle = nullptr;
    TPngImageButton *btnBArrow = nullptr;
    TPngImageButton *btnEArrow = nullptr;
    TPngImageButton *btnUndo = nullptr;
    TPngImageButton *btnRedo = nullptr;
    TPngImageButton *btnSmartFigure = nullptr;

    // Pen kind Tag (1..10) on the board; the main ring's btnFigure shows it.
    void btnFigureKindClick(TPngImageButton *Sender);
    // Toggles the board's transparency, except with the brush.
    void btnPenTransClick(TPngImageButton *Sender);
};

extern TfrmFloatFigure *frmFloatFigure;
