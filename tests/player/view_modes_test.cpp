// The player window's views on a real lesson: the note in the big view and
// the video in the small one, swapped, the video filling the borderless
// window under the floating bar, and back; the buttons' states by media.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "platform/media/media_player.h"
#include "player/shell/full_screen.h"
#include "player/shell/note_list.h"
#include "player/shell/player_config.h"
#include "player/shell/player_host.h"
#include "player/shell/player_main.h"
#include "tests/common/test_env.h"
#include "tests/fixtures/contents_fixtures.h"
#include "tests/player/player_window_test.h"

namespace {

using scrivo::media::wmppsPaused;
using scrivo::media::wmppsPlaying;
using testenv::WaitFor;

// The colour at the middle of a widget as it shows on screen.
QColor MiddleOf(QWidget *w)
{
    // grab() renders the widget into a picture at the moment of the call. Callers therefore repeat
    // it under WaitFor until a pending repaint has been done.
    const QImage shot = w->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

// Gives a nested widget's place in the window's coordinates, so that it can be compared with the
// geometry of pnlMediaPlayer, which lies outside the view it covers.
QRect InWindow(QWidget *w, QWidget *window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

class PlayerViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = PlayerWindowUnavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        home = testenv::isolateHome();
        // The settings are one global object. They go back to their defaults before the window is
        // made and again after it is gone, so no test sees the changes of another.
        PlayerConfig = TPlayerConfig{};
        frm = std::make_unique<TfrmPlayerMain>();
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    }
    void TearDown() override
    {
        frm.reset();
        PlayerConfig = TPlayerConfig{};
    }
    // Opens a one-note lesson, with video for kind 2 and sound otherwise, and leaves it paused. An
    // ASSERT that fails in here ends this helper alone.
    void OpenLesson(uint8_t mediaKind)
    {
        const fixtures::Bytes media = mediaKind == 2 ? fixtures::EncodedWmv(50, 160, 120)
                                                     : fixtures::EncodedWma(216, 0.1);
        // An encoder that gave nothing is reported here and not as a lesson that fails to play.
        ASSERT_FALSE(media.empty());
        const QString path = home + "/views.vcn";
        ASSERT_TRUE(fixtures::WriteFile(path.toStdString(),
                                        fixtures::OneNoteLesson43(members.path().toStdString(), mediaKind, media)));
        frm->OpenPlayerFile(path);
        ASSERT_TRUE(WaitFor([&] { return State() == wmppsPlaying; })) << frm->MediaPlayer->Error().toStdString();
        // Paused, so that the pictures hold still.
        frm->btnPlayClick();
        // The same button plays and pauses, so it is pressed only after playing has been seen, and
        // the pause is awaited in turn.
        ASSERT_TRUE(WaitFor([&] { return State() == wmppsPaused; }, 5000));
    }
    int State() const { return frm->MediaPlayer->PlayState(); }
    TViewMode Mode() const { return frm->Host->Views.ViewMode; }
    QString home;
    QTemporaryDir members;
    std::unique_ptr<TfrmPlayerMain> frm;
};

TEST_F(PlayerViews, SoundLessonShowsItsNoteBigAndOffersNoVideoCommands)
{
    OpenLesson(1);
    EXPECT_EQ(Mode(), vmNormal);
    // The white note, letterboxed into the big view; the small view is empty.
    ASSERT_TRUE(WaitFor([&] { return MiddleOf(frm->pbBig) == QColor(Qt::white); }, 3000));
    EXPECT_EQ(frm->nbBig->currentWidget(), frm->tsBigNotes);
    EXPECT_EQ(frm->nbSmall->currentWidget(), frm->tsSmallDummy);
    // The player's panel lies exactly over the small view, even for a lesson without a picture.
    EXPECT_EQ(frm->pnlMediaPlayer->geometry(), InWindow(frm->nbSmall, frm.get()));
    // The repeat-range row stands under the small view.
    EXPECT_EQ(frm->btnSelStart->mapTo(frm.get(), QPoint(0, 0)).y(), InWindow(frm->nbSmall, frm.get()).bottom() + 1 + 2);

    for (QAbstractButton *b :
         {frm->btnPlay, frm->btnStop, frm->btnPrev, frm->btnNext, frm->btnEntireNote, frm->btnOpen})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    for (QAbstractButton *b : {frm->btnSwap, frm->btnEntireVideo})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Neither a click on the disabled button nor its key may change the view.
    QTest::mouseClick(frm->btnSwap, Qt::LeftButton);
    QTest::keyClick(frm.get(), Qt::Key_C);
    EXPECT_EQ(Mode(), vmNormal);
}

TEST_F(PlayerViews, TheWheelLeavesTheViewBoxesAlone)
{
    for (QComboBox *box : {frm->NoteList->cbNotesListView, frm->cbBookmarkView}) {
        const QPoint middle = box->rect().center();
        // An angle of -120 is one notch down, which moves a plain combo box to its next entry. The
        // event goes straight to the box, so neither focus nor pointer matters.
        QWheelEvent wheel(middle, box->mapToGlobal(middle), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        EXPECT_EQ(box->currentIndex(), 0) << box->objectName().toStdString();
    }
}

TEST_F(PlayerViews, OpenButtonAsksForAContentsFileOnly)
{
    QStringList filters;
    // Set before btnOpenClick because that call does not return while the dialog is open. The
    // timer fires in the dialog's event loop, notes the filters and dismisses it.
    QTimer::singleShot(300, [&] {
        if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            filters = d->nameFilters();
            d->reject();
        }
    });
    frm->btnOpenClick();
    EXPECT_EQ(filters, QStringList{"Scrivo Contents File (*.vcn)"});
    EXPECT_TRUE(frm->ContentsPath.isEmpty());
}

TEST_F(PlayerViews, VideoSwapsWithTheNoteAndFillsTheWindowUnderTheBar)
{
    OpenLesson(2);
    EXPECT_EQ(frm->nbSmall->currentWidget(), frm->tsSmallVideo);
    ASSERT_TRUE(frm->btnSwap->isEnabled());
    ASSERT_TRUE(frm->btnEntireVideo->isEnabled());
    // Kept to check that the second swap puts the player back exactly where it was.
    const QRect small = InWindow(frm->nbSmall, frm.get());

    // Swap: the video big, the note small; and back.
    QTest::mouseClick(frm->btnSwap, Qt::LeftButton);
    EXPECT_EQ(Mode(), vmSwap);
    EXPECT_EQ(frm->nbBig->currentWidget(), frm->tsBigVideo);
    EXPECT_EQ(frm->nbSmall->currentWidget(), frm->tsSmallNotes);
    // The panel follows the video into the big view; the pages of the two notebooks change with
    // it.
    EXPECT_EQ(frm->pnlMediaPlayer->geometry(), InWindow(frm->nbBig, frm.get()));
    EXPECT_TRUE(WaitFor([&] { return MiddleOf(frm->pbSmall) == QColor(Qt::white); }, 3000));
    QTest::mouseClick(frm->btnSwap, Qt::LeftButton);
    EXPECT_EQ(Mode(), vmNormal);
    EXPECT_EQ(frm->pnlMediaPlayer->geometry(), small);
    EXPECT_TRUE(WaitFor([&] { return MiddleOf(frm->pbBig) == QColor(Qt::white); }, 3000));

    // The entire video: borderless over the screen, no bar of its own; the
    // floating bar only near the bottom edge; its restore button goes back.
    const QRect normal = frm->geometry();
    QTest::mouseClick(frm->btnEntireVideo, Qt::LeftButton);
    EXPECT_EQ(Mode(), vmEntireVideo);
    EXPECT_TRUE(frm->windowFlags().testFlag(Qt::FramelessWindowHint));
    // A change of window flags hides the window and it has to be shown anew, so its exposure is
    // awaited again before geometry is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    EXPECT_EQ(frm->pnlMediaPlayer->geometry(), frm->rect());
    EXPECT_FALSE(frm->pnlBar->isVisible());
    TfrmToolFrontForm *bar = frm->frmToolFrontForm;
    // The bar belongs to the lowest 62 rows. In a window 1080 high, 1050 shows it, with its top at
    // 1018, and 1017 hides it.
    frm->EntireVideoMouseMove(frm->height() - 30);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().top(), frm->geometry().top() + frm->height() - 62);
    frm->EntireVideoMouseMove(frm->height() - 63);
    EXPECT_FALSE(bar->isVisible());
    // Brings the bar back, since its restore button can be clicked only while it is visible.
    frm->EntireVideoMouseMove(frm->height() - 1);
    QTest::mouseClick(bar->btnRestore, Qt::LeftButton);
    EXPECT_EQ(Mode(), vmNormal);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(frm->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Just the size is compared, as the window manager may place the window elsewhere. It also
    // acts in its own time, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return frm->pnlBar->isVisible() && frm->geometry().size() == normal.size(); }, 3000));

    // The key C swaps too; stopping ends the entire view.
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    QTest::keyClick(frm.get(), Qt::Key_C);
    EXPECT_EQ(Mode(), vmSwap);
    // The entire view is entered from the swapped one this time, yet stopping must lead to
    // vmNormal and not back to vmSwap.
    frm->btnEntireVideoClick();
    ASSERT_EQ(Mode(), vmEntireVideo);
    frm->btnStopClick();
    EXPECT_TRUE(WaitFor([&] { return Mode() == vmNormal; }, 5000));
}

}  // namespace
