#pragma once
// The packet queue of a pen tablet: the samples Qt's tablet events bring to
// a window (XInput2 tablets under xcb), kept until the reader takes them.
// Each packet has the five fields of a tablet packet: cursor, buttons, X, Y
// and normal pressure. The queue holds at most kCapacity packets; when it is
// full the oldest packet makes room. Main thread only.
#include <QPointF>
#include <cstdint>
#include <deque>
#include <span>

class QTabletEvent;

namespace scrivo::tablet {

struct TTabletPacket {
    int32_t Cursor = 0;   // the pointer's kind: 1 pen, 2 eraser, 0 other
    int32_t Buttons = 0;  // the buttons held, Qt's button bits
    int32_t X = 0;        // window pixels
    int32_t Y = 0;
    int32_t Pressure = 0;  // 0 .. full pressure
};

// The packet of a tablet event: Qt's normalised pressure (NaN or below 0 is
// 0, above 1 is 1) times FullPressure; the point clamped to +-32767.
TTabletPacket PacketOf(const QTabletEvent &e, int FullPressure);

class TTabletQueue {
public:
    static constexpr int kCapacity = 128;

    void Push(const TTabletPacket &p);
    // Moves up to Out.size() of the oldest packets into Out; returns how many.
    int Take(std::span<TTabletPacket> Out);
    // Empties the queue; returns how many packets it held.
    int Drain();
    int Count() const { return int(packets_.size()); }

private:
    std::deque<TTabletPacket> packets_;
};

}  // namespace scrivo::tablet
