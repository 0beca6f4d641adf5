// The desktop window in desktop-pen mode driven by hook messages, as the hook
// sends them: ink in the layer in the pen colour, the desktop lists, eraser
// and erase all, the pop-ups, region capture and the window's shapes.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QSlider>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "foundation/event43.h"
#include "foundation/messages_ids.h"
#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/resources.h"
#include "platform/x11/desk_hook.h"
#include "tests/common/test_env.h"
#include "tests/toolwindows/idle_board.h"
#include "toolwindows/png_button.h"
#include "toolwindows/win_mode.h"

namespace {

// Stands in for the global Board and records what the desktop window asks of it in public counters
// and lists, which the tests read afterwards. Messages are caught by a window of its own: Handle()
// returns that window, so a WM_DESKMODE_CLOSED sent there raises closedMessages.
class TWatchBoard : public TIdleBoard {
public:
    TWatchBoard()
    {
        window.OnMessage(WM_DESKMODE_CLOSED, [this](TMessage &) { ++closedMessages; });
    }
    HWND Handle() const override { return window.Handle(); }
    uint32_t PenColor() const override { return penColor; }
    void SetPenColor(uint32_t c) override { penColor = c; }
    void ChangePenWidthRes() override { ++widthRes; }
    void SetClassState(TClassState s) override { states.push_back(s); }
    void DoCapture(bool bDrawPen) override { captures.push_back(bDrawPen); }
    bool AddImageFile(int X, int Y, const QString &f) override
    {
        // The checks sit inside the callback, so a picture inserted with any position other than
        // -1, -1 fails the test that caused it.
        EXPECT_EQ(X, -1);
        EXPECT_EQ(Y, -1);
        files.push_back(f);
        return true;
    }
    void SetSelCaptured(bool v) override { selCaptured = v; }
    int DisplayMsg(const QString &m, int type, int buttons) override
    {
        asked.push_back(m);
        EXPECT_EQ(type, 32);
        (void)buttons;
        // Answers are used front to back, one for each question. With none left the reply is 2,
        // which the erase-all test treats like 7: the ink stays.
        if (answers.empty())
            return 2;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }

    TForm window{QStringLiteral("TWatchBoardWindow")};
    uint32_t penColor = 0;
    int widthRes = 0;
    int closedMessages = 0;
    std::vector<TClassState> states;
    std::vector<bool> captures;
    std::vector<QString> files;
    std::vector<QString> asked;
    std::vector<int> answers;
    bool selCaptured = false;
};

// Alpha and all colour channels are zero, so opaque black (0xff000000) does not pass as clear.
constexpr QRgb Clear = 0;

// Builds a window in mode 2 over the whole primary screen and feeds it hook messages directly,
// with no real device or grab. The window works on globals (Board, Info, CurrentPenWidth and the
// Desk lists), so SetUp gives the settings the tests rely on their starting values.
class WinMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::isolateHome();
        InitTempDir();
        // The region capture test checks that file names start with TempDir, and an empty string
        // is a prefix of any name.
        ASSERT_FALSE(TempDir.isEmpty());
        Info.ConfirmAllEraser = false;
        Info.UseDual = false;
        // Tests count on this 4: the recorded PenWidth and the slider's starting value, 10 - 4 + 1
        // = 7, both follow from it.
        CurrentPenWidth = 4;
        board.penColor = PenColorTable[9];  // red
        // Board is set before the window is built, and TearDown clears it only after the window is
        // destroyed, so window code that uses Board finds one throughout.
        Board = &board;
        w = std::make_unique<TfrmWinMode>(2);
        frmWinMode = w.get();
        screen = QGuiApplication::primaryScreen()->geometry().size();
        // With the window at 0, 0 and as large as the screen, a hook position and a pixel of the
        // ink layer have the same coordinates.
        w->setGeometry(0, 0, screen.width(), screen.height());
        w->FormSetting();
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        Board = nullptr;
    }
    void Hook(UINT msg, int x, int y, uint32_t marker = DeskMarkerPen)
    {
        // The message carries only a pointer to this local record, so it must be handled before
        // Hook returns. That is why it is sent and not posted, and why tests can check results on
        // the next line.
        TMouseHookRecord r;
        r.X = x;
        r.Y = y;
        r.ExtraInfo = marker;
        SendMessage(w->Handle(), msg, 0, LPARAM(&r));
    }
    // A pen contact along a horizontal line, in 5-pixel steps.
    void Drag(int x0, int x1, int y, uint32_t marker = DeskMarkerPen)
    {
        Hook(WM_HOOK_MOUSEDOWN, x0, y, marker);
        // Drag(300, 420, y) gives a down at 300, 24 moves from 305 to 420 and an up at 420. If the
        // length is no multiple of 5, only the up carries x1.
        for (int x = x0 + 5; x <= x1; x += 5)
            Hook(WM_HOOK_MOUSEMOVE, x, y, marker);
        Hook(WM_HOOK_MOUSEUP, x1, y, marker);
    }
    QRgb Ink(int x, int y) const { return w->InkLayer().pixel(x, y); }

    TWatchBoard board;
    std::unique_ptr<TfrmWinMode> w;
    QSize screen;
};

TEST_F(WinMode, PenDragDrawsInTheChosenColourAndRecordsOneContact)
{
    struct Case {
        int button;  // PngImageButton1 + n carries Tag n
        QRgb pixel;
    };
    // Lime is 65281 (one unit of red), not the transparent key colour.
    for (const Case c : {Case{9, qRgb(255, 0, 0)}, Case{10, qRgb(1, 255, 0)}, Case{4, qRgb(0, 0, 128)}}) {
        SCOPED_TRACE(c.button);
        w->PngImageButton1Click(w->ColorButtons[size_t(c.button)]);
        EXPECT_EQ(board.penColor, PenColorTable[size_t(c.button)]);
        EXPECT_EQ(w->FPenColor(), PenColorTable[size_t(c.button)]);
        // Buttons 9, 10 and 4 draw at y = 560, 600 and 360, far enough apart that the check 12
        // pixels below one stroke does not meet another.
        const int y = 200 + 40 * c.button;
        const int masters = DeskEventMasters.Count();
        Drag(300, 420, y);
        EXPECT_EQ(Ink(360, y), c.pixel);
        EXPECT_EQ(Ink(360, y + 12), Clear);
        EXPECT_EQ(Ink(250, y), Clear);
        EXPECT_EQ(DeskEventMasters.Count(), masters + 1);
        EXPECT_EQ(DeskEventDetails.Last()->PenColor, PenColorTable[size_t(c.button)]);
        EXPECT_EQ(DeskEventDetails.Last()->PenWidth, 4);
        EXPECT_EQ(DeskPenPoints.Last()->MouseAction, mobUp);
        // The ink shows through the shape but takes no input.
        EXPECT_TRUE(w->ShapeRegion().contains(QPoint(360, y)));
        EXPECT_FALSE(w->ShapeRegion().contains(QPoint(360, y + 12)));
        EXPECT_FALSE(w->InputRegion().contains(QPoint(360, y)));
    }
    // The collapsed panels take input on their grip only, in the skin's outline.
    const int top = w->pnlToolR->y();
    // A collapsed panel leaves a strip of 15 pixels: the right one starts at width - 15, the left
    // one at -69 with 84 pixels when open. So 5 pixels from either edge is inside the strip and x
    // = 20 is past it.
    EXPECT_TRUE(w->InputRegion().contains(QPoint(screen.width() - 5, top + 600)));
    EXPECT_TRUE(w->InputRegion().contains(QPoint(5, top + 600)));
    EXPECT_FALSE(w->InputRegion().contains(QPoint(screen.width() - 5, top + 300)));
    EXPECT_FALSE(w->InputRegion().contains(QPoint(20, top + 600)));
    // The layer keeps the ink through a repaint, and the shape is what the
    // whole layer gives.
    w->repaint();
    // This is the red stroke of the first case, at 200 + 40 * 9.
    EXPECT_EQ(Ink(360, 560), qRgb(255, 0, 0));
}

TEST_F(WinMode, ShapeFollowedSegmentBySegmentEqualsTheWholeLayersShape)
{
    Drag(100, 600, 300);
    Drag(350, 360, 100);
    Hook(WM_HOOK_MOUSEDOWN, 500, 500);
    // The height runs in a sawtooth from 500 to 524 and drops back at each seventh step, so
    // segments slope both ways and overlap. The last move, i = 40, lands on 620, 520, where the up
    // follows.
    for (int i = 1; i <= 40; ++i)
        Hook(WM_HOOK_MOUSEMOVE, 500 + 3 * i, 500 + (i % 7) * 4);
    Hook(WM_HOOK_MOUSEUP, 620, 520);
    QRegion ink;
    const QImage &layer = w->InkLayer();
    // The expected region is built the slow way, pixel by pixel from the finished layer, so it
    // shares nothing with the shape the window keeps up to date while drawing. Pixels fainter than
    // InkShapeAlpha do not count.
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            if (qAlpha(layer.pixel(x, y)) >= InkShapeAlpha)
                ink += QRect(x, y, 1, 1);
    const QRegion panels = w->InputRegion();
    // The window's shape holds the panels as well as the ink, so their area is taken out of both
    // sides before comparing.
    EXPECT_EQ(w->ShapeRegion() - panels, ink - panels);
}

TEST_F(WinMode, EveryDownCollapsesThePanelsAndHidesThePopups)
{
    w->Image2MouseDown();
    EXPECT_EQ(w->pnlToolR->x(), screen.width() - 84);
    w->btnColorRClick();
    ASSERT_TRUE(w->pnlColor->isVisible());
    // The pop-up starts 40 pixels left of the opened panel and is centred on the screen's height:
    // on a screen 1080 high its top is at (1080 - 576) / 2 = 252.
    EXPECT_EQ(w->pnlColor->x() + 40, w->pnlToolR->x());
    EXPECT_EQ(w->pnlColor->y(), (screen.height() - 576) / 2);
    EXPECT_TRUE(w->InputRegion().contains(w->pnlColor->geometry().center()));
    // Opening the left panel also collapses the right one and hides its pop-up, so only one side
    // is open at a time here.
    w->Image1MouseDown();
    EXPECT_EQ(w->pnlToolL->x(), 0);
    EXPECT_EQ(w->pnlToolR->x(), screen.width() - 15);
    EXPECT_FALSE(w->pnlColor->isVisible());
    w->btnPenWidthLClick();
    EXPECT_TRUE(w->pnlPenWidth->isVisible());
    EXPECT_EQ(w->pnlPenWidth->x(), 84);

    // The mouse marker is used here because collapsing must not depend on the contact coming from
    // a pen.
    Hook(WM_HOOK_MOUSEDOWN, 700, 400, DeskMarkerMouse);
    Hook(WM_HOOK_MOUSEUP, 700, 400, DeskMarkerMouse);
    EXPECT_EQ(w->pnlToolL->x(), -69);
    EXPECT_EQ(w->pnlToolR->x(), screen.width() - 15);
    EXPECT_FALSE(w->pnlColor->isVisible());
    EXPECT_FALSE(w->pnlPenWidth->isVisible());
    EXPECT_FALSE(w->InputRegion().contains(w->pnlPenWidth->geometry().center()));
    // A contact that never left its point leaves no ink but is recorded.
    EXPECT_EQ(DeskEventMasters.Count(), 1);
    EXPECT_EQ(DeskPenPoints.Count(), 2);
}

TEST_F(WinMode, EraserClearsTheLayerAlongItsPathAndIsRecorded)
{
    Drag(200, 600, 300);
    ASSERT_EQ(Ink(400, 300), qRgb(255, 0, 0));
    w->btnEraserLClick();
    // The left button was clicked but the right one is checked: both sides show the same eraser
    // state.
    EXPECT_EQ(w->btnEraserR->Tag, 1);
    EXPECT_EQ(w->btnEraserL->Hint(), QStringLiteral("Pen Thickness"));
    Hook(WM_HOOK_MOUSEDOWN, 380, 290);
    EXPECT_TRUE(w->pnlEraser->isVisible());
    // QRect::center() uses the inclusive right edge and rounds down, so a panel of even size
    // centred on 380 reports 379: from 360 to 399 it gives 759 / 2.
    EXPECT_EQ(w->pnlEraser->geometry().center(), QPoint(379, 289));
    Hook(WM_HOOK_MOUSEMOVE, 440, 310);
    Hook(WM_HOOK_MOUSEUP, 440, 310);
    EXPECT_FALSE(w->pnlEraser->isVisible());
    // The eraser's centre goes from x = 380 to 440, and half its width of 40 adds 20 on each side,
    // so it reaches about 360 to 460. The ink at 340 and 480 lies outside and must survive.
    for (int x = 365; x <= 455; x += 5)
        EXPECT_EQ(Ink(x, 300), Clear) << x;
    EXPECT_EQ(Ink(340, 300), qRgb(255, 0, 0));
    EXPECT_EQ(Ink(480, 300), qRgb(255, 0, 0));
    EXPECT_FALSE(w->ShapeRegion().contains(QPoint(400, 300)));
    EXPECT_TRUE(w->ShapeRegion().contains(QPoint(480, 300)));
    ASSERT_EQ(DeskEventMasters.Count(), 2);
    EXPECT_EQ(DeskEventMasters[1]->Kind, ekFreeEraser);
    EXPECT_EQ(DeskEventDetails[1]->PenWidth, 40);
    // Down, move and up give one point each, kept in a list apart from the pen's points.
    EXPECT_EQ(DeskEraserPoints.Count(), 3);
    // Choosing a colour turns the eraser off.
    w->PngImageButton1Click(w->ColorButtons[0]);
    EXPECT_EQ(w->btnEraserL->Tag, 0);
    EXPECT_FALSE(w->EraserMode);
}

TEST_F(WinMode, EraseAllClearsAndMarksDeletedUnlessTheAnswerIsNo)
{
    struct Case {
        bool confirm;
        int answer;
        bool cleared;
    };
    // Without confirmation nothing is asked and the answer 0 goes unused. With it only 6 clears; 7
    // and 2 both keep the ink.
    for (const Case c : {Case{false, 0, true}, Case{true, 6, true}, Case{true, 7, false}, Case{true, 2, false}}) {
        SCOPED_TRACE(c.answer);
        board.asked.clear();
        board.answers = {c.answer};
        Info.ConfirmAllEraser = c.confirm;
        Drag(200, 400, 300);
        w->btnEraserLClick();
        ASSERT_TRUE(w->EraserMode);
        w->btnEraseAllRClick();
        EXPECT_EQ(board.asked.size(), c.confirm ? 1u : 0u);
        if (c.confirm) {
            EXPECT_EQ(board.asked[0], QStringLiteral("Do you want to delete all?"));
        }
        EXPECT_FALSE(w->bShowMessageBox);
        EXPECT_EQ(Ink(300, 300), c.cleared ? Clear : qRgb(255, 0, 0));
        // A completed erase all also leaves eraser mode, while a refused one changes nothing.
        EXPECT_EQ(w->EraserMode, !c.cleared);
        for (const TEventDetail *d : DeskEventDetails)
            EXPECT_EQ(d->Deleted, c.cleared);
        if (c.cleared) {
            // With no ink left, the shape is just the panels, which is what the input region
            // holds.
            EXPECT_EQ(w->ShapeRegion(), w->InputRegion());
        }
        if (w->EraserMode)
            w->btnEraserLClick();
        Info.ConfirmAllEraser = false;
        w->btnEraseAllRClick();
        // Details of a cleared round stay in the list marked as deleted. Left there, they would
        // fail the next round that expects Deleted to be false.
        DeskEventDetails.Clear();
    }
}

TEST_F(WinMode, WidthSliderRunsFromWidthTenAtTheBottomToWidthOne)
{
    w->btnPenWidthRClick();
    // The slider is reversed: value and width add up to 11, so 10 gives width 1, 1 gives 10 and 5
    // gives 6.
    EXPECT_EQ(w->trPenWidth->value(), 10 - 4 + 1);
    EXPECT_EQ(w->pnlPenWidth->x() + 40, w->pnlToolR->x());
    EXPECT_EQ(w->pnlPenWidth->y(), w->pnlToolR->y() + w->btnPenWidthR->y());
    // Opening the pop-up sets the slider's value but must not count as a change of width.
    EXPECT_EQ(board.widthRes, 0);
    struct Case {
        int value, width;
    };
    for (const Case c : {Case{10, 1}, Case{1, 10}, Case{5, 6}}) {
        SCOPED_TRACE(c.value);
        // The eraser is turned on in each round so that the check below proves the slider turns it
        // off.
        w->btnEraserLClick();
        w->trPenWidth->setValue(c.value);
        EXPECT_EQ(w->FPenWidth(), c.width);
        EXPECT_EQ(CurrentPenWidth, c.width);
        EXPECT_FALSE(w->EraserMode);
        const QImage shown = w->btnPenWidthL->NormalPicture().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown,
                  scrivo::res::LoadPng(QStringLiteral("p%1").arg(c.width)).convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_EQ(board.widthRes, 3);
    Drag(300, 400, 600);
    EXPECT_EQ(DeskEventDetails.Last()->PenWidth, 6);
}

TEST_F(WinMode, RegionCapturesInsertPicturesUntilNoAndRightButtonCancels)
{
    int picks = 0;
    QImage region(20, 10, QImage::Format_RGB32);
    region.fill(Qt::blue);
    // Replaces the interactive selection. Picks 1 and 3 return a picture, pick 2 an empty one, and
    // pick 4 returns 2, the cancel. During a pick the window must be hidden and its topmost timer
    // stopped, or it could get into the capture.
    w->PickRegion = [&](QImage &picture) {
        ++picks;
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->tmrTopMost->isActive());
        picture = picks == 2 ? QImage() : region;
        return picks <= 3 ? 1 : 2;
    };
    board.answers = {6, 6, 7};
    w->btnSelCaptureRClick();
    EXPECT_EQ(w->DeskPen().CursorState, csSystem);
    // Yes, Yes after an empty selection, then No: a picture for each non-empty region.
    ASSERT_TRUE(testenv::WaitFor([&] { return board.asked.size() == 3; }, 10000)) << picks << " " << board.asked.size();
    EXPECT_EQ(board.asked[0], QStringLiteral("Do you want to continue region capture?"));
    ASSERT_EQ(board.files.size(), 2u);
    for (const QString &f : board.files) {
        EXPECT_TRUE(f.startsWith(TempDir) && f.endsWith(".jpg")) << f.toStdString();
        // JPEG is lossy, so the picture's size is compared and not its pixels.
        EXPECT_EQ(QImageReader(f).size(), QSize(20, 10));
    }
    EXPECT_TRUE(board.selCaptured);
    ASSERT_EQ(board.states.size(), 1u);
    EXPECT_EQ(board.states[0], csNoteDraw);

    // The right button puts the window, hook and pen cursors back as Cancel does.
    w->btnEraserLClick();
    board.asked.clear();
    w->btnSelCaptureRClick();
    ASSERT_TRUE(testenv::WaitFor([&] { return picks == 4; }, 10000));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->tmrTopMost->isActive());
    EXPECT_EQ(w->DeskPen().CursorState, csPen);
    EXPECT_FALSE(w->EraserMode);
    EXPECT_TRUE(board.asked.empty());
}

TEST_F(WinMode, CloseFromTheWindowManagerHandsBackToTheBoard)
{
    SendMessage(w->Handle(), WM_CLOSE, 0, 0);
    ASSERT_EQ(board.states.size(), 1u);
    EXPECT_EQ(board.states[0], csNoteDraw);
    EXPECT_EQ(board.closedMessages, 1);
    EXPECT_TRUE(w->isVisible());
    w->btnCaptureRClick();
    ASSERT_EQ(board.captures.size(), 1u);
    EXPECT_TRUE(board.captures[0]);
    // The board's own close ends the window: pen cursors off, timers stopped.
    w->tmrTopMost->start();
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->DeskPen().CursorState, csSystem);
    EXPECT_FALSE(w->tmrTopMost->isActive());
    // Still 1 from the WM_CLOSE above: a direct close() sends the board no further message.
    EXPECT_EQ(board.closedMessages, 1);
}

TEST(WinModeLayout, WindowModeShowsOnlyCaptureRegionCaptureAndBack)
{
    TIdleBoard board;
    Board = &board;
    TfrmWinMode w(1);
    w.FormSetting();
    // What the board reaches through the meta-object.
    EXPECT_EQ(w.property("Tag").toInt(), 1);
    // These methods are found by their signature as text, so renaming one still compiles;
    // indexOfMethod then returns -1.
    EXPECT_GE(w.metaObject()->indexOfMethod("AlignBtnsForInteligent()"), 0);
    EXPECT_GE(w.metaObject()->indexOfMethod("AlignBtnsForWinMode()"), 0);
    // The window is never shown here, so isVisible() would be false for any button. isVisibleTo()
    // asks whether the button would show along with its parent.
    for (TPngImageButton *b : {w.btnColorL, w.btnPenWidthR, w.btnEraserL, w.btnEraseAllR})
        EXPECT_FALSE(b->isVisibleTo(b->parentWidget()));
    EXPECT_EQ(w.btnCaptureL->y(), 545);
    EXPECT_EQ(w.btnSelCaptureR->y(), 583);
    EXPECT_EQ(w.btnRestoreL->y(), 622);
    w.AlignBtnsForInteligent();
    EXPECT_TRUE(w.btnEraseAllR->isVisibleTo(w.pnlToolR));
    // Bringing back the hidden buttons moves the back button down from 622 to 700.
    EXPECT_EQ(w.btnRestoreL->y(), 700);
    // Colour buttons in the panel's order: lime sits below yellow, white at 432.
    EXPECT_EQ(w.ColorButtons[11]->y(), 216);
    EXPECT_EQ(w.ColorButtons[10]->y(), 252);
    EXPECT_EQ(w.ColorButtons[15]->y(), 432);
    EXPECT_EQ(w.ColorButtons[12]->y(), 540);
    for (const TPngImageButton *b : w.ColorButtons)
        EXPECT_FALSE(b->NormalPicture().isNull());
    for (const char *name : {"winmodetoolbarL_B", "winmodetoolbarR_s", "CR_DeskPen", "capture_Down",
                             "regioncapture_over", "FreePen_Over", "ERASER30_Down", "p10_over", "WHITE_OVER"})
        EXPECT_TRUE(scrivo::res::HasPicture(name)) << name;
    Board = nullptr;
}

}  // namespace
