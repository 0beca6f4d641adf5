#include "toolwindows/update_thread.h"

TUpdateThread::TUpdateThread(HWND owner, bool) : Owner(owner)
{
}

void TUpdateThread::Resume()
{
    delete this;
}
