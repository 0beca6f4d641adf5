// The desktop mode of a board of this process over a window of another X
// client. Contacts come from extra master pointers moved through the X
// server's test extension, whose names make them a pen, a mouse or a touch
// screen, so the hook, the window's shapes and the replays are the real ones;
// what the user sees is read from grabs of the screen and the window beneath's
// own log of the clicks it got.
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "foundation/event43.h"
#include "platform/x11/desk_hook.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/canvas/x_input.h"
#include "tests/common/lesson_recording.h"
#include "tests/common/x_devices.h"
#include "toolwindows/win_mode.h"

namespace {

using testenv::WaitFor;
using xdevices::TTestMaster;
using xdevices::TXEvent;
using xdevices::TXWindowLog;
using xinput::ScreenShot;

const QColor Teal(0, 128, 128);

bool Near(QColor a, QColor b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A picture of flat 50-pixel blocks in four colours: a region cut from it
// shows where it was cut.
QImage BlockPattern(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(200, 40, 40), qRgb(40, 160, 40), qRgb(40, 40, 200), qRgb(230, 200, 40)};
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, colours[((x / 50) + 2 * (y / 50)) % 4]);
    return img;
}

class DeskMode : public canvastest::ShownBoard {
protected:
    void SetUp() override
    {
        if (!scrivo::x11::Available())
            GTEST_SKIP() << "needs an X11 display with XInput 2.2 and XTest";
        qputenv("XCURSOR_PATH", "/nonexistent");
        ShownBoard::SetUp();
        NoLogoNorBackground();
        Info.ConfirmAllEraser = false;
        screen = canvastest::Screen();
    }
    void TearDown() override
    {
        if (HasFailure())
            testenv::keepFailurePicture(ScreenShot(), QStringLiteral("desk_mode_e2e.png"));
        if (c && c->ClassState() == csWinMode)
            c->SetClassState(csNoteDraw);
        scrivo::x11::KillHook();
        ShownBoard::TearDown();
    }
    // A window of another client over the whole screen, beneath the desktop window.
    void Beneath(const QImage &picture = {})
    {
        beneath = picture.isNull() ? std::make_unique<TXWindowLog>(screen, Teal)
                                   : std::make_unique<TXWindowLog>(screen, picture);
        ASSERT_TRUE(beneath->Open());
    }
    // The desktop mode of kind 1 (window mode) or 2 (desktop pen), shown.
    void Enter(int kind)
    {
        c->SetWindowMode(kind);
        ASSERT_TRUE(WaitFor([&] { return frmWinMode && frmWinMode->isVisible(); }, 10000));
        ASSERT_EQ(frmWinMode->Tag(), kind);
        if (kind == 2)
            ASSERT_TRUE(scrivo::x11::HookRunning());
        QTest::qWait(100);
    }
    // The master's device is grabbed by the hook once its moves move the core pointer.
    void Ready(TTestMaster &master)
    {
        ASSERT_TRUE(master.Open());
        int step = 0;
        ASSERT_TRUE(WaitFor(
            [&] {
                const QPoint p(120 + step++ % 2, 120);
                master.MoveTo(p);
                QTest::qWait(20);
                return QCursor::pos() == p;
            },
            10000));
        beneath->Clear();
    }
    // A drag of the master in steps, letting the program run between them.
    static void Drag(TTestMaster &master, QPoint from, QPoint to, int steps = 20)
    {
        master.MoveTo(from);
        master.Button(1, true);
        for (int i = 1; i <= steps; ++i) {
            master.MoveTo(from + (to - from) * i / steps);
            QTest::qWait(5);
        }
        master.Button(1, false);
        QTest::qWait(50);
    }
    int UpPoints() const
    {
        int n = 0;
        for (const TFreePenPoints *p : DeskPenPoints)
            n += p->MouseAction == mobUp ? 1 : 0;
        return n;
    }
    bool InkAt(QPoint p) const { return qAlpha(frmWinMode->InkLayer().pixel(p)) > 128; }

    QRect screen;
    std::unique_ptr<TXWindowLog> beneath;
};

TEST_F(DeskMode, WindowModeLetsClicksThroughShowsTheDesktopAndCapturesIt)
{
    Beneath();
    const int pages = NoteList.size();
    const int page = c->CurrNote();
    Enter(1);
    xinput::TXInput core;
    ASSERT_TRUE(core.Open());

    const QPoint middle = screen.center();
    const QPoint strip(screen.width() - 7, screen.height() / 2);
    ASSERT_TRUE(frmWinMode->InputRegion().contains(strip));
    ASSERT_TRUE(WaitFor([&] { return Near(ScreenShot().pixelColor(middle), Teal); }, 10000));
    EXPECT_FALSE(Near(ScreenShot().pixelColor(strip), Teal, 4));

    core.Click(middle);
    ASSERT_TRUE(WaitFor([&] { return beneath->Count(TXEvent::Release) == 1; }, 5000));
    EXPECT_EQ(beneath->Count(TXEvent::Press), 1);

    core.Click(strip);
    ASSERT_TRUE(
        WaitFor([&] { return frmWinMode->pnlToolR->x() == screen.width() - frmWinMode->pnlToolR->width(); }, 5000));
    EXPECT_EQ(beneath->Count(TXEvent::Press), 1);

    core.Click(frmWinMode->btnCaptureR->mapToGlobal(frmWinMode->btnCaptureR->rect().center()));
    ASSERT_TRUE(WaitFor([&] { return c->ClassState() == csNoteDraw && NoteList.size() == pages + 1; }, 20000));
    EXPECT_EQ(c->CurrNote(), page + 1);
    EXPECT_TRUE(Near(c->MemBMP.pixelColor(middle), Teal, 8));
}

TEST_F(DeskMode, PenDragLeavesInkOverTheDesktopAndNothingBeneath)
{
    Beneath();
    Enter(2);
    TTestMaster pen(QStringLiteral("scrivo-test-pen"));
    Ready(pen);
    const uint32_t colour = frmWinMode->FPenColor();

    Drag(pen, {300, 300}, {600, 300}, 30);
    ASSERT_TRUE(WaitFor([&] { return UpPoints() == 1; }, 5000));
    EXPECT_EQ(DeskEventMasters.Count(), 1);
    EXPECT_EQ(DeskEventDetails.Count(), 1);
    EXPECT_EQ(DeskEventMasters[0]->Kind, ekFree);
    EXPECT_EQ(DeskPenPoints[0]->MouseAction, mobDown);
    EXPECT_GT(DeskPenPoints.Count(), 10);

    const QColor ink(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    for (int x : {350, 450, 550}) {
        EXPECT_TRUE(InkAt({x, 300})) << x;
        EXPECT_TRUE(Near(ScreenShot().pixelColor(x, 300), ink, 40)) << x;
    }
    EXPECT_FALSE(InkAt({450, 320}));
    EXPECT_TRUE(Near(ScreenShot().pixelColor(450, 330), Teal));
    EXPECT_EQ(beneath->Count(TXEvent::Press), 0);
}

TEST_F(DeskMode, MouseHeldStillThenMovedDragsTheWindowBeneath)
{
    Beneath();
    Enter(2);
    TTestMaster mouse(QStringLiteral("scrivo-test-mouse"));
    Ready(mouse);

    mouse.MoveTo({300, 300});
    mouse.Button(1, true);
    QTest::qWait(200);
    for (int i = 1; i <= 10; ++i) {
        mouse.MoveTo({300 + 10 * i, 300 + 5 * i});
        QTest::qWait(10);
    }
    mouse.Button(1, false);
    ASSERT_TRUE(WaitFor([&] { return beneath->Count(TXEvent::Release) == 1; }, 5000));
    EXPECT_EQ(beneath->Count(TXEvent::Press), 1);
    ASSERT_GE(beneath->Count(TXEvent::Motion), 1);
    const TXEvent last = [&] {
        TXEvent e;
        for (const TXEvent &x : beneath->Events())
            if (x.Kind == TXEvent::Motion)
                e = x;
        return e;
    }();
    EXPECT_EQ(QPoint(last.X, last.Y), QPoint(400, 350));
    EXPECT_EQ(DeskEventMasters.Count(), 1);  // every contact is recorded
    EXPECT_FALSE(InkAt({350, 325}));
}

TEST_F(DeskMode, QuickDoubleTapIsADoubleClickBeneathExceptByTouch)
{
    Beneath();
    Enter(2);
    const struct {
        const char *Device;
        int Presses;
    } cases[] = {{"scrivo-test-pen", 2}, {"scrivo-test-mouse", 2}, {"scrivo-test-touch", 0}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Device);
        TTestMaster master(QString::fromLatin1(k.Device));
        Ready(master);
        QTest::qWait(600);  // longer than the double-click time: the next tap is a first one
        beneath->Clear();
        master.Click({400, 400});
        QTest::qWait(60);
        master.Click({400, 400});
        QTest::qWait(300);
        EXPECT_EQ(beneath->Count(TXEvent::Press), k.Presses);
        EXPECT_EQ(beneath->Count(TXEvent::Release), k.Presses);
    }
}

TEST_F(DeskMode, EraserAndEraseAllUncoverTheWindowBeneath)
{
    Beneath();
    Enter(2);
    TTestMaster pen(QStringLiteral("scrivo-test-pen"));
    Ready(pen);
    Drag(pen, {300, 300}, {600, 300});
    Drag(pen, {300, 400}, {600, 400});
    ASSERT_TRUE(WaitFor([&] { return UpPoints() == 2; }, 5000));
    ASSERT_TRUE(InkAt({450, 300}) && InkAt({450, 400}));

    frmWinMode->btnEraserLClick();
    Drag(pen, {450, 260}, {450, 340}, 8);
    ASSERT_TRUE(WaitFor([&] { return !DeskEraserPoints.IsEmpty() && !InkAt({450, 300}); }, 5000));
    EXPECT_TRUE(InkAt({350, 300}));
    EXPECT_TRUE(InkAt({450, 400}));
    EXPECT_EQ(DeskEventMasters[2]->Kind, ekFreeEraser);
    EXPECT_TRUE(WaitFor([&] { return Near(ScreenShot().pixelColor(450, 300), Teal); }, 5000));

    frmWinMode->btnEraseAllRClick();
    EXPECT_FALSE(InkAt({350, 300}));
    EXPECT_FALSE(InkAt({450, 400}));
    for (const TEventDetail *d : DeskEventDetails)
        EXPECT_TRUE(d->Deleted);
    EXPECT_TRUE(WaitFor([&] { return Near(ScreenShot().pixelColor(450, 400), Teal); }, 5000));
    EXPECT_EQ(beneath->Count(TXEvent::Press), 0);
}

TEST_F(DeskMode, CapturedPageHoldsDesktopFrameAndInkButNoErasedStroke)
{
    Beneath();
    Enter(2);
    TTestMaster pen(QStringLiteral("scrivo-test-pen"));
    Ready(pen);
    Drag(pen, {300, 300}, {600, 300});
    ASSERT_TRUE(WaitFor([&] { return UpPoints() == 1; }, 5000));
    frmWinMode->btnEraseAllRClick();
    Drag(pen, {300, 500}, {600, 500});
    ASSERT_TRUE(WaitFor([&] { return UpPoints() == 2; }, 5000));
    const int pages = NoteList.size();

    frmWinMode->btnCaptureRClick();
    ASSERT_TRUE(WaitFor([&] { return c->ClassState() == csNoteDraw && NoteList.size() == pages + 1; }, 20000));
    const QImage page(WorkDir + NoteList.at(c->CurrNote() - 1));
    ASSERT_FALSE(page.isNull());
    EXPECT_FALSE(Near(page.pixelColor(450, 500), Teal, 60));  // the stroke kept
    EXPECT_TRUE(Near(page.pixelColor(450, 300), Teal, 8));    // the erased one is not burnt in
    EXPECT_TRUE(Near(page.pixelColor(450, 450), Teal, 8));
    EXPECT_FALSE(Near(page.pixelColor(7, 450), Teal, 8));  // the frame
    EXPECT_TRUE(Near(page.pixelColor(20, 450), Teal, 8));
}

// Acts on each region picker that shows, one action per picker, from a timer:
// the picker runs its own modal loop, so a test waiting outside it would not
// get control back until it ends.
class TPickerDriver {
public:
    explicit TPickerDriver(std::vector<std::function<void()>> actions) : actions_(std::move(actions))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *picker = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->inherits("TCaptureRectForm") && w->isVisible())
                    picker = w;
            if (!picker || picker == last_ || Done == int(actions_.size()))
                return;
            if (!seen_.isValid() || seenPicker_ != picker) {
                seenPicker_ = picker;
                seen_.start();
                return;
            }
            if (seen_.elapsed() < 200)  // its frozen picture is on the screen
                return;
            last_ = picker;
            actions_[size_t(Done++)]();
        });
        timer_.start(20);
    }
    int Done = 0;

private:
    std::vector<std::function<void()>> actions_;
    QPointer<QWidget> last_;  // a later picker may be made at the same address
    QPointer<QWidget> seenPicker_;
    QElapsedTimer seen_;
    QTimer timer_;
};

TEST_F(DeskMode, RegionCaptureInsertsThePictureDraggedOn)
{
    const QImage pattern = BlockPattern(screen.size());
    Beneath(pattern);
    Enter(2);
    // Yes to the first question (the next region), No to the second (back to the board).
    QStringList *asked = nullptr;
    lessontest::TBoxAnswerer answers([&](const QString &) {
        return std::make_pair(asked->size() <= 1 ? lessontest::Button::Yes : lessontest::Button::No, 50);
    });
    asked = &answers.Texts;
    xinput::TXInput core;
    ASSERT_TRUE(core.Open());
    TPickerDriver picks({[&] {
                             core.Drag({100, 100}, {300, 250}, 10);
                         },
                         [&] {
                             core.Drag({500, 300}, {600, 400}, 10);
                         }});

    frmWinMode->btnSelCaptureRClick();
    ASSERT_TRUE(WaitFor([&] { return picks.Done == 2 && c->ClassState() == csNoteDraw; }, 20000))
        << picks.Done << " regions, " << answers.Texts.size() << " questions";
    EXPECT_EQ(answers.Texts.size(), 2);  // Yes took the next region, No went back to the board
    EXPECT_EQ(c->EventKind(), ekSelect);
    ASSERT_EQ(SelEMList.Count(), 1);
    // The last region lies centred on the board, on top: its blocks match the pattern's.
    QTest::qWait(200);
    const QImage board = c->MemBMP;
    const QPoint origin = screen.center() - QPoint(50, 50);
    for (int y : {10, 30, 70, 90})  // away from the block edges at 50
        for (int x : {10, 30, 70, 90})
            EXPECT_TRUE(Near(board.pixelColor(origin + QPoint(x, y)), pattern.pixelColor(500 + x, 300 + y), 48))
                << x << "," << y;
}

TEST_F(DeskMode, RegionCaptureCancelledWithTheRightButtonGivesThePenBack)
{
    Beneath();
    Enter(2);
    xinput::TXInput core;
    ASSERT_TRUE(core.Open());
    TPickerDriver picks({[&] {
        core.MoveTo(400, 400);
        core.Button(3, true);
        core.Button(3, false);
    }});
    frmWinMode->btnSelCaptureRClick();
    ASSERT_TRUE(WaitFor(
        [&] { return picks.Done == 1 && frmWinMode && frmWinMode->isVisible() && scrivo::x11::HookRunning(); }, 10000));
    EXPECT_EQ(c->ClassState(), csWinMode);

    TTestMaster pen(QStringLiteral("scrivo-test-pen"));
    Ready(pen);
    Drag(pen, {300, 300}, {600, 300});
    ASSERT_TRUE(WaitFor([&] { return UpPoints() == 1; }, 5000));
    EXPECT_TRUE(InkAt({450, 300}));
}

}  // namespace
