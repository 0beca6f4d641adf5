// Saving and opening a project of 50 pages (1920x1080) holding 20,000 free pen
// strokes of 50 points each, through the real writer and reader: SaveDoc with
// its JPEG pages and archive, OpenProject with its checks, page conversion and
// record reading. Targets: save <= 1 s, open <= 1 s.
#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "canvas/canvas.h"
#include "platform/codepage.h"
#include "toolwindows/form_factory.h"

namespace {

constexpr int Pages = 50, Strokes = 20000, PointsPerStroke = 50;

void AddStroke(std::mt19937 &rng, const std::string &page, int W, int H)
{
    std::uniform_int_distribution<int> x(60, W - 400), y(60, H - 200), turn(-3, 3);
    TEventMaster *em = NewEventMaster(0, ekFree, 0, page, 1, 0, 0);
    auto ed = std::make_unique<TEventDetail>();
    ed->EventID = em->EventID;
    ed->PenColor = 0x0000FF;
    ed->PenWidth = 3;
    ed->NoteWidth = uint16_t(W);
    ed->NoteHeight = uint16_t(H);
    int px = x(rng), py = y(rng), dy = 0;
    ed->OriginRF = ed->BoundRF = {px, py - 100, 4 * PointsPerStroke, 200};
    for (int i = 0; i < PointsPerStroke; ++i) {
        auto p = std::make_unique<TFreePenPoints>();
        p->EventID = em->EventID;
        p->MouseAction = i == 0 ? mobDown : i + 1 == PointsPerStroke ? mobUp : mobMove;
        p->oP = p->mP = {px, py};
        FreePtsList[0].Add(std::move(p));
        dy = std::clamp(dy + turn(rng), -3, 3);
        px += 4;
        py += dy;
    }
    EDList[0].Add(std::move(ed));
}

// The board with the project, saved once at path.
TfrmCanvas *Board(const QString &path)
{
    static TfrmCanvas *c = [&] {
        TfrmCanvas *b = CreateForm(frmCanvas);
        b->resize(1920, 1080);
        b->PrepareNew(QString());
        for (int i = 1; i < Pages; ++i) {
            QThread::msleep(2);  // page names are made from the time
            b->LoadNote(1);
        }
        for (const QString &name : NoteList) {  // lined paper
            QImage page(WorkDir + name);
            QPainter p(&page);
            p.setPen(QColor(120, 150, 220));
            for (int y = 40; y < page.height(); y += 40)
                p.drawLine(0, y, page.width(), y);
            p.end();
            page.save(WorkDir + name, "BMP");
        }
        std::mt19937 rng(7);
        for (int i = 0; i < Strokes; ++i)
            AddStroke(rng, scrivo::cp::ToAnsi(NoteList[i % Pages].section('.', 0, 0)), 1920, 1080);
        b->SaveDoc(path, 0);
        return b;
    }();
    return c;
}

QString ProjectPath()
{
    static QTemporaryDir dir;
    return dir.path() + "/bench.vpj";
}

void BM_SaveProject(benchmark::State &state)
{
    TfrmCanvas *c = Board(ProjectPath());
    for (auto _ : state)
        if (!c->SaveDoc(ProjectPath(), 0))
            state.SkipWithError("save failed");
    state.counters["bytes"] = double(QFileInfo(ProjectPath()).size());
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OpenProject(benchmark::State &state)
{
    TfrmCanvas *c = Board(ProjectPath());
    for (auto _ : state)
        if (!c->OpenProject(ProjectPath()))
            state.SkipWithError("open failed");
    state.counters["strokes"] = EDList[0].Count();
    state.counters["pages"] = double(NoteList.size());
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
