#pragma once
// The drop-down strip of multi-user pen 3.
#include "toolwindows/menu_strip.h"

class TfrmMenu_User2 : public TMenuStrip {
    Q_OBJECT
public:
    TfrmMenu_User2();
};

extern TfrmMenu_User2 *frmMenu_User2;
