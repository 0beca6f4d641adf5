/*
 * Puts the packets of the window's pen events into a queue for the brush to take. Enable and
 * Disable have no effect while the context is closed. Opening, disabling and closing each empty
 * the queue, so no packet queued before such a change is handed out after it.
 */
#include "foundation/tablet_pen.h"

#include <QTabletEvent>

bool TTabletPen::TabletInit(bool bActive)
{
    queue_.Drain();
    open_ = true;
    bActive ? Enable() : Disable();
    return true;
}

void TTabletPen::Enable()
{
    if (open_)
        Disabled = false;
}

void TTabletPen::Disable()
{
    if (!open_)
        return;
    Disabled = true;
    queue_.Drain();
}

void TTabletPen::TabletUnInit()
{
    open_ = false;
    Disabled = true;
    pressed_ = false;
    queue_.Drain();
}

void TTabletPen::TabletEvent(const QTabletEvent &e)
{
    if (!open_ || Disabled)
        return;
    if (e.type() == QEvent::TabletPress)
        pressed_ = true;
    else if (e.type() == QEvent::TabletRelease)
        pressed_ = false;
    queue_.Push(scrivo::tablet::PacketOf(e, PenStress));
}

int TTabletPen::WTPacketsGet(std::span<TTabletPacket> Out) { return open_ ? queue_.Take(Out) : 0; }

int TTabletPen::Drain() { return queue_.Drain(); }
