#pragma once
// Least bodies of the capture object, the pen tablet and the device listing
// that the board's start-up and close call; each does nothing yet.
#include <QStringList>

#include "platform/messages.h"

enum TDeviceCategory { dcAudioInput, dcVideoInput };

// Adds the friendly name of every device of the category; returns the list's count.
int EnumDeviceNames(TDeviceCategory category, QStringList &list);

class TVideoCap {
public:
    explicit TVideoCap(HWND owner) : Owner(owner) {}
    HWND Owner;
};

class TTabletPen {
public:
    explicit TTabletPen(HWND serverHandle) : ServerHandle(serverHandle) {}
    HWND ServerHandle;
    bool TabletInit(bool bActive);
    void TabletUnInit();
};

extern TVideoCap *VideoCap;
