/*
 * Turns Qt tablet events into integer packets and holds packets in a bounded first-in, first-out
 * queue. PacketOf only converts; adding its result to a queue with Push is up to the caller.
 */
#include "platform/tablet_queue.h"

#include <QTabletEvent>
#include <algorithm>
#include <cmath>

#include "platform/rounding.h"

namespace scrivo::tablet {

namespace {

// Rounding comes first and turns NaN into 0, so the clamp sees a plain integer: 2.5 gives 2, 40000
// gives 32767.
int32_t Coord(double v) { return std::clamp(RoundHalfEven(v), -32767, 32767); }

int32_t CursorOf(QPointingDevice::PointerType t)
{
    switch (t) {
    case QPointingDevice::PointerType::Pen: return 1;
    case QPointingDevice::PointerType::Eraser: return 2;
    default: return 0;
    }
}

}  // namespace

TTabletPacket PacketOf(const QTabletEvent &e, int FullPressure)
{
    double p = e.pressure();
    if (!(p > 0))  // NaN too
        p = 0;
    p = std::min(p, 1.0);
    // A pressure of 0.5 with a FullPressure of 1024 gives 512.
    return {.Cursor = CursorOf(e.pointerType()),
            .Buttons = int32_t(e.buttons().toInt()),
            .X = Coord(e.position().x()),
            .Y = Coord(e.position().y()),
            .Pressure = int32_t(std::lround(p * FullPressure))};
}

void TTabletQueue::Push(const TTabletPacket &p)
{
    if (packets_.size() >= size_t(kCapacity))
        packets_.pop_front();
    packets_.push_back(p);
}

int TTabletQueue::Take(std::span<TTabletPacket> Out)
{
    // A short span leaves the newer packets queued; an empty queue or span gives 0.
    const size_t n = std::min(Out.size(), packets_.size());
    std::copy_n(packets_.begin(), n, Out.begin());
    packets_.erase(packets_.begin(), packets_.begin() + std::ptrdiff_t(n));
    return int(n);
}

int TTabletQueue::Drain()
{
    const int n = Count();
    packets_.clear();
    return n;
}

}  // namespace scrivo::tablet
