#pragma once
// The colour and pen-width ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatColor : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatColor();

    TPngImageButton *btnBlack, *btnMaroon, *btnGreen, *btnOlive, *btnNavy, *btnPurple, *btnTeal, *btnGray,
        *btnSilver, *btnRed, *btnLime, *btnYellow, *btnBlue, *btnFuchsia, *btnAqua, *btnWhite;
    TPngImageButton *btnPenWidth1, *btnPenWidth2, *btnPenWidth3, *btnPenWidth4;
    TPngImageButton *btnAutoColor;

    // Releases the four width buttons and presses button Flag (1..4).
    void SetPenWidthRes(int Flag);
    // The colour button of PenColorTable entry i (0..15), or nullptr.
    TPngImageButton *ColorButton(int i) const;
};

extern TfrmFloatColor *frmFloatColor;
