// The full redraw of a 1920x1080 page from the recording model with 1,000,
// 3,000 and 10,000 free pen strokes of 100 points each. The first redraw
// smooths every stroke; the counter "first_ms" gives its time. The measured
// rounds are redraws of the unchanged page, as after a zoom back or a page
// switch; "area_ms" is the redraw of the area of one deleted stroke.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "bench/board_bench_common.h"
#include "canvas/canvas.h"

namespace {

TfrmCanvas *Board()
{
    static TfrmCanvas *c = NewBenchBoard();
    return c;
}

void BM_FullRedraw(benchmark::State &state)
{
    TfrmCanvas *c = Board();
    c->ClearList();
    c->PrepareNew(QString());
    const std::vector<TEventDetail *> strokes = AddBenchStrokes(c, int(state.range(0)));
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    auto t0 = Clock::now();
    c->DrawBS();
    state.counters["first_ms"] = ms(Clock::now() - t0);
    for (auto _ : state) {
        c->DrawBS();
        benchmark::DoNotOptimize(c->MemBMP.constBits());
    }
    TEventDetail *gone = strokes[strokes.size() / 2];
    gone->Deleted = true;
    t0 = Clock::now();
    c->DrawBSRect(
        QRect(gone->BoundRF.X - 25, gone->BoundRF.Y - 25, gone->BoundRF.Width + 50, gone->BoundRF.Height + 50));
    state.counters["area_ms"] = ms(Clock::now() - t0);
}
BENCHMARK(BM_FullRedraw)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
