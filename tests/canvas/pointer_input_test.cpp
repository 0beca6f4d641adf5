// Pointer input on the board: touch contacts and their slots, the device
// pens' messages, the busy messages against the mouse, and strokes that end
// when the board bitmap changes under them.
#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTest>
#include <QTouchEvent>
#include <gtest/gtest.h>

#include "foundation/messages_ids.h"
#include "tests/canvas/canvas_fixture.h"

namespace {

using namespace canvastest;

constexpr int Down = 50, Move = 10, Up = 60;

class PointerInput : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        ASSERT_EQ(c->EventKind(), ekFree);
    }

    // A mouse event on the paint box with these buttons held.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton) { SendMouse(c, type, p, button); }
    void Pen(int pen, QPoint screen, int action) { SendPen(c, pen, screen, action); }
    static int HeldSlots()
    {
        return int(std::count_if(frmCanvas->VTouchIndex.begin(), frmCanvas->VTouchIndex.end(),
                                 [](int id) { return id != -1; }));
    }
};

TEST_F(PointerInput, TwoContactsTakeTwoSlotsAndGiveThemBackOnReleaseOrCancelWhateverTheTool)
{
    Info.MultiInputMode = true;
    // clang-format off
    const struct { bool Cancel; TEventKind ToolAtEnd; } cases[] = {
        {false, ekFree}, {true, ekFree}, {false, ekSelect}, {true, ekSelect},
    };
    // clang-format on
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "cancel " << k.Cancel << " tool " << int(k.ToolAtEnd));
        c->SetEventKind(ekFree);
        QTest::touchEvent(c->pb, TouchScreen()).press(0, {100, 100}).press(1, {300, 200});
        EXPECT_NE(c->VTouchIndex[0], -1);
        EXPECT_NE(c->VTouchIndex[1], -1);
        EXPECT_NE(c->VTouchIndex[0], c->VTouchIndex[1]);
        EXPECT_EQ(HeldSlots(), 2);
        EXPECT_TRUE(TouchDrawing[0] && TouchDrawing[1]);
        EXPECT_EQ(LastPoints[0], (TPoint{100, 100}));
        EXPECT_EQ(LastPoints[1], (TPoint{300, 200}));

        // Each contact moves its own slot's stroke.
        QTest::touchEvent(c->pb, TouchScreen()).stationary(0).move(1, {320, 230});
        EXPECT_EQ(LastPoints[1], (TPoint{320, 230}));
        EXPECT_EQ(LastPoints[0], (TPoint{100, 100}));

        // While a contact holds slot 0 the mouse is ignored.
        Mouse(QEvent::MouseButtonPress, {500, 500});
        EXPECT_EQ(DownPoints[0], (TPoint{100, 100}));
        EXPECT_FALSE(c->bMouseDrawing);

        c->SetEventKind(k.ToolAtEnd);
        if (k.Cancel) {
            QTouchEvent cancel(QEvent::TouchCancel, TouchScreen());
            QApplication::sendEvent(c->pb, &cancel);
        } else {
            QTest::touchEvent(c->pb, TouchScreen()).release(0, {110, 110}).release(1, {330, 240});
        }
        EXPECT_EQ(HeldSlots(), 0);
        EXPECT_FALSE(IsAnyTouchDrawing());
    }
}

TEST_F(PointerInput, TouchIsLeftToTheMouseWithoutMultiInputMode)
{
    Info.MultiInputMode = false;
    QTest::touchEvent(c->pb, TouchScreen()).press(0, {100, 100});
    EXPECT_EQ(HeldSlots(), 0);
    QTest::touchEvent(c->pb, TouchScreen()).release(0, {100, 100});
    EXPECT_EQ(HeldSlots(), 0);
    EXPECT_FALSE(IsAnyTouchDrawing());
}

TEST_F(PointerInput, DevicePenMessagesDrawOnTheirOwnSlot)
{
    // clang-format off
    const struct { int Pen; bool MultiInput; bool Acts; } cases[] = {
        {0, false, true}, {3, false, true}, {9, false, true},
        {0, true, true}, {3, true, false}, {9, true, false},  // pens 1-9 leave touch input alone
    };
    // clang-format on
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "pen " << k.Pen << " multi-input " << k.MultiInput);
        ModelGlobals.LastPoints = {};
        Info.MultiInputMode = k.MultiInput;
        const size_t n = size_t(k.Pen);
        Pen(k.Pen, {200, 300}, Down);
        EXPECT_EQ(TouchDrawing[n], k.Acts);
        Pen(k.Pen, {220, 330}, Move);
        EXPECT_EQ(LastPoints[n], (k.Acts ? TPoint{220, 330} : TPoint{}));
        Pen(k.Pen, {240, 360}, Up);
        EXPECT_FALSE(TouchDrawing[n]);
        EXPECT_EQ(LastPoints[n], (k.Acts ? TPoint{240, 360} : TPoint{}));
        for (size_t other = 0; other < SlotCount; ++other) {
            if (other == n)
                continue;
            EXPECT_EQ(LastPoints[other], TPoint{}) << "slot " << other;
        }
    }

    // A pen that leaves the board stops its slot's stroke.
    Info.MultiInputMode = false;
    Pen(2, {200, 300}, Down);
    ASSERT_TRUE(TouchDrawing[2]);
    Pen(2, frmFloatMain->geometry().center(), Move);
    EXPECT_FALSE(TouchDrawing[2]);
    Pen(2, {260, 300}, Move);
    EXPECT_EQ(LastPoints[2], (TPoint{200, 300}));

    // Zoomed: pen points are screen points shifted by the scroll positions, and
    // pen 0 over the scroll bars is ignored.
    c->SetZoom(5);
    QApplication::processEvents();
    c->ScrollBox1->horizontalScrollBar()->setValue(100);
    c->ScrollBox1->verticalScrollBar()->setValue(40);
    Pen(0, {Screen().width() - 10, 300}, Down);
    EXPECT_FALSE(TouchDrawing[0]);
    Pen(0, {200, 300}, Down);
    EXPECT_TRUE(TouchDrawing[0]);
    EXPECT_EQ(LastPoints[0], (TPoint{300, 340}));
    Pen(0, {200, 300}, Up);
}

TEST_F(PointerInput, DeviceBusyHoldsBackTheMouseStrokes)
{
    const std::pair<UINT, UINT> pairs[] = {{WM_DEVICE_BUSY_ON, WM_DEVICE_BUSY_OFF},
                                           {WM_DEVICE_BUSY_ON_ALT, WM_DEVICE_BUSY_OFF_ALT}};
    for (const auto &[on, off] : pairs) {
        SCOPED_TRACE(on);
        ModelGlobals.LastPoints = {};
        SendMessage(c->Handle(), on, 0, 0);
        EXPECT_TRUE(DeviceBusy);
        Mouse(QEvent::MouseButtonPress, {100, 100});
        Mouse(QEvent::MouseMove, {150, 150});
        EXPECT_EQ(LastPoints[0], TPoint{});  // no pen stroke ran
        Mouse(QEvent::MouseButtonRelease, {160, 170});
        EXPECT_EQ(LastPoints[0], TPoint{});

        SendMessage(c->Handle(), off, 0, 0);
        EXPECT_FALSE(DeviceBusy);
        Mouse(QEvent::MouseButtonPress, {100, 100});
        Mouse(QEvent::MouseMove, {150, 150});
        EXPECT_EQ(LastPoints[0], (TPoint{150, 150}));
        Mouse(QEvent::MouseButtonRelease, {160, 170});
        EXPECT_EQ(LastPoints[0], (TPoint{160, 170}));
        EXPECT_FALSE(TouchDrawing[0]);
    }

    // A right-button press clears the busy state.
    SendMessage(c->Handle(), WM_DEVICE_BUSY_ON, 0, 0);
    Mouse(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton);
    EXPECT_FALSE(DeviceBusy);
    c->mnuPopup->close();
}

TEST_F(PointerInput, ABoardBitmapThatChangesEndsTheStrokesOnIt)
{
    // Mouse stroke, then a zoom.
    Mouse(QEvent::MouseButtonPress, {100, 100});
    Mouse(QEvent::MouseMove, {120, 120});
    ASSERT_TRUE(c->bMouseDrawing);
    c->SetZoom(5);
    EXPECT_FALSE(c->bMouseDrawing);
    EXPECT_FALSE(TouchDrawing[0]);
    EXPECT_EQ(LastPoints[0], (TPoint{120, 120}));  // ended where it was
    Mouse(QEvent::MouseMove, {200, 200});
    Mouse(QEvent::MouseButtonRelease, {200, 200});
    EXPECT_EQ(LastPoints[0], (TPoint{120, 120}));

    // Device pen stroke, then a page change.
    c->SetZoom(4);
    Info.MultiInputMode = false;  // pens 1-9 draw only then
    Pen(4, {300, 300}, Down);
    ASSERT_TRUE(TouchDrawing[4]);
    c->LoadNote(1);
    EXPECT_FALSE(TouchDrawing[4]);
    Pen(4, {350, 350}, Move);
    EXPECT_EQ(LastPoints[4], (TPoint{300, 300}));

    // Touch stroke, then a zoom: the contact keeps its slot until it goes up.
    Info.MultiInputMode = true;
    QTest::touchEvent(c->pb, TouchScreen()).press(7, {400, 400});
    ASSERT_TRUE(TouchDrawing[0]);
    c->SetZoom(5);
    EXPECT_FALSE(TouchDrawing[0]);
    EXPECT_EQ(HeldSlots(), 1);
    QTest::touchEvent(c->pb, TouchScreen()).move(7, {450, 450});
    EXPECT_EQ(LastPoints[0], (TPoint{400, 400}));
    QTest::touchEvent(c->pb, TouchScreen()).release(7, {450, 450});
    EXPECT_EQ(HeldSlots(), 0);
}

}  // namespace
