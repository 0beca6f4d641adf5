// The real program's desktop mode, tried as a new user would: the floating
// ring of a first start, its pen ring's desktop buttons pressed with the
// core pointer, a window of another client beneath. The ring buttons' places
// are read from a board of this process laid out with the same settings.
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "platform/x11/desk_hook.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/canvas/rectangle_lesson.h"
#include "tests/canvas/x_input.h"
#include "tests/common/x_devices.h"

namespace {

using testenv::WaitFor;
using xdevices::TTestMaster;
using xdevices::TXEvent;
using xdevices::TXWindowLog;
using xinput::ScreenShot;

const QColor Green(30, 91, 73);
const QColor Teal(0, 128, 128);

QPoint CentreOf(QWidget *ring, const QWidget *button)
{
    return ring->geometry().topLeft() + button->geometry().center();
}

class DeskModeProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !scrivo::x11::Available())
            GTEST_SKIP() << "needs an X11 display with XInput 2.2 and XTest";
        canvastest::PrepareHome({});
        canvastest::StartBoard();
        penMode = CentreOf(frmFloatMain, frmFloatMain->btnPenMode);
        frmFloatMain->ShowSubRing(frmFloatPen);
        windowMode = CentreOf(frmFloatPen, frmFloatPen->btnSwapMode);
        deskPen = CentreOf(frmFloatPen, frmFloatPen->btnSwapModeInteligent);
        canvastest::DestroyForms();
        ResetAllGlobals();

        beneath = std::make_unique<TXWindowLog>(canvastest::Screen(), Teal);
        ASSERT_TRUE(beneath->Open());
        scrivo = std::make_unique<rectlesson::TProgram>();
        ASSERT_TRUE(scrivo->Start());
        ASSERT_TRUE(scrivo->WaitForRing([](const QImage &s) {
            return s.pixelColor(s.width() / 2, s.height() / 2) == Green;
        })) << scrivo->Traced().toStdString();
        ASSERT_TRUE(core.Open());
    }
    void TearDown() override
    {
        if (HasFailure())
            testenv::keepFailurePicture(ScreenShot(), QStringLiteral("desk_mode_program.png"));
        scrivo.reset();
    }
    // Presses one of the pen ring's desktop buttons, the ring opened first.
    void PressPenRing(QPoint button)
    {
        core.Click(penMode);
        ASSERT_TRUE(WaitFor([&] { return ScreenShot().pixelColor(button) != Green; }, 10000));
        core.Click(button);
    }
    bool ShowsDesktop() { return ScreenShot().pixelColor(canvastest::Screen().center()) == Teal; }

    QPoint penMode, windowMode, deskPen;
    std::unique_ptr<TXWindowLog> beneath;
    std::unique_ptr<rectlesson::TProgram> scrivo;
    xinput::TXInput core;
};

TEST_F(DeskModeProgram, RingModeButtonShowsTheDesktopAndClicksReachIt)
{
    PressPenRing(windowMode);
    ASSERT_TRUE(WaitFor([&] { return ShowsDesktop(); }, 10000)) << scrivo->Traced().toStdString();
    beneath->Clear();
    core.Click(canvastest::Screen().center());
    ASSERT_TRUE(WaitFor([&] { return beneath->Count(TXEvent::Release) == 1; }, 5000));
    EXPECT_EQ(beneath->Count(TXEvent::Press), 1);
}

TEST_F(DeskModeProgram, KilledMidContactLeavesNoButtonDown)
{
    TTestMaster mouse(QStringLiteral("scrivo-test-mouse"));
    ASSERT_TRUE(mouse.Open());
    PressPenRing(deskPen);
    ASSERT_TRUE(WaitFor([&] { return ShowsDesktop(); }, 10000)) << scrivo->Traced().toStdString();
    int step = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            const QPoint p(300 + step++ % 2, 300);
            mouse.MoveTo(p);
            QTest::qWait(20);
            return QCursor::pos() == p;
        },
        10000))
        << scrivo->Traced().toStdString();
    beneath->Clear();
    mouse.Button(1, true);  // held still: the program presses for it
    ASSERT_TRUE(WaitFor([&] { return beneath->Count(TXEvent::Press) == 1; }, 5000));

    scrivo.reset();  // killed
    QTest::qWait(500);
    beneath->Clear();
    core.Click({400, 400});
    ASSERT_TRUE(WaitFor([&] { return beneath->Count(TXEvent::Release) >= 1; }, 5000));
    EXPECT_EQ(beneath->Count(TXEvent::Press), 1);
    mouse.Button(1, false);
}

}  // namespace
