#pragma once
// The update check's worker: with isGetList it fetches the server list,
// otherwise the upgrade file of UpdateServer. Its transfers are not built yet:
// Resume only frees the object.
#include <QString>

#include "platform/messages.h"

class TUpdateThread {
public:
    TUpdateThread(HWND Owner, bool CreateSuspended);

    HWND Owner;
    bool isGetList = false;
    QString UpdateServer;  // base address ending in "/"

    // Starts the check; the object frees itself when it is done.
    void Resume();
};
