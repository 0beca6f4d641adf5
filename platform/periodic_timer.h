#pragma once
// A periodic timer on its own thread, in place of the multimedia timer: every
// period it posts one message to a window and does nothing else. Start and
// Stop are called on one thread (the main thread); the timer thread never
// waits on it.
//
// A receiver that only acts on every n-th tick can have the ticks posted in
// batches (ticksPerPost): the thread then wakes and posts once per batch, and
// the message's wParam says how many further ticks it stands for, so the
// receiver still counts every tick while the process wakes n times less.
#include <condition_variable>
#include <mutex>
#include <thread>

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
    // (the ticks it stands for besides its own); lParam 0. Ticks missed while
    // the machine was busy are dropped, not caught up. False when already
    // running, or for a period or batch outside the range or no window.
    bool Start(HWND window, UINT msg, unsigned periodMs, unsigned ticksPerPost = 1);
    // Ends the thread; returns once it has ended. No tick is posted afterwards.
    void Stop();
    bool Running() const { return thread_.joinable(); }

private:
    void Run(HWND window, UINT msg, unsigned periodMs, unsigned ticksPerPost);

    std::thread thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
};

}  // namespace scrivo
