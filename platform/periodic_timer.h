#pragma once
// Periodic timers in place of the multimedia timer: every period a timer
// posts one message to a window and does nothing else. One thread of the
// process runs all timers that are running, so timers started together wake
// the process together. Start and Stop are called on one thread (the main
// thread); the timer thread never waits on it.
//
// A receiver that only acts on every n-th tick can have the ticks posted in
// batches (ticksPerPost): the timer then posts once per batch, and the
// message's wParam says how many further ticks it stands for, so the
// receiver still counts every tick while the process wakes n times less.
#include <cstdint>

#include "platform/messages.h"

namespace scrivo {

class TPeriodicTimer {
public:
    // The periods the timer can keep, in milliseconds.
    static constexpr unsigned MinPeriodMs = 1;
    static constexpr unsigned MaxPeriodMs = 1000000;
    static constexpr unsigned MaxTicksPerPost = 1000;

    TPeriodicTimer() = default;
    ~TPeriodicTimer();
    TPeriodicTimer(const TPeriodicTimer &) = delete;
    TPeriodicTimer &operator=(const TPeriodicTimer &) = delete;

    // Posts msg to window for every tick of periodMs, the first tick one
    // period from now, on its own (wParam 0); after that one message per
    // ticksPerPost ticks, at the last of them, with wParam ticksPerPost - 1
    // (the ticks it stands for besides its own); lParam 0. A tick may come up
    // to a quarter of a millisecond early, to share a wake-up with another
    // timer. Ticks missed while the machine was busy are dropped, not caught
    // up. False when already running, or for a period or batch outside the
    // range or no window.
    bool Start(HWND window, UINT msg, unsigned periodMs, unsigned ticksPerPost = 1);
    // Returns once the timer has stopped: no tick is posted afterwards.
    void Stop();
    bool Running() const { return running_; }

private:
    bool running_ = false;
};

}  // namespace scrivo
