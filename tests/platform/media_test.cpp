// Media layer: profile files, device lists of the sound server, the
// sound-level feed of test sources, and the device index fallback.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>

#include "platform/media/media_devices.h"
#include "platform/media/media_pipeline.h"
#include "platform/media/prx_profile.h"
#include "tests/common/test_env.h"

using namespace scrivo::media;

namespace {

// The slash at the end is needed, as file names are simply appended.
const QString ProfileDir = QStringLiteral(SCRIVO_SOURCE_DIR "/resources/share/Video Profiles/");

TEST(PrxProfile, ShippedProfilesIncludeBothDefaultsAndReadAsExpected)
{
    // Intervals are in units of 100 ns: 10,000,000 / 666,667 gives 15 frames a second. A profile
    // without video reads as zero for size and interval.
    struct Case {
        const char *file;
        bool video;
        int w, h;
        qint64 interval;
        int audioBitrate;
    };
    // clang-format off
    const Case cases[] = {
        {"Profile 320x240 300K.prx", true, 320, 240, 666667, 32000},
        {"Profile 32K Stereo.prx", false, 0, 0, 0, 32000},
        {"Profile 640x480 700K.prx", true, 640, 480, 666667, 64000},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        QString error;
        const auto p = LoadPrxProfile(ProfileDir + c.file, &error);
        ASSERT_TRUE(p) << error.toStdString();
        EXPECT_EQ(p->HasVideo, c.video);
        EXPECT_EQ(p->VideoWidth, c.w);
        EXPECT_EQ(p->VideoHeight, c.h);
        EXPECT_EQ(p->FrameInterval100ns, c.interval);
        EXPECT_TRUE(p->HasAudio);
        EXPECT_EQ(p->AudioBitrate, c.audioBitrate);
        EXPECT_EQ(p->AudioChannels, 2);
    }
}

// The hostile cases swap the texts 400000 and "1000" in this template for bad values. If either is
// changed here, their replace calls find nothing and the input stays valid.
QByteArray VideoStream(const QString &video)
{
    return QStringLiteral("<streamconfig majortype=\"{73646976-0000-0010-8000-00aa00389b71}\" bitrate=\"1000\">"
                          "<wmmediatype><videoinfoheader avgtimeperframe=\"400000\">%1</videoinfoheader>"
                          "</wmmediatype></streamconfig>")
        .arg(video)
        .toUtf8();
}

QByteArray Profile(const QString &video, const QString &secondVideo = {})
{
    QByteArray p = "<profile version=\"589824\" name=\"t\">" + VideoStream(video);
    // Only the second stream is left out when empty. An empty first argument still gives a video
    // stream, just one without a size.
    if (!secondVideo.isEmpty())
        p += VideoStream(secondVideo);
    return p + "</profile>";
}

TEST(PrxProfile, EncodingsAndTheLastVideoStreamCount)
{
    const QString text = QString::fromUtf8(Profile("<rcsource left=\"0\" top=\"0\" right=\"176\" bottom=\"144\"/>"));
    // This encoder writes no byte order mark while the big-endian one does, so little-endian text
    // must be recognised without a mark.
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    for (const QByteArray &bytes : {text.toUtf8(), QByteArray(le(text)), QByteArray(be(text))}) {
        const auto p = ParsePrxProfile(bytes);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->VideoWidth, 176);
        EXPECT_EQ(p->VideoHeight, 144);
        EXPECT_EQ(p->FrameInterval100ns, 400000);
        EXPECT_FALSE(p->HasAudio);
    }
    // The rectangles leave out left and top, which then count as 0, and the second stream wins
    // with a width of 352.
    const auto p = ParsePrxProfile(
        Profile("<rcsource right=\"176\" bottom=\"144\"/>", "<rcsource right=\"352\" bottom=\"288\"/>"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->VideoWidth, 352);
}

TEST(PrxProfile, HostileInputGivesNothingAndAMessage)
{
    // clang-format off
    const QByteArray cases[] = {
        "",
        "not xml at all",
        "<other><profile/></other>",
        Profile("<rcsource right=\"320\" bottom=\"240\"/>").left(120),   // truncated
        Profile("<rcsource right=\"0\" bottom=\"240\"/>"),
        Profile("<rcsource right=\"100000\" bottom=\"240\"/>"),
        Profile("<rcsource right=\"-320\" bottom=\"240\"/>"),
        Profile("<rcsource right=\"NaN\" bottom=\"240\"/>"),
        Profile(""),                                                      // video without a size
        Profile("<rcsource right=\"320\" bottom=\"240\"/>").replace("400000", "99999999999"),
        Profile("<rcsource right=\"320\" bottom=\"240\"/>").replace("\"1000\"", "\"-5\""),
        QByteArray(PrxMaxFileBytes + 1, ' '),
    };
    // clang-format on
    int i = 0;
    for (const QByteArray &bytes : cases) {
        // The inputs may be empty or huge, so a failure is traced by the position in the list.
        SCOPED_TRACE(i++);
        QString error;
        // Each input must yield no profile and also a message. The interval 99999999999, for one,
        // is a valid number but would mean a single frame lasting about 10,000 seconds.
        EXPECT_FALSE(ParsePrxProfile(bytes, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    EXPECT_FALSE(LoadPrxProfile("/nonexistent/x.prx", &error));
    EXPECT_TRUE(error.contains("x.prx"));
}

// Valid indexes run from 0 to count - 1, so 3 of 3 is already outside and gives 0, as does -1.
// With an empty list there is no first device, and the result is -1 whatever the index.
TEST(MediaDevices, SavedIndexBeyondTheListFallsBackToTheFirst)
{
    // clang-format off
    const struct { int index, count, expected; } cases[] = {
        {0, 3, 0}, {2, 3, 2}, {3, 3, 0}, {99, 3, 0}, {-1, 3, 0}, {0, 0, -1}, {5, 0, -1},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(ResolveDeviceIndex(c.index, c.count), c.expected) << c.index << " of " << c.count;
}

// A sink loaded on the test's sound server shows up as a microphone (its
// monitor), with a pulse source name that the recording element takes.
TEST(MediaDevices, ListsASourceOfTheSoundServer)
{
    // Without this variable pactl would load the sink into the default sound server of the
    // session.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "no private sound server (scripts/test starts one)";
    // The process id keeps the sink names of parallel runs apart.
    const QString sink = QStringLiteral("scrivo_fixture_%1").arg(QCoreApplication::applicationPid());
    QProcess pactl;
    pactl.start("pactl",
                {"load-module", "module-null-sink", "sink_name=" + sink,
                 "sink_properties=device.description=ScrivoFixtureMic"});
    ASSERT_TRUE(pactl.waitForFinished(10000));
    // pactl prints the index of the loaded module, which the unloading needs. waitForFinished
    // tells only that pactl ended, so an empty output is what reveals a failed load.
    const QString module = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(module.isEmpty()) << pactl.readAllStandardError().toStdString();

    const auto devices = ListDevices(TDeviceKind::AudioSource);
    // Unloading comes before the checks, because a failed ASSERT leaves the test at once and the
    // sink would stay loaded.
    QProcess::execute("pactl", {"unload-module", module});
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [](const TMediaDevice &d) { return d.Name.contains("ScrivoFixtureMic"); });
    ASSERT_NE(it, devices.end());
    EXPECT_EQ(it->Id, sink + ".monitor");
    EXPECT_FALSE(it->IsDV);
}

// Plays the test tone at the given volume and returns the level of the first channel. The
// variables must be set before the pipeline starts, and they stay set for the rest of the process.
double MeanLevel(double volume)
{
    qputenv("SCRIVO_TEST_SOURCES", "1");
    qputenv("SCRIVO_TEST_AUDIO_VOLUME", QByteArray::number(volume));
    TMediaPipeline pipe;
    TPipelineSetup setup;
    setup.Levels = true;
    QString error;
    // ASSERT macros work only in functions returning void, so failures here are recorded and the
    // function runs on.
    EXPECT_TRUE(pipe.Start(setup, &error)) << error.toStdString();
    // Levels are read only after the pipeline has run for a while, and before Stop.
    EXPECT_TRUE(testenv::WaitFor([&] { return pipe.RunningTime() > 400'000'000; }, 10000));
    const auto lv = pipe.Levels();
    EXPECT_TRUE(pipe.Stop(&error)) << error.toStdString();
    // Both channels carry the same tone, so one of them can stand for both.
    EXPECT_NEAR(lv[0], lv[1], 0.01);
    return lv[0];
}

TEST(MediaPipeline, LevelsFollowTheToneVolume)
{
    // A sine of amplitude v has an RMS level of v / sqrt(2).
    for (const double v : {0.05, 0.3, 0.9}) {
        SCOPED_TRACE(v);
        // The tolerance grows with the volume but stays below the level itself: for 0.05 the level
        // is 0.035 and the tolerance 0.0225, so silence would fail. For 0.3 they are 0.212 and
        // 0.035, which keeps the accepted ranges apart.
        EXPECT_NEAR(MeanLevel(v), v / std::sqrt(2.0), 0.02 + 0.05 * v);
    }
}

}
