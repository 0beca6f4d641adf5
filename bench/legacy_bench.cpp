// Seeking and note thumbnails in synthetic 60-minute lessons of the two
// earlier formats (4.1.18 and 4.1.17.10): 20,000 events on the main user
// (a note change every three minutes, twenty notes of 1,024 x 768, strokes
// of 12 points in between), written as record files into a temporary work
// folder and loaded by the module.
// BM_Seek*: one seek (wall clock) at a position in the last note (about
// 1,000 strokes to draw) and in the middle one; "seek_cpu_ms" its processor
// time; the target is at most 100 ms.
// BM_Thumbs*: the note list's thumbnail thread over the loaded main lists;
// first_ms until the first note is done, all_ms until the run is over.
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <stdexcept>

#include "player/modules/module411710.h"
#include "player/modules/module41181.h"
#include "player/modules/notelist41.h"
#include "player/modules/playback_state.h"
#include "tests/fixtures/legacy_fixtures.h"
#include "tests/fixtures/quiet_host.h"

namespace player {
namespace {

constexpr int kEvents = 20000;
constexpr double kLessonSeconds = 3600;
constexpr int kNotes = 20;
constexpr int kPoints = 12;
constexpr int kNoteW = 1024, kNoteH = 768;
constexpr int kPerNote = kEvents / kNotes;

class TBenchHost : public TQuietHost {
public:
    void ResizeMemBmp(int W, int H, uint32_t) override
    {
        NoteBmp = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
        NoteBmp.fill(Qt::white);
        ViewBmp = NoteBmp.copy();
        Screen = NoteBmp.copy();
        ViewRect = {0, 0, W, H};
        ViewW = W;
        ViewH = H;
    }
    void RecreateViewBitmap(bool) override
    {
        ViewBmp = QImage(NoteBmp.size(), QImage::Format_ARGB32_Premultiplied);
        ViewBmp.fill(Qt::white);
    }
    int CurrNote() const override { return Note; }
    void SetCurrNote(int v) override { Note = v; }
    QImage *NoteScreen() override { return &Screen; }
    int MediaPlayState() const override { return 3; }

    int Note = 0;
    QImage Screen{kNoteW, kNoteH, QImage::Format_ARGB32_Premultiplied};
};

// Event i of the lesson: 0 opens note 1 (a background event with a header
// in 4.1.18, a note change without one in 4.1.17.10), every kPerNote-th
// changes the note, the others are pen strokes on the note in force.
fixtures::OldUserRecords Records(bool is411710)
{
    fixtures::OldUserRecords r;
    const double step = kLessonSeconds / kEvents;
    for (int i = 0; i < kEvents; ++i) {
        const int note = i / kPerNote + 1;
        fixtures::OldDraw d;
        d.EventID = i + 1;
        d.MediaPos = i == 0 && is411710 ? -1 : double(i) * step;
        d.NoteIndex = note;
        d.NoteWidth = kNoteW;
        d.NoteHeight = kNoteH;
        d.PenColor = 0;
        d.PenWidth = 4;
        d.BGName = "Note" + std::to_string(note) + ".jpg";
        d.Kind = i == 0 ? (is411710 ? ntNoteChange : ntBackground) : i % kPerNote == 0 ? ntNoteChange : ntFree;
        r.Main.push_back(d);
        if (d.Kind != ntFree) {
            if (!(i == 0 && is411710))
                r.Headers.push_back(
                    {.EventID = int32_t(r.Headers.size() + 1), .MainID = d.EventID, .MediaPos = d.MediaPos});
            continue;
        }
        const int32_t detail = 100000 + d.EventID;
        r.Details.push_back({.Draw = d, .DetailID = detail});
        r.Headers.push_back({.EventID = int32_t(r.Headers.size() + 1), .MainID = d.EventID, .MediaPos = d.MediaPos});
        const int x = 20 + (i * 37) % (kNoteW - 140), y = 20 + (i * 53) % (kNoteH - 60);
        for (int p = 0; p < kPoints; ++p) {
            const uint8_t action = p == 0 ? makDown : p + 1 == kPoints ? makUp : makMove;
            const int px = x + p * 10, py = y + (p % 3) * 12;
            r.Pts.push_back({.ParentNum = d.EventID, .MediaPos = -1, .MouseAction = action, .mPX = px, .mPY = py});
            r.RecPts.push_back({.ParentNum = d.EventID,
                                .DetailParentNum = detail,
                                .MediaPos = d.MediaPos + 0.01 * p,
                                .MouseAction = action,
                                .PenWidth = 4,
                                .mPX = px,
                                .mPY = py});
        }
    }
    return r;
}

template <class M>
struct TLesson {
    QTemporaryDir Dir;
    TBenchHost Host;
    M Module{Host};

    explicit TLesson(bool is411710)
    {
        WorkDir = Dir.path() + "/work/";
        CacheDir = Dir.path() + "/cache/";
        CacheDir2 = Dir.path() + "/cache2/";
        for (const QString &d : {WorkDir, CacheDir, CacheDir2})
            QDir().mkpath(d);
        fixtures::OldLesson l;
        l.Version = is411710 ? "4.1.17.10" : "4.1.18.2";
        l.CanvasWidth = kNoteW;
        l.CanvasHeight = kNoteH;
        l.SoundBuffers = 0;
        l.Notes.clear();
        for (int n = 1; n <= kNotes; ++n)
            l.Notes.push_back("Note" + std::to_string(n) + ".jpg");
        l.Main = Records(is411710);
        // The pre-recording points would be burnt into the pages at load.
        l.Main.Pts.clear();
        for (const fixtures::ZipMember &z : fixtures::OldMembers(l))
            if (!fixtures::WriteFile((WorkDir + QString::fromStdString(z.Name)).toStdString(), z.Data))
                throw std::runtime_error("cannot write " + z.Name);
        ContentsHeader = {};
        ContentsHeader.Version = l.Version;
        ContentsHeader.CanvasWidth = kNoteW;
        ContentsHeader.CanvasHeight = kNoteH;
        ContentsHeader.NoteColor = 0x00FFFFFF;
        ContentsHeader.StartNote = 1;
        ZoomFactor = 1;
        Paused = false;
        Simulating = false;
        QString error;
        if (!Module.Load(QStringLiteral("lesson.vcn"), error))
            throw std::runtime_error("load: " + error.toStdString());
        Module.Rewind();
    }
    ~TLesson() { Module.Release(); }
    TLesson(const TLesson &) = delete;
    TLesson &operator=(const TLesson &) = delete;
};

template <class M>
TLesson<M> &Lesson(bool is411710)
{
    static TLesson<M> l(is411710);
    return l;
}

template <class M>
void Seek(benchmark::State &state, bool is411710)
{
    TLesson<M> &l = Lesson<M>(is411710);
    const double at = double(state.range(0));
    double cpuMs = 0;
    for (auto _ : state) {
        l.Host.Now = at;
        Paused = true;
        const std::clock_t c0 = std::clock();
        l.Module.Seek(false, at);
        cpuMs += 1000.0 * double(std::clock() - c0) / CLOCKS_PER_SEC;
        Paused = false;
        benchmark::DoNotOptimize(NoteBmp.constBits());
    }
    state.counters["seek_cpu_ms"] = cpuMs / double(state.iterations());
    state.counters["note"] = l.Host.Note;
    // Not white after the seek: the strokes of the note were drawn.
    int inked = 0;
    for (int y = 0; y < NoteBmp.height(); ++y)
        for (int x = 0; x < NoteBmp.width(); ++x)
            inked += NoteBmp.pixel(x, y) != 0xFFFFFFFF ? 1 : 0;
    state.counters["inked_px"] = inked;
}

void BM_Seek41181(benchmark::State &state) { Seek<TModule41181>(state, false); }
void BM_Seek411710(benchmark::State &state) { Seek<TModule411710>(state, true); }
BENCHMARK(BM_Seek41181)->Arg(3590)->Arg(1790)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Seek411710)->Arg(3590)->Arg(1790)->Unit(benchmark::kMillisecond)->UseRealTime();

template <class M>
void Thumbs(benchmark::State &state, bool is411710)
{
    TLesson<M> &l = Lesson<M>(is411710);
    double first = 0, all = 0;
    int added = 0;
    for (auto _ : state) {
        CacheNotesList.clear();
        ThumbnailsBusy = false;
        QElapsedTimer clock;
        clock.start();
        TDrawNoteList41 t(l.Module.Users41[0], true);
        QEventLoop loop;
        first = -1;
        added = 0;
        t.ThumbnailAdded = [&] {
            if (added++ == 0)
                first = double(clock.nsecsElapsed()) / 1e6;
        };
        // Queued to this thread: runs inside exec().
        t.SetNoteIndex = [&] { loop.quit(); };
        t.Begin();
        loop.exec();
        all = double(clock.nsecsElapsed()) / 1e6;
        if (added != kNotes)
            state.SkipWithError("not every note drawn");
        else if (QImage(CacheDir + QStringLiteral("Note%1.jpg").arg(kNotes)).pixel(0, 0) == 0)
            state.SkipWithError("no thumbnail saved");
    }
    state.counters["first_ms"] = first;
    state.counters["all_ms"] = all;
    state.counters["notes"] = added;
}

void BM_Thumbs41181(benchmark::State &state) { Thumbs<TModule41181>(state, false); }
void BM_Thumbs411710(benchmark::State &state) { Thumbs<TModule411710>(state, true); }
BENCHMARK(BM_Thumbs41181)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Thumbs411710)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace player

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
