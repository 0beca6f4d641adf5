// The board's two modes: entering the desktop mode (zoom back, board and
// rings hidden, camera preview put away, the desktop window over the screen)
// and coming back (normally, or after a display change), the kind chosen on
// the desktop-mode button, and what the sibling pointer program hears.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "foundation/messages_ids.h"
#include "platform/resources.h"
#include "tests/canvas/canvas_fixture.h"
#include "toolwindows/gallery.h"
#include "toolwindows/preview_video.h"
#include "toolwindows/win_mode.h"

namespace {

using namespace canvastest;

// Toggles the board between drawing and desktop mode through the swap button, SetWindowMode or
// SetClassState, and checks both sides of each trip. A plain TForm plays the pointer program: the
// board gets its handle as DriverHandle, and its handler stores each WM_BOARD_WINDOW in heard.
// ExpectDesktopMode and ExpectBoard hold the state common to the tests, so a test adds only what
// is special to it. The base SetUp has to run first because it provides the board that the rest of
// SetUp works on.
class DesktopMode : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        NoLogoNorBackground();
        driver = std::make_unique<TForm>(QStringLiteral("TDriverWindow"));
        driver->OnMessage(WM_BOARD_WINDOW, [this](TMessage &m) { heard.emplace_back(m.WParam, m.LParam); });
        c->DriverHandle = driver->Handle();
    }
    void TearDown() override
    {
        // The hook is static and would otherwise carry over into the next test.
        TfrmCanvas::NewScreenRect = nullptr;
        // The handle is cleared while the driver window still exists, so the board never holds the
        // handle of a destroyed window.
        c->DriverHandle = 0;
        ShownBoard::TearDown();
        driver.reset();
    }
    // The last WM_BOARD_WINDOW the driver window got: (wParam, lParam).
    std::pair<WPARAM, LPARAM> LastHeard() const
    {
        // The tests expect an lParam of 0 or 1, so -1 makes a comparison fail when nothing was
        // heard.
        return heard.empty() ? std::pair<WPARAM, LPARAM>{0, -1} : heard.back();
    }
    void ExpectDesktopMode(int tag)
    {
        EXPECT_EQ(c->ClassState(), csWinMode);
        EXPECT_FALSE(c->isVisible());
        // A failed ASSERT leaves only this helper, not the calling test. It keeps the lines below
        // from following a null pointer.
        ASSERT_TRUE(frmWinMode);
        EXPECT_TRUE(frmWinMode->isVisible());
        EXPECT_EQ(frmWinMode->Tag(), tag);
        EXPECT_EQ(frmWinMode->geometry(), QRect(QPoint(0, 0), Screen().size()));
        EXPECT_TRUE(frmWinMode->tmrTopMost->isActive());
    }
    void ExpectBoard()
    {
        EXPECT_EQ(c->ClassState(), csNoteDraw);
        EXPECT_TRUE(c->isVisible());
        // The window may be null or merely hidden here, because a closed one is kept until the
        // next entry.
        if (frmWinMode) {
            EXPECT_FALSE(frmWinMode->isVisible());
            EXPECT_FALSE(frmWinMode->tmrTopMost->isActive());
        }
        // After kind 2 the last lParam was 1, so a 0 here shows that a new message came on the way
        // back.
        EXPECT_EQ(LastHeard(), std::make_pair(WPARAM(c->Handle()), LPARAM(0)));
    }

    std::unique_ptr<TForm> driver;
    std::vector<std::pair<WPARAM, LPARAM>> heard;
};

TEST_F(DesktopMode, ZoomedBoardZoomsBackBeforeLeavingAndReturnsWithTheFreePen)
{
    c->SetZoom(5);
    ASSERT_EQ(c->BGScale(), 2.0f);
    // Any tool but the free pen will do, so that ekFree after the return is a real change.
    c->SetEventKind(ekRect);
    // A click enters the kind held in the button's Tag.
    c->btnSwapMode->Tag = 1;
    c->btnSwapModeClick(nullptr);
    EXPECT_EQ(c->BGScale(), 1.0f);
    ExpectDesktopMode(1);
    EXPECT_EQ(LastHeard(), std::make_pair(WPARAM(c->Handle()), LPARAM(0)));

    c->btnSwapModeClick(nullptr);
    ExpectBoard();
    EXPECT_EQ(c->EventKind(), ekFree);
    EXPECT_EQ(c->btnFigure->Tag, 1);
    EXPECT_EQ(c->MemBMP, Redrawn(c)) << "the board is drawn anew";
}

TEST_F(DesktopMode, KindOfTheButtonChoosesTheDesktopWindowAndWhatThePointerProgramHears)
{
    const struct {
        int kind;
        const char *picture;
        LPARAM lParam;
    } cases[] = {{1, "WinMode", 0}, {2, "WINMODEInteligent", 1}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.kind);
        // Drops the messages of the previous round, so that the count below covers this entry
        // alone.
        heard.clear();
        c->SetWindowMode(k.kind);
        ExpectDesktopMode(k.kind);
        EXPECT_EQ(c->btnSwapModeLR->Tag, k.kind);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(LastHeard(), std::make_pair(WPARAM(c->Handle()), k.lParam));
        const QImage want = scrivo::res::LoadPixmap(QString::fromLatin1(k.picture)).toImage();
        EXPECT_EQ(c->btnSwapMode->NormalPicture().toImage(), want);
        EXPECT_EQ(c->btnSwapModeLR->NormalPicture().toImage(), want);

        // Either kind chosen while the desktop mode is on goes back to the board.
        c->SetWindowMode(1);
        ExpectBoard();
    }
}

TEST_F(DesktopMode, EveryEntryReplacesTheDesktopWindow)
{
    c->SetWindowMode(2);
    // Captured by reference, so the first window must be gone before this variable is. The third
    // call sees to that.
    bool firstGone = false;
    QObject::connect(frmWinMode, &QObject::destroyed, [&] { firstGone = true; });
    // The second call leaves the desktop mode, although it names the same kind as the first.
    c->SetWindowMode(2);
    ASSERT_TRUE(frmWinMode);
    EXPECT_FALSE(firstGone) << "the closed window stays until the next entry";
    EXPECT_FALSE(frmWinMode->isVisible());
    c->SetWindowMode(1);
    EXPECT_TRUE(firstGone);
    ExpectDesktopMode(1);
}

TEST_F(DesktopMode, CameraPreviewIsPutAwayAndComesBackOnlyWhenItWasShown)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        CreateForm(frmPreviewVideo);
        frmPreviewVideo->setVisible(shown);
        c->btnSwapModeClick(nullptr);
        EXPECT_FALSE(frmPreviewVideo->isVisible());
        c->btnSwapModeClick(nullptr);
        EXPECT_EQ(frmPreviewVideo->isVisible(), shown);
        EXPECT_FALSE(c->ViewPreviewVideo);
        // Each round starts with a new form, so the visibility of the first round cannot leak into
        // the second.
        DestroyForm(frmPreviewVideo);
    }
}

TEST_F(DesktopMode, ClipArtBrowserIsPutAwayAndComesBackOnlyWhenItWasShown)
{
    GalleryList.clear();
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        c->OpenClipart();
        ASSERT_NE(frmGallery, nullptr);
        frmGallery->setVisible(shown);
        c->btnSwapModeClick(nullptr);
        EXPECT_FALSE(frmGallery->isVisible());
        // GalleryWasOpen carries the visibility across the desktop mode and is false again after
        // the return.
        EXPECT_EQ(GalleryWasOpen, shown);
        c->btnSwapModeClick(nullptr);
        EXPECT_EQ(frmGallery->isVisible(), shown);
        EXPECT_FALSE(GalleryWasOpen);
    }
}

TEST_F(DesktopMode, AfterADisplayChangeTheBoardIsAdaptedAndNoToolIsChosen)
{
    c->SetEventKind(ekRect);
    c->btnSwapModeClick(nullptr);
    // Set while the desktop mode is on, so only the way back meets the new size.
    TfrmCanvas::NewScreenRect = [] { return QRect(0, 0, 1024, 768); };
    c->btnSwapModeClick(nullptr);
    ExpectBoard();
    EXPECT_EQ(c->OldFormWidth, 1024);
    EXPECT_EQ(c->OldFormHeight, 768);
    EXPECT_EQ(c->geometry(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(c->EventKind(), ekRect) << "no free pen on this way back";
}

TEST_F(DesktopMode, CapturedRegionComesBackSelectedElseTheFreePen)
{
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    const QString file = home + "/region.png";
    ASSERT_TRUE(picture.save(file));
    for (const bool captured : {true, false}) {
        SCOPED_TRACE(captured);
        c->SetEventKind(ekEllipse);
        c->btnSwapModeClick(nullptr);
        if (captured) {
            // What the desktop window does with a region it captured.
            ASSERT_TRUE(c->AddImageFile(-1, -1, file));
            // This flag, not the image itself, makes the return choose the select tool.
            c->SetSelCaptured(true);
        }
        // Returns by setting the state directly instead of toggling with the button.
        c->SetClassState(csNoteDraw);
        ExpectBoard();
        // The flag is used up by the return; otherwise the second round would also count as
        // captured.
        EXPECT_FALSE(c->SelCaptured);
        if (captured) {
            EXPECT_EQ(c->EventKind(), ekSelect);
            ASSERT_EQ(SelEMList.Count(), 1);
            EXPECT_EQ(SelEMList[0]->EM, EMList[0].Last());
            EXPECT_EQ(SelEMList[0]->EM->Kind, ekImage);
        } else {
            EXPECT_EQ(c->EventKind(), ekFree);
            EXPECT_EQ(c->btnFigure->Tag, 1);
        }
        SelEMList.Clear();
    }
}

TEST_F(DesktopMode, ToggleDoesNothingDuringASlideShow)
{
    c->SetClassState(csPPTDraw);
    // Forgets what the switch to the slide show state may have sent.
    heard.clear();
    c->btnSwapModeClick(nullptr);
    EXPECT_EQ(c->ClassState(), csPPTDraw);
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(frmWinMode);
    EXPECT_TRUE(heard.empty());
}

TEST_F(DesktopMode, FloatingLayoutGetsItsPlaceBackAndTheRingsAreHidden)
{
    c->SetToolPosition(fpFloating);
    c->move(37, 21);
    ASSERT_EQ(c->pos(), QPoint(37, 21));
    frmFloatMain->show();
    frmFloatColor->show();
    c->btnSwapModeClick(nullptr);
    EXPECT_FALSE(frmFloatMain->isVisible());
    EXPECT_FALSE(frmFloatColor->isVisible());
    // Moved away on purpose: (37, 21) can then come back only from what was remembered on entry.
    c->move(0, 0);
    c->btnSwapModeClick(nullptr);
    ExpectBoard();
    EXPECT_EQ(c->pos(), QPoint(37, 21));
    EXPECT_TRUE(frmFloatMain->isVisible());
}

}  // namespace
