// Stroke rendering onto a 1920x1080 board bitmap: one pen segment (one
// Move_Pen of a live stroke), and the redraw of a stored 500-point stroke.
#include <QImage>
#include <benchmark/benchmark.h>

#include "foundation/smooth_pen.h"

namespace {

// Times TSmoothPen drawing into a QImage, with PointerAt giving every benchmark the same path. The
// two live benchmarks open one stroke before the loop and time a single Move_Pen per iteration,
// while the stored one times whole strokes from Down_Pen to Up_Pen. Only Down_Pen is given the
// image, so it must outlive the stroke.
QImage BoardBitmap()
{
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// A pointer moving 6 pixels per event along a zigzag across the board.
TPoint PointerAt(int64_t i)
{
    // x stays within 100 to 1799 and y within 200 to 797; at the wrap, i = 283 gives x = 1798 and
    // i = 284 gives 104, one long segment back.
    const int x = int(100 + (i * 6) % 1700);
    const int y = int(200 + (i % 200) * 3);
    return {x, y};
}

void BM_LivePenSegment(benchmark::State &state)
{
    QImage img = BoardBitmap();
    TSmoothPen pen;
    pen.PenColor = 0x0000FF;
    pen.PenWidth = int(state.range(0));
    pen.PenKind = pkNormalPen;
    pen.fLive = true;
    pen.Down_Pen(&img, PointerAt(0).X, PointerAt(0).Y);
    int64_t i = 1;
    for (auto _ : state) {
        const TPoint p = PointerAt(i++);
        pen.Move_Pen(p.X, p.Y, true, false);
    }
    pen.Up_Pen(PointerAt(i).X, PointerAt(i).Y);
    benchmark::DoNotOptimize(img.constBits());
}
BENCHMARK(BM_LivePenSegment)->Arg(3)->Arg(12);

void BM_TabletBrushSegment(benchmark::State &state)
{
    QImage img = BoardBitmap();
    TSmoothPen pen;
    pen.PenColor = 0x008000;
    pen.PenWidth = 12;
    pen.PenKind = pkBrushPen;
    pen.isTablet = true;
    pen.fLive = true;
    pen.Down_Pen(&img, PointerAt(0).X, PointerAt(0).Y);
    int64_t i = 1;
    for (auto _ : state) {
        const TPoint p = PointerAt(i++);
        // The size cycles through 10 to 16, so successive segments differ in size.
        pen.NewPressLineSize = 10 + double(i % 7);
        pen.Move_Pen(p.X, p.Y, true, false);
        // Carried over so that the next segment has this one's size as its old size.
        pen.OldPressLineSize = pen.NewPressLineSize;
    }
    benchmark::DoNotOptimize(img.constBits());
}
BENCHMARK(BM_TabletBrushSegment);

void BM_RedrawStoredStroke(benchmark::State &state)
{
    QImage img = BoardBitmap();
    TSmoothPen pen;
    for (auto _ : state) {
        pen.PenColor = 0x0000FF;
        pen.PenWidth = 3;
        pen.PenKind = pkNormalPen;
        pen.fLive = false;
        pen.Down_Pen(&img, PointerAt(0).X, PointerAt(0).Y);
        // Points 1 to 498; with the pen down at 0 and up at 499 that makes 500.
        for (int64_t i = 1; i < 499; ++i)
            pen.Move_Pen(PointerAt(i).X, PointerAt(i).Y, true, false);
        pen.Up_Pen(PointerAt(499).X, PointerAt(499).Y);
    }
    benchmark::DoNotOptimize(img.constBits());
}
BENCHMARK(BM_RedrawStoredStroke)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
