// The real program under the X display: first start, a second start handing
// over its argument, and the close writing the settings.
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

#include "foundation/messages_ids.h"
#include "platform/ini_file.h"
#include "platform/single_instance.h"
#include "tests/canvas/x_input.h"
#include "tests/common/test_env.h"

namespace {

const QString kBin = QStringLiteral(SCRIVO_BIN_DIR "/Scrivo");
using testenv::WaitFor;

class ScrivoProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        home = testenv::isolateHome();
        env = testenv::ProgramEnvironment();
    }
    void TearDown() override
    {
        for (QProcess *p : {&first, &second})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }
    void Start(QProcess &p, const QStringList &args = {})
    {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(kBin, args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    QStringList TraceLines(QProcess &p)
    {
        trace[&p] += QString::fromUtf8(p.readAllStandardError());
        return trace[&p].split('\n', Qt::SkipEmptyParts);
    }
    // The board of the first instance is up: its window is found and its start-up ended.
    bool WaitForBoard()
    {
        return WaitFor([&] {
            return FindWindow("TfrmCanvas", QString()) != 0 && TraceLines(first).contains("form created: TfrmFloatMain")
                && BoardPixelIsGreen();
        });
    }
    bool BoardPixelIsGreen()
    {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return QColor::fromRgb(shot.pixel(shot.width() / 2, shot.height() / 2)) == QColor(30, 91, 73);
    }

    QString home;
    QProcessEnvironment env;
    QProcess first, second;
    std::map<QProcess *, QString> trace;
};

TEST_F(ScrivoProgram, FirstStartSecondStartAndClose)
{
    ASSERT_FALSE(QFile::exists(home + "/Documents/Scrivo/Config.ini"));
    Start(first);
    ASSERT_TRUE(WaitForBoard()) << TraceLines(first).join('\n').toStdString();

    // (a) The board covers the screen in blackboard green, and the forms came up in order.
    const HWND board = FindWindow("TfrmCanvas", QString());
    ASSERT_NE(board, 0u);
    EXPECT_EQ(FindWindow("TfrmCanvas", "Scrivo"), board);
    EXPECT_TRUE(IsWindowVisible(board));
    // Other tests may briefly put windows on the same display: wait for a clear view.
    const QColor green(30, 91, 73);
    QImage shot;
    const auto covered = [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        for (const QPoint p : {QPoint(2, 2), QPoint(shot.width() / 2, shot.height() / 2),
                               QPoint(shot.width() - 3, shot.height() - 3), QPoint(2, shot.height() - 3)})
            if (QColor::fromRgb(shot.pixel(p)) != green)
                return false;
        return true;
    };
    EXPECT_TRUE(WaitFor(covered));
    if (qEnvironmentVariableIsSet("SCRIVO_TEST_SHOTS"))
        shot.save(qEnvironmentVariable("SCRIVO_TEST_SHOTS") + "/first_start.png");
    // The floating ring stands at the default place, over the board.
    const QPoint ringCentre(shot.width() - 239 + 92, 27 + 92);
    EXPECT_NE(QColor::fromRgb(shot.pixel(ringCentre)), green);

    QStringList created;
    for (const QString &l : TraceLines(first))
        if (l.startsWith("form created: "))
            created << l.mid(14);
    EXPECT_EQ(created,
              QStringList({"TfrmCanvas", "TfrmMenu", "TfrmSpot", "TfrmWarp", "TfrmMenu_User1", "TfrmMenu_User2",
                           "TfrmMenu_User3", "TfrmSplash", "TfrmFloatColor", "TfrmFloatPen", "TfrmFloatFigure",
                           "TfrmFloatEraser", "TfrmFloatNote", "TfrmFloatRec", "TfrmFloatZoom", "TfrmFloatMain"}));

    // (b) A second start cannot carry a 300-character path whole: it says so and
    // ends with an error, handing nothing over. (Offscreen: no message box to wait for.)
    const QString longPath = home + "/" + QString(300 - home.size() - 5, QLatin1Char('p')) + ".vpj";
    ASSERT_EQ(longPath.size(), 300);
    QProcessEnvironment offscreen = env;
    offscreen.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(offscreen);
    second.start(kBin, {longPath});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    const QString said = TraceLines(second).join('\n');
    EXPECT_FALSE(said.contains("form created"));
    EXPECT_TRUE(said.contains("longer than 255") && said.contains(longPath)) << said.toStdString();
    // A short relative path arrives absolute.
    QProcess third;
    third.setProcessEnvironment(offscreen);
    third.setWorkingDirectory(home);
    third.start(kBin, {"short.vpx"});
    ASSERT_TRUE(third.waitForFinished(30000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(
        WaitFor([&] { return TraceLines(first).contains("copydata: kind=1 path=" + home + "/short.vpx"); }, 10000))
        << TraceLines(first).join('\n').toStdString();
    EXPECT_FALSE(TraceLines(first).join('\n').contains(longPath.left(255)));
    EXPECT_EQ(FindWindow("TfrmCanvas", QString()), board);

    // (c) Closing the first instance writes every key of Config.ini.
    SendMessage(board, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
    const QString ini = home + "/Documents/Scrivo/Config.ini";
    ASSERT_TRUE(QFile::exists(ini));
    TIniFile f(ini);
    EXPECT_EQ(f.Sections(),
              QStringList({"Position", "Gallery", "Folder", "Record", "Spot", "Warp", "Note", "Pen", "Option", "Upload",
                           "UpdateServer"}));
    EXPECT_EQ(f.ReadSection("Option"),
              QStringList({"Eraser", "Record", "UsePenOnlyDrawing", "ShowCursor", "RememberToolPos", "ToolPos",
                           "ShowImportMsg", "MultiPen", "Language", "GestureMode"}));
    EXPECT_EQ(f.ReadSection("Record").size(), 11);
    EXPECT_EQ(f.ReadInteger("Position", "FloatingX", 0), shot.width() - 239);
    EXPECT_EQ(f.ReadInteger("Position", "FloatingY", 0), 27);
    EXPECT_EQ(f.ReadInteger("Note", "Color", 0), 16);
}

// A new user's first stroke: the mouse, moved by the X server itself, drags
// across the first page and leaves ink along the drag in the pen colour.
TEST_F(ScrivoProgram, MouseDragOnTheFirstPageLeavesInk)
{
    Start(first);
    ASSERT_TRUE(WaitForBoard()) << TraceLines(first).join('\n').toStdString();
    xinput::TXInput mouse;
    ASSERT_TRUE(mouse.Open());
    mouse.Drag({200, 400}, {700, 400}, 50);

    // The default pen is the first colour of the table: black, one pixel wide.
    const QColor green(30, 91, 73), ink(0, 0, 0);
    QImage shot;
    const auto inked = [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        for (int x : {300, 450, 600})
            if (QColor::fromRgb(shot.pixel(x, 400)) != ink)
                return false;
        return true;
    };
    EXPECT_TRUE(WaitFor(inked)) << "at 450: " << QColor::fromRgb(shot.pixel(450, 400)).name().toStdString();
    EXPECT_EQ(QColor::fromRgb(shot.pixel(450, 380)), green);  // only along the drag
    EXPECT_EQ(QColor::fromRgb(shot.pixel(800, 400)), green);
    // The drawing made the document modified: a close would ask to save it.
}

TEST_F(ScrivoProgram, SecondStartWithoutABoardEndsSilently)
{
    // Another process holds the mutex but has no board window yet.
    TNamedMutex mutex("Scrivo");
    ASSERT_TRUE(mutex.Acquire());
    Start(second, {home + "/a.vpj"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(TraceLines(second).join('\n').contains("form created"));
    mutex.Close();

    // Once the mutex is free the program starts normally.
    Start(first);
    EXPECT_TRUE(WaitForBoard());
}

}  // namespace
