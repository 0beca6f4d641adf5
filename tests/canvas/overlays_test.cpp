// The board's overlay windows: where the spotlight and the curtain are placed,
// the commands they disable while open, the spotlight's hole on the real
// screen, and the on-screen keyboard command.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/osk.h"
#include "platform/process.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/canvas/x_input.h"
#include "toolwindows/spot.h"
#include "toolwindows/warp.h"

namespace {

using namespace canvastest;

// Starts a board for each test and creates the two overlay windows that its commands show. The
// tests run those commands directly and check geometry, visibility and the enabled state.
class OverlayWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareHome({});
        c = StartBoard();
        CreateForm(frmSpot);
        CreateForm(frmWarp);
    }
    void TearDown() override { DestroyForms(); }

    // The two commands exist twice, on the board and on the floating bar, and all four must be
    // disabled and enabled together.
    std::vector<QAction *> Commands() const
    {
        return {c->mnuSpotlight, c->mnuWarpScreen, frmFloatMain->mnuSpotlight, frmFloatMain->mnuWarpScreen};
    }
    TfrmCanvas *c = nullptr;
};

TEST_F(OverlayWindows, CurtainCoversTheFreeAreaOfEachToolBarPosition)
{
    const int W = c->width(), H = c->height(), bar = c->pnlTopBottom->height();
    const struct {
        TToolPosition Pos;
        int Side;  // width given to the side bar
        QRect Bounds;
        // Counted from the curtain's own left edge. Beside a side bar it is the curtain's width
        // less 100, otherwise the width less 50.
        int CloseLeft;
    } cases[] = {
        {fpBottom, 49, QRect(0, 0, W, H - bar), W - 50},
        {fpTop, 49, QRect(0, bar, W, H - bar), W - 50},
        {fpLeft, 100, QRect(100, 0, W - 100, H), W - 100 - 100},
        {fpRight, 100, QRect(0, 0, W - 100, H), W - 100 - 100},
        {fpFloating, 49, QRect(0, 0, W, H), W - 50},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(int(k.Pos));
        c->SetToolPosition(k.Pos);
        // The side bar gets its place before the command runs, since the curtain is fitted around
        // it. In the other positions its 49 pixels must not narrow the curtain.
        c->pnlLeftRight->setGeometry(k.Pos == fpRight ? W - k.Side : 0, 0, k.Side, H);
        c->mnuWarpScreenClick();
        EXPECT_TRUE(frmWarp->isVisible());
        EXPECT_EQ(frmWarp->geometry(), k.Bounds);
        EXPECT_EQ(frmWarp->btnClose->pos(), QPoint(k.CloseLeft, 25));
        EXPECT_EQ(frmWarp->btnProp->pos(), QPoint(k.CloseLeft - 27, 25));
        // The left pair stays put whatever the curtain's size: 24 + 25 = 49, then a gap of 3 up to
        // the second button at 52.
        EXPECT_EQ(frmWarp->btnProp1->geometry(), QRect(24, 25, 25, 25));
        EXPECT_EQ(frmWarp->btnClose1->geometry(), QRect(52, 25, 25, 25));
        EXPECT_TRUE(frmWarp->btnClose1->isVisible());
        // Closed so that the next position opens and places the curtain afresh.
        frmWarp->close();
    }
}

TEST_F(OverlayWindows, SpotlightDisablesBothCommandsUntilItCloses)
{
    c->SetToolPosition(fpBottom);
    c->mnuSpotlightClick();
    EXPECT_TRUE(frmSpot->isVisible());
    EXPECT_EQ(frmSpot->geometry(), QRect(0, 0, c->width(), c->height() - c->pnlTopBottom->height()));
    EXPECT_EQ(frmSpot->btnProp1->pos(), QPoint(8, 25));
    EXPECT_EQ(frmSpot->btnClose1->pos(), QPoint(36, 25));
    EXPECT_TRUE(frmSpot->Timer1->isActive());
    for (QAction *a : Commands())
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    // Set by hand to show that closing the overlays also clears the flag.
    SpotWasOpen = true;
    c->CloseOverlayWindows();
    EXPECT_FALSE(frmSpot->isVisible());
    EXPECT_FALSE(SpotWasOpen);
    for (QAction *a : Commands())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    c->mnuWarpScreenClick();
    for (QAction *a : Commands())
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    frmWarp->btnClose1->clicked(frmWarp->btnClose1);
    EXPECT_FALSE(frmWarp->isVisible());
    for (QAction *a : Commands())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(OverlayWindows, AddingAPageClosesBoth)
{
    c->SetToolPosition(fpBottom);
    c->mnuSpotlightClick();
    // Shown directly, because the open spotlight has disabled the curtain's command.
    frmWarp->show();
    WarpWasOpen = true;
    const int pages = int(NoteList.size());
    c->LoadNote(1);
    ASSERT_EQ(int(NoteList.size()), pages + 1);
    EXPECT_FALSE(frmSpot->isVisible());
    EXPECT_FALSE(frmWarp->isVisible());
    EXPECT_FALSE(WarpWasOpen);
    EXPECT_TRUE(c->mnuSpotlight->isEnabled());
}

TEST_F(OverlayWindows, SeveralUsersKeepTheWindowsBoundsAndMoveOnlyItsButtons)
{
    c->SetToolPosition(fpMulti);
    frmWarp->setGeometry(200, 150, 500, 300);
    frmWarp->show();
    // The close button is the anchor: PlaceWarpWindow leaves it alone and lines the others up with
    // it. They take its y of 40, and btnProp goes 27 to its left, at 273, while the left pair
    // keeps its x.
    frmWarp->btnClose->move(300, 40);
    c->PlaceWarpWindow();
    EXPECT_EQ(frmWarp->geometry(), QRect(200, 150, 500, 300));
    EXPECT_EQ(frmWarp->btnClose->pos(), QPoint(300, 40));
    EXPECT_EQ(frmWarp->btnProp->pos(), QPoint(273, 40));
    EXPECT_EQ(frmWarp->btnProp1->pos(), QPoint(24, 40));
    EXPECT_EQ(frmWarp->btnClose1->pos(), QPoint(52, 40));
}

TEST_F(OverlayWindows, MovingOverAnOverlayClosesTheSubRingsOfTheFloatingBar)
{
    c->SetToolPosition(fpFloating);
    c->mnuWarpScreenClick();
    frmFloatMain->btnColorClick(frmFloatMain->btnColor);
    ASSERT_TRUE(frmFloatColor && frmFloatColor->isVisible());
    // No button is held, so merely passing over the curtain has to close the ring.
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), QPointF(frmWarp->mapToGlobal(QPoint(300, 300))),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(frmWarp, &move);
    EXPECT_FALSE(frmFloatColor->isVisible());
}

// A plain window under the spotlight that counts the presses it gets.
class TTarget : public QWidget {
public:
    int Presses = 0;
    // Without a frame the painted area equals the geometry, so the green reaches the whole screen
    // under the spotlight.
    TTarget() : QWidget(nullptr, Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 200, 0)); }
    void mousePressEvent(QMouseEvent *) override { ++Presses; }
};

TEST(SpotlightOnScreen, TheHoleShowsAndTakesClicksForTheWindowBeneath)
{
    // The test needs real pointer input and real screen contents, which other platforms of Qt do
    // not give through X.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    xinput::TXInput x;
    ASSERT_TRUE(x.Open());
    const QRect screen = Screen();
    TTarget target;
    target.setGeometry(screen);
    target.show();
    TfrmSpot spot;
    spot.setGeometry(screen);
    spot.show();
    // Both windows cover the whole screen, so the spotlight has to be on top for its veil to hide
    // the target.
    spot.raise();
    const QPoint hole = spot.SpotR.center();
    const QPoint veil(screen.width() / 4, screen.height() / 4);
    // Waits until both colours are on the screen, green through the hole and grey on the veil.
    // Clicking earlier could reach a window that is not yet in place.
    ASSERT_TRUE(testenv::WaitFor([&] {
        const QImage shot = xinput::ScreenShot();
        return shot.pixel(hole) == qRgb(0, 200, 0) && shot.pixel(veil) == qRgb(128, 128, 128);
    }));
    // The veil's click comes first: had it gone through, the hole's would be the third press.
    x.Click(hole);
    x.Click(veil);
    x.Click(hole);
    EXPECT_TRUE(testenv::WaitFor([&] { return target.Presses >= 2; }, 5000));
    // The wait ends at two or more presses; the exact count then catches a veil click that went
    // through.
    EXPECT_EQ(target.Presses, 2);

    // The hole dragged away: the old place is veil, the new one shows through.
    x.Drag(veil, veil + QPoint(200, 100), 5);
    // The drag began on the veil, away from the hole, and the hole moves by the same distance as
    // the pointer.
    const QPoint moved = hole + QPoint(200, 100);
    EXPECT_TRUE(testenv::WaitFor([&] {
        const QImage shot = xinput::ScreenShot();
        return shot.pixel(moved) == qRgb(0, 200, 0) && shot.pixel(hole - QPoint(150, 0)) == qRgb(128, 128, 128);
    }));
    x.Click(hole);
    x.Click(moved);
    EXPECT_TRUE(testenv::WaitFor([&] { return target.Presses >= 3; }, 5000));
    // Two clicks but one more press: the old centre is now veil and keeps its click, the new
    // centre lets its click through.
    EXPECT_EQ(target.Presses, 3);
}

// PATH pointed at a folder, restored at the end.
class TPathScope {
public:
    explicit TPathScope(const QString &dir) : old_(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(dir)); }
    // Runs as well when a failed ASSERT leaves the test early, so later tests get the real PATH
    // back.
    ~TPathScope() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

TEST(OnScreenKeyboard, StartsOnceAndSaysSoWhenItIsMissing)
{
    QTemporaryDir dir;
    {
        // The folder is still empty and is the whole PATH, so no keyboard can be found, not even
        // an installed one.
        TPathScope path(dir.path());
        QString error;
        EXPECT_FALSE(RunOsk(&error));
        EXPECT_TRUE(error.contains("\"onboard\" is not installed")) << error.toStdString();
    }
    // A stand-in keyboard that runs until it is ended.
    QFile fake(dir.path() + "/onboard");
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\nexec sleep 60\n");
    // Linux refuses to run a file that is still open for writing, so it is closed before it is
    // started.
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TPathScope path(dir.path() + ":/usr/bin:/bin");
    QString error;
    ASSERT_TRUE(RunOsk(&error)) << error.toStdString();
    const qint64 pid = scrivo::process::FindStarted(OskProgram);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(RunOsk(&error));
    // The second call reports success but leaves the same process running.
    EXPECT_EQ(scrivo::process::FindStarted(OskProgram), pid);  // not a second one
    // Because of exec the script's process is the sleep itself, so ending this pid leaves nothing
    // behind.
    EXPECT_TRUE(scrivo::process::Terminate(pid));
}

}  // namespace
