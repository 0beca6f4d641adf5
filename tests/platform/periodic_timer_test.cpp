// The timer thread that stands in for the multimedia timer: it posts its
// message every period to a window of this process and nothing after Stop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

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

}  // namespace
