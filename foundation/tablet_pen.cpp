#include "foundation/tablet_pen.h"

bool TTabletPen::TabletInit(bool) { return false; }

void TTabletPen::TabletUnInit() {}
