// CPU cost of the playback clock while nothing is due: the player window
// with a 4.3 module whose four touches each hold events far ahead, its four
// touch timers at 1 ms posting tick messages, and the dividers running one
// step per touch every tenth tick (touch 0's step also updates the time
// display and lets messages run). Measured over a few seconds of wall time;
// the counter "cpu_percent" is the process's CPU time in percent of one
// core (target at most 5), "steps_per_s" the steps run. Arguments: the
// milliseconds measured and the number of touches with events (timers).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ctime>

#include "player/modules/module43.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_host.h"
#include "player/shell/player_main.h"

namespace {

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Counts the steps the dividers run and forwards everything to the 4.3 module.
class TCountingModule : public player::TPlaybackModule {
public:
    explicit TCountingModule(player::TPlaybackHost &host) : TPlaybackModule(host), Inner(host) {}
    uint8_t Version() const override { return Inner.Version(); }
    bool Load(const QString &p, QString &e) override { return Inner.Load(p, e); }
    void Rewind() override { Inner.Rewind(); }
    int StepStreams() const override { return Inner.StepStreams(); }
    void Step(int stream) override
    {
        ++Steps;
        Inner.Step(stream);
    }
    bool StepBusy(int stream) const override { return Inner.StepBusy(stream); }
    bool StreamHasEvents(int stream) const override { return Inner.StreamHasEvents(stream); }
    void Seek(bool fromList, double pos) override { Inner.Seek(fromList, pos); }
    void GetNoteTime(int i, QString &t) override { Inner.GetNoteTime(i, t); }
    double GetNotePos(int i) override { return Inner.GetNotePos(i); }
    void Release() override { Inner.Release(); }
    player::TModule43 Inner;
    long Steps = 0;
};

void BM_IdleSteps(benchmark::State &state)
{
    TfrmPlayerMain frm;
    auto module = std::make_unique<TCountingModule>(*frm.Host);
    const int touches = int(state.range(1));
    for (int t = 0; t < touches; ++t) {
        player::TEventMaster EM;
        EM.MediaPos = 1e6F;  // far ahead: every step finds nothing due
        EM.Kind = player::ekFree;
        EM.TouchIndex = uint8_t(t);
        module->Inner.Touches43[size_t(t)].EMList43.push_back(EM);
    }
    TCountingModule *m = module.get();
    frm.Module = std::move(module);
    player::ContentsVersion = cv43;
    const int ms = int(state.range(0));
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        frm.StartTouchTimers();
        const double c0 = CpuSeconds();
        QElapsedTimer t;
        t.start();
        // The program's own event loop, asleep while nothing is posted
        // (processEvents with a time limit would poll without sleeping).
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += CpuSeconds() - c0;
        wall += double(t.nsecsElapsed()) / 1e9;
        frm.StopMediaTimers();
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["steps_per_s"] = double(m->Steps) / wall;
}
BENCHMARK(BM_IdleSteps)->Args({5000, 4})->Args({5000, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
