// Note thumbnails of a synthetic 60-minute 4.3 lesson: 60 notes of
// 1024 x 768, 20,000 objects (pen strokes of 20 points, lines, rectangles,
// ellipses, arrows) spread over four touches. Drawn by the thumbnail thread
// into the note list (style 0, 325 pixels wide) as the player does.
// Counters: first_ms (until the first entry is listed), all_ms (until the
// run is over), stall_ms (longest single stretch the main thread spent in
// starting the run or handling one of its results; the main thread spins
// on its event queue meanwhile).
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "player/modules/module43.h"
#include "player/modules/notelist43.h"
#include "player/modules/playback_state.h"
#include "player/shell/note_list.h"
#include "tests/fixtures/quiet_host.h"

namespace {

// Fills a module's touch lists with a random but repeatable lesson and times how TNoteListView
// lists its thumbnails. MakeLesson writes the page images and the events; each iteration then
// starts a run and pumps the main thread's event queue until the view calls SetNoteIndex. The
// counters are overwritten in each iteration, so they show the last run and not an average.
constexpr int kNotes = 60;
constexpr int kEvents = 20000;
constexpr int kPageW = 1024, kPageH = 768;

void MakeLesson(player::TModule43 &m, const QString &workDir)
{
    QImage page(kPageW, kPageH, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The list is a global, so names left from an earlier call would add to the count of notes.
    player::NotesList.clear();
    for (int n = 0; n < kNotes; ++n) {
        const QString name = QStringLiteral("Note%1.jpg").arg(n);
        page.save(workDir + name, "JPG", 90);
        player::NotesList.append(name);
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, kPageW - 1), y(0, kPageH - 1), len(20, 200);
    // Three of the seven entries are ekFree, so about 43 percent of the objects are pen strokes.
    const player::TEventKind kinds[] = {player::ekFree, player::ekFree, player::ekFree, player::ekLine,
                                        player::ekRect, player::ekEllipse, player::ekEArrow};
    for (int e = 0; e < kEvents; ++e) {
        const int touch = e % player::ReplayedTouches43;
        player::TTouchLists43 &t = m.Touches43[size_t(touch)];
        player::TEventMaster EM;
        EM.MediaPos = float(e) * 3600.0f / kEvents;
        EM.Kind = kinds[size_t(e) % std::size(kinds)];
        // Ids count from 1 within each touch, so the same id occurs in several touches and is
        // unique only inside its own lists.
        EM.EventID = uint16_t(t.EMList43.size() + 1);
        EM.TouchIndex = uint8_t(touch);
        // Multiplying first keeps the integer division exact enough: event 333 gives 19,980 /
        // 20,000 = 0 and event 334 gives 1. The name is that of the page file without its
        // extension.
        EM.NoteName = "Note" + std::to_string(e * kNotes / kEvents);
        player::TEventDetail ED;
        ED.EventID = EM.EventID;
        const int x0 = x(rng), y0 = y(rng), w = len(rng), h = len(rng);
        ED.osP = ED.msP = {x0, y0};
        // The start lies anywhere on the page and the size is up to 200, so objects near the right
        // or bottom edge run past it.
        ED.oeP = ED.meP = {x0 + w, y0 + h};
        ED.OriginRF = ED.BoundRF = {x0, y0, uint16_t(w), uint16_t(h)};
        ED.PenColor = uint32_t(rng()) & 0xFFFFFF;
        ED.PenWidth = 4;
        ED.Transparent = 255;
        ED.NoteWidth = kPageW;
        ED.NoteHeight = kPageH;
        if (EM.Kind == player::ekFree)
            for (int i = 0; i < 20; ++i) {
                player::TFreePenPoints P;
                P.EventID = EM.EventID;
                P.MouseAction = i == 0 ? player::mobDown : i == 19 ? player::mobUp : player::mobMove;
                // A zigzag: with w = 100 and h = 80, x advances by 5 per point and y alternates
                // between y0 and y0 + 20.
                P.oP = P.mP = {x0 + i * w / 20, y0 + (i % 2) * h / 4};
                t.FreePtsList43.push_back(P);
            }
        t.EMList43.push_back(EM);
        t.EDList43.push_back(ED);
    }
}

void BM_LessonThumbnails(benchmark::State &state)
{
    QTemporaryDir work, cache;
    player::WorkDir = work.path() + "/";
    player::CacheDir = cache.path() + "/";
    TQuietHost host;
    player::TModule43 m(host);
    MakeLesson(m, player::WorkDir);
    QWidget parent;
    TNoteListView view(&parent);
    view.lvNotes->resize(325, 600);
    double first = 0, all = 0, stall = 0;
    for (auto _ : state) {
        // Emptied so that no iteration starts with entries of the one before.
        player::CacheNotesList.clear();
        QElapsedTimer clock, handler;
        bool done = false;
        // A fixed text keeps the lookup of note times out of the measurement.
        view.GetNoteTime = [](int, QString &text) { text = QStringLiteral("0:00:00"); };
        // The only thing that ends the wait below; without this call the loop would spin forever.
        view.SetNoteIndex = [&] { done = true; };
        clock.start();
        handler.start();
        view.StartNoteThumbnails(m);
        // Starting the run blocks the main thread too, so it is the first candidate for the
        // longest stretch.
        double longest = double(handler.nsecsElapsed()) / 1e6;
        // Negative means nothing is listed yet, so only the first entry sets the time.
        first = -1;
        while (!done) {
            handler.restart();
            QCoreApplication::processEvents();  // returns at once when nothing is due
            longest = std::max(longest, double(handler.nsecsElapsed()) / 1e6);
            if (first < 0 && view.lvNotes->count() > 0)
                first = double(clock.nsecsElapsed()) / 1e6;
        }
        all = double(clock.nsecsElapsed()) / 1e6;
        stall = longest;
        if (view.lvNotes->count() != kNotes)
            state.SkipWithError("not every note listed");
    }
    state.counters["first_ms"] = first;
    state.counters["all_ms"] = all;
    state.counters["stall_ms"] = stall;
}
BENCHMARK(BM_LessonThumbnails)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application object exists, so files placed under the home folder land in the
    // temporary one.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
