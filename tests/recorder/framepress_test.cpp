// The screen recorder as the board uses it: loaded with dlopen, the four
// entry points bound by name, recording this X screen and the sound server's
// default source (a 440 Hz tone in the test environment).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <dlfcn.h>
#include <unistd.h>

#include "tests/common/asf_frames.h"
#include "tests/common/media_probe.h"
#include "tests/common/test_env.h"

namespace {

// Records a moving test picture through the library's C entry points, then reads the finished file
// back for its streams, duration, picture and sound. TPattern supplies a picture whose colours and
// movement are known, TFramepress binds the library, and FramepressTest gives each test a fresh
// folder and ends a recording left running. StartEnc answers 1 when recording begins and 0 when it
// is refused; the other three answer a negative number when nothing runs. The durations come from
// real waiting, so they are compared with a tolerance.
const QColor Background(30, 90, 200);
const QColor Square(230, 40, 40);
constexpr int SquareSize = 160;

// A full-screen picture whose red square moves 16 pixels every 100 ms.
class TPattern : public QWidget {
public:
    TPattern()
    {
        // Without a frame and above other windows, so that the recorded screen shows the picture
        // alone.
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setGeometry(0, 0, 1280, 800);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Wrapping at 60 keeps the square whole: its last left edge is 40 + 59 * 16 = 984 and
            // its right edge 1144, inside the width of 1280.
            step_ = (step_ + 1) % 60;
            update();
        });
        timer_.start(100);
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Background);
        p.fillRect(40 + step_ * 16, 300, SquareSize, SquareSize, Square);
    }

private:
    QTimer timer_;
    int step_ = 0;
};

// Owns the loaded library. The function pointers are valid while Handle is open, and stay null if
// loading or binding fails.
struct TFramepress {
    void *Handle = nullptr;
    int32_t (*StartEnc)(const char *, int32_t) = nullptr;
    int32_t (*PauseEnc)() = nullptr;
    int32_t (*ResumeEnc)() = nullptr;
    int32_t (*EndEnc)() = nullptr;

    TFramepress()
    {
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a recording;
        // RTLD_LOCAL keeps the library's symbols out of the test program's own lookup.
        Handle = dlopen(SCRIVO_BIN_DIR "/../lib/scrivo/libFramepress.so", RTLD_NOW | RTLD_LOCAL);
        if (!Handle)
            return;
        StartEnc = reinterpret_cast<decltype(StartEnc)>(dlsym(Handle, "StartEnc"));
        PauseEnc = reinterpret_cast<decltype(PauseEnc)>(dlsym(Handle, "PauseEnc"));
        ResumeEnc = reinterpret_cast<decltype(ResumeEnc)>(dlsym(Handle, "ResumeEnc"));
        EndEnc = reinterpret_cast<decltype(EndEnc)>(dlsym(Handle, "EndEnc"));
    }
    ~TFramepress()
    {
        if (Handle)
            dlclose(Handle);
    }
    // Covers a failed load as well as a missing entry point, since both leave a null pointer.
    bool Bound() const { return StartEnc && PauseEnc && ResumeEnc && EndEnc; }
};

class FramepressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // dlerror gives the loader's reason, which a plain false from Bound would hide.
        ASSERT_TRUE(lib.Bound()) << dlerror();
        ASSERT_TRUE(dir.isValid());
    }
    // Ends a recording that a failed assertion left running, before the folder is deleted. After a
    // test that ended its own, the call just returns a negative number.
    void TearDown() override { lib.EndEnc(); }
    QString Path(const QString &name) const { return dir.filePath(name); }
    // The encoded name is a temporary that lives until the call returns, so the pointer handed to
    // StartEnc is good for the length of the call.
    int Start(const QString &path, int32_t quality = 0) { return lib.StartEnc(QFile::encodeName(path), quality); }

    TFramepress lib;
    QTemporaryDir dir;
};

// Centre of the red square's pixels in a frame; x -1 when there are none.
QPoint SquareCentre(const QImage &frame, int *count)
{
    qint64 sx = 0, sy = 0;
    int n = 0;
    // Every second pixel in both directions, a quarter of the frame; counts expected by callers
    // are divided by 4 for this reason.
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2) {
            const QColor c = frame.pixelColor(x, y);
            // Compression shifts the colours, so a pixel counts as red when each channel is within
            // 40 of the drawn one.
            if (std::abs(c.red() - Square.red()) < 40 && std::abs(c.green() - Square.green()) < 40
                && std::abs(c.blue() - Square.blue()) < 40) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    *count = n;
    // With no match the sums cannot be divided, so the point is (-1, -1) and the count is 0.
    return n ? QPoint(int(sx / n), int(sy / n)) : QPoint(-1, -1);
}

bool Near(const QColor &a, const QColor &b, int tolerance = 30)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(FramepressTest, RecordsTheScreenAndTheToneIntoAnAsfFile)
{
    TPattern pattern;
    // Gives the window time to appear, so that the first recorded frames already show the pattern.
    QTest::qWait(300);
    const QString file = Path(QStringLiteral("lesson.wmv"));
    ASSERT_EQ(Start(file), 1);
    QTest::qWait(4000);
    EXPECT_EQ(lib.EndEnc(), 0);

    const testenv::TMediaInfo info = testenv::DiscoverMedia(file);
    ASSERT_TRUE(info.Ok);
    EXPECT_TRUE(info.Container.startsWith(QStringLiteral("video/x-ms-asf"))) << info.Container.toStdString();
    EXPECT_EQ(info.VideoStreams, 1);
    EXPECT_EQ(info.AudioStreams, 1);
    EXPECT_TRUE(info.VideoCaps.contains(QStringLiteral("wmvversion=(int)2"))) << info.VideoCaps.toStdString();
    EXPECT_TRUE(info.AudioCaps.contains(QStringLiteral("wmaversion=(int)2"))) << info.AudioCaps.toStdString();
    EXPECT_EQ(info.Width, 1280);
    EXPECT_EQ(info.Height, 800);
    EXPECT_NEAR(info.Duration, 4.0, 0.3);

    // Two seconds apart the square has made about 20 steps of 16 pixels, some 320. If it wrapped
    // in between, it is about 640 away, so the check for more than 100 holds either way.
    const QImage one = testenv::FrameAt(file, 1.0), three = testenv::FrameAt(file, 3.0);
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(three.isNull());
    int n1 = 0, n3 = 0;
    const QPoint c1 = SquareCentre(one, &n1), c3 = SquareCentre(three, &n3);
    // The square is there in its colour, about its size, and has moved.
    EXPECT_GT(n1, SquareSize * SquareSize / 4 * 8 / 10);
    // The full square gives 160 * 160 / 4 = 6400 samples, and 80 percent of that, 5120, allows for
    // blurred edges.
    EXPECT_GT(n3, SquareSize * SquareSize / 4 * 8 / 10);
    EXPECT_GT(std::abs(c1.x() - c3.x()), 100) << c1.x() << " " << c3.x();
    // The square moves only sideways: its top is at 300, so its centre stays near 380.
    EXPECT_NEAR(c1.y(), 300 + SquareSize / 2, 6);
    // Heights 100 and 700 lie above and below the square's band of 300 to 460, so they show
    // background wherever the square is.
    EXPECT_TRUE(Near(one.pixelColor(640, 100), Background));
    EXPECT_TRUE(Near(three.pixelColor(640, 700), Background));

    EXPECT_GT(testenv::ToneShare(file, 440), 0.8);
    const testenv::TDemuxCount frames = testenv::CountAsfFrames(file);
    // Four seconds at 15 frames a second make 60, less 3 for the start and the end.
    EXPECT_GE(frames.VideoFrames, 4 * 15 - 3);
}

TEST_F(FramepressTest, PauseLeavesNoGapAndEndFinishesFromAPause)
{
    const QString file = Path(QStringLiteral("paused.wmv"));
    ASSERT_EQ(Start(file), 1);
    QTest::qWait(2000);
    EXPECT_EQ(lib.PauseEnc(), 0);
    // These two seconds must not appear in the file: 2 + 2 recorded seconds give 4, where a gap
    // would give 6.
    QTest::qWait(2000);
    EXPECT_EQ(lib.ResumeEnc(), 0);
    QTest::qWait(2000);
    lib.EndEnc();
    const testenv::TMediaInfo info = testenv::DiscoverMedia(file);
    ASSERT_TRUE(info.Ok);
    EXPECT_NEAR(info.Duration, 4.0, 0.4);

    const QString pausedEnd = Path(QStringLiteral("paused-end.wmv"));
    ASSERT_EQ(Start(pausedEnd), 1);
    QTest::qWait(1500);
    EXPECT_EQ(lib.PauseEnc(), 0);
    QTest::qWait(500);
    // Ended without resuming: the file must still be finished, with the 1.5 s recorded before the
    // pause.
    EXPECT_EQ(lib.EndEnc(), 0);
    const testenv::TMediaInfo ended = testenv::DiscoverMedia(pausedEnd);
    ASSERT_TRUE(ended.Ok);
    EXPECT_EQ(ended.VideoStreams, 1);
    EXPECT_NEAR(ended.Duration, 1.5, 0.4);
    EXPECT_GT(testenv::CountAsfFrames(pausedEnd).VideoFrames, 10);
}

TEST_F(FramepressTest, RefusedStartsLeaveTheLibraryIdle)
{
    const QString missing = Path(QStringLiteral("no/such/folder/x.wmv"));
    QDir().mkpath(Path(QStringLiteral("ro")));
    // Readable and searchable but not writable. Root ignores such permissions, so for root the
    // case below uses a path in /proc instead.
    QFile::setPermissions(Path(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner);
    struct TCase {
        const char *what;
        QString path;
        int32_t quality;
        // Cases that leave these null run in the unchanged environment.
        const char *env = nullptr, *value = nullptr;
    } cases[] = {
        {"quality 3", Path(QStringLiteral("q3.wmv")), 3},
        {"quality -1", Path(QStringLiteral("qm.wmv")), -1},
        {"missing folder", missing, 0},
        {"read-only place", geteuid() == 0 ? QStringLiteral("/proc/scrivo-rec.wmv") : Path(QStringLiteral("ro/x.wmv")),
         0},
        {"empty name", QString(), 0},
        {"no display", Path(QStringLiteral("nodisplay.wmv")), 0, "DISPLAY", ":999"},
        {"no sound server", Path(QStringLiteral("nosound.wmv")), 0, "PULSE_SERVER", "unix:/nonexistent/pulse"},
    };
    for (const TCase &c : cases) {
        // qgetenv needs a name, so cases without a variable read a dummy one, and its value is not
        // used.
        const QByteArray old = qgetenv(c.env ? c.env : "SCRIVO_UNUSED");
        if (c.env)
            qputenv(c.env, c.value);
        EXPECT_EQ(Start(c.path, c.quality), 0) << c.what;
        if (c.env)
            qputenv(c.env, old);
        // A refused start must not leave a half-open recording behind; a pause that succeeded
        // would reveal one.
        EXPECT_LT(lib.PauseEnc(), 0) << c.what;  // nothing runs
    }
    // Quality 65536 is quality 0; a start after the refusals works.
    const QString file = Path(QStringLiteral("q65536.wmv"));
    ASSERT_EQ(Start(file, 65536), 1);
    QTest::qWait(1000);
    EXPECT_EQ(lib.EndEnc(), 0);
    EXPECT_TRUE(testenv::DiscoverMedia(file).Ok);
    // The refused start did not create the missing folders on its own.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(FramepressTest, OneRecordingAtATimeAndIdleCallsAreHarmless)
{
    EXPECT_LT(lib.PauseEnc(), 0);
    EXPECT_LT(lib.ResumeEnc(), 0);
    EXPECT_LT(lib.EndEnc(), 0);
    const QString first = Path(QStringLiteral("first.wmv")), second = Path(QStringLiteral("second.wmv"));
    ASSERT_EQ(Start(first), 1);
    QTest::qWait(1000);
    // The second start is refused while the first runs, and must leave neither a file nor a mark
    // on the first recording.
    EXPECT_EQ(Start(second), 0);
    EXPECT_FALSE(QFile::exists(second));
    QTest::qWait(1000);
    EXPECT_EQ(lib.EndEnc(), 0);
    const testenv::TMediaInfo info = testenv::DiscoverMedia(first);
    ASSERT_TRUE(info.Ok);
    // One second before the refused start and one after it: the first recording went on
    // undisturbed.
    EXPECT_NEAR(info.Duration, 2.0, 0.4);
    EXPECT_LT(lib.EndEnc(), 0);
}

TEST_F(FramepressTest, RecordsUnderANameWithAccentsAndKorean)
{
    const QString name = QStringLiteral("Leçon élève 수업 녹화.wmv");
    ASSERT_EQ(Start(Path(name)), 1);
    QTest::qWait(800);
    lib.EndEnc();
    // Comparing the whole listing checks the exact name and also that no second or temporary file
    // is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    EXPECT_TRUE(testenv::DiscoverMedia(Path(name)).Ok);
}

// Reads the library's dynamic symbols with nm, so a helper that becomes visible by accident fails
// the test just as a missing entry point does.
TEST(FramepressExports, OnlyTheFourEntryPoints)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"),
              QStringLiteral(SCRIVO_BIN_DIR "/../lib/scrivo/libFramepress.so")});
    ASSERT_TRUE(nm.waitForFinished(10000));
    QStringList names;
    for (const QString &line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        names << line.section(' ', -1);
    // The symbol name is the last field of each nm line; sorting makes the comparison independent
    // of the order nm prints.
    names.sort();
    EXPECT_EQ(names, (QStringList{"EndEnc", "PauseEnc", "ResumeEnc", "StartEnc"}));
}

}  // namespace
