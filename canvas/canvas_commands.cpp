// Commands of windows the board does not have yet: they are offered by the
// menus, bars and rings under their final names and do nothing for now.
#include "canvas/canvas.h"

void TfrmCanvas::mnuSaveNoteClick() {}
void TfrmCanvas::mnuPrintNoteClick() {}
int TfrmCanvas::TopBottomBarHeight() const { return pnlTopBottom ? pnlTopBottom->height() : 0; }
