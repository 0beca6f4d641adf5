#pragma once
// The pen tablet of a window. Pressure input is not read yet: TabletInit
// reports no tablet.
#include "platform/messages.h"

class TTabletPen {
public:
    explicit TTabletPen(HWND serverHandle) : ServerHandle(serverHandle) {}
    HWND ServerHandle = 0;
    bool TabletInit(bool bActive);
    void TabletUnInit();
};
