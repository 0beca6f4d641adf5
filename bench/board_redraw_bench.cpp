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
#include <random>

#include "canvas/canvas.h"
#include "platform/codepage.h"
#include "toolwindows/form_factory.h"

namespace {

TfrmCanvas *Board()
{
    static TfrmCanvas *c = [] {
        TfrmCanvas *b = CreateForm(frmCanvas);
        b->resize(1920, 1080);
        b->PrepareNew(QString());
        b->CreateBoardBitmaps();
        return b;
    }();
    return c;
}

TEventDetail *AddStroke(std::mt19937 &rng, const std::string &page, int W, int H)
{
    std::uniform_int_distribution<int> x(60, W - 460), y(60, H - 460), turn(-3, 3);
    TEventMaster *em = NewEventMaster(0, ekFree, 0, page, 1, 0, 0);
    auto ed = std::make_unique<TEventDetail>();
    ed->EventID = em->EventID;
    ed->PenColor = 0x0000FF;
    ed->PenWidth = 3;
    ed->NoteWidth = uint16_t(W);
    ed->NoteHeight = uint16_t(H);
    int px = x(rng), py = y(rng), dx = 4, dy = 0, x0 = px, y0 = py, x1 = px, y1 = py;
    for (int i = 0; i < 100; ++i) {
        auto p = std::make_unique<TFreePenPoints>();
        p->EventID = em->EventID;
        p->MouseAction = i == 0 ? mobDown : i == 99 ? mobUp : mobMove;
        p->oP = p->mP = {px, py};
        FreePtsList[0].Add(std::move(p));
        x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        dy = std::clamp(dy + turn(rng), -4, 4);
        px += dx;
        py += dy;
    }
    ed->OriginRF = ed->BoundRF = {x0, y0, uint16_t(x1 - x0 + 1), uint16_t(y1 - y0 + 1)};
    TEventDetail *d = ed.get();
    EDList[0].Add(std::move(ed));
    return d;
}

void BM_FullRedraw(benchmark::State &state)
{
    TfrmCanvas *c = Board();
    c->ClearList();
    c->PrepareNew(QString());
    const std::string page = scrivo::cp::ToAnsi(NoteList[0]);
    std::mt19937 rng(1);
    std::vector<TEventDetail *> strokes;
    for (int64_t i = 0; i < state.range(0); ++i)
        strokes.push_back(AddStroke(rng, page, c->MemBMP.width(), c->MemBMP.height()));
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
