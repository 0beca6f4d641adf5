#pragma once
// A periodic timer on its own thread, in place of the multimedia timer: every
// period it posts one message (wParam 0, lParam 0) to a window and does
// nothing else. Start and Stop are called on one thread (the main thread);
// the timer thread never waits on it.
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

    TPeriodicTimer() = default;
    ~TPeriodicTimer();
    TPeriodicTimer(const TPeriodicTimer &) = delete;
    TPeriodicTimer &operator=(const TPeriodicTimer &) = delete;

    // Posts msg to window every periodMs, the first time one period from now.
    // Ticks missed while the machine was busy are dropped, not caught up.
    // False when already running, or for a period outside the range or no window.
    bool Start(HWND window, UINT msg, unsigned periodMs);
    // Ends the thread; returns once it has ended. No tick is posted afterwards.
    void Stop();
    bool Running() const { return thread_.joinable(); }

private:
    void Run(HWND window, UINT msg, unsigned periodMs);

    std::thread thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
};

}  // namespace scrivo
