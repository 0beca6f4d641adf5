#include "platform/periodic_timer.h"

#include <chrono>

namespace scrivo {

TPeriodicTimer::~TPeriodicTimer() { Stop(); }

bool TPeriodicTimer::Start(HWND window, UINT msg, unsigned periodMs)
{
    if (Running() || window == 0 || periodMs < MinPeriodMs || periodMs > MaxPeriodMs)
        return false;
    stop_ = false;
    thread_ = std::thread([this, window, msg, periodMs] { Run(window, msg, periodMs); });
    return true;
}

void TPeriodicTimer::Stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> g(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TPeriodicTimer::Run(HWND window, UINT msg, unsigned periodMs)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(periodMs);
    auto next = Clock::now() + period;
    std::unique_lock<std::mutex> g(lock_);
    while (!wake_.wait_until(g, next, [this] { return stop_; })) {
        PostMessage(window, msg, 0, 0);
        next += period;
        const auto now = Clock::now();
        if (next <= now)
            next = now + period;
    }
}

}  // namespace scrivo
