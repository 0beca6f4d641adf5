#include "toolwindows/update_thread.h"

TUpdateThread::TUpdateThread(HWND owner, bool createSuspended, QObject *parent) : QThread(parent), Owner(owner)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (!createSuspended)
        Resume();
}

TUpdateThread::~TUpdateThread()
{
    requestInterruption();
    wait();
}

void TUpdateThread::Resume() { start(); }

void TUpdateThread::run() {}
