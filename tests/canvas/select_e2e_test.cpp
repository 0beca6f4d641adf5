// The real program, used as a new user would: a lesson with a rectangle is
// opened, the context menu's "Select all" picks the rectangle, and the mouse,
// moved by the X server itself, drags it to a new place, where it shows with
// its frame.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/canvas/canvas_fixture.h"
#include "tests/canvas/x_input.h"

#include <X11/keysym.h>

namespace {

using testenv::WaitFor;

const QString kBin = QStringLiteral(SCRIVO_BIN_DIR "/Scrivo");
const uint32_t Red = 0x0000FF;  // TColor

// A project whose first page holds one red rectangle (400, 300)-(600, 450), saved by a board of this process.
void SaveRectangleProject(const QString &path)
{
    TfrmCanvas *c = canvastest::StartBoard();
    Info.LogoFile.clear();
    c->PrepareNew({});
    DownPoints[0] = {400, 300};
    LastPoints[0] = {600, 450};
    c->CreateShape(ekRect, 600, 450, 0, 6, Red);
    ASSERT_EQ(EDList[0].Count(), 1);
    ASSERT_TRUE(c->SaveDoc(path, 0));
    canvastest::DestroyForms();
}

using xinput::ScreenShot;
bool IsRed(const QImage &shot, int x, int y)
{
    const QColor p = QColor::fromRgb(shot.pixel(x, y));
    return p.red() > 180 && p.green() < 90 && p.blue() < 90;
}
bool IsWhite(const QImage &shot, int x, int y) { return QColor::fromRgb(shot.pixel(x, y)) == QColor(Qt::white); }

TEST(SelectProgram, RectanglePickedAndDraggedShowsAtItsNewPlaceWithItsFrame)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    const QString home = canvastest::PrepareHome({});
    QDir().mkpath(home + "/Lessons");
    SaveRectangleProject(home + "/Lessons/rectangle.vpj");
    ResetAllGlobals();

    QProcess scrivo;
    scrivo.setProcessEnvironment(testenv::ProgramEnvironment());
    scrivo.start(kBin, {home + "/Lessons/rectangle.vpj"});
    ASSERT_TRUE(scrivo.waitForStarted(10000));
    QString trace;
    const auto traced = [&] { return trace += QString::fromUtf8(scrivo.readAllStandardError()); };
    QImage shot;
    ASSERT_TRUE(WaitFor([&] {
        traced();
        shot = ScreenShot();
        return trace.contains("form created: TfrmFloatMain") && IsRed(shot, 400, 375) && IsRed(shot, 500, 300);
    })) << traced().toStdString();

    xinput::TXInput x;
    ASSERT_TRUE(x.Open());
    // The context menu at an empty place of the page, its fifth item: "Select all".
    x.MoveTo(900, 650);
    x.Button(3, true);
    x.Button(3, false);
    QThread::msleep(400);
    for (int i = 0; i < 5; ++i)
        x.Key(XK_Down);
    x.Key(XK_Return);
    // The frame: a white square on each corner, 5 pixels out.
    EXPECT_TRUE(WaitFor([&] { return IsWhite(shot = ScreenShot(), 395, 295) && IsWhite(shot, 605, 455); }, 10000))
        << traced().toStdString();

    // Drag from inside the rectangle by (200, 100).
    x.MoveTo(500, 375);
    x.Button(1, true);
    for (int i = 1; i <= 10; ++i)
        x.MoveTo(500 + 20 * i, 375 + 10 * i);
    x.Button(1, false);
    const bool moved = WaitFor(
        [&] {
            shot = ScreenShot();
            return IsRed(shot, 600, 475) && IsRed(shot, 700, 400) && !IsRed(shot, 400, 375) && !IsRed(shot, 500, 300)
                && IsWhite(shot, 595, 395) && IsWhite(shot, 805, 555);
        },
        10000);
    EXPECT_TRUE(moved) << traced().toStdString();
    if (!moved)
        shot.save(home + "/../select_e2e_failure.png");
    scrivo.kill();
    scrivo.waitForFinished(5000);
}

}  // namespace
