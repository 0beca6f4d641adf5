#pragma once
// The spotlight: a grey veil over the drawing area with one see-through hole.
#include <QTimer>

#include "platform/form.h"
#include "toolwindows/png_button.h"

class TfrmSpot : public TForm {
    Q_OBJECT
public:
    TfrmSpot();

    TPngImageButton *btnProp = nullptr;
    TPngImageButton *btnClose = nullptr;
    TPngImageButton *btnProp1 = nullptr;
    TPngImageButton *btnClose1 = nullptr;
    QTimer *Timer1 = nullptr;
};

extern TfrmSpot *frmSpot;
