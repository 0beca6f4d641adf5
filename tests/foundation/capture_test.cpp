// The capture object records real Windows Media files from the test sources
// (SCRIVO_TEST_SOURCES) through the same pipelines the devices use; every
// file is read back with the discoverer and GStreamer's own ASF demuxer.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "foundation/capture.h"
#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/form.h"
#include "platform/media/media_probe.h"
#include "tests/common/asf_frames.h"
#include "tests/common/test_env.h"

using scrivo::media::ProbeMediaFile;

namespace {

const QString ProfileDir = QStringLiteral(SCRIVO_SOURCE_DIR "/resources/share/Video Profiles/");
constexpr qint64 Second = 10'000'000;  // 100-ns units

// Counts the messages a window gets.
class TCountingForm : public TForm {
public:
    TCountingForm() : TForm("TCountingForm") {}
    void Dispatch(TMessage &m) override
    {
        ++Count[m.Msg];
        Last[m.Msg] = m;
    }
    std::map<UINT, int> Count;
    std::map<UINT, TMessage> Last;
};

class Capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("SCRIVO_TEST_SOURCES", "1");
        ASSERT_TRUE(dir.isValid());
    }
    void RecordUntil(TVideoCap &cap, qint64 pos)
    {
        ASSERT_TRUE(testenv::WaitFor([&] { return cap.GetPosition() >= pos; }, 20000));
    }
    QTemporaryDir dir;
};

TEST_F(Capture, ThreeSecondSoundRecordingIsAWmaFileOfThreeSeconds)
{
    WorkDir = dir.path() + "/";
    TVideoCap cap(0);
    cap.SetAudioDeviceIndex(Info.AudioDevice);
    cap.FileName = WorkDir + "$Audio.wma";
    cap.Profile = ProfileDir + "Profile 320x240 300K.prx";  // not used by sound recordings
    cap.RecType = rtAudioOnly;
    ASSERT_TRUE(cap.StartCapture()) << cap.LastError().toStdString();
    EXPECT_EQ(cap.VideoCapState, vcCapturing);
    // A little past three seconds: the file ends on a whole sound frame, which
    // may fall a few milliseconds short of the moment the recording stopped.
    RecordUntil(cap, 3 * Second + Second / 20);
    // On a busy machine the wait sees the position late: the file must last
    // as long as the recording ran when it was stopped.
    const double stoppedAt = double(cap.GetPosition()) / Second;
    ASSERT_LT(stoppedAt, 3.9);
    EXPECT_TRUE(cap.StopCapture()) << cap.LastError().toStdString();
    EXPECT_EQ(cap.VideoCapState, vcStop);

    QString error;
    const auto info = ProbeMediaFile(cap.FileName, &error);
    ASSERT_TRUE(info) << error.toStdString();
    EXPECT_NEAR(double(info->Duration100ns) / Second, stoppedAt, 0.1);
    EXPECT_TRUE(info->AudioCodec.contains("Windows Media Audio")) << info->AudioCodec.toStdString();
    EXPECT_TRUE(info->VideoCodec.isEmpty());
    EXPECT_NEAR(GetRecordedDuration(0, 1) / Second, stoppedAt, 0.1);
    EXPECT_EQ(GetRecordedDuration(0, 3), 0);
    EXPECT_EQ(GetRecordedDuration(0, 2), 0);  // no video recorded

    TVideoCap reader(0);
    EXPECT_TRUE(reader.FileOpen(cap.FileName));
    EXPECT_EQ(reader.VideoCapState, vcOpen);
    EXPECT_EQ(reader.GetDurationStr(false), "0:00:03");
    int w = 7;
    int h = 9;
    EXPECT_TRUE(reader.GetFrame(1, w, h).isNull());  // no video: sizes kept
    EXPECT_EQ(QSize(w, h), QSize(7, 9));
    EXPECT_FALSE(reader.FileOpen(dir.path() + "/missing.wma"));
    EXPECT_EQ(reader.VideoCapState, vcNone);
    reader.Play();
    EXPECT_EQ(reader.VideoCapState, vcNone);
}

TEST_F(Capture, CameraRecordingHasBothStreamsAndEveryFrameThroughTheDemuxer)
{
    TCountingForm host;
    TVideoCap cap(0);
    cap.SetVideoDeviceIndex(99);  // beyond any list: the first device, or the test camera
    EXPECT_EQ(cap.VideoDeviceIndex(), 99);
    cap.FileName = dir.path() + "/$Video.wmv";
    cap.Profile = ProfileDir + "Profile 320x240 300K.prx";
    cap.RecType = rtBoss;
    cap.VideoWindowHandle = host.Handle();
    ASSERT_TRUE(cap.StartCapture()) << cap.LastError().toStdString();
    RecordUntil(cap, 3 * Second);
    ASSERT_TRUE(cap.StopCapture()) << cap.LastError().toStdString();

    // The preview showed frames of the profile's size.
    EXPECT_GT(cap.PreviewFrameCount(), 20u);
    EXPECT_EQ(cap.PreviewFrame().size(), QSize(320, 240));
    QCoreApplication::processEvents();
    EXPECT_GT(host.Count[WM_PREVIEW_FRAME], 0);

    const auto info = ProbeMediaFile(cap.FileName);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->VideoCodec.contains("Windows Media Video")) << info->VideoCodec.toStdString();
    EXPECT_FALSE(info->AudioCodec.isEmpty());
    EXPECT_EQ(info->VideoWidth, 320);
    EXPECT_EQ(info->VideoHeight, 240);
    const testenv::TDemuxCount n = testenv::CountAsfFrames(cap.FileName);
    EXPECT_NEAR(n.VideoFrames, 45, 15);  // 3 s at the profile's 15 frames a second, +/- 1 s
    EXPECT_GT(n.AudioBuffers, 10);

    // Played back and a frame read from it.
    TVideoCap player(0);
    ASSERT_TRUE(player.FileOpen(cap.FileName)) << player.LastError().toStdString();
    EXPECT_EQ(QSize(player.FPlayWidth, player.FPlayHeight), QSize(320, 240));
    player.Play();
    EXPECT_EQ(player.VideoCapState, vcPlaying);
    QThread::msleep(500);
    EXPECT_NEAR(double(player.GetPosition()) / Second, 0.5, 0.2);  // plays in real time
    player.PlayPause();
    EXPECT_EQ(player.VideoCapState, vcPlayPause);
    player.Stop();
    EXPECT_EQ(player.VideoCapState, vcStop);
    int w = 0;
    int h = 0;
    const QImage frame = player.GetFrame(1, w, h);
    EXPECT_EQ(QSize(w, h), QSize(320, 240));
    ASSERT_EQ(frame.size(), QSize(320, 240));
    // The test picture's moving ball on black: more than one colour.
    bool varied = false;
    for (int y = 0; y < frame.height() && !varied; y += 4)
        for (int x = 0; x < frame.width() && !varied; x += 4)
            varied = frame.pixel(x, y) != frame.pixel(0, 0);
    EXPECT_TRUE(varied);
}

TEST_F(Capture, PauseStopsTheClockAndLeavesNoGapInTheFile)
{
    TVideoCap cap(0);
    cap.FileName = dir.path() + "/$Audio.wma";
    ASSERT_TRUE(cap.AudioStartCapture());
    RecordUntil(cap, Second);
    EXPECT_EQ(cap.PauseCapture(), S_OK);
    EXPECT_EQ(cap.VideoCapState, vcCapturePause);
    EXPECT_EQ(cap.PauseCapture(), S_OK);  // not capturing: nothing changes
    EXPECT_EQ(cap.VideoCapState, vcCapturePause);
    const qint64 atPause = cap.GetPosition();
    QThread::msleep(1000);
    EXPECT_NEAR(double(cap.GetPosition() - atPause) / Second, 0.0, 0.02);
    EXPECT_EQ(cap.ResumeCapture(), S_OK);
    EXPECT_EQ(cap.VideoCapState, vcCapturing);
    QThread::msleep(200);
    EXPECT_NEAR(double(cap.GetPosition() - atPause) / Second, 0.2, 0.1);
    RecordUntil(cap, 2 * Second);
    EXPECT_EQ(cap.PauseCapture(), S_OK);
    ASSERT_TRUE(cap.StopCapture());  // from the pause: the file still ends properly
    const auto info = ProbeMediaFile(cap.FileName);
    ASSERT_TRUE(info);
    EXPECT_NEAR(double(info->Duration100ns) / Second, 2.0, 0.1);
}

TEST_F(Capture, ASourceThatFailsLeavesTheStateAndNoFile)
{
    qputenv("SCRIVO_TEST_SOURCES", "fail");
    for (TRecType type : {rtAudioOnly, rtBoss}) {
        SCOPED_TRACE(int(type));
        TVideoCap cap(0);
        cap.FileName = dir.path() + (type == rtBoss ? "/$Video.wmv" : "/$Audio.wma");
        cap.Profile = ProfileDir + "Profile 320x240 300K.prx";
        cap.RecType = type;
        EXPECT_FALSE(cap.StartCapture());
        EXPECT_EQ(cap.VideoCapState, vcNone);
        EXPECT_FALSE(cap.LastError().isEmpty());
        EXPECT_FALSE(QFile::exists(cap.FileName));
        EXPECT_TRUE(cap.StopCapture());  // nothing runs: nothing to stop
        EXPECT_EQ(cap.VideoCapState, vcNone);
    }
    // A missing profile is found before anything starts.
    qputenv("SCRIVO_TEST_SOURCES", "1");
    TVideoCap cap(0);
    cap.FileName = dir.path() + "/$Video.wmv";
    cap.Profile = ProfileDir + "missing.prx";
    cap.RecType = rtBoss;
    EXPECT_FALSE(cap.StartCapture());
    EXPECT_TRUE(cap.LastError().contains("missing.prx"));
    EXPECT_FALSE(QFile::exists(cap.FileName));
}

TEST_F(Capture, LevelFeedReachesTheWindowAsPostedCopies)
{
    qputenv("SCRIVO_TEST_AUDIO_VOLUME", "0.6");
    TCountingForm meter;
    TVideoCap cap(0);
    ASSERT_TRUE(cap.StartPreview_DV(meter.Handle(), true)) << cap.LastError().toStdString();
    ASSERT_TRUE(testenv::WaitFor([&] { return meter.Count[WM_AUDIO_BUFFER] >= 5; }, 10000));
    cap.StopPreview();
    const TMessage m = meter.Last[WM_AUDIO_BUFFER];
    EXPECT_NEAR(double(m.WParam) / 32767, 0.6 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(double(m.LParam) / 32767, 0.6 / std::sqrt(2.0), 0.05);
    EXPECT_EQ(cap.VideoCapState, vcStop);
}

TEST(CaptureTexts, TimeTextsAndVideoPlacement)
{
    TVideoCap cap(0);
    cap.Duration = 3'723'400'000;
    EXPECT_EQ(cap.GetDurationStr(false), "0:06:12");
    EXPECT_EQ(cap.GetDurationStr(true), "0:6:12");
    EXPECT_EQ(cap.GetDurationStrWithMSec(false), "0:06:12.3");
    EXPECT_EQ(cap.GetDurationStrWithMSec(true), "0:6:12:3");
    EXPECT_EQ(TVideoCap::TimeText(3'723'400'000, true, true, true), "0:6:12.3");
    EXPECT_EQ(TVideoCap::TimeText(25 * 3600 * Second, false, false, true), "1:00:00");
    EXPECT_EQ(cap.GetCurrTimeStr(false), "");  // nothing runs

    EXPECT_EQ(TVideoCap::VideoPlacement(320, 240, 640, 400, true), QRect(53, 0, 533, 400));
    EXPECT_EQ(TVideoCap::VideoPlacement(320, 240, 640, 400, false), QRect(0, 0, 640, 400));
}

TEST(CaptureProfiles, ProfileVideoSizeAndDVPairs)
{
    int w = -1;
    int h = -1;
    GetProfileVideoSize(ProfileDir + "Profile 32K Stereo.prx", w, h);
    GetProfileVideoSize(ProfileDir + "missing.prx", w, h);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    GetProfileVideoSize(ProfileDir + "Profile 640x480 700K.prx", w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    EXPECT_EQ(DVProfileProblem(true, "Profile DV 720x480.prx"), 0);
    EXPECT_EQ(DVProfileProblem(true, "Profile 320x240 300K.prx"), 166);
    EXPECT_EQ(DVProfileProblem(true, "Profile dv.prx"), 166);  // exact case
    EXPECT_EQ(DVProfileProblem(false, "Profile DV 720x480.prx"), 167);
    EXPECT_EQ(DVProfileProblem(false, "Profile 320x240 300K.prx"), 0);
    Info.VideoProfile = "Profile 320x240 300K.prx";
    EXPECT_TRUE(CheckDVProfile());  // no DV camera here: no message box
}

}
