// The brush and the smart figure on a 1920x1080 board: one brush move in
// width-ramp mode and one tablet move taking 32 packets; and a smart figure
// made at the release on the page of 10,000 handwriting-sized strokes (the
// live stroke removed by redrawing its area, the rectangle recorded and drawn).
#include <QApplication>
#include <QPointingDevice>
#include <QTabletEvent>
#include <benchmark/benchmark.h>

#include "bench/board_bench_common.h"
#include "canvas/canvas.h"
#include "foundation/tablet_pen.h"

namespace {

constexpr int Strokes = 10000;

// Both benchmarks share one board. The strokes are added at the first call that asks for them and
// stay, so a later Board(false) also returns the filled page.
TfrmCanvas *Board(bool strokes)
{
    // Made inside the function, so the form is created at the first call, when main already has
    // its QApplication.
    static TfrmCanvas *c = [] {
        TfrmCanvas *b = NewBenchBoard();
        b->TabletPen = std::make_unique<TTabletPen>(b->Handle());
        b->TabletPen->TabletInit(true);
        return b;
    }();
    static bool filled = false;
    if (strokes && !filled) {
        AddHandwritingPage(c, Strokes);
        // The first full redraw smooths all the strokes; doing it here keeps that cost out of the
        // measured rounds.
        c->DrawBS();
        filled = true;
    }
    return c;
}

const QPointingDevice *Stylus()
{
    static const QPointingDevice dev("bench stylus", 7, QInputDevice::DeviceType::Stylus,
                                     QPointingDevice::PointerType::Pen,
                                     QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return &dev;
}

// Hands the event straight to the board, without the event queue. The position stays the same;
// only type and pressure vary.
void Tablet(TfrmCanvas *c, QEvent::Type type, double pressure)
{
    const QTabletEvent e(type, Stylus(), QPointF(100, 100), QPointF(100, 100), pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                         Qt::LeftButton, Qt::LeftButton);
    c->TabletEvent(e);
}

void BM_BrushMove(benchmark::State &state)
{
    TfrmCanvas *c = Board(false);
    const bool tablet = state.range(0) == 1;
    CurrentPenWidth = 8;
    int x = 100, y = 200, n = 0;
    // x and y are captured by reference, so a restart begins at their current values.
    const auto begin = [&] {
        if (tablet)
            Tablet(c, QEvent::TabletPress, 0.5);
        c->BrushDown(x, y, ekBrush, 0, 8, 0x0000FF);
    };
    begin();
    for (auto _ : state) {
        if (tablet) {
            // The 32 packets are delivered with the clock stopped, so only the brush move that
            // follows them is timed. Their pressure runs from 0.05 to 0.95 in steps of 0.1 and
            // starts over after ten.
            state.PauseTiming();
            for (int i = 0; i < 32; ++i)
                Tablet(c, QEvent::TabletMove, (i % 10) / 10.0 + 0.05);
            state.ResumeTiming();
        }
        x += 3;
        // Twenty moves down and twenty up keep y between 200 and 240, also across strokes, as n is
        // not reset. With 500 moves of 3 pixels x gets to 1600, still on the board.
        y += (n % 40 < 20) ? 2 : -2;
        c->BrushMove(x, y, ekBrush, 0);
        if (++n % 500 == 0) {  // a fresh stroke now and then, back at the left
            state.PauseTiming();
            c->BrushUp(x, y, ekBrush, 0, 8);
            if (tablet)
                Tablet(c, QEvent::TabletRelease, 0);
            x = 100;
            begin();
            state.ResumeTiming();
        }
    }
    // A stroke is open here even if the last round has just begun a new one; the shared board must
    // not be left in the middle of it.
    c->BrushUp(x, y, ekBrush, 0, 8);
}
BENCHMARK(BM_BrushMove)->ArgName("tablet")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SmartFigureAtRelease(benchmark::State &state)
{
    TfrmCanvas *c = Board(true);
    CurrentPenWidth = 4;
    // The path runs from (800, 400) clockwise round a square of 200 pixels in steps of 5. The
    // later sides start at i = 1 so that no corner is doubled, and the last one stops at y = 430,
    // which leaves a gap of 30 pixels to the start.
    std::vector<TPoint> square;
    for (int i = 0; i <= 40; ++i)
        square.push_back({800 + 5 * i, 400});
    for (int i = 1; i <= 40; ++i)
        square.push_back({1000, 400 + 5 * i});
    for (int i = 1; i <= 40; ++i)
        square.push_back({1000 - 5 * i, 600});
    for (int i = 1; i <= 34; ++i)
        square.push_back({800, 600 - 5 * i});
    for (auto _ : state) {
        state.PauseTiming();
        c->PenDown(square[0].X, square[0].Y, ekSmartFigure, 0, 4, 0x00FF00);
        for (size_t i = 1; i < square.size(); ++i)
            c->PenMove(square[i].X, square[i].Y, ekSmartFigure, 0);
        // Counted before the release, so that the check below can tell that exactly one master was
        // added.
        const int masters = EMList[0].Count();
        state.ResumeTiming();
        c->PenUp(square.back().X, square.back().Y, ekSmartFigure, 0, 4);
        const bool made = c->RecogniseSmartFigure(0);
        state.PauseTiming();
        if (!made || EMList[0].Count() != masters + 1)
            state.SkipWithError("no rectangle");
        // Takes the figure's records off the ends of the lists again, so that the next round
        // starts with the same number of events.
        EMList[0].Delete(EMList[0].Count() - 1);
        EDList[0].Delete(EDList[0].Count() - 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SmartFigureAtRelease)->Unit(benchmark::kMillisecond);

}  // namespace
