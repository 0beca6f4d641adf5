/*
 * Writes trace lines to stderr; the environment is read at the first call and that answer is kept.
 */
#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>

namespace scrivo {

bool TraceEnabled()
{
    static const bool on = std::getenv("SCRIVO_TRACE") != nullptr;
    return on;
}

void Trace(const char *area, const QString &text)
{
    if (TraceEnabled())
        std::fprintf(stderr, "%s: %s\n", area, text.toUtf8().constData());
}

}  // namespace scrivo
