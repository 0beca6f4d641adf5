#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <X11/cursorfont.h>
#include <csignal>

#include "tests/x11/hook_fixture.h"

using xdevices::TTestMaster;
using xdevices::TXEvent;
using xdevices::TXWindowLog;

namespace {

// A 32 x 32 picture no font cursor looks like.
QString WritePenPicture(const QString &dir)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(4, 4, 24, 24, Qt::black);
    p.fillRect(10, 10, 12, 12, Qt::white);
    p.end();
    const QString path = dir + QStringLiteral("/pen.png");
    img.save(path);
    return path;
}

// The cursor shown at p, the pointer coming from outside the test windows
// (the server's record of the current cursor can lag a change by name until
// the pointer enters a window).
QImage CursorAt(QPoint p)
{
    scrivo::x11::SetCursorPos(1200, 1000);
    scrivo::x11::SetCursorPos(p.x(), p.y());
    return xdevices::CurrentCursor();
}

// A guard process of this display still runs (it acts when its program is gone).
bool GuardRunning()
{
    const QByteArray display = qgetenv("DISPLAY");
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = f.readAll().split('\0');
        if (args.size() > 1 && args[0].endsWith("/scrivo-deskguard") && args[1] == display)
            return true;
    }
    return false;
}

}  // namespace

using DeskGuard = HookFixture;

// The pen picture shows on every cursor of a standard name; a picture that
// cannot be read changes nothing; the restore brings the own cursor back.
TEST_F(DeskGuard, PenCursorsReplaceNamedCursorsUntilRestored)
{
    TXWindowLog beneath(QRect(100, 100, 400, 300));
    beneath.SetNamedCursor("xterm", XC_xterm);
    scrivo::x11::SetCursorPos(300, 250);
    ASSERT_TRUE(testenv::WaitFor([] { return xdevices::CurrentCursor().width() > 0; }, 5000));
    const QImage own = xdevices::CurrentCursor();

    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("\x89PNG\r\n\x1a\n not a picture");
    junk.close();
    for (const QString &bad : {dir.filePath(QStringLiteral("missing.cur")), junk.fileName()}) {
        EXPECT_FALSE(scrivo::x11::ReplaceSystemCursors(bad)) << bad.toStdString();
        EXPECT_EQ(xdevices::CurrentCursor(), own);
    }

    ASSERT_TRUE(scrivo::x11::ReplaceSystemCursors(WritePenPicture(dir.path())));
    ASSERT_TRUE(testenv::WaitFor([] { return xdevices::CurrentCursor().size() == QSize(32, 32); }, 5000));
    const QImage pen = xdevices::CurrentCursor();
    EXPECT_EQ(pen.pixel(0, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(pen.pixel(5, 5), qRgba(0, 0, 0, 255));
    EXPECT_EQ(pen.pixel(16, 16), qRgba(255, 255, 255, 255));

    scrivo::x11::RestoreSystemCursors();
    ASSERT_TRUE(testenv::WaitFor([&] { return CursorAt(QPoint(300, 250)) == own; }, 5000));
}

// A program killed while it holds the hook, a replayed press and the pen
// cursors leaves nothing behind: the press is released, the cursors are back
// and the devices click the applications again.
TEST_F(DeskGuard, KilledProgramLeavesNothingHeld)
{
    TXWindowLog beneath(QRect(100, 100, 400, 300));
    beneath.SetNamedCursor("left_ptr", XC_left_ptr);
    scrivo::x11::SetCursorPos(300, 250);
    ASSERT_TRUE(testenv::WaitFor([] { return xdevices::CurrentCursor().width() > 0; }, 5000));
    const QImage own = xdevices::CurrentCursor();
    ASSERT_NE(own.size(), QSize(32, 32));

    QTemporaryDir dir;
    QProcess peer;
    peer.setProcessEnvironment(testenv::ProgramEnvironment());
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QStringLiteral(SCRIVO_BIN_DIR "/deskhook_peer"),
               {WritePenPicture(dir.path()), QStringLiteral("250"), QStringLiteral("200")});
    ASSERT_TRUE(testenv::WaitFor([&] { return peer.canReadLine() || peer.state() == QProcess::NotRunning; }));
    ASSERT_EQ(peer.readLine().trimmed(), "READY");
    ASSERT_TRUE(testenv::WaitFor([&] { return beneath.Count(TXEvent::Press) == 1; }, 10000));
    EXPECT_EQ(xdevices::CurrentCursor().size(), QSize(32, 32));

    ::kill(pid_t(peer.processId()), SIGKILL);
    peer.waitForFinished();
    ASSERT_TRUE(testenv::WaitFor([&] { return beneath.Count(TXEvent::Release) == 1; }, 10000));
    ASSERT_TRUE(testenv::WaitFor([] { return !GuardRunning(); }, 10000));
    EXPECT_EQ(CursorAt(QPoint(300, 250)), own);

    beneath.Clear();
    TTestMaster mouse(QStringLiteral("scrivo-test-mouse"));
    mouse.Click(QPoint(150, 150));
    ASSERT_TRUE(testenv::WaitFor([&] { return beneath.Count(TXEvent::Release) == 1; }, 10000));
    EXPECT_EQ(beneath.Count(TXEvent::Press), 1);
}

// Cursors put back by a program stay so after it ends.
TEST_F(DeskGuard, RestoredCursorsOutliveTheProgram)
{
    TXWindowLog beneath(QRect(100, 100, 400, 300));
    beneath.SetNamedCursor("left_ptr", XC_left_ptr);
    scrivo::x11::SetCursorPos(300, 250);
    ASSERT_TRUE(testenv::WaitFor([] { return xdevices::CurrentCursor().width() > 0; }, 5000));
    const QImage own = xdevices::CurrentCursor();

    QTemporaryDir dir;
    QProcess peer;
    peer.setProcessEnvironment(testenv::ProgramEnvironment());
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QStringLiteral(SCRIVO_BIN_DIR "/deskhook_peer"),
               {WritePenPicture(dir.path()), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("restore")});
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.readLine().trimmed(), "READY");
    ASSERT_TRUE(testenv::WaitFor([] { return !GuardRunning(); }, 10000));
    EXPECT_EQ(CursorAt(QPoint(300, 250)), own);
}
