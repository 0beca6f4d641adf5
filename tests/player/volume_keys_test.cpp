// The player window's speaker volume and mute on the tests' private sound
// server, and its keyboard commands typed on the X display: play state,
// seek slider and volume slider after each key.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/form.h"
#include "platform/media/media_player.h"
#include "platform/volume.h"
#include "player/modules/playback_state.h"
#include "player/shell/full_screen.h"
#include "player/shell/player_config.h"
#include "player/shell/player_host.h"
#include "player/shell/player_main.h"
#include "player/shell/player_texts.h"
#include "player/shell/volumn_control.h"
#include "player/shell/vostrel_tracker.h"
#include "tests/common/test_env.h"
#include "tests/fixtures/contents43_fixtures.h"
#include "tests/fixtures/contents_fixtures.h"
#include "tests/fixtures/header_fixtures.h"
#include "tests/player/player_window_test.h"

namespace {

using scrivo::media::wmppsPaused;
using scrivo::media::wmppsPlaying;
using testenv::WaitFor;

// Runs pactl and waits up to 10 s for it. The window's events do not run meanwhile, so it learns
// of a change made here during a later WaitFor. If the program cannot start, the result is empty.
QString Pactl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the first percentage in the answer, which lists one for each channel: "40%" gives 40.
// Without a match the result is -1, a value no volume has, so comparisons fail plainly.
int SinkPercent()
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(\\d+)%")).match(Pactl({"get-sink-volume", "@DEFAULT_SINK@"}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Asks the sound server itself and not the window, so that a picture that changed without the
// system being muted is noticed.
bool SinkMuted() { return Pactl({"get-sink-mute", "@DEFAULT_SINK@"}).contains(QLatin1String("yes")); }

// The button carries the name of its picture in a dynamic property; comparing that name avoids
// comparing images.
QString MutePicture(TfrmPlayerMain &f) { return f.btnMute->property("Picture").toString(); }

// Five seconds of sound in a one-note 4.3 lesson.
fixtures::Bytes FiveSecondLesson(const QString &folder)
{
    return fixtures::OneNoteLesson43(folder.toStdString(), 1, fixtures::EncodedWma(216, 0.1));
}

// SetUp leaves the window unmade. Each test first chooses what CountAudioCaptureDevices answers
// and then calls Open(), because the window's volume controls depend on that count.
class PlayerControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = PlayerWindowUnavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        home = testenv::isolateHome();
        // The server outlives the single test, so mute and volume are set to known values before
        // any window is made. The tests count from these 50 %.
        Pactl({"set-sink-mute", "@DEFAULT_SINK@", "0"});
        Pactl({"set-sink-volume", "@DEFAULT_SINK@", "50%"});
        PlayerConfig = TPlayerConfig{};
    }
    void TearDown() override
    {
        // The window goes first, while the settings and functions it was using are still in place.
        frm.reset();
        CountAudioCaptureDevices = savedCount;
        if (!savedServer.isEmpty())
            qputenv("PULSE_SERVER", savedServer);
        PlayerConfig = TPlayerConfig{};
    }
    void Open()
    {
        frm = std::make_unique<TfrmPlayerMain>();
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    }
    // Presses the slider where its thumb stands for value, and lets go.
    void ReleaseVolumeAt(int value)
    {
        TVostrelTracker *t = frm->jtVolume;
        // Maps 0 to TumbMin and 100 to Tumbmax in a straight line, then rounds to a whole pixel.
        // With ends at 10 and 110, value 40 gives x = 50. Dividing by 100.0 keeps the fraction
        // until the rounding.
        const int x = t->TumbMin() + qRound((t->Tumbmax() - t->TumbMin()) * value / 100.0);
        QTest::mousePress(t, Qt::LeftButton, {}, QPoint(x, t->height() / 2));
        QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(x, t->height() / 2));
    }
    QString home;
    std::unique_ptr<TfrmPlayerMain> frm;
    // These initialisers run when the fixture object is made, which happens anew for each test and
    // before SetUp. They thus hold what was there before the test changed it.
    int (*savedCount)() = CountAudioCaptureDevices;
    QByteArray savedServer = qgetenv("PULSE_SERVER");
};

TEST_F(PlayerControls, SliderAndMuteFollowAndSetTheSpeakers)
{
    CountAudioCaptureDevices = [] { return 1; };
    Open();
    ASSERT_TRUE(frm->jtVolume->isVisible());
    ASSERT_TRUE(frm->btnMute->isVisible());
    // The slider starts from the speakers' volume as SetUp left it, not from a value of its own.
    EXPECT_EQ(frm->jtVolume->Value(), 50);
    EXPECT_EQ(MutePicture(*frm), "VOLUME_ON");

    ReleaseVolumeAt(40);
    EXPECT_EQ(frm->jtVolume->Value(), 40);
    // No wait here: the speakers must already be set when the release returns. Changes in the
    // other direction arrive as events and are awaited below.
    EXPECT_EQ(SinkPercent(), 40);

    // Changes made elsewhere reach the slider and the picture.
    Pactl({"set-sink-mute", "@DEFAULT_SINK@", "1"});
    EXPECT_TRUE(WaitFor([&] { return MutePicture(*frm) == "VOLUME_OFF"; }, 5000));
    // No wait of its own: the floating bar's picture has to be changed by the time the window's
    // is.
    EXPECT_EQ(frm->frmToolFrontForm->btnMute->property("Picture").toString(), "VOLUME_OFF");
    Pactl({"set-sink-volume", "@DEFAULT_SINK@", "70%"});
    // The sound is still muted here, so the slider must follow the volume in that state too.
    EXPECT_TRUE(WaitFor([&] { return frm->jtVolume->Value() == 70; }, 5000));
    Pactl({"set-sink-mute", "@DEFAULT_SINK@", "0"});
    EXPECT_TRUE(WaitFor([&] { return MutePicture(*frm) == "VOLUME_ON"; }, 5000));
    EXPECT_EQ(frm->frmToolFrontForm->btnMute->property("Picture").toString(), "VOLUME_ON");

    // The mute button mutes the system.
    QTest::mouseClick(frm->btnMute, Qt::LeftButton);
    EXPECT_TRUE(SinkMuted());
    EXPECT_TRUE(WaitFor([&] { return MutePicture(*frm) == "VOLUME_OFF"; }, 5000));
}

TEST_F(PlayerControls, VolumeStepsStopAtTheEndsAndSetTheSpeakers)
{
    CountAudioCaptureDevices = [] { return 1; };
    Open();
    struct TStep {
        double From;
        bool Up;
        double To;
    };
    // A step is 10 and stops at the ends: 95 up gives 100 and not 105, 5 down gives 0 and not -5.
    // A step at the end itself changes nothing.
    for (const TStep &s :
         {TStep{95, true, 100}, TStep{100, true, 100}, TStep{5, false, 0}, TStep{50, false, 40}, TStep{50, true, 60}}) {
        // Gives the step its starting point, whatever the row before has left.
        frm->jtVolume->SetValue(s.From);
        s.Up ? frm->UpVolume() : frm->DownVolume();
        EXPECT_EQ(frm->jtVolume->Value(), s.To) << "from " << s.From;
        EXPECT_EQ(SinkPercent(), int(s.To)) << "from " << s.From;
    }
}

TEST_F(PlayerControls, NoCaptureDeviceShowsNoVolumeControls)
{
    CountAudioCaptureDevices = [] { return 0; };
    Open();
    // The count is of capture devices, though the controls act on the speakers; with none, both
    // stay hidden.
    EXPECT_FALSE(frm->jtVolume->isVisible());
    EXPECT_FALSE(frm->btnMute->isVisible());
}

TEST_F(PlayerControls, ALostSoundServerDisablesTheControls)
{
    CountAudioCaptureDevices = [] { return 1; };
    Open();
    ASSERT_TRUE(frm->btnMute->isEnabled());
    // Names a socket that does not exist in the fresh home folder. The window is already open and
    // enabled at this point, so it is the next use of the sound server that fails.
    qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(home) + "/no-such-server");
    // The failed attempt itself has to disable both controls; no event from the server can be
    // expected any more.
    frm->btnMuteClick();
    EXPECT_FALSE(frm->btnMute->isEnabled());
    EXPECT_FALSE(frm->jtVolume->isEnabled());
}

TEST_F(PlayerControls, RightButtonOffersTheMenuWhoseItemsRunTheirCommands)
{
    CountAudioCaptureDevices = [] { return 1; };
    Open();
    // Finds an action by its object name among the menu's children, so those names are part of
    // what this test holds fixed.
    auto item = [&](const char *name) { return frm->mnuPopup->findChild<QAction *>(QLatin1String(name)); };
    // Key names after a tab.
    EXPECT_EQ(item("mnuOpen")->text(), PlayerText("Menu", 200) + "\tF2");
    // The text ends in a tab and a single backslash, the key that clears the repeat range.
    EXPECT_EQ(item("mnuSelClear")->text(), PlayerText("Menu", 223) + "\t\\");
    EXPECT_EQ(item("mnuExit")->text(), PlayerText("Menu", 212) + "\tAlt + F4");
    EXPECT_FALSE(item("mnuFullscreen")->isVisible());

    const QPoint at = frm->mapToGlobal(QPoint(200, 200));
    // Moves the real pointer and presses button 3, the right one. The call returns once xdotool
    // has ended; the window handles the click during the WaitFor that follows.
    QProcess::execute(QStringLiteral("xdotool"),
                      {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"});
    EXPECT_TRUE(WaitFor([&] { return frm->mnuPopup->isVisible(); }, 3000));
    EXPECT_EQ(item("mnuMute")->text(), PlayerText("Menu", 219) + "\tM");
    frm->mnuPopup->hide();

    // An action can be triggered while its menu is closed. From the 50 set in SetUp one step up
    // gives 60.
    item("mnuVolumeUp")->trigger();
    EXPECT_EQ(frm->jtVolume->Value(), 60);
    item("mnuMute")->trigger();
    EXPECT_TRUE(SinkMuted());
    // The text of the mute item is chosen when the menu is about to open: text 219 while the sound
    // is on, 220 while it is muted. Calling the handler refreshes it without showing the menu.
    frm->mnuPopupPopup();
    EXPECT_EQ(item("mnuMute")->text(), PlayerText("Menu", 220) + "\tM");
    item("mnuExit")->trigger();
    EXPECT_FALSE(frm->isVisible());
}

// Types a key (xdotool's names) on the X display and lets it arrive.
void Type(const char *key)
{
    // The key goes to whichever window has the focus, so callers wait for theirs to be active
    // first. The condition below is never true, so WaitFor simply lets events run for 150 ms.
    QProcess::execute(QStringLiteral("xdotool"), {"key", key});
    WaitFor([] { return false; }, 150);
}

class PlayerKeys : public PlayerControls {
protected:
    void SetUp() override
    {
        PlayerControls::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone. Without this question the
        // rest would go on and open a window where none can be shown.
        if (IsSkipped())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool";
        // Has to come before Open(), or the volume keys would be tried on a window without volume
        // controls.
        CountAudioCaptureDevices = [] { return 1; };
        Open();
        // The window read the settings file when it was made.
        PlayerConfig.JumpTime = 1;
        // The three lengths differ so that the position after a key tells which setting it used.
        PlayerConfig.CtrlJumpTime = 2;
        PlayerConfig.ShiftJumpTime = 3;
        const QString path = home + "/keys.vcn";
        ASSERT_TRUE(fixtures::WriteFile(path.toStdString(), FiveSecondLesson(members.path())));
        frm->OpenPlayerFile(path);
        ASSERT_TRUE(WaitFor([&] { return State() == wmppsPlaying; })) << frm->MediaPlayer->Error().toStdString();
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }
    int State() const { return frm->MediaPlayer->PlayState(); }
    // Reads the seek slider and not the player, so the tests check what the user sees.
    double Pos() const { return frm->jtMediaTracker->Value(); }
    QTemporaryDir members;
};

TEST_F(PlayerKeys, KeysPlaySeekAndSetTheVolume)
{
    Type("space");
    // Paused first, so that the position stands still and each jump starts exactly where the one
    // before ended.
    ASSERT_TRUE(WaitFor([&] { return State() == wmppsPaused; }, 5000));
    player::Paused = true;
    frm->JumpContents(4.5, false);

    struct TKey {
        const char *Key;
        double Pos;  // the seek slider afterwards
    };
    // Jumps 1 s, 2 s with Ctrl alone, 3 s with Shift alone, in a 5 s lesson.
    for (const TKey &k : {TKey{"Right", 4.5}, TKey{"Left", 3.5}, TKey{"ctrl+Left", 1.5}, TKey{"shift+Right", 4.5},
                          TKey{"ctrl+shift+Left", 3.5}, TKey{"KP_Left", 2.5}, TKey{"ctrl+KP_Left", 0.5},
                          TKey{"Left", 0}, TKey{"KP_Right", 1}}) {
        Type(k.Key);
        EXPECT_NEAR(Pos(), k.Pos, 0.01) << k.Key;
        EXPECT_EQ(State(), wmppsPaused) << k.Key;
    }

    // Repeat range by character: [ ] and \ clears it.
    Type("bracketleft");
    EXPECT_NEAR(frm->jtMediaTracker->SelStart(), 1, 0.05);
    // Moves on to 3 so that the end of the range differs from its start at 1.
    frm->JumpContents(3, false);
    Type("bracketright");
    EXPECT_NEAR(frm->jtMediaTracker->SelEnd(), 3, 0.05);
    Type("backslash");
    // -1 stands for no range, at both ends.
    EXPECT_EQ(frm->jtMediaTracker->SelStart(), -1);
    EXPECT_EQ(frm->jtMediaTracker->SelEnd(), -1);

    // Volume keys move the slider and the speakers; m (lower case) mutes.
    Type("Up");
    EXPECT_EQ(frm->jtVolume->Value(), 60);
    EXPECT_EQ(SinkPercent(), 60);
    Type("KP_Down");
    EXPECT_EQ(frm->jtVolume->Value(), 50);
    Type("m");
    EXPECT_TRUE(WaitFor([&] { return MutePicture(*frm) == "VOLUME_OFF"; }, 5000));

    // F6, F7, F8 show the notes, bookmarks and recent-files pages.
    QTabWidget *pages = frm->AdvPageControl1;
    ASSERT_NE(pages, nullptr);
    // F6 comes last because page 0 is where the row of keys began; by then page 2 is showing and
    // going back is a real change.
    for (const auto &[key, page] : {std::pair{"F7", 1}, {"F8", 2}, {"F6", 0}}) {
        Type(key);
        EXPECT_EQ(pages->currentIndex(), page) << key;
    }

    // F2, F5 and c press the open, settings and swap buttons only while
    // enabled (swap is for video lessons: this one keeps it disabled). The
    // buttons count their presses in place of their commands.
    std::map<QString, int> clicks;
    // Made here as a child of the window, which also deletes it. F5 has to find it by its object
    // name.
    auto *config = new QToolButton(frm.get());
    config->setObjectName(QStringLiteral("btnConfig"));
    for (QAbstractButton *b : {frm->btnOpen, frm->btnSwap, static_cast<QAbstractButton *>(config)}) {
        // Takes off every receiver of the click, so that F2 opens no file dialog, which would hold
        // up the test.
        QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        const QString name = b->objectName();
        // The name is copied because the loop variable ends with each round; the counter is shared
        // by reference.
        QObject::connect(b, &QAbstractButton::clicked, [&clicks, name] { ++clicks[name]; });
    }
    Type("c");
    EXPECT_TRUE(clicks.empty());
    frm->btnSwap->setEnabled(true);
    // Both cases of the letter must work, so the swap button ends with two presses.
    for (const char *key : {"F2", "F5", "c", "C"})
        Type(key);
    // Disabled once more after it has worked: the last c must leave the count at 2.
    frm->btnSwap->setEnabled(false);
    Type("c");
    EXPECT_EQ(clicks, (std::map<QString, int>{{"btnOpen", 1}, {"btnConfig", 1}, {"btnSwap", 2}}));

    // A step while playing plays on; s (lower case) stops.
    Type("space");
    ASSERT_TRUE(WaitFor([&] { return State() == wmppsPlaying; }, 5000));
    Type("Left");
    EXPECT_TRUE(WaitFor([&] { return State() == wmppsPlaying; }, 5000));
    Type("s");
    // Stopped is put as neither playing nor paused, so any other resting state of the player will
    // do.
    EXPECT_TRUE(WaitFor([&] { return State() != wmppsPlaying && State() != wmppsPaused; }, 5000));
}

TEST_F(PlayerKeys, NothingActsWithShortcutsOffAndAltF4Closes)
{
    PlayerConfig.UseShortKey = false;
    // Space would press a focused button.
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    // Alt+F4 is among the keys switched off, so the window must still be there afterwards. The
    // lesson plays on, which shows that neither space nor s arrived as a command.
    for (const char *k : {"space", "Left", "Up", "m", "s", "alt+F4"})
        Type(k);
    EXPECT_EQ(State(), wmppsPlaying);
    EXPECT_EQ(frm->jtVolume->Value(), 50);
    EXPECT_FALSE(SinkMuted());
    EXPECT_TRUE(frm->isVisible());

    // Takes effect on the open window at the next key; the setting is not fixed when the window is
    // made.
    PlayerConfig.UseShortKey = true;
    Type("alt+F4");
    EXPECT_TRUE(WaitFor([&] { return !frm->isVisible(); }, 5000));
}

// Moves the real pointer, in screen coordinates, and lets events run for 150 ms so that the window
// under it notices.
void MoveMouse(QPoint global)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {"mousemove", QString::number(global.x()), QString::number(global.y())});
    WaitFor([] { return false; }, 150);
}

TEST_F(PlayerKeys, FullScreenNoteTakesTheKeysShowsTheBarAtItsBottomAndEscapeLeaves)
{
    const TViewMode before = frm->Host->Views.ViewMode;
    QTest::mouseClick(frm->btnEntireNote, Qt::LeftButton);
    TfrmFullScreen *fs = frm->frmFullScreen;
    ASSERT_TRUE(fs->isVisible());
    EXPECT_EQ(frm->Host->Views.ViewMode, vmEntireNote);
    // Typed keys follow the focus, so the full-screen window must have it before the first one is
    // sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fs));

    Type("space");
    ASSERT_TRUE(WaitFor([&] { return State() == wmppsPaused; }, 5000));
    player::Paused = true;
    frm->JumpContents(4.5, false);
    // With the jumps of SetUp: 4.5 - 3 = 1.5, + 1 = 2.5, + 2 = 4.5. Another second would pass the
    // end of the 5 s lesson, so it stays, and F6 does not move the position at all.
    for (const auto &[key, pos] :
         {std::pair{"shift+Left", 1.5}, {"Right", 2.5}, {"ctrl+KP_Right", 4.5}, {"Right", 4.5}, {"F6", 4.5}}) {
        Type(key);
        EXPECT_NEAR(Pos(), pos, 0.01) << key;
    }

    // The bar: only within the bottom 62 pixels, centred 22 pixels left.
    TfrmToolFrontForm *bar = frm->frmToolFrontForm;
    const QRect g = fs->geometry();
    MoveMouse({g.center().x(), g.bottom() - 30});
    ASSERT_TRUE(WaitFor([&] { return bar->isVisible(); }, 3000));
    EXPECT_EQ(bar->geometry().top(), g.top() + g.height() - 62);
    // The offset is computed in whole pixels: on a screen 1920 wide, (1920 - 921) / 2 = 499.
    EXPECT_EQ(bar->geometry().left(), g.left() + (g.width() - 921) / 2);
    EXPECT_EQ(bar->jtMediaTracker->Value(), Pos());
    EXPECT_FALSE(bar->mask().contains(QPoint(0, 0)));  // shaped: its corners are cut
    EXPECT_TRUE(bar->mask().contains(QPoint(438, 31)));
    // The edge of the zone: on a screen 1080 high starting at 0, row 1018 still keeps the bar and
    // row 1017, one higher, hides it.
    MoveMouse({g.center().x(), g.top() + g.height() - 62});
    EXPECT_TRUE(bar->isVisible());
    MoveMouse({g.center().x(), g.top() + g.height() - 63});
    EXPECT_TRUE(WaitFor([&] { return !bar->isVisible(); }, 3000));

    // Escape does nothing with shortcuts off, else leaves for the view before.
    PlayerConfig.UseShortKey = false;
    Type("Escape");
    EXPECT_TRUE(fs->isVisible());
    PlayerConfig.UseShortKey = true;
    Type("Escape");
    EXPECT_TRUE(WaitFor([&] { return !fs->isVisible(); }, 3000));
    EXPECT_EQ(frm->Host->Views.ViewMode, before);
}

// The program itself, started on a lesson: keys typed on the display reach
// it, and its trace tells the play state and sliders after each command.
TEST(PlayerProgramKeys, KeysTypedOnTheDisplayDriveTheRunningProgram)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    // Without a default output the volume steps below could not be shown, so the test is skipped
    // and not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
        || !scrivo::volume::Endpoint::Default(scrivo::volume::Direction::Render))
        GTEST_SKIP() << "needs xdotool and the tests' sound server";
    const QString home = testenv::isolateHome();
    Pactl({"set-sink-volume", "@DEFAULT_SINK@", "50%"});
    // The settings file must be in place before the program starts, and open() does not create
    // missing folders.
    QDir().mkpath(home + "/Documents/Scrivo Player");
    QFile ini(home + "/Documents/Scrivo Player/Config.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // UsePlayPos=0 keeps a resume question out of the way. The jump lengths are those of the
    // PlayerKeys tests, here read from a file and not set in memory.
    ini.write("[Config]\nUsePlayPos=0\nJumpTime=1\nCtrlJumpTime=2\nShiftJumpTime=3\nUseShortKey=1\n");
    ini.close();
    QTemporaryDir members;
    const QString path = home + "/keys.vcn";
    ASSERT_TRUE(fixtures::WriteFile(path.toStdString(), FiveSecondLesson(members.path())));

    QProcess player;
    player.setProcessEnvironment(testenv::ProgramEnvironment());
    player.start(QStringLiteral(SCRIVO_BIN_DIR "/ScrivoPlayer"), {path});
    ASSERT_TRUE(player.waitForStarted(10000));
    QString trace;
    // Reading takes the bytes out of the process, so they are gathered in trace and the whole of
    // it is split again at each call. The filter keeps the lines that report keys.
    auto lines = [&] {
        trace += QString::fromUtf8(player.readAllStandardError());
        return trace.split('\n', Qt::SkipEmptyParts).filter(QStringLiteral("keys: "));
    };
    // Adds to the same trace, so no output read while waiting is lost to lines().
    ASSERT_TRUE(
        WaitFor([&] { return (trace += QString::fromUtf8(player.readAllStandardError())).contains("LoadMediaFile"); }));
    // A search fails when a window of the program goes while it looks (the
    // unpacking progress window closes about now): ask again until it answers.
    QString window;
    WaitFor([&] {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {"search", "--onlyvisible", "--pid", QString::number(player.processId())});
        search.waitForFinished(10000);
        // One window number is printed per line and the first is taken. An empty answer makes
        // WaitFor ask again.
        window = QString::fromUtf8(search.readAllStandardOutput()).split('\n').value(0);
        return !window.isEmpty();
    });
    ASSERT_FALSE(window.isEmpty());
    // The window belongs to another process, so Qt's own activation calls cannot reach it; the
    // second that follows lets the focus arrive.
    QProcess::execute(QStringLiteral("xdotool"), {"windowfocus", window});
    WaitFor([] { return false; }, 1000);

    // Each key, then the state its trace line shows (play state 2 paused).
    struct TStep {
        const char *Key;
        const char *Shows;
    };
    // The rows build on each other: back 3 from near the start stops at 0, + 2 = 2, + 1 = 3.
    // Another 3 would pass the end and is not made, then - 2 = 1 and + 1 = 2. The empty text of
    // the first row is contained in any line, so there just the arrival of a line counts.
    for (const TStep &s :
         {TStep{"space", ""}, TStep{"shift+Left", "state=2 seek=0.00 volume=50"}, TStep{"ctrl+Right", "seek=2.00"},
          TStep{"Right", "seek=3.00"}, TStep{"shift+Right", "seek=3.00"}, TStep{"ctrl+KP_Left", "seek=1.00"},
          TStep{"KP_Right", "seek=2.00"}, TStep{"Up", "volume=60"}, TStep{"KP_Down", "volume=50"}}) {
        // Counted before the key is typed, so that the wait ends on a line caused by this key and
        // not on an older one.
        const qsizetype before = lines().size();
        Type(s.Key);
        // Ends the test at the first key without an answer, since the later rows start from its
        // position.
        ASSERT_TRUE(WaitFor([&] { return lines().size() > before; }, 5000)) << s.Key;
        EXPECT_TRUE(lines().last().contains(QLatin1String(s.Shows))) << s.Key << ": " << lines().last().toStdString();
        WaitFor([] { return false; }, 300);  // the pause of a step settles
    }
    // Up and down again: the program moved the real volume and brought it back to its start.
    EXPECT_EQ(SinkPercent(), 50);
    Type("alt+F4");
    EXPECT_TRUE(WaitFor([] { return !IsWindowVisible(FindWindow("TfrmPlayerMain", QString())); }, 10000));
    // A program that has not ended by itself is killed, so that none stays behind on the display.
    if (player.state() != QProcess::NotRunning)
        player.kill();
    player.waitForFinished(5000);
}

}  // namespace
