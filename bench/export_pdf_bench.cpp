// Fifty 1920 x 1080 pages saved as one PDF through the board's Save Note:
// fifty distinct pages, and fifty blank pages of one template.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "bench/board_bench_common.h"
#include "canvas/canvas.h"
#include "foundation/types.h"
#include "toolwindows/sel_slide_save.h"

namespace {

// The board's pages replaced by fifty of 1920 x 1080, distinct or all alike.
void FiftyPages(TfrmCanvas *c, bool distinct)
{
    c->MemBmpToCache(c->CurrNote());
    for (int i = 0; i < 50; ++i) {
        QImage p(1920, 1080, QImage::Format_RGB32);
        // The hue goes from 0 to 343 in steps of 7, so no two of the fifty pages share a
        // background.
        p.fill(distinct ? QColor::fromHsv(i * 7 % 360, 150, 220) : QColor(Qt::white));
        // Rows 0, 40 and so on to 1040, 27 in all, get a pattern that changes along the row; its
        // red part, i * 5, is at most 245 and fits a byte.
        if (distinct)
            for (int y = 0; y < p.height(); y += 40)
                for (int x = 0; x < p.width(); ++x)
                    p.setPixel(x, y, qRgb(i * 5, x & 0xff, y & 0xff));
        c->InsertPageAfterCurrent(p, QStringLiteral("n_bench_%1.bmp").arg(i));
    }
}

// The menu handler does not return while its modal dialog is open, so the timer is started first
// and fills in the dialog from within the dialog's own event loop.
void ExportAllAsPdf(TfrmCanvas *c, const QString &folder)
{
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, [&] {
        // Null while no modal window is open or another one is active; the next tick, 5 ms later,
        // tries again.
        auto *dlg = qobject_cast<TfrmSelSlideSave *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        t.stop();
        dlg->edtFolderName->setText(folder);
        dlg->edtFileName->setText(QStringLiteral("bench"));
        dlg->rbPdf->setChecked(true);
        dlg->gbEntireSlide->setChecked(true);
        // Queued, so that the click runs after this handler has returned and not from inside it.
        QMetaObject::invokeMethod(dlg->btnOk, &QPushButton::click, Qt::QueuedConnection);
    });
    t.start(5);
    c->mnuSaveNoteClick();
}

void BM_FiftyPagesToPdf(benchmark::State &state)
{
    TfrmCanvas *c = NewBenchBoard();
    FiftyPages(c, state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each round, so that no bench.pdf of an earlier round is in the way.
        const QTemporaryDir out;
        state.ResumeTiming();
        ExportAllAsPdf(c, out.path());
        state.PauseTiming();
        // The size is 0 if the file does not exist, so a zero here means that nothing was saved.
        state.counters["bytes"] = double(QFileInfo(out.filePath("bench.pdf")).size());
        state.ResumeTiming();
    }
    state.counters["pages"] = double(CacheNoteList.size());
}
BENCHMARK(BM_FiftyPagesToPdf)->Arg(1)->Arg(0)->ArgNames({"distinct"})->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
