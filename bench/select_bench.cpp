// The select tool on a 1920x1080 page of 10,000 handwriting-sized strokes
// (40 points, about 60 px across): the object under a point, a 300 x 300
// area selection, a committed move of one stroke with its edit snapshot and
// the board's update, and one step of the move-all tool.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <random>

#include "bench/board_bench_common.h"
#include "canvas/canvas.h"
#include "platform/codepage.h"

namespace {

constexpr int Strokes = 10000;

// The board with the page drawn once (every stroke's ink measured).
TfrmCanvas *Page()
{
    static TfrmCanvas *c = [] {
        TfrmCanvas *b = NewBenchBoard();
        b->SetEventKind(ekSelect);
        AddHandwritingPage(b, Strokes);
        b->DrawBS();
        return b;
    }();
    return c;
}

void BM_FindObjectAt(benchmark::State &state)
{
    TfrmCanvas *c = Page();
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> x(0, 1919), y(0, 1079);
    int found = 0;
    for (auto _ : state)
        found += c->FindObjectAt(x(rng), y(rng)) != nullptr;
    state.counters["hit_share"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_FindObjectAt)->Unit(benchmark::kMillisecond);

void BM_ApplyAreaRect300(benchmark::State &state)
{
    TfrmCanvas *c = Page();
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> x(0, 1620), y(0, 780);
    int selected = 0;
    for (auto _ : state) {
        const TPoint p{x(rng), y(rng)};
        c->ApplyAreaRect(p, {p.X + 300, p.Y + 300}, true);
        state.PauseTiming();
        selected += SelEMList.Count();
        c->ClearSelObjs();
        state.ResumeTiming();
    }
    state.counters["selected"] = double(selected) / double(state.iterations());
}
BENCHMARK(BM_ApplyAreaRect300)->Unit(benchmark::kMillisecond);

// A press on a stroke, a drag of 40 px and the release: the commit, its
// snapshot of the 10,000 objects and the redraw of what changed.
void BM_MoveCommit(benchmark::State &state)
{
    TfrmCanvas *c = Page();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const TFreePenPoints *p = FreePtsList[0][40 * (n++ % Strokes) + 20];
        const int x = p->mP.X, y = p->mP.Y, d = n % 2 ? 40 : -40;
        c->ClearSelObjs();
        TouchDrawing[0] = true;
        c->bMouseDrawing = true;
        DownPoints[0] = {x, y};
        c->SelectDown({.Buttons = Qt::LeftButton}, x, y);
        c->SelectDragStep(x + d, y);
        state.ResumeTiming();
        c->SelectUp(x + d, y);
    }
    state.counters["snapshot_records"] = double(ModifyEventList[0].Count()) / double(state.iterations());
    ModifyEventList[0].Clear();
}
BENCHMARK(BM_MoveCommit)->Unit(benchmark::kMillisecond);

void BM_MoveAllStep(benchmark::State &state)
{
    TfrmCanvas *c = Page();
    c->SetEventKind(ekMoveAll);
    c->OldPt = {500, 500};
    c->ClearSelObjs();
    c->SelectAllForMoveAll();
    c->PrepareMoveAllPreview();
    int n = 0;
    for (auto _ : state) {
        ++n;
        c->MoveAllStep(500 + n % 7, 500 + n % 5, false);
    }
    state.counters["objects"] = SelEMList.Count();
    c->ClearSelObjs();
    c->SetEventKind(ekSelect);
}
BENCHMARK(BM_MoveAllStep)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
