#pragma once
// The colour and pen-width ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatColor : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatColor();

    TPngImageButton *btnBlack = nullptr;
    TPngImageButton *btnMaroon = nullptr;
    TPngImageButton *btnGreen = nullptr;
    TPngImageButton *btnOlive = nullptr;
    TPngImageButton *btnNavy = nullptr;
    TPngImageButton *btnPurple = nullptr;
    TPngImageButton *btnTeal = nullptr;
    TPngImageButton *btnGray = nullptr;
    TPngImageButton *btnSilver = nullptr;
    TPngImageButton *btnRed = nullptr;
    TPngImageButton *btnLime = nullptr;
    TPngImageButton *btnYellow = nullptr;
    TPngImageButton *btnBlue = nullptr;
    TPngImageButton *btnFuchsia = nullptr;
    TPngImageButton *btnAqua = nullptr;
    TPngImageButton *btnWhite = nullptr;
    TPngImageButton *btnPenWidth1 = nullptr;
    TPngImageButton *btnPenWidth2 = nullptr;
    TPngImageButton *btnPenWidth3 = nullptr;
    TPngImageButton *btnPenWidth4 = nullptr;
    TPngImageButton *btnAutoColor = nullptr;

    // Releases the four width buttons and presses button Flag (1..4).
    void SetPenWidthRes(int Flag);
    // The colour button of PenColorTable entry i (0..15), or nullptr.
    TPngImageButton *ColorButton(int i) const;

    // The board's pen colour := PenColorTable entry Tag - 1.
    void btnColorClick(TPngImageButton *Sender);
    // CurrentPenWidth := the configured width of the button (1..4), shown and
    // the drawing tool re-selected.
    void btnPenWidthClick(TPngImageButton *Sender);

protected:
    // A press beside the buttons brings the main ring to the front.
    void mousePressEvent(QMouseEvent *e) override;
};

extern TfrmFloatColor *frmFloatColor;
