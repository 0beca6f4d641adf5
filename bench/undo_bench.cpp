// Undo and erasing on a 1920x1080 page with 10,000 handwriting-sized
// strokes: undo and redo of a figure with the board updated, one 30-pixel
// move of the free eraser with its ties and board update, and bring to front
// of one object with its edit snapshot.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "bench/board_bench_common.h"
#include "canvas/canvas.h"

namespace {

constexpr int Strokes = 10000;

// The board with the page drawn once (every stroke smoothed and cached).
TfrmCanvas *Board()
{
    static TfrmCanvas *c = [] {
        TfrmCanvas *b = NewBenchBoard();
        AddHandwritingPage(b, Strokes);
        b->DrawBS();
        return b;
    }();
    return c;
}

void BM_UndoRedoFigure(benchmark::State &state)
{
    TfrmCanvas *c = Board();
    CurrentPenWidth = 4;
    c->ShapeDown(800, 400, ekFillRect, 0);
    c->ShapeMove(1000, 550, ekFillRect, 0);
    c->ShapeUp(1000, 550, ekFillRect, 0, 4, 0x00FF00);
    UndoList.push_back(EMList[0].Last());
    const bool redo = state.range(0) == 1;
    for (auto _ : state) {
        if (redo) {
            state.PauseTiming();
            c->btnUndoClick();
            state.ResumeTiming();
            c->btnRedoClick();
        } else {
            c->btnUndoClick();
            state.PauseTiming();
            c->btnRedoClick();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_UndoRedoFigure)->ArgName("redo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Moves within one eraser stroke (its first move, which finds the page's
// objects anew, is made before the timing): 30 pixels to and fro along a row,
// one row lower each time.
void BM_FreeEraserMove(benchmark::State &state)
{
    TfrmCanvas *c = Board();
    EraserSizeInUse = 30;
    c->FreeEraserDown(200, 100, ekFreeEraser, 0);
    c->FreeEraserMove(230, 100, ekFreeEraser, 0);
    int i = 0;
    for (auto _ : state) {
        ++i;
        c->FreeEraserMove(i % 2 ? 200 : 230, 100 + (i / 2) % 900, ekFreeEraser, 0);
    }
    c->FreeEraserUp(200, 100, ekFreeEraser, 0);
    state.counters["subs"] = EDSubList[0].Count();
}
BENCHMARK(BM_FreeEraserMove)->Unit(benchmark::kMicrosecond);

void BM_BringToFront(benchmark::State &state)
{
    TfrmCanvas *c = Board();
    for (auto _ : state) {
        state.PauseTiming();
        c->ClearSelObjs();
        AddToSelection(c->MemBMP.width(), c->MemBMP.height(), EMList[0][1000]);
        state.ResumeTiming();
        c->mnuBtFClick();
    }
}
BENCHMARK(BM_BringToFront)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The parts: the redraw of a 60x60 area, an edit snapshot, the eraser's search.
void BM_Parts(benchmark::State &state)
{
    TfrmCanvas *c = Board();
    std::vector<TEventMaster *> list;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: c->DrawBSRect(QRect(500, 500, 60, 60)); break;
        case 1: c->RecordEditSnapshot(ekDel); break;
        default: list.clear(); c->CollectObjectsUnderEraser({QRect(500, 500, 30, 30), QRect(530, 500, 30, 30)}, list);
        }
    }
}
BENCHMARK(BM_Parts)->ArgName("part")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
