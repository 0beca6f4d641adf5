// The timer thread that stands in for the multimedia timer: it posts its
// message every period to a window of this process and nothing after Stop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <vector>

#include "platform/form.h"
#include "platform/periodic_timer.h"

namespace {

constexpr UINT Tick = WM_USER + 77;

struct TTickCounter {
    TForm form{QStringLiteral("TTickCounter")};
    int ticks = 0;
    TTickCounter()
    {
        form.OnMessage(Tick, [this](TMessage &m) {
            EXPECT_EQ(m.WParam, 0u);
            EXPECT_EQ(m.LParam, 0);
            ++ticks;
        });
    }
    void RunEvents(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST(PeriodicTimer, PostsEveryPeriodAndNothingAfterStop)
{
    TTickCounter counter;
    scrivo::TPeriodicTimer timer;
    ASSERT_TRUE(timer.Start(counter.form.Handle(), Tick, 10));
    EXPECT_FALSE(timer.Start(counter.form.Handle(), Tick, 10));  // already running
    counter.RunEvents(1000);
    timer.Stop();
    EXPECT_FALSE(timer.Running());
    EXPECT_GT(counter.ticks, 50);  // about 100; generous for a busy machine
    EXPECT_LE(counter.ticks, 101);
    counter.RunEvents(50);  // what was posted before the stop
    const int atStop = counter.ticks;
    counter.RunEvents(200);
    EXPECT_EQ(counter.ticks, atStop);
}

TEST(PeriodicTimer, RefusesPeriodsOutsideItsRangeAndNoWindow)
{
    TTickCounter counter;
    scrivo::TPeriodicTimer timer;
    EXPECT_FALSE(timer.Start(counter.form.Handle(), Tick, 0));
    EXPECT_FALSE(timer.Start(counter.form.Handle(), Tick, scrivo::TPeriodicTimer::MaxPeriodMs + 1));
    EXPECT_FALSE(timer.Start(0, Tick, 10));
    EXPECT_FALSE(timer.Running());
    ASSERT_TRUE(timer.Start(counter.form.Handle(), Tick, scrivo::TPeriodicTimer::MaxPeriodMs));
    timer.Stop();  // ends at once, not after the period
    EXPECT_EQ(counter.ticks, 0);
}

// Batched ticks: the first tick alone, then one message per batch whose
// wParam counts the batch's other ticks, so a receiver that adds them up
// sees every tick at the time the batch ends.
TEST(PeriodicTimer, PostsTicksInBatchesThatCountEveryTick)
{
    TForm form{QStringLiteral("TBatchCounter")};
    std::vector<WPARAM> extras;
    form.OnMessage(Tick, [&](TMessage &m) {
        EXPECT_EQ(m.LParam, 0);
        extras.push_back(m.WParam);
    });
    scrivo::TPeriodicTimer timer;
    EXPECT_FALSE(timer.Start(form.Handle(), Tick, 1, 0));
    EXPECT_FALSE(timer.Start(form.Handle(), Tick, 1, scrivo::TPeriodicTimer::MaxTicksPerPost + 1));
    ASSERT_TRUE(timer.Start(form.Handle(), Tick, 2, 10));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    timer.Stop();
    QCoreApplication::processEvents();
    ASSERT_GT(extras.size(), 25u);  // about 50; generous for a busy machine
    EXPECT_LE(extras.size(), 51u);
    EXPECT_EQ(extras[0], 0u);
    for (size_t i = 1; i < extras.size(); ++i)
        EXPECT_EQ(extras[i], 9u) << i;
}

}  // namespace
