#pragma once
// The drop-down strip of the docked tool bars and of the first multi-user pen.
#include "toolwindows/menu_strip.h"

class TfrmMenu : public TMenuStrip {
    Q_OBJECT
public:
    TfrmMenu();
};

extern TfrmMenu *frmMenu;
