#include "foundation/devices.h"

int EnumDeviceNames(TDeviceCategory, QStringList &list) { return static_cast<int>(list.size()); }
