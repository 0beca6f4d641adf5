#pragma once
// Trace lines go to stderr, and only when SCRIVO_TRACE is set.
// A line reads "<area>: <text>", for example "ipc: malformed frame".
#include <QString>

namespace scrivo {
bool TraceEnabled();
void Trace(const char *area, const QString &text);
}
