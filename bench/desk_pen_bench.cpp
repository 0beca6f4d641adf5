// The desktop pen on a 1920x1080 desktop window that already holds 500
// strokes: one pointer move of a pen contact, i.e. the ink segment drawn into
// the layer plus the update of the window's visible shape around it.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "platform/x11/desk_hook.h"
#include "toolwindows/win_mode.h"

namespace {

void Hook(TfrmWinMode &w, UINT msg, int x, int y)
{
    TMouseHookRecord r;
    r.X = x;
    r.Y = y;
    r.ExtraInfo = DeskMarkerPen;
    SendMessage(w.Handle(), msg, 0, LPARAM(&r));
}

// Stroke k: a short zigzag somewhere on the screen.
void DrawStroke(TfrmWinMode &w, int k)
{
    const int x0 = 100 + (k * 137) % 1600;
    const int y0 = 60 + (k * 71) % 900;
    Hook(w, WM_HOOK_MOUSEDOWN, x0, y0);
    for (int i = 1; i <= 30; ++i)
        Hook(w, WM_HOOK_MOUSEMOVE, x0 + 6 * i, y0 + (i % 5) * 8);
    Hook(w, WM_HOOK_MOUSEUP, x0 + 180, y0);
}

void BM_DeskPenMove(benchmark::State &state)
{
    TfrmWinMode w(2);
    w.setGeometry(0, 0, 1920, 1080);
    w.FormSetting();
    w.show();  // on an X display the shape goes out once a frame
    QApplication::processEvents();
    for (int k = 0; k < 500; ++k)
        DrawStroke(w, k);
    Hook(w, WM_HOOK_MOUSEDOWN, 200, 500);
    Hook(w, WM_HOOK_MOUSEMOVE, 210, 500);  // the contact becomes ink
    int64_t i = 0;
    for (auto _ : state) {
        ++i;
        const int x = int(210 + (i * 6) % 1500);
        const int y = int(500 + (i % 40) * 4);
        Hook(w, WM_HOOK_MOUSEMOVE, x, y);
        QCoreApplication::processEvents();  // the shape goes out once a frame
    }
    Hook(w, WM_HOOK_MOUSEUP, 200, 500);
    state.counters["shape_rects"] = double(w.ShapeRegion().rectCount());
}
BENCHMARK(BM_DeskPenMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // QT_QPA_PLATFORM=xcb: the real shapes
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
