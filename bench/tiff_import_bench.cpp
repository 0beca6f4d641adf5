// A printed 20-page A4 document (200 dpi) imported onto a 1280 x 800 board.
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include "bench/board_bench_common.h"
#include "canvas/canvas.h"
#include "foundation/messages_ids.h"
#include "platform/paths.h"
#include "tests/fixtures/tiff_writer.h"
#include "toolwindows/tiff_import.h"
#include <QCoreApplication>

namespace {

// Times ReceivePrintedFile and btnImportClick together, the two calls that bring a printed file
// onto the board. The TIFF bytes are made once; in each iteration, with the timer paused, they are
// written to the import folder again, the canvas is sent cdPrintStarted and pending events are
// run.
void BM_ImportTwentyA4Pages(benchmark::State &state)
{
    TfrmCanvas *c = NewBenchBoard();
    c->setGeometry(0, 0, 1280, 800);
    const QString folder = scrivo::paths::VirtualPrinterImportDir();
    QDir().mkpath(folder);
    QList<QImage> pages;
    for (int i = 0; i < 20; ++i) {
        QImage p(1654, 2339, QImage::Format_RGB32);
        // The hue steps by 17 and reaches 323 on the last page, so all twenty pages differ in
        // colour.
        p.fill(QColor::fromHsv(i * 17 % 360, 120, 230));
        pages.append(p);
    }
    const QByteArray tiff = fixtures::TiffBytes(pages);
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = folder + QStringLiteral("bench.tif");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(tiff);
        f.close();
        // Must stay alive until SendMessage returns, since the message is made from it.
        const TCopyDataPath b = TCopyDataPath::Encode(folder);
        const COPYDATASTRUCT start = b.Message(cdPrintStarted);
        SendMessage(c->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&start));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        frmTiffImport->ReceivePrintedFile(path);
        frmTiffImport->btnImportClick();
    }
    state.counters["pages"] = double(NoteList.size());
}
BENCHMARK(BM_ImportTwentyA4Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
