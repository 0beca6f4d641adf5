// Seeking in a synthetic 60-minute 4.3 lesson: 20,000 events on touch 0
// (a note change every three minutes, twenty notes of 1,024 x 768, and
// strokes of 12 points in between), rebuilt by the module's seek at a
// position in its last note (about 1,000 strokes to draw) and in its middle.
// The time is one seek (wall clock), "seek_cpu_ms" its processor time;
// the target is at most 100 ms.
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>

#include "player/modules/module43.h"
#include "player/modules/playback_state.h"
#include "tests/fixtures/quiet_host.h"

namespace player {
namespace {

// Builds one lesson in memory and times JumpContents43 on it. The TLesson constructor fills the
// player's shared globals (WorkDir, NotesList, ContentsHeader, the view bitmaps) before it calls
// Build and RewindContents43. BM_Seek then only sets the host's time and jumps, so both positions
// work on the same event lists.
constexpr int kEvents = 20000;
constexpr double kLessonSeconds = 3600;
constexpr int kNotes = 20;
constexpr int kPoints = 12;
constexpr int kNoteW = 1024, kNoteH = 768;

class TBenchHost : public TQuietHost {
public:
    // Replaces the global NoteBmp that BM_Seek later reads; the colour argument is ignored and the
    // page starts white.
    void ResizeMemBmp(int W, int H, uint32_t) override
    {
        NoteBmp = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
        NoteBmp.fill(Qt::white);
    }
};

// Host comes before M because M is constructed from it; destruction runs in reverse, so the folder
// in Dir goes last.
struct TLesson {
    QTemporaryDir Dir;
    TBenchHost Host;
    TModule43 M{Host};
    TLesson()
    {
        WorkDir = Dir.path() + QLatin1Char('/');
        QImage page(kNoteW, kNoteH, QImage::Format_RGB32);
        page.fill(Qt::white);
        for (int n = 1; n <= kNotes; ++n) {
            NotesList << QStringLiteral("Note%1.jpg").arg(n);
            page.save(WorkDir + NotesList.back(), "JPG");
        }
        ContentsHeader.CanvasWidth = kNoteW;
        ContentsHeader.CanvasHeight = kNoteH;
        ContentsHeader.NoteColor = 0x00FFFFFF;
        ViewBmp = QImage(960, 720, QImage::Format_ARGB32_Premultiplied);
        CopyBmp = ViewBmp;
        ViewW = 960;
        ViewH = 720;
        ViewRect = {0, 0, 960, 720};
        Build();
        M.RewindContents43();
    }
    void Build()
    {
        TTouchLists43 &t = M.Touches43[0];
        // 3600 s / 20,000 gives an event every 0.18 s, and 1,000 events per note make 180 s a
        // note.
        const double step = kLessonSeconds / kEvents;
        const int perNote = kEvents / kNotes;
        for (int i = 0; i < kEvents; ++i) {
            const int note = i / perNote + 1;
            TEventMaster EM;
            EM.MediaPos = float(i * step);
            // 20,000 ids fit into 16 bits; beyond 65,536 events they would wrap and repeat.
            EM.EventID = uint16_t(i);
            EM.NoteName = "Note" + std::to_string(note);
            EM.Kind = i == 0 ? ekStartRec : i % perNote == 0 ? ekNoteChange : ekFree;
            t.EMList43.push_back(EM);
            if (EM.Kind != ekFree)
                continue;
            TEventDetail ED;
            ED.EventID = EM.EventID;
            ED.PenColor = 0x00000000;
            ED.PenWidth = 4;
            ED.Transparent = 255;
            ED.NoteWidth = kNoteW;
            ED.NoteHeight = kNoteH;
            t.EDList43.push_back(ED);
            // Keeps whole strokes on the page: x is at most 903 and the last point adds 110, y is
            // at most 727 plus 24.
            const int x = 20 + (i * 37) % (kNoteW - 140), y = 20 + (i * 53) % (kNoteH - 60);
            for (int p = 0; p < kPoints; ++p) {
                TFreePenPoints P;
                P.EventID = EM.EventID;
                // Twelve points 10 ms apart end after 0.11 s, before the next event is due.
                P.MediaPos = EM.MediaPos + 0.01f * float(p);
                P.MouseAction = p == 0 ? mobDown : p + 1 == kPoints ? mobUp : mobMove;
                P.oP = P.mP = {x + p * 10, y + (p % 3) * 12};
                t.FreePtsList43.push_back(P);
            }
        }
    }
};

TLesson &Lesson()
{
    // Built on the first call, after main has made the application object, and shared by both
    // arguments.
    static TLesson l;
    return l;
}

void BM_Seek(benchmark::State &state)
{
    TLesson &l = Lesson();
    const double at = double(state.range(0));
    Paused = true;
    double cpuMs = 0;
    for (auto _ : state) {
        l.Host.Now = at;
        const std::clock_t c0 = std::clock();
        l.M.JumpContents43(false, at);
        cpuMs += 1000.0 * double(std::clock() - c0) / CLOCKS_PER_SEC;
        benchmark::DoNotOptimize(NoteBmp.constBits());
    }
    state.counters["seek_cpu_ms"] = cpuMs / double(state.iterations());
    // The index modulo 1,000 is the position within the note: 3590 s / 0.18 is about event 19,944,
    // which gives 944.
    state.counters["strokes_drawn"] = double(l.M.PlayIndex43[0] % (kEvents / kNotes));
}
BENCHMARK(BM_Seek)->Arg(3590)->Arg(1790)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace player

int main(int argc, char **argv)
{
    // Has to precede QGuiApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
