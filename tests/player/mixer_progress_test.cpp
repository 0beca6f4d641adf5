// The mixer volume in percent of the control's range, a system without a
// mixer, and the progress window's layout and Cancel button.
#include <QApplication>
#include <gtest/gtest.h>

#include "foundation/sysutils.h"
#include "player/shell/player_progress.h"
#include "player/shell/volumn_control.h"

namespace {

// The first table holds the raw reading, the control's maximum and the percent expected. 1 of 200
// is 0.5 and gives 0, 3 of 200 is 1.5 and gives 2, so halves go to the even neighbour. A maximum
// of 0 or below gives -1 instead of a division.
TEST(MixerVolume, PercentOfTheControlsRange)
{
    const std::tuple<long, long, int> reads[] = {
        {32768, 65535, 50}, {0, 65535, 0}, {65535, 65535, 100}, {1, 200, 0}, {3, 200, 2}, {5, 0, -1}, {5, -3, -1},
    };
    for (const auto &[raw, max, pct] : reads)
        EXPECT_EQ(MixerRawToPercent(raw, max), pct) << raw << "/" << max;
    // Percents outside 0 to 100 are clamped: 150 writes the maximum and -5 writes 0. 50% of 87 is
    // 43.5, which goes up to the even 44.
    const std::tuple<int, long, long> writes[] = {
        {50, 65535, 32768},  // 32767.5: halves to even
        {0, 65535, 0},      {100, 65535, 65535}, {150, 65535, 65535}, {-5, 65535, 0}, {50, 87, 44},
    };
    for (const auto &[pct, max, raw] : writes)
        EXPECT_EQ(MixerPercentToRaw(pct, max), raw) << pct << "% of " << max;
}

TEST(MixerVolume, WithoutAMixerReadsFailAndMuteThrows)
{
    TVolumnControl vc(0, QStringLiteral("hw:no_such_card"));
    // Starts at a value no failed read returns, so the -1 below proves that the call wrote it.
    int level = 7;
    EXPECT_FALSE(vc.GetMasterVolumeValue(level));
    EXPECT_EQ(level, -1);
    // Setting the volume without a mixer must return quietly; an exception here would fail the
    // test. Only the mute setter below reports the failure by throwing.
    vc.SetMasterVolumeValue(50);
    EXPECT_FALSE(vc.GetMasterMuteValue(0));
    try {
        vc.SetMasterMuteValue(0, true);
        FAIL() << "no error";
    } catch (const EVolumeError &e) {
        const std::string what = e.what();
        const std::string prefix = "SetMasterMuteValue failure, multimedia system error #";
        // Stops here on a different text, because the substr and stoi below need a number after
        // the prefix.
        ASSERT_EQ(what.substr(0, prefix.size()), prefix);
        EXPECT_GT(std::stoi(what.substr(prefix.size())), 0);
    }
}

TEST(MixerVolume, ARealMixerReadsBackWhatWasSet)
{
    TVolumnControl vc(0);
    int before = -1;
    if (!vc.GetMasterVolumeValue(before))
        GTEST_SKIP() << "this machine has no sound card mixer";
    vc.SetMasterVolumeValue(40);
    int now = -1;
    EXPECT_TRUE(vc.GetMasterVolumeValue(now));
    EXPECT_NEAR(now, 40, 2);  // the card's steps
    // Puts the machine's own volume back. The checks above are EXPECTs, so this line is reached
    // even when they fail.
    vc.SetMasterVolumeValue(before);
}

TEST(ProgressWindow, LayoutAndCancel)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    TfrmProgress w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Progress"));
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(428, 94));
    EXPECT_EQ(w.lblStatus->pos(), QPoint(35, 21));
    EXPECT_EQ(w.ProgressBar->geometry(), QRect(35, 40, 361, 17));
    EXPECT_EQ(w.btnCancel->geometry(), QRect(321, 64, 75, 25));
    EXPECT_FALSE(w.btnCancel->isVisible());

    int cancelled = 0;
    QObject::connect(&w, &TfrmProgress::Cancelled, [&] { ++cancelled; });
    w.btnCancel->show();
    // click() runs the connected slots before it returns, so the hidden window and the count can
    // be checked without processing events.
    w.btnCancel->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(cancelled, 1);
}

}  // namespace
