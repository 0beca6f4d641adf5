// The real program against its surroundings: what a second start hands over,
// no display, an unusable runtime folder, the end of the session, and peers
// that loop or hang.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "foundation/messages_ids.h"
#include "platform/form.h"
#include "platform/single_instance.h"
#include "tests/common/test_env.h"

namespace {

// Launches the built program as a child process and judges it from outside, by its exit code, its
// stderr text, its windows and the files it leaves. The fixture gives a test its own home folder
// and a base environment, and a test copies that environment, changes the variables it is about,
// and launches with Start or StartBoard. In some tests this process also takes part, owning the
// mutex and a window or answering posted messages, so waiting goes through WaitFor and Finish and
// not through a blocking call.
const QString kBin = QStringLiteral(SCRIVO_BIN_DIR "/Scrivo");
using testenv::WaitFor;

// User plus system CPU time of a process in clock ticks, from /proc/<pid>/stat.
qint64 CpuTicks(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process that is gone has no stat file; -1 keeps that apart from a real count of zero
    // ticks.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    // The second field is the command name in parentheses and may itself hold spaces or
    // parentheses, so splitting starts two characters after the last one. Index 0 is then field 3
    // of the line, which puts fields 14 and 15 at indexes 11 and 12.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();  // utime, stime
}

class ScrivoRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = testenv::isolateHome();
        // Read after isolateHome, so that whatever that call changes in this process's environment
        // reaches the children too.
        env = QProcessEnvironment::systemEnvironment();
    }
    void TearDown() override
    {
        // A child is still running here mainly when an assertion left the test early; the wait
        // lets the kill take effect before the QProcess members are destroyed.
        for (QProcess *p : {&board, &other})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }
    void Start(QProcess &p, const QProcessEnvironment &e, const QStringList &args = {}, const QString &program = kBin)
    {
        p.setProcessEnvironment(e);
        p.start(program, args);
        // A failed assertion returns from Start alone; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    // Runs to the end while this process keeps answering messages.
    bool Finish(QProcess &p, int timeoutMs = 30000)
    {
        // Polls the state because waitForFinished would block this thread, and a child sending
        // WM_COPYDATA to a window owned here would get no answer.
        return WaitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs);
    }
    bool NeedsX()
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            return true;
        return false;
    }
    // Starts the board under X; its handle once its start-up has ended.
    HWND StartBoard()
    {
        QProcessEnvironment e = env;
        e.insert("SCRIVO_TRACE", "1");
        e.insert("QT_QPA_PLATFORM", "xcb");
        Start(board, e);
        QString trace;
        HWND h = 0;
        WaitFor([&] {
            // Output may arrive in pieces, so it is collected across polls; a trace line split
            // over two reads is still found.
            trace += QString::fromUtf8(board.readAllStandardError());
            // The window can exist before the last form is created, so the handle is not looked up
            // until that trace line has come.
            if (trace.contains("form created: TfrmFloatMain"))
                h = FindWindow("TfrmCanvas", QString());
            return h != 0;
        });
        // Still 0 when the wait timed out, which callers check for.
        return h;
    }

    QString home;
    QProcessEnvironment env;
    QProcess board, other;
};

TEST_F(ScrivoRun, SecondStartHandsOverWholeAbsolutePathsOrSaysWhyNot)
{
    // This process plays the running board.
    TNamedMutex mutex("Scrivo");
    // Held before any child starts, so that each one finds the program already running and takes
    // the hand-over path.
    ASSERT_TRUE(mutex.Acquire());
    TForm first("TfrmCanvas");
    QStringList received;
    first.OnMessage(WM_COPYDATA, [&](TMessage &m) {
        // A message that cannot be decoded adds nothing, so it shows up below as a missing path.
        if (const auto r = DecodeCopyDataPath(reinterpret_cast<const COPYDATASTRUCT *>(m.LParam)))
            received << r->Path;
    });

    const QString base = home + "/in";
    ASSERT_TRUE(QDir().mkpath(base + "/rel"));
    // A name that makes the absolute path exactly n UTF-16 characters long, ending in tail.
    auto ofLength = [&](int n, const QString &tail) {
        // The filler takes what base, the slash and the tail leave over: for n = 255, a base of 40
        // and ".txt", that is 255 - 40 - 1 - 4 = 210 characters. Sizes count UTF-16 units, so a
        // tail outside the basic plane counts as two.
        return base + "/" + QString(n - base.size() - 1 - tail.size(), QLatin1Char('n')) + tail;
    };
    // One character on screen, four bytes in UTF-8 and two UTF-16 units. In a path of 256 units
    // its halves are the 255th and the 256th, so a cut at 255 would split it.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char *name;
        QString arg;      // as given (a relative one is taken from base)
        QString arrives;  // empty: refused
        const char *why;
    };
    // The limit counts UTF-16 units, not bytes: 255 passes and 256 is refused, and a final letter
    // of two UTF-8 bytes still counts as one.
    const Case cases[] = {
        {"relative", "rel/a.txt", base + "/rel/a.txt", nullptr},
        {"254", ofLength(254, ".txt"), ofLength(254, ".txt"), nullptr},
        {"255", ofLength(255, ".txt"), ofLength(255, ".txt"), nullptr},
        {"256", ofLength(256, ".txt"), {}, "longer than 255"},
        {"310", ofLength(310, ".txt"), {}, "longer than 255"},
        {"two-byte character as the 255th", ofLength(255, QString::fromUtf8("\xC3\xA4")),
         ofLength(255, QString::fromUtf8("\xC3\xA4")), nullptr},
        {"surrogate pair across the cut", ofLength(256, emoji), {}, "longer than 255"},
        {"newline in the name", "line\nbreak.txt", base + "/line\nbreak.txt", nullptr},
        {"relative with dots", "./rel/../b.txt", base + "/b.txt", nullptr},
    };
    QProcessEnvironment e = env;
    e.insert("QT_QPA_PLATFORM", "offscreen");  // no message box to wait for
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        QProcess second;
        // Relative arguments are resolved against the child's working directory, which is why the
        // expected paths start with base.
        second.setWorkingDirectory(base);
        Start(second, e, {c.arg});
        ASSERT_TRUE(Finish(second));
        const QString err = QString::fromUtf8(second.readAllStandardError());
        if (c.arrives.isEmpty()) {
            EXPECT_EQ(second.exitCode(), 1);
            EXPECT_TRUE(err.contains(c.why)) << err.toStdString();
            // Compares at most the first 40 characters of the file name, enough to show that the
            // message names the file concerned.
            EXPECT_TRUE(err.contains(QFileInfo(c.arg).fileName().left(40))) << err.toStdString();
            EXPECT_TRUE(received.isEmpty());
        } else {
            EXPECT_EQ(second.exitCode(), 0) << err.toStdString();
            // Comparing the whole list also catches a path delivered twice.
            EXPECT_EQ(received, QStringList{c.arrives});
        }
    }

    // A latin-1 file name (not UTF-8) cannot be carried whole.
    received.clear();
    QProcess second;
    second.setWorkingDirectory(base);
    // A QString argument cannot carry a lone 0xE9 byte, so the shell's printf makes it from octal
    // 351. The program path is passed as $0, and exec replaces the shell, so the exit code and
    // stderr read below are the program's own.
    Start(second, e, {"-c", "exec \"$0\" \"$(printf 'caf\\351.txt')\"", kBin}, "/bin/sh");
    ASSERT_TRUE(Finish(second));
    const QString err = QString::fromUtf8(second.readAllStandardError());
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(err.contains("not valid UTF-8") && err.contains("caf")) << err.toStdString();
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(ScrivoRun, WithoutADisplayExitsWithAMessage)
{
    const struct {
        const char *display;  // nullptr: unset
        const char *says;
    } cases[] = {{nullptr, "DISPLAY is not set"}, {":97", "cannot open display \":97\""}};
    for (const auto &c : cases) {
        QProcessEnvironment e = env;
        // With either variable left in place the program could come up on another platform, and
        // DISPLAY would no longer decide the outcome.
        e.remove("QT_QPA_PLATFORM");
        e.remove("WAYLAND_DISPLAY");
        if (c.display)
            e.insert("DISPLAY", c.display);
        else
            e.remove("DISPLAY");
        QProcess p;
        Start(p, e);
        ASSERT_TRUE(Finish(p));
        // Qt aborts when no platform plugin can be started, which would count as a crash; a normal
        // exit shows that the program stopped by itself first.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(c.says));
    }
}

TEST_F(ScrivoRun, SquattedRuntimeFolderIsRefusedClearly)
{
    // No XDG_RUNTIME_DIR: the fixed folder in TMPDIR is a link someone planted.
    QTemporaryDir tmp(home + "/tmpXXXXXX");
    // The name depends on nothing but the user id, so the test can occupy it before the program
    // starts.
    const QString fixed = tmp.path() + QStringLiteral("/scrivo-%1-run").arg(::getuid());
    ASSERT_TRUE(QDir().mkpath(home + "/elsewhere"));
    ASSERT_TRUE(QFile::link(home + "/elsewhere", fixed));
    QProcessEnvironment e = env;
    e.remove("XDG_RUNTIME_DIR");
    e.insert("TMPDIR", tmp.path());
    e.insert("QT_QPA_PLATFORM", "offscreen");
    Start(other, e);
    ASSERT_TRUE(Finish(other));
    EXPECT_EQ(other.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(other.readAllStandardError()).contains(fixed));
    // Nothing was written through the link into the folder it points to.
    EXPECT_TRUE(QDir(home + "/elsewhere").isEmpty());
    // No fresh folder of ours left behind (Qt may make its own runtime folder there).
    EXPECT_EQ(QDir(tmp.path()).entryList({"scrivo*"}, QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
              QStringList{QFileInfo(fixed).fileName()});
}

TEST_F(ScrivoRun, EndOfSessionSignalsCloseTheBoardAndWriteTheSettings)
{
    if (!NeedsX())
        GTEST_SKIP() << "needs an X display";
    for (const int signo : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signo);
        // Each signal gets a new home, or the Config.ini of the first round would satisfy the
        // check in the second. The environment has to be read again after it.
        home = testenv::isolateHome();
        env = QProcessEnvironment::systemEnvironment();
        ASSERT_NE(StartBoard(), 0u);
        ::kill(pid_t(board.processId()), signo);
        ASSERT_TRUE(Finish(board));
        // Left to their default action both signals kill the process, which QProcess reports as a
        // crash.
        EXPECT_EQ(board.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(board.exitCode(), 0);
        EXPECT_TRUE(QFile::exists(home + "/Documents/Scrivo/Config.ini"));
    }
}

// A signal while the board is still starting ends it once the start is done.
TEST_F(ScrivoRun, EndOfSessionDuringStartUpEndsTheBoardOnceStarted)
{
    if (!NeedsX())
        GTEST_SKIP() << "needs an X display";
    QProcessEnvironment e = env;
    e.insert("SCRIVO_TRACE", "1");
    e.insert("QT_QPA_PLATFORM", "xcb");
    Start(board, e);
    QString trace;
    // Waits for the last form's trace line but not for the window lookup that StartBoard adds, so
    // the signal goes out as early as possible after it.
    ASSERT_TRUE(WaitFor([&] {
        trace += QString::fromUtf8(board.readAllStandardError());
        return trace.contains("form created: TfrmFloatMain");
    }));
    ::kill(pid_t(board.processId()), SIGTERM);
    ASSERT_TRUE(Finish(board)) << trace.toStdString();
    EXPECT_EQ(board.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(board.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(home + "/Documents/Scrivo/Config.ini"));
}

TEST_F(ScrivoRun, BoardWindowMessageNeitherLoopsNorPingPongs)
{
    if (!NeedsX())
        GTEST_SKIP() << "needs an X display";
    const HWND h = StartBoard();
    ASSERT_NE(h, 0u);
    const qint64 pid = board.processId();
    // Ticks used, divided by ticks per second and by the seconds passed, give the share of one
    // core: at 100 ticks a second, 60 ticks over 2 s make 0.3. WaitFor does the timing so that
    // messages to the peer below are still handled meanwhile.
    auto cpuShareOver = [&](int ms) {
        const qint64 before = CpuTicks(pid);
        QElapsedTimer t;
        t.start();
        WaitFor([&] { return t.elapsed() >= ms; }, ms + 1000);
        return double(CpuTicks(pid) - before) / double(::sysconf(_SC_CLK_TCK)) / (double(t.elapsed()) / 1000.0);
    };
    // Start-up work has to die down first, or it would be counted against the messages posted
    // below.
    ASSERT_TRUE(WaitFor([&] { return cpuShareOver(500) < 0.2; }, 20000)) << "board never settles";

    // Addressed to itself.
    ASSERT_TRUE(PostMessage(h, WM_BOARD_WINDOW, h, 0));
    EXPECT_LT(cpuShareOver(2000), 0.3);

    // A peer that answers every WM_BOARD_WINDOW in kind.
    TForm peer("TPingPong");
    int answers = 0;
    // Replies in its own name every time, so the exchange stops only if the board stops answering.
    peer.OnMessage(WM_BOARD_WINDOW, [&](TMessage &m) {
        ++answers;
        PostMessage(HWND(m.WParam), WM_BOARD_WINDOW, peer.Handle(), 0);
    });
    ASSERT_TRUE(PostMessage(h, WM_BOARD_WINDOW, peer.Handle(), 0));
    EXPECT_LT(cpuShareOver(2500), 0.3);
    // Without a lower bound, a board that ignored the message altogether would pass the CPU check
    // as well.
    EXPECT_GE(answers, 1);  // the board does answer a request
    EXPECT_LE(answers, 4);
}

TEST_F(ScrivoRun, HungPeersHoldNeitherStartNorClose)
{
    if (!NeedsX())
        GTEST_SKIP() << "needs an X display";
    // Start and close times of the board, in ms.
    auto startAndClose = [&]() -> std::pair<qint64, qint64> {
        QElapsedTimer t;
        t.start();
        const HWND h = StartBoard();
        EXPECT_NE(h, 0u);
        // restart returns the time so far and begins again at zero, so the close time covers both
        // the WM_CLOSE call and the wait for the process to end.
        const qint64 started = t.restart();
        SendMessage(h, WM_CLOSE, 0, 0);
        EXPECT_TRUE(Finish(board));
        return {started, t.elapsed()};
    };
    // Measured first without hung peers, so that the limits below apply to the added time and not
    // to the speed of the machine.
    const auto [baseStart, baseClose] = startAndClose();

    QProcessEnvironment e = env;
    e.insert("QT_QPA_PLATFORM", "offscreen");
    std::vector<std::unique_ptr<QProcess>> hung;
    for (int i = 0; i < 3; ++i) {
        hung.push_back(std::make_unique<QProcess>());
        QProcess &p = *hung.back();
        Start(p, e, {"window", "THung", "Sarno2", "--hang"}, SCRIVO_BIN_DIR "/ipc_peer");
        // A peer's first line of output shows that it is running, so all three are up before the
        // second measurement.
        ASSERT_TRUE(WaitFor([&] { return p.canReadLine(); }));
    }
    const auto [hungStart, hungClose] = startAndClose();
    std::printf("start %lld ms, close %lld ms; with three hung peers: start %lld ms, close %lld ms\n",
                static_cast<long long>(baseStart), static_cast<long long>(baseClose), static_cast<long long>(hungStart),
                static_cast<long long>(hungClose));
    // Asking each hung peer in turn cost 5 s apiece at both ends.
    EXPECT_LT(hungStart - baseStart, 2000);
    // The margin of 2 s is below a single 5 s wait, so even one peer waited for would fail the
    // test.
    EXPECT_LT(hungClose - baseClose, 2000);
    EXPECT_TRUE(QFile::exists(home + "/Documents/Scrivo/Config.ini"));
    // TearDown knows only board and other, so these are ended here.
    for (auto &p : hung) {
        p->kill();
        p->waitForFinished(5000);
    }
}

}  // namespace
