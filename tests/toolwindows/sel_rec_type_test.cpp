// The recording-type dialog with GStreamer's test sources: the choices follow
// the device settings, the level bar follows the test tone's volume, and the
// camera test shows the test picture in a taller dialog.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "foundation/types.h"
#include "tests/common/test_env.h"
#include "toolwindows/sel_rec_type.h"

namespace {

// Runs the recording-type dialog against test sources instead of real devices, choosing an option,
// clicking the test button and reading the level bar, the preview and the window height. The
// dialog takes its devices from the globals Info, AudioDeviceNames and VideoDeviceNames, so those
// must be set before a dialog is constructed. SetUp gives each list one name and points Info at
// index 0 of both. TearDown empties the lists and unsets the volume variable, because both outlive
// a test.
class SelRecType : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::isolateHome();
        qputenv("SCRIVO_TEST_SOURCES", "1");
        Info = TInfo{};
        Info.AudioDevice = 0;
        Info.VideoDevice = 0;
        Info.VideoProfile = "Profile 320x240 300K.prx";
        AudioDeviceNames = QStringList{"Test tone"};
        VideoDeviceNames = QStringList{"Test picture"};
    }
    void TearDown() override
    {
        AudioDeviceNames.clear();
        VideoDeviceNames.clear();
        qunsetenv("SCRIVO_TEST_AUDIO_VOLUME");
    }
    // The bar's position once the microphone test has run for a while.
    static int SettledLevel(TfrmSelRecType &dlg)
    {
        EXPECT_TRUE(testenv::WaitFor([&] { return dlg.pbVolume->value() > 0; }, 10000));
        // The condition is never true, so this spends the whole 600 ms and lets the level climb
        // past its first non-zero reading.
        testenv::WaitFor([] { return false; }, 600);
        return dlg.pbVolume->value();
    }
};

TEST_F(SelRecType, LevelBarFollowsTheToneVolume)
{
    std::vector<int> levels;
    for (const char *volume : {"0.03", "0.8"}) {
        // Set before the dialog is made and its test started, so each pass measures its own
        // volume.
        qputenv("SCRIVO_TEST_AUDIO_VOLUME", volume);
        TfrmSelRecType dlg;
        dlg.SelectChoice(dlg.rbAudio);
        EXPECT_EQ(dlg.Sel, 1);
        dlg.btnTest->click();
        EXPECT_TRUE(dlg.bTesting);
        EXPECT_EQ(dlg.height(), 296);
        levels.push_back(SettledLevel(dlg));
        dlg.btnTest->click();
        EXPECT_FALSE(dlg.bTesting);
        EXPECT_EQ(dlg.height(), 182);
    }
    EXPECT_GT(levels[0], 10);
    // The levels are compared with each other, not with fixed values: if the quiet tone settles at
    // 15, the loud one must pass 35.
    EXPECT_GT(levels[1], levels[0] + 20) << levels[0] << " " << levels[1];
}

TEST_F(SelRecType, CameraTestShowsThePictureAndSwitchingRestartsTheTest)
{
    TfrmSelRecType dlg;
    dlg.SelectChoice(dlg.rbVideo);
    EXPECT_EQ(dlg.Sel, 2);
    dlg.btnTest->click();
    EXPECT_EQ(dlg.height(), 596);
    EXPECT_TRUE(dlg.lbl1->text().endsWith("Test picture (320 x 240)")) << dlg.lbl1->text().toStdString();
    ASSERT_TRUE(testenv::WaitFor([&] { return !dlg.pnlPreview->pixmap().isNull(); }, 10000));
    const QImage shown = dlg.pnlPreview->pixmap().toImage();
    // Samples every second pixel both ways, about a quarter of the picture, and needs more than
    // 100 samples brighter than grey 40, so a black frame fails.
    int lit = 0;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2)
            lit += qGray(shown.pixel(x, y)) > 40;
    EXPECT_GT(lit, 100);               // the test picture's ball
    EXPECT_GT(SettledLevel(dlg), 10);  // the microphone test runs beside the camera

    dlg.SelectChoice(dlg.rbAudio);  // the test goes on with the new choice
    EXPECT_EQ(dlg.height(), 296);
    EXPECT_EQ(dlg.VideoCap, nullptr);
    EXPECT_TRUE(dlg.bTesting);
    dlg.StopTest();
    EXPECT_FALSE(dlg.bTesting);
}

TEST_F(SelRecType, DeviceSettingsOutsideTheListsDisableTheChoices)
{
    struct TCase {
        int Audio, Video;
        bool AudioOn, VideoOn;
        int AudioAfter, VideoAfter;
    };
    // An index outside a one-name list becomes -1 in Info. Video 5 turns off the camera choice
    // alone, while audio 3 turns off all three choices although video index 0 stays valid and is
    // kept.
    const TCase cases[] = {
        {0, 0, true, true, 0, 0},
        {0, 5, true, false, 0, -1},
        {-1, 0, false, false, -1, 0},
        {3, 0, false, false, -1, 0},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(testing::Message() << k.Audio << "," << k.Video);
        Info.AudioDevice = k.Audio;
        Info.VideoDevice = k.Video;
        TfrmSelRecType dlg;
        EXPECT_EQ(dlg.rbAudio->isEnabled(), k.AudioOn);
        EXPECT_EQ(dlg.rbScreen->isEnabled(), k.AudioOn);
        EXPECT_EQ(dlg.rbVideo->isEnabled(), k.VideoOn);
        EXPECT_EQ(Info.AudioDevice, k.AudioAfter);
        EXPECT_EQ(Info.VideoDevice, k.VideoAfter);
        EXPECT_EQ(dlg.height(), 182);
    }
}

}  // namespace
