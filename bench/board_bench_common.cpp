/*
 * Builds boards, fills their first page with synthetic pen strokes and runs the registered
 * benchmarks. A stroke is spread over shared lists: NewEventMaster makes its master, its points go
 * to FreePtsList[0] and its detail to EDList[0], and the master's EventID ties them together. The
 * page helpers read the page name from NoteList[0] and the size from MemBMP, so the board has to
 * be prepared before strokes are added.
 */
#include "bench/board_bench_common.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "canvas/canvas.h"
#include "platform/codepage.h"
#include "toolwindows/form_factory.h"

TfrmCanvas *NewBenchBoard()
{
    TfrmCanvas *b = CreateForm(frmCanvas);
    b->resize(1920, 1080);
    b->PrepareNew(QString());
    b->CreateBoardBitmaps();
    return b;
}

TEventDetail *AddBenchStroke(std::mt19937 &rng, const std::string &page, int W, int H, int points, uint32_t colour)
{
    // The last point lies 4 * (points - 1) right of the first, so the upper bound of x keeps the
    // stroke on the board: with W = 1920 and 100 points x is at most 1460 and the stroke ends at
    // 1856 or before. The bounds must not cross, so W has to be at least 120 + 4 * points.
    std::uniform_int_distribution<int> x(60, W - 60 - 4 * points), y(60, H - 460), turn(-3, 3);
    TEventMaster *em = NewEventMaster(0, ekFree, 0, page, 1, 0, 0);
    auto ed = std::make_unique<TEventDetail>();
    ed->EventID = em->EventID;
    ed->PenColor = colour;
    ed->PenWidth = 3;
    ed->NoteWidth = uint16_t(W);
    ed->NoteHeight = uint16_t(H);
    int px = x(rng), py = y(rng), dy = 0, x0 = px, y0 = py, x1 = px, y1 = py;
    for (int i = 0; i < points; ++i) {
        auto p = std::make_unique<TFreePenPoints>();
        p->EventID = em->EventID;
        // The test for the first point comes first, so a stroke of one point is a lone mobDown.
        p->MouseAction = i == 0 ? mobDown : i + 1 == points ? mobUp : mobMove;
        p->oP = p->mP = {px, py};
        FreePtsList[0].Add(std::move(p));
        x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        dy = std::clamp(dy + turn(rng), -4, 4);
        px += 4;
        py += dy;
    }
    // Both ends count, hence the + 1: points from x = 100 to 496 give a width of 397. The box
    // encloses the bare points, without the pen width.
    ed->OriginRF = ed->BoundRF = {x0, y0, uint16_t(x1 - x0 + 1), uint16_t(y1 - y0 + 1)};
    // The address is taken before the move empties ed; the list owns the detail from then on, so
    // the caller must not delete it.
    TEventDetail *d = ed.get();
    EDList[0].Add(std::move(ed));
    return d;
}

void AddHandwritingStroke(std::mt19937 &rng, const std::string &page, int W, int H)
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
        // The steps alternate between 1 and 2 pixels: the 39 steps between 40 points make 20 + 38
        // = 58 pixels, a width of 59.
        px += 1 + i % 2;
        py += dy;
    }
    ed->OriginRF = ed->BoundRF = {x0, y0, uint16_t(x1 - x0 + 1), uint16_t(y1 - y0 + 1)};
    const TMyRect &b = ed->BoundRF;
    // The corners run from the top left to the top right, bottom right and bottom left. Right and
    // bottom are one past the last point: x from 100 to 158 puts the right corners at 159.
    ed->mRPts = {TPointF{float(b.X), float(b.Y)}, TPointF{float(b.X + b.Width), float(b.Y)},
                 TPointF{float(b.X + b.Width), float(b.Y + b.Height)}, TPointF{float(b.X), float(b.Y + b.Height)}};
    EDList[0].Add(std::move(ed));
}

void AddHandwritingPage(TfrmCanvas *c, int n)
{
    const std::string page = scrivo::cp::ToAnsi(NoteList[0]);
    std::mt19937 rng(7);
    for (int i = 0; i < n; ++i)
        AddHandwritingStroke(rng, page, c->MemBMP.width(), c->MemBMP.height());
}

std::vector<TEventDetail *> AddBenchStrokes(TfrmCanvas *c, int n, uint32_t colour)
{
    const std::string page = scrivo::cp::ToAnsi(NoteList[0]);
    std::mt19937 rng(1);
    std::vector<TEventDetail *> strokes;
    for (int i = 0; i < n; ++i)
        strokes.push_back(AddBenchStroke(rng, page, c->MemBMP.width(), c->MemBMP.height(), 100, colour));
    return strokes;
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
    // The last argument 0 keeps a platform that is already set. It has to be set before the
    // QApplication, whose constructor loads the platform plugin.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
