// The page list and the clip-art browser on a 1920 x 1080 board: opening the
// page list of a 100-page document (a thumbnail of every cached page), and
// filling the browser's grid with 200 photos of 4000 x 3000, cold (every
// picture decoded) and warm (thumbnails kept from the last fill).
#include <QFile>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench/board_bench_common.h"
#include "canvas/canvas.h"
#include "toolwindows/gallery.h"
#include "toolwindows/note_list.h"

namespace {

TfrmCanvas *Board()
{
    static TfrmCanvas *c = NewBenchBoard();
    return c;
}

void BM_NoteListOpen(benchmark::State &state)
{
    TfrmCanvas *c = Board();
    c->PrepareNew(QString());
    while (NoteList.size() < state.range(0))
        c->LoadNote(1);
    c->MemBmpToCache(c->CurrNote());
    for (auto _ : state) {
        TfrmNoteList d(c->NoteListHost());
        if (d.lv1->count() != state.range(0))
            state.SkipWithError("pages missing");
        benchmark::DoNotOptimize(d.lv1->count());
    }
}
BENCHMARK(BM_NoteListOpen)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);

// 200 camera-sized JPEG photos, made once.
const QString &PhotoFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        QPainter p(&photo);
        QLinearGradient grad(0, 0, 4000, 3000);
        grad.setColorAt(0, Qt::darkBlue);
        grad.setColorAt(1, Qt::yellow);
        p.fillRect(photo.rect(), grad);
        for (int i = 0; i < 200; ++i)
            p.fillRect((i * 97) % 3800, (i * 61) % 2800, 200, 200, QColor::fromHsv(i % 360, 200, 220));
        p.end();
        const QString first = dir.filePath("photo000.jpg");
        photo.save(first, "JPG", 90);
        for (int i = 1; i < 200; ++i)
            QFile::copy(first, dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
        return dir.path();
    }();
    return folder;
}

void GalleryFill(benchmark::State &state, bool cold)
{
    Board();
    const QString &folder = PhotoFolder();
    TfrmGallery g;
    TfrmGallery::ClearThumbnailCache();
    g.FillGrid(folder);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            TfrmGallery::ClearThumbnailCache();
            state.ResumeTiming();
        }
        g.FillGrid(folder);
        if (g.lv1->count() != 200)
            state.SkipWithError("photos missing");
    }
}
void BM_GalleryFillCold(benchmark::State &state) { GalleryFill(state, true); }
void BM_GalleryFillWarm(benchmark::State &state) { GalleryFill(state, false); }
BENCHMARK(BM_GalleryFillCold)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GalleryFillWarm)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
