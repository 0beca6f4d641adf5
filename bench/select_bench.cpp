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

// A stroke of 40 points, 1 or 2 pixels apart, wandering up and down.
void AddHandwriting(std::mt19937 &rng, const std::string &page, int W, int H)
{
    std::uniform_int_distribution<int> x(20, W - 100), y(40, H - 40), turn(-2, 2);
    TEventMaster *em = NewEventMaster(0, ekFree, 0, page, 1, 0, 0);
    auto ed = std::make_unique<TEventDetail>();
    ed->EventID = em->EventID;
    ed->PenColor = 0x202020;
    ed->PenWidth = 3;
    ed->NoteWidth = uint16_t(W);
    ed->NoteHeight = uint16_t(H);
    int px = x(rng), py = y(rng), dy = 0, x0 = px, y0 = py, x1 = px, y1 = py;
    for (int i = 0; i < 40; ++i) {
        auto p = std::make_unique<TFreePenPoints>();
        p->EventID = em->EventID;
        p->MouseAction = i == 0 ? mobDown : i == 39 ? mobUp : mobMove;
        p->oP = p->mP = {px, py};
        FreePtsList[0].Add(std::move(p));
        x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        dy = std::clamp(dy + turn(rng), -3, 3);
        px += 1 + i % 2;
        py += dy;
    }
    ed->OriginRF = ed->BoundRF = {x0, y0, uint16_t(x1 - x0 + 1), uint16_t(y1 - y0 + 1)};
    const TMyRect &b = ed->BoundRF;
    ed->mRPts = {TPointF{float(b.X), float(b.Y)}, TPointF{float(b.X + b.Width), float(b.Y)},
                 TPointF{float(b.X + b.Width), float(b.Y + b.Height)}, TPointF{float(b.X), float(b.Y + b.Height)}};
    EDList[0].Add(std::move(ed));
}

// The board with the page drawn once (every stroke's ink measured).
TfrmCanvas *Page()
{
    static TfrmCanvas *c = [] {
        TfrmCanvas *b = NewBenchBoard();
        b->SetEventKind(ekSelect);
        const std::string page = scrivo::cp::ToAnsi(NoteList[0]);
        std::mt19937 rng(7);
        for (int i = 0; i < Strokes; ++i)
            AddHandwriting(rng, page.substr(0, page.size() - 4), b->MemBMP.width(), b->MemBMP.height());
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
