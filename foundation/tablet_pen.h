#pragma once
// The pen tablet of the board window. The window hands the tablet events Qt
// gives it to TabletEvent; their packets wait in a queue (the tablet
// context) until the brush takes them with WTPacketsGet. While disabled (or
// before TabletInit) packets are dropped. Pressure runs 0 .. PenStress.
// Main thread only.
#include <span>

#include "platform/messages.h"
#include "platform/tablet_queue.h"

class QTabletEvent;

using TTabletPacket = scrivo::tablet::TTabletPacket;

class TTabletPen {
public:
    explicit TTabletPen(HWND serverHandle) : ServerHandle(serverHandle) {}
    virtual ~TTabletPen() = default;

    HWND ServerHandle = 0;
    // The brush stroke in progress on slot 0 takes its pressure from the tablet.
    bool TabletDraw = false;
    int PenStress = 1024;
    bool Disabled = true;

    // Opens the context (an empty queue), then Enable or Disable.
    bool TabletInit(bool bActive);
    void Enable();
    void Disable();
    // Closes the context: nothing is queued any more.
    void TabletUnInit();
    bool Open() const { return open_; }

    // A tablet event of the window: its packet is queued. The pen touching
    // the tablet is noted from press to release (PenPressed).
    void TabletEvent(const QTabletEvent &e);
    // Up to Out.size() (the brush asks 32) packets taken from the queue; 0 when closed.
    int WTPacketsGet(std::span<TTabletPacket> Out);
    // Empties the queue; how many packets it held.
    int Drain();
    int QueuedCount() const { return queue_.Count(); }
    // The pen went down on the tablet and has not been lifted.
    bool PenPressed() const { return pressed_; }

private:
    scrivo::tablet::TTabletQueue queue_;
    bool open_ = false;
    bool pressed_ = false;
};
