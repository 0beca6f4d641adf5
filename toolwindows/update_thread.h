#pragma once
// The update check's worker: with isGetList it fetches the server list,
// otherwise the upgrade file of UpdateServer. Its transfers are not built yet:
// the thread ends at once. Once started it deletes itself when it has
// finished; a parent that goes first waits for it.
#include <QString>
#include <QThread>

#include "platform/messages.h"

class TUpdateThread : public QThread {
    Q_OBJECT
public:
    TUpdateThread(HWND Owner, bool CreateSuspended, QObject *parent = nullptr);
    ~TUpdateThread() override;

    HWND Owner = 0;
    bool isGetList = false;
    QString UpdateServer;  // base address ending in "/"

    // Starts the check (main thread).
    void Resume();

protected:
    void run() override;
};
