#pragma once
// The print notifiers' one message: a path in a WM_COPYDATA buffer, sent to
// the first top-level window of a class. No window of their own.
#include <QString>

#include "foundation/messages_ids.h"

// Sends the path (cut to 255 characters) as kind to the window of that class
// and waits for it to be handled. False when no such window was found.
bool NotifyWindow(const QString &className, TCopyDataKind kind, const QString &path);
