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

#include "bench/board_bench_common.h"
#include "canvas/canvas.h"
#include "platform/codepage.h"
#include "toolwindows/form_factory.h"

namespace {

constexpr int Pages = 50, Strokes = 20000, PointsPerStroke = 50;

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
            AddBenchStroke(rng, scrivo::cp::ToAnsi(NoteList[i % Pages].section('.', 0, 0)), 1920, 1080, PointsPerStroke,
                           0x0000FF);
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
