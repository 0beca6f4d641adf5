// Switching between already visited pages of a 1920x1080 board, each page
// holding 1,000 or 3,000 free pen strokes of 100 points: one round is a next
// followed by a previous page (two switches). The counter "switch_ms" is the
// time of one switch; "redraw_ms" is the full redraw of one such page, which
// the page cache saves.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "bench/board_bench_common.h"
#include "canvas/canvas.h"
#include "platform/codepage.h"
#include "toolwindows/form_factory.h"

namespace {

TfrmCanvas *Board()
{
    static TfrmCanvas *c = [] {
        TfrmCanvas *b = CreateForm(frmCanvas);
        b->resize(1920, 1080);
        return b;
    }();
    return c;
}

void BM_PageSwitch(benchmark::State &state)
{
    TfrmCanvas *c = Board();
    c->ClearList();
    c->PrepareNew(QString());
    c->LoadNote(6);
    std::mt19937 rng(1);
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double redraw = 0;
    for (int page = 0; page < 2; ++page) {
        const std::string name = scrivo::cp::ToAnsi(NoteList[page]);
        for (int64_t i = 0; i < state.range(0); ++i)
            AddBenchStroke(rng, name, c->MemBMP.width(), c->MemBMP.height(), 100, 0xFF0000);
    }
    // Both pages drawn once and left once, as a teacher's visited pages are.
    for (int page = 0; page < 2; ++page) {
        page == 0 ? c->btnPrevMouseUp(nullptr) : c->btnNextMouseUp(nullptr);
        const auto t0 = Clock::now();
        c->DrawBS();
        redraw = ms(Clock::now() - t0);
    }
    double total = 0;
    int64_t switches = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        c->btnPrevMouseUp(nullptr);
        c->btnNextMouseUp(nullptr);
        total += ms(Clock::now() - t0);
        switches += 2;
        benchmark::DoNotOptimize(c->MemBMP.constBits());
    }
    state.counters["switch_ms"] = switches ? total / double(switches) : 0;
    state.counters["redraw_ms"] = redraw;
}
BENCHMARK(BM_PageSwitch)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
