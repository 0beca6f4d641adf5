#pragma once
// Work(i) for i in [0, n) spread over a few threads; returns when all are
// done. Work must not touch widgets.
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace scrivo::tools {

inline void ParallelFor(int n, const std::function<void(int)> &Work)
{
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    std::atomic<int> next{0};
    const auto run = [&] {
        for (int i = next++; i < n; i = next++)
            Work(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::min(threads, n); ++t)
        pool.emplace_back(run);
    run();
    for (std::thread &t : pool)
        t.join();
}

}  // namespace scrivo::tools
