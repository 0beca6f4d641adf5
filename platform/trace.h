#pragma once
// Trace lines go to stderr, and only when SCRIVO_TRACE is set.
namespace scrivo {
void Trace(const char *line);
bool TraceEnabled();
}
