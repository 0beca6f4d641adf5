/*
 * Checks the helpers that deal with the system around the program: version texts, JPEG writing,
 * sound volume, cursors and pictures, and finding a sibling window. JPEG files are decoded again
 * with TurboJPEG and compared by colour. The volume tests steer the client through PULSE_SERVER,
 * first to sockets that fail or stay silent, then to a private PulseAudio server, so no real
 * device is touched. The speaker and microphone endpoints are globals that outlive a single test,
 * so the speaker one is reset before a test relies on a new connection.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "foundation/sysutils.h"
#include "platform/cursors.h"
#include "platform/form.h"

namespace {

TEST(VersionTexts, ProgramVersionAndWindowsName)
{
    EXPECT_EQ(GetFileVersionText(), SCRIVO_VERSION);
    EXPECT_EQ(GetFileVersionText(QCoreApplication::applicationFilePath()), SCRIVO_VERSION);
    // A file that is not this program gives an empty text, whether it exists or not.
    EXPECT_EQ(GetFileVersionText("/bin/sh"), "");
    EXPECT_EQ(GetFileVersionText("/nonexistent/file.exe"), "");

    EXPECT_EQ(GetWindowsVersion(), 15);
    EXPECT_EQ(GetWindowsVersionName(), "Win8");
    EXPECT_EQ(WindowsVersionName(13), "Vista");
    // 0 and 16 lie outside the known numbers, 16 being one above what GetWindowsVersion reports;
    // both get a name and not an error.
    EXPECT_EQ(WindowsVersionName(0), "Unknown");
    EXPECT_EQ(WindowsVersionName(16), "Unknown");
}

// A decoded picture with three bytes per pixel and no padding between rows. For a width of 64,
// at(48, 12) reads from byte (12 * 64 + 48) * 3 = 2448. Coordinates are not checked against the
// size.
struct Decoded {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    QColor at(int x, int y) const
    {
        const unsigned char *p = &rgb[size_t((y * width + x) * 3)];
        return QColor(p[0], p[1], p[2]);
    }
};

// Reads the header first, as the buffer can only be sized once width and height are known. A
// failure in either step leaves the result empty, and there is no early return, so the handle is
// destroyed on every path.
std::optional<Decoded> DecodeJpeg(const QByteArray &jpeg)
{
    tjhandle tj = tjInitDecompress();
    Decoded d;
    int sub = 0, cs = 0;
    auto *src = reinterpret_cast<const unsigned char *>(jpeg.constData());
    std::optional<Decoded> out;
    if (tjDecompressHeader3(tj, src, (unsigned long)jpeg.size(), &d.width, &d.height, &sub, &cs) == 0) {
        d.rgb.resize(size_t(d.width * d.height * 3));
        // A pitch of 0 tells TurboJPEG that rows follow each other without padding, which is the
        // layout Decoded::at counts on.
        if (tjDecompress2(tj, src, (unsigned long)jpeg.size(), d.rgb.data(), d.width, 0, d.height, TJPF_RGB, 0) == 0)
            out = d;
    }
    tjDestroy(tj);
    return out;
}

// JPEG is lossy, so each channel may be off by up to tol, the limit included.
bool Near(const QColor &a, const QColor &b, int tol = 12)
{
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol
        && std::abs(a.blue() - b.blue()) <= tol;
}

TEST(SaveBitmapAsJpeg, WritesAJpegOfTheRightSizeAndColours)
{
    QImage img(64, 48, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    const QColor quad[4] = {QColor(220, 20, 30), QColor(20, 200, 40), QColor(30, 40, 210), QColor(255, 255, 255)};
    p.fillRect(0, 0, 32, 24, quad[0]);
    p.fillRect(32, 0, 32, 24, quad[1]);
    p.fillRect(0, 24, 32, 24, quad[2]);
    p.fillRect(32, 24, 32, 24, quad[3]);
    // The painter must be finished before the image is read.
    p.end();

    QTemporaryDir tmp;
    const QString file = tmp.filePath("page.jpg");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older, longer file that must be replaced entirely");
    }
    ASSERT_TRUE(SaveBitmapAsJpeg(img, file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GT(bytes.size(), 4);
    // FF D8 is the marker that opens every JPEG stream.
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xD8);
    const auto d = DecodeJpeg(bytes);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->width, 64);
    EXPECT_EQ(d->height, 48);
    // The centres of the four quadrants, away from the colour edges at x = 32 and y = 24 where
    // JPEG blocks can mix neighbours. Even with blocks of 16 pixels, rows 12 and 36 lie outside
    // the block row 16 to 31 that straddles y = 24.
    const QPoint centres[4] = {{16, 12}, {48, 12}, {16, 36}, {48, 36}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(d->at(centres[i].x(), centres[i].y()), quad[i]))
            << i << ": " << d->at(centres[i].x(), centres[i].y()).name().toStdString();

    EXPECT_FALSE(SaveBitmapAsJpeg(img, tmp.filePath("missing/folder/x.jpg")));
    // A null image must be refused before the file is opened, or an empty file would be left
    // behind.
    EXPECT_FALSE(SaveBitmapAsJpeg(QImage(), tmp.filePath("empty.jpg")));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("empty.jpg")));
}

// Sets an environment variable for the life of the object.
struct EnvGuard {
    QByteArray name;
    // Empty when the variable was not set, which is not the same as set to an empty text; the
    // destructor then removes the variable.
    std::optional<QByteArray> old;
    EnvGuard(const char *n, const QByteArray &value) : name(n)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char *v = std::getenv(n))
            old = QByteArray(v);
        setenv(n, value.constData(), 1);
    }
    ~EnvGuard()
    {
        if (old)
            setenv(name.constData(), old->constData(), 1);
        else
            unsetenv(name.constData());
    }
};

TEST(Volume, NoSoundServerGivesAFailureNotAHang)
{
    QTemporaryDir tmp;
    {
        EnvGuard env("PULSE_SERVER", "unix:" + QFile::encodeName(tmp.filePath("none")));
        EXPECT_EQ(scrivo::volume::Endpoint::Default(scrivo::volume::Direction::Render), nullptr);
        // Drops an endpoint left by an earlier test, so that GetSpeakerVolume has to connect again
        // and meets the missing server.
        SpeakerEndpointVolume.reset();
        EXPECT_THROW(GetSpeakerVolume(), EVolumeError);
        EXPECT_THROW(GetMicVolume(), EVolumeError);
        EXPECT_EQ(SpeakerEndpointVolume, nullptr);
    }
    // A server socket that takes the connection but never answers.
    const QByteArray path = QFile::encodeName(tmp.filePath("stuck"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less, so that the zeroed addr keeps a terminating zero after the path and memcpy
    // stays within sun_path.
    ASSERT_LT(size_t(path.size()), sizeof addr.sun_path);
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Nothing calls accept. The kernel completes connections from the backlog by itself, so a
    // client connects and then waits for a reply that does not come.
    ASSERT_EQ(::listen(fd, 4), 0);
    {
        EnvGuard env("PULSE_SERVER", "unix:" + path);
        EXPECT_EQ(scrivo::volume::Endpoint::Default(scrivo::volume::Direction::Capture, 300), nullptr);
        scrivo::volume::Endpoint bound(scrivo::volume::Direction::Render, "anything", 300);
        // A recognisable start value: a failed read must leave the caller's variable as it was.
        float level = 0.25f;
        EXPECT_FALSE(bound.GetMasterLevel(level));
        EXPECT_EQ(level, 0.25f);
        EXPECT_FALSE(bound.SetMute(true));
    }
    ::close(fd);
}

// A private sound server with a silent output and input, so the test never
// changes the volume of a real device.
struct PrivateSoundServer {
    // Declared before proc and so destroyed after it: the folder with the socket outlives the
    // server process.
    QTemporaryDir dir;
    QProcess proc;
    QString socket;
    bool running = false;

    PrivateSoundServer()
    {
        const QString exe = QStandardPaths::findExecutable("pulseaudio");
        if (exe.isEmpty())
            return;
        socket = dir.filePath("native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home, runtime and config folders all point into the temporary folder, which keeps the
        // server away from the user's own sound settings and socket.
        env.insert("HOME", dir.path());
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath(".config"));
        env.remove("PULSE_SERVER");
        proc.setProcessEnvironment(env);
        proc.setProgram(exe);
        // The server stays in the foreground so that proc can end it, and does not quit when idle.
        // With -n it skips the default start script and loads only the modules named here;
        // anonymous access spares the test an authentication cookie.
        proc.setArguments({"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                           "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                           "--load=module-null-sink sink_name=test_out",
                           "--load=module-null-source source_name=test_mic"});
        proc.setStandardOutputFile(QProcess::nullDevice());
        proc.setStandardErrorFile(QProcess::nullDevice());
        proc.start();
        if (!proc.waitForStarted())
            return;
        // Waits for the socket for up to 200 * 50 ms = 10 s, but stops at once if the server has
        // ended.
        for (int i = 0; i < 200 && !QFileInfo::exists(socket) && proc.state() == QProcess::Running; ++i)
            QThread::msleep(50);
        running = QFileInfo::exists(socket);
    }
    // Asks the server to end, and kills it if it is still there after three seconds.
    ~PrivateSoundServer()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.terminate();
            if (!proc.waitForFinished(3000)) {
                proc.kill();
                proc.waitForFinished();
            }
        }
    }
};

TEST(Volume, LevelAndMuteRoundTripOnTheDefaultDevices)
{
    // Built before env and so destroyed after it: PULSE_SERVER is restored while the server still
    // runs.
    PrivateSoundServer server;
    if (!server.running)
        GTEST_SKIP() << "no pulseaudio program to run a private sound server";
    EnvGuard env("PULSE_SERVER", "unix:" + QFile::encodeName(server.socket));

    using scrivo::volume::Direction;
    using scrivo::volume::Endpoint;
    std::shared_ptr<Endpoint> out;
    // The socket can exist before the null sink does, so the lookup is repeated up to 50 times
    // with 100 ms between tries.
    for (int i = 0; i < 50 && !out; ++i)  // the server may still be loading its modules
        if (!(out = Endpoint::Default(Direction::Render)))
            QThread::msleep(100);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->DeviceName(), "test_out");
    ASSERT_TRUE(out->SetMasterLevel(0.37f));
    float level = 0;
    ASSERT_TRUE(out->GetMasterLevel(level));
    EXPECT_NEAR(level, 0.37f, 0.002f);
    // Forces GetSpeakerVolume to fetch the default endpoint anew and store it in the global. It
    // reports percent where the endpoint uses a fraction, so 0.37 reads as 37.
    SpeakerEndpointVolume.reset();
    EXPECT_EQ(GetSpeakerVolume(), 37);
    ASSERT_NE(SpeakerEndpointVolume, nullptr);
    EXPECT_EQ(SpeakerEndpointVolume->DeviceName(), "test_out");
    ASSERT_TRUE(SpeakerEndpointVolume->SetMasterLevel(1.0f));
    EXPECT_EQ(GetSpeakerVolume(), 100);

    // Starts as true, so that the false expected next can only come from GetMute.
    bool muted = true;
    ASSERT_TRUE(out->GetMute(muted));
    EXPECT_FALSE(muted);
    ASSERT_TRUE(out->SetMute(true));
    ASSERT_TRUE(out->GetMute(muted));
    EXPECT_TRUE(muted);

    auto mic = Endpoint::Default(Direction::Capture);
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->DeviceName(), "test_mic");
    ASSERT_TRUE(mic->SetMasterLevel(0.5f));
    EXPECT_EQ(GetMicVolume(), 50);
    EXPECT_EQ(MicEndpointVolume->DeviceName(), "test_mic");

    // Out of range and NaN levels are clamped or refused.
    ASSERT_TRUE(mic->SetMasterLevel(7.0f));
    EXPECT_EQ(GetMicVolume(), 100);
    // NaN compares false with every bound, so clamping by comparison could let it through; it has
    // to be refused.
    EXPECT_FALSE(mic->SetMasterLevel(std::nanf("")));

    // An endpoint whose device went away fails instead of acting on another.
    Endpoint gone(Direction::Render, "no_such_sink", 1000);
    EXPECT_FALSE(gone.SetMasterLevel(0.1f));
    EXPECT_FALSE(gone.GetMute(muted));
}

TEST(Pictures, CustomCursorsAndPngResources)
{
    LoadCustomCursors();
    for (int i : {crDotPen, crRotate, crEraser1, crEraser2, crEraser3}) {
        ASSERT_TRUE(scrivo::cursors::IsRegistered(i)) << i;
        const QPixmap pm = scrivo::cursors::Get(i).pixmap();
        EXPECT_FALSE(pm.isNull()) << i;
        // The hot spot is the middle of the picture in whole pixels, so a width of 33 gives 16.
        EXPECT_EQ(scrivo::cursors::Get(i).hotSpot(), QPoint(pm.width() / 2, pm.height() / 2)) << i;
    }
    QLabel image;
    LoadPngResource(&image, "cr_dotpen");
    EXPECT_FALSE(image.pixmap().isNull());
    // A null target has no result to check; the test passes if the call returns.
    LoadPngResource(nullptr, "CR_DotPEN");
}

TEST(SiblingPointerWindow, FoundByItsTitle)
{
    EXPECT_EQ(FindSiblingPointerWindow(), HWND(0));
    // The form is never shown, so the search has to find windows that are not visible.
    TForm sibling(QStringLiteral("TSarnoMain"));
    sibling.setWindowTitle(QStringLiteral("Sarno2"));
    EXPECT_EQ(FindSiblingPointerWindow(), sibling.Handle());
}

}  // namespace
