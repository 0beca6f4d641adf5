/*
 * Supplies do-nothing bodies: the device list stays as given and TabletInit reports false.
 */
#include "canvas/canvas_pending.h"

TVideoCap *VideoCap = nullptr;

int EnumDeviceNames(TDeviceCategory, QStringList &list)
{
    return static_cast<int>(list.size());
}

bool TTabletPen::TabletInit(bool)
{
    return false;
}

void TTabletPen::TabletUnInit()
{
}
