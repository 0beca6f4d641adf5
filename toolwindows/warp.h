#pragma once
// The screen curtain: a grey rectangle that hides part of the screen.
#include "platform/form.h"
#include "toolwindows/png_button.h"

class TfrmWarp : public TForm {
    Q_OBJECT
public:
    TfrmWarp();

    TPngImageButton *btnProp = nullptr;
    TPngImageButton *btnClose = nullptr;
    TPngImageButton *btnProp1 = nullptr;
    TPngImageButton *btnClose1 = nullptr;
};

extern TfrmWarp *frmWarp;
