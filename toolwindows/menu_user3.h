#pragma once
// The drop-down strip of multi-user pen 4.
#include "toolwindows/menu_strip.h"

class TfrmMenu_User3 : public TMenuStrip {
    Q_OBJECT
public:
    TfrmMenu_User3();
};

extern TfrmMenu_User3 *frmMenu_User3;
