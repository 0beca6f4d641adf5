#pragma once
// The drop-down strip of multi-user pen 2.
#include "toolwindows/menu_strip.h"

class TfrmMenu_User1 : public TMenuStrip {
    Q_OBJECT
public:
    TfrmMenu_User1();
};

extern TfrmMenu_User1 *frmMenu_User1;
