#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "tests/x11/hook_fixture.h"

using scrivo::x11::KillHook;
using scrivo::x11::RunHook;
using xdevices::TTestMaster;
using xdevices::TXEvent;
using xdevices::TXWindowLog;

TEST(DeviceMarker, NamesAndTouchClassGiveTheMarker)
{
    struct TCase {
        const char *Name;
        bool DirectTouch;
        uint32_t Marker;
    };
    const TCase cases[] = {
        {"scrivo-test-pen XTEST pointer", false, MarkerPen},
        {"USB Tablet Pen", false, MarkerPen},
        {"HID 1234:5678 Stylus", false, MarkerPen},
        {"USB Tablet Eraser", false, MarkerPen},
        {"USB Touchscreen", false, MarkerTouch},
        {"Some panel", true, MarkerTouch},
        {"USB Optical Mouse", false, MarkerMouse},
        {"PS/2 TouchPad", false, MarkerMouse},
        {"", false, MarkerMouse},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(scrivo::x11::MarkerOfDevice(QString::fromUtf8(c.Name), c.DirectTouch), c.Marker) << c.Name;
}

using DeskHook = HookFixture;

// A master added after the hook started is grabbed too; its drag is reported
// with the marker of its name and the window beneath gets nothing.
TEST_F(DeskHook, DragIsReportedWithTheDevicesMarkerAndHiddenFromTheWindowBeneath)
{
    TXWindowLog beneath(QRect(100, 100, 500, 400));
    ASSERT_TRUE(beneath.Open());
    ASSERT_TRUE(RunHook(form.Handle()));
    const struct {
        const char *Name;
        uint32_t Marker;
    } cases[] = {
        {"scrivo-test-pen", MarkerPen}, {"scrivo-test-touch", MarkerTouch}, {"scrivo-test-mouse", MarkerMouse}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TTestMaster master(QString::fromLatin1(c.Name));
        ASSERT_TRUE(master.Open());
        ASSERT_TRUE(Hooked(master, QPoint(150, 150)));
        EXPECT_EQ(reports.size(), 0U);
        beneath.Clear();
        master.Drag(QPoint(200, 200), QPoint(260, 230), 3);
        ASSERT_TRUE(testenv::WaitFor([&] { return Count(WM_HOOK_MOUSEUP) == 1; }, 10000));
        // Hover moves up to the press are reported too; the drag starts at the press.
        while (!reports.empty() && reports.front().Msg == WM_HOOK_MOUSEMOVE)
            reports.erase(reports.begin());
        ASSERT_GE(reports.size(), 5U);
        EXPECT_EQ(reports.front().Msg, WM_HOOK_MOUSEDOWN);
        EXPECT_EQ(reports.front().Pos, QPoint(200, 200));
        EXPECT_EQ(reports.back().Msg, WM_HOOK_MOUSEUP);
        EXPECT_EQ(reports.back().Pos, QPoint(260, 230));
        EXPECT_EQ(Count(WM_HOOK_MOUSEMOVE), 3);
        EXPECT_EQ(Count(WM_HOOK_MOUSEDOWN), 1);
        for (const THookReport &r : reports)
            EXPECT_EQ(r.Marker, c.Marker);
        EXPECT_TRUE(beneath.Events().empty());
        reports.clear();
    }
}

// The window's own replays reach the application beneath and do not come back.
TEST_F(DeskHook, ReplayedClickReachesTheWindowBeneathUnreported)
{
    TXWindowLog beneath(QRect(100, 100, 300, 300));
    ASSERT_TRUE(RunHook(form.Handle()));
    scrivo::x11::SetCursorPos(150, 170);
    scrivo::x11::SendMouseButton(true);
    scrivo::x11::SendMouseButton(false);
    ASSERT_TRUE(testenv::WaitFor([&] { return beneath.Count(TXEvent::Release) == 1; }, 10000));
    const std::vector<TXEvent> &events = beneath.Events();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].Kind, TXEvent::Press);
    EXPECT_EQ(events[0].Button, 1U);
    EXPECT_EQ(QPoint(events[0].X, events[0].Y), QPoint(50, 70));
    QTest::qWait(50);  // any report would have come with the events
    EXPECT_TRUE(reports.empty());
}

// Over the owner's panels the device acts as a plain mouse: a real click on a
// Qt button, nothing reported. Other buttons than the left are replayed.
TEST_F(DeskHook, PanelsAndOtherButtonsGetRealClicks)
{
    TXWindowLog beneath(QRect(100, 100, 300, 300));
    QPushButton button(QStringLiteral("Panel"));
    button.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    button.setGeometry(600, 100, 120, 40);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    const QRect panel = button.geometry();
    ASSERT_TRUE(RunHook(form.Handle(), [panel](QPoint p) { return panel.contains(p); }));
    TTestMaster pen(QStringLiteral("scrivo-test-pen"));
    ASSERT_TRUE(Hooked(pen, QPoint(150, 150)));

    pen.Click(QPoint(650, 120));
    ASSERT_TRUE(testenv::WaitFor([&] { return clicks == 1; }, 10000));
    EXPECT_EQ(Count(WM_HOOK_MOUSEDOWN) + Count(WM_HOOK_MOUSEUP), 0);

    beneath.Clear();
    pen.MoveTo(QPoint(180, 190));
    pen.Button(3, true);
    pen.Button(3, false);
    ASSERT_TRUE(testenv::WaitFor([&] { return beneath.Count(TXEvent::Release) == 1; }, 10000));
    ASSERT_EQ(beneath.Count(TXEvent::Press), 1);
    EXPECT_EQ(beneath.Events().front().Button, 3U);
    EXPECT_EQ(QPoint(beneath.Events().front().X, beneath.Events().front().Y), QPoint(80, 90));
    EXPECT_EQ(Count(WM_HOOK_MOUSEDOWN) + Count(WM_HOOK_MOUSEUP), 0);
}

// Removing the hook lets go of a replayed press first: nothing stays down.
TEST_F(DeskHook, KillHookReleasesTheReplayedPress)
{
    TXWindowLog beneath(QRect(100, 100, 300, 300));
    ASSERT_TRUE(RunHook(form.Handle()));
    scrivo::x11::SetCursorPos(200, 200);
    scrivo::x11::SendMouseButton(true);
    ASSERT_TRUE(testenv::WaitFor([&] { return beneath.Count(TXEvent::Press) == 1; }, 10000));
    KillHook();
    EXPECT_FALSE(scrivo::x11::HookRunning());
    ASSERT_TRUE(testenv::WaitFor([&] { return beneath.Count(TXEvent::Release) == 1; }, 10000));
    EXPECT_EQ(beneath.Events().back().Button, 1U);
}
