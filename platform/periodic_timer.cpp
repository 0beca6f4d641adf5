#include "platform/periodic_timer.h"

#include <chrono>

namespace scrivo {

TPeriodicTimer::~TPeriodicTimer() { Stop(); }

bool TPeriodicTimer::Start(HWND window, UINT msg, unsigned periodMs, unsigned ticksPerPost)
{
    if (Running() || window == 0 || periodMs < MinPeriodMs || periodMs > MaxPeriodMs || ticksPerPost < 1
        || ticksPerPost > MaxTicksPerPost)
        return false;
    stop_ = false;
    thread_ = std::thread([=, this] { Run(window, msg, periodMs, ticksPerPost); });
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

void TPeriodicTimer::Run(HWND window, UINT msg, unsigned periodMs, unsigned ticksPerPost)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(periodMs);
    unsigned batch = 1;  // the first tick goes out on its own
    auto next = Clock::now() + period;
    std::unique_lock<std::mutex> g(lock_);
    while (!wake_.wait_until(g, next, [this] { return stop_; })) {
        PostMessage(window, msg, WPARAM(batch - 1), 0);
        batch = ticksPerPost;
        next += batch * period;
        const auto now = Clock::now();
        if (next <= now)
            next = now + batch * period;
    }
}

}  // namespace scrivo
