/*
 * Posts window messages at a steady rate for any number of timers from a single shared thread.
 * Start adds an entry to the thread's list and Stop removes it; the thread sleeps until the
 * earliest entry is due, posts what is due and sleeps again. The list, the change counter and the
 * waiting are tied together by one mutex, and each change wakes the thread so that it picks its
 * next deadline afresh.
 */
#include "platform/periodic_timer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace scrivo {

namespace {

using Clock = std::chrono::steady_clock;

// Timers due this close together are posted in one wake-up.
constexpr auto kShareWakeUp = std::chrono::microseconds(250);

// The thread that posts the ticks of every running timer. It runs while at
// least one timer does; the main thread starts and joins it.
class TTimerThread {
public:
    static TTimerThread &Instance()
    {
        static TTimerThread t;
        return t;
    }

    ~TTimerThread()
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    TTimerThread(const TTimerThread &) = delete;
    TTimerThread &operator=(const TTimerThread &) = delete;

    void Add(const TPeriodicTimer *owner, HWND window, UINT msg, Clock::duration period, unsigned ticksPerPost)
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            // The first batch is 1, so the first message comes after a single period whatever
            // ticksPerPost is.
            entries_.push_back({owner, window, msg, period, ticksPerPost, 1, Clock::now() + period});
            ++changes_;
        }
        wake_.notify_all();
        // An unjoinable thread_ means no thread is running, so quit_, left true by the last
        // Remove, can be reset without the lock.
        if (!thread_.joinable()) {
            quit_ = false;
            thread_ = std::thread([this] { Run(); });
        }
    }

    // Posting happens under the same lock, so once this returns no further tick is posted for the
    // owner; messages already queued may still arrive. The join is done after the lock is
    // released, because the thread needs it to leave its wait.
    void Remove(const TPeriodicTimer *owner)
    {
        bool last = false;
        {
            std::lock_guard<std::mutex> g(lock_);
            std::erase_if(entries_, [owner](const TEntry &e) { return e.Owner == owner; });
            last = entries_.empty();
            quit_ = last;
            ++changes_;
        }
        wake_.notify_all();
        if (last && thread_.joinable())
            thread_.join();
    }

private:
    TTimerThread() = default;

    struct TEntry {
        // Serves only as the key for Remove and is never dereferenced.
        const TPeriodicTimer *Owner;
        HWND Window;
        UINT Msg;
        Clock::duration Period;
        unsigned TicksPerPost;
        unsigned Batch;  // ticks of the next message
        Clock::time_point Next;
    };

    void Run()
    {
        std::unique_lock<std::mutex> g(lock_);
        while (!quit_) {
            // Comparing with this snapshot tells a real change from a spurious wake-up.
            const uint64_t seen = changes_;
            const auto changed = [&] { return quit_ || changes_ != seen; };
            const auto first = std::min_element(entries_.begin(), entries_.end(),
                                                [](const TEntry &a, const TEntry &b) { return a.Next < b.Next; });
            if (first == entries_.end()) {
                wake_.wait(g, changed);
                continue;
            }
            // True means the list changed or the thread is to quit, so the chosen entry may be
            // gone and the search starts over.
            if (wake_.wait_until(g, first->Next, changed))
                continue;
            PostDue(Clock::now());
        }
    }

    void PostDue(Clock::time_point now)
    {
        for (TEntry &e : entries_) {
            if (e.Next > now + kShareWakeUp)
                continue;
            // wParam carries the ticks beyond the first that the message stands for. With a 10 ms
            // period and 4 ticks per post, the message at 10 ms has 0 and the one at 50 ms has 3.
            PostMessage(e.Window, e.Msg, WPARAM(e.Batch - 1), 0);
            e.Batch = e.TicksPerPost;
            // Counted from the planned time rather than from now, so small delays do not add up.
            e.Next += e.Batch * e.Period;
            // After a long delay the missed posts are dropped instead of sent in a burst: with
            // that timer due at 50 ms but served at 130, the next time would be 90, so it becomes
            // 170.
            if (e.Next <= now)
                e.Next = now + e.Batch * e.Period;
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<TEntry> entries_;
    uint64_t changes_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace

// Stopping here keeps an entry from outliving its timer, whose address a later timer could reuse
// as its key.
TPeriodicTimer::~TPeriodicTimer() { Stop(); }

bool TPeriodicTimer::Start(HWND window, UINT msg, unsigned periodMs, unsigned ticksPerPost)
{
    // A running timer is refused rather than restarted; call Stop first to change its period or
    // window.
    if (running_ || window == 0 || periodMs < MinPeriodMs || periodMs > MaxPeriodMs || ticksPerPost < 1
        || ticksPerPost > MaxTicksPerPost)
        return false;
    TTimerThread::Instance().Add(this, window, msg, std::chrono::milliseconds(periodMs), ticksPerPost);
    running_ = true;
    return true;
}

void TPeriodicTimer::Stop()
{
    if (!running_)
        return;
    TTimerThread::Instance().Remove(this);
    running_ = false;
}

}  // namespace scrivo
