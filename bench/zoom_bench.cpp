// The zoom to a 400 x 225 rectangle in the middle of a 1920 x 1080 page with
// 10,000 handwriting-sized strokes: from the release of the zoom rectangle
// (the tool chosen before) to the first frame
// (the visible part of the 4.8 times larger board drawn, the navigator shown
// with its thumbnail). "first_ms" is the first zoom, "growth_mb" the growth of
// the process's resident memory that zoom brought; the measured rounds zoom
// again after each return to 100 %.
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>

#include "bench/board_bench_common.h"
#include "canvas/canvas.h"

namespace {

double ResidentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : -1;
}

TfrmCanvas *Board()
{
    static TfrmCanvas *c = [] {
        TfrmCanvas *b = NewBenchBoard();
        b->show();  // the view scrolls only when shown
        QApplication::processEvents();
        b->resize(1920, 1080);  // the offscreen screen is smaller
        b->CreateBoardBitmaps();
        b->SetToolPosition(fpFloating);
        return b;
    }();
    return c;
}

// The zoom rectangle tool is chosen before the drag; its release zooms.
void ChooseZoomRect(TfrmCanvas *c)
{
    c->SetZoom(3);
    DownPoints[0] = {760, 428};
    LastPoints[0] = {1160, 653};
}

void BM_ZoomToRect(benchmark::State &state)
{
    TfrmCanvas *c = Board();
    c->ClearList();
    c->PrepareNew(QString());
    AddHandwritingPage(c, 10000);
    c->DrawBS();  // the page as the board shows it before the zoom

    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    ChooseZoomRect(c);
    const double before = ResidentMb();
    const auto t0 = Clock::now();
    c->ZoomToRect();
    state.counters["first_ms"] = ms(Clock::now() - t0);
    state.counters["growth_mb"] = ResidentMb() - before;
    state.counters["board_w"] = c->MemBMP.width();
    state.counters["scroll_x"] = c->HScrollPos();
    for (auto _ : state) {
        state.PauseTiming();
        c->SetZoom(4);
        ChooseZoomRect(c);
        state.ResumeTiming();
        c->ZoomToRect();
        benchmark::DoNotOptimize(c->MemBMP.constBits());
    }
    state.counters["rss_mb"] = ResidentMb();
    c->SetZoom(4);
}
BENCHMARK(BM_ZoomToRect)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
