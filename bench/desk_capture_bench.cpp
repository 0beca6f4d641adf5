// Burning the strokes of the desktop mode into a captured 1920 x 1080 screen:
// 1,000 pen strokes of 50 points, widths 2 to 8, and 20 eraser tracks, without
// the capture's waits. The counter "burn_ms" is the time of one burn-in.
#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

#include "bench/board_bench_common.h"
#include "canvas/canvas.h"

namespace {

// Adds one stroke to the three desk lists: a master, a detail and 50 points, joined by id. All
// random values come from the one generator, so another order of the draws would change this
// stroke and those after it.
void AddDeskPen(std::mt19937 &rng, uint16_t id, int W, int H)
{
    // The last point is 49 * 4 = 196 pixels right of the first, so on a width of 1920 a stroke
    // that starts at 1680 ends at 1876.
    std::uniform_int_distribution<int> x(40, W - 240), y(40, H - 80), turn(-3, 3), width(2, 8);
    auto em = std::make_unique<TEventMaster>();
    em->Kind = ekFree;
    em->EventID = id;
    DeskEventMasters.Add(std::move(em));
    auto ed = std::make_unique<TEventDetail>();
    ed->EventID = id;
    ed->PenColor = 0x2020C0;
    ed->PenWidth = int16_t(width(rng));
    DeskEventDetails.Add(std::move(ed));
    int px = x(rng), py = y(rng), dy = 0;
    for (int i = 0; i < 50; ++i) {
        auto p = std::make_unique<TFreePenPoints>();
        p->EventID = id;
        p->MouseAction = i == 0 ? mobDown : i == 49 ? mobUp : mobMove;
        p->oP = p->mP = {px, py};
        DeskPenPoints.Add(std::move(p));
        dy = std::clamp(dy + turn(rng), -4, 4);
        px += 4;
        py += dy;
    }
}

// A vertical track of 20 points, 10 pixels apart. It is 190 pixels long, so with H = 1080 a start
// at 840 ends at 1030. Eraser points have a list of their own, apart from the pen points.
void AddDeskEraser(std::mt19937 &rng, uint16_t id, int W, int H)
{
    std::uniform_int_distribution<int> x(40, W - 40), y(40, H - 240);
    auto em = std::make_unique<TEventMaster>();
    em->Kind = ekFreeEraser;
    em->EventID = id;
    DeskEventMasters.Add(std::move(em));
    auto ed = std::make_unique<TEventDetail>();
    ed->EventID = id;
    ed->PenWidth = 20;
    DeskEventDetails.Add(std::move(ed));
    const int px = x(rng), py = y(rng);
    for (int i = 0; i < 20; ++i) {
        auto p = std::make_unique<TErasePoints>();
        p->EventID = id;
        p->MouseAction = i == 0 ? mobDown : i == 19 ? mobUp : mobMove;
        p->oP = {px, py + 10 * i};
        DeskEraserPoints.Add(std::move(p));
    }
}

void BM_DeskBurnIn(benchmark::State &state)
{
    TfrmCanvas *c = NewBenchBoard();
    QImage desktop(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    desktop.fill(QColor(40, 120, 200));
    std::mt19937 rng(3);
    // One counter serves both kinds: the pens get 0 to 999 and the erasers 1000 to 1019, so no two
    // events share an id.
    uint16_t id = 0;
    for (int i = 0; i < 1000; ++i)
        AddDeskPen(rng, id++, desktop.width(), desktop.height());
    for (int i = 0; i < 20; ++i)
        AddDeskEraser(rng, id++, desktop.width(), desktop.height());
    using Clock = std::chrono::steady_clock;
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        // A deep copy, made before the clock starts: each round burns into a clean screen, and the
        // copying is not part of burn_ms.
        c->MemBMP = desktop.copy();
        c->BackBmp = desktop;
        const auto t0 = Clock::now();
        c->BurnDeskStrokes();
        total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        ++runs;
        benchmark::DoNotOptimize(c->MemBMP.constBits());
    }
    state.counters["burn_ms"] = runs ? total / double(runs) : 0;
}
// With a fixed number of iterations the library makes no trial runs to find one. Such runs would
// call the function again, and each call adds another 1,020 events to the global desk lists.
BENCHMARK(BM_DeskBurnIn)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
