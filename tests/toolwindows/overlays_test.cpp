// The spotlight's hole and menu, and the curtain's edges and size rules.
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

#include "tests/common/test_env.h"
#include "tests/toolwindows/idle_board.h"
#include "toolwindows/spot.h"
#include "toolwindows/warp.h"

namespace {

QRect ScreenRect() { return QGuiApplication::primaryScreen()->geometry(); }

// A board whose tool bar sits where the test says and which notes the
// enabling of the overlay commands.
class TBarBoard : public TIdleBoard {
public:
    TToolPosition Position = fpNone;
    int BarHeight = 45;
    std::vector<bool> Enabled;
    TToolPosition ToolPosition() const override { return Position; }
    int TopBottomBarHeight() const override { return BarHeight; }
    void EnableOverlayCommands(bool e) override { Enabled.push_back(e); }
};

class Overlays : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        Board = &board_;
    }
    void TearDown() override { Board = nullptr; }

    // A mouse event to the child at p (or the window), as the window system sends it.
    static void Send(QWidget *w, QEvent::Type type, QPoint p, QPoint global)
    {
        QWidget *target = w->childAt(p) ? w->childAt(p) : w;
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(target->mapFrom(w, p)), QPointF(global), b, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    // A left-button drag in window coordinates from a to b (global points follow the window's place at the press).
    static void Drag(QWidget *w, QPoint a, QPoint b)
    {
        const QPoint origin = w->pos();
        Send(w, QEvent::MouseButtonPress, a, origin + a);
        Send(w, QEvent::MouseMove, b, origin + b);
        Send(w, QEvent::MouseButtonRelease, b, origin + b);
    }

    TBarBoard board_;
};

// The hole is cut from the window's shape: points in it are not the window's.
bool InHole(const QWidget &w, QPoint p) { return !w.mask().contains(p); }

TEST_F(Overlays, SpotlightSquareIsCentredAgainAfterTheHoleWasMoved)
{
    TfrmSpot spot;
    spot.setGeometry(0, 0, 800, 600);
    spot.show();
    const QRect centred(275, 175, 250, 250);
    EXPECT_EQ(spot.SpotR, centred);
    EXPECT_TRUE(InHole(spot, centred.center()));
    EXPECT_FALSE(InHole(spot, centred.topLeft() + QPoint(3, 3)));  // a circle leaves the corners

    Drag(&spot, {100, 100}, {150, 130});
    EXPECT_EQ(spot.SpotR, centred.translated(50, 30));
    EXPECT_TRUE(InHole(spot, centred.center() + QPoint(50, 30)));
    EXPECT_FALSE(InHole(spot, centred.center() - QPoint(100, 0)));

    spot.mnuSquare->trigger();
    EXPECT_EQ(spot.SpotR, centred);
    EXPECT_TRUE(InHole(spot, centred.topLeft() + QPoint(3, 3)));
    EXPECT_FALSE(InHole(spot, centred.topLeft() - QPoint(1, 1)));

    const struct {
        QAction *Item;
        int Side;
    } sizes[] = {{spot.mnuSmall, 100}, {spot.mnuLarge, 400}, {spot.mnuMid, 250}};
    for (const auto &s : sizes) {
        s.Item->trigger();
        EXPECT_EQ(spot.SpotR, QRect((800 - s.Side) / 2, (600 - s.Side) / 2, s.Side, s.Side));
    }
}

TEST_F(Overlays, SpotlightKeepsItsTransparencyButNotItsShapeWhenReopened)
{
    TfrmSpot spot;
    spot.setGeometry(0, 0, 800, 600);
    spot.show();
    EXPECT_EQ(spot.mnu30p->text(), "Transparency 30%");
    EXPECT_EQ(spot.mnuSquare->text(), "Rectangle");
    const struct {
        QAction *Item;
        int Alpha;
    } alphas[] = {{spot.mnu10p, 225}, {spot.mnu20p, 200}, {spot.mnu0p, 255}, {spot.mnu30p, 175}};
    for (const auto &a : alphas) {
        a.Item->trigger();
        EXPECT_EQ(spot.AlphaBlendValue, a.Alpha);
        EXPECT_NEAR(spot.windowOpacity(), a.Alpha / 255.0, 0.005);
    }
    spot.mnuSquare->trigger();
    spot.mnuLarge->trigger();
    spot.close();
    ASSERT_EQ(board_.Enabled, std::vector<bool>{true});

    spot.show();
    EXPECT_NEAR(spot.windowOpacity(), 175 / 255.0, 0.005);
    EXPECT_TRUE(spot.mnu30p->isChecked());
    EXPECT_TRUE(spot.bCircle);
    EXPECT_EQ(spot.SpotSize, 250);
    EXPECT_TRUE(spot.mnuCircle->isChecked());
    EXPECT_TRUE(spot.mnuMid->isChecked());
    EXPECT_EQ(spot.SpotR, QRect(275, 175, 250, 250));
}

TEST_F(Overlays, SpotlightTimerCentresTheHoleOnce)
{
    TfrmSpot spot;
    spot.setGeometry(0, 0, 400, 300);
    spot.show();
    spot.setGeometry(0, 0, 800, 600);
    EXPECT_EQ(spot.SpotR, QRect(75, 25, 250, 250));  // a new size keeps the hole
    spot.Timer1->start();
    ASSERT_TRUE(testenv::WaitFor([&] { return !spot.Timer1->isActive(); }, 5000));
    EXPECT_EQ(spot.SpotR, QRect(275, 175, 250, 250));
}

// The curtain at a place and size; waits until the window system has it.
void Place(TfrmWarp &w, QRect r)
{
    w.setGeometry(r);
    testenv::WaitFor([&] { return w.geometry() == r; }, 2000);
}

TEST_F(Overlays, CurtainIsNeverSmallerThan71AndItsEdgesWorkAtTheMinimum)
{
    TfrmWarp warp;
    warp.show();
    Place(warp, QRect(100, 100, 400, 300));
    EXPECT_EQ(warp.btnClose->x(), 400 - 50);
    EXPECT_EQ(warp.btnProp->x(), 400 - 50 - 27);

    warp.resize(400, 60);
    EXPECT_EQ(warp.size(), QSize(400, 71));
    warp.resize(30, 200);
    EXPECT_EQ(warp.size(), QSize(71, 200));

    Place(warp, QRect(100, 100, 400, 300));
    // The bottom edge dragged up past the top.
    Drag(&warp, {200, 300 - 5}, {200, -40});
    EXPECT_EQ(warp.geometry(), QRect(100, 100, 400, 71));
    EXPECT_FALSE(warp.down);

    // Every edge at 71 x 71: the window follows the pointer.
    Place(warp, QRect(300, 300, 71, 71));
    const struct {
        const char *Edge;
        QPoint From, To;
        QRect Want;
    } edges[] = {
        {"top", {35, 5}, {35, -25}, QRect(300, 270, 71, 101)},
        {"left", {5, 35}, {-25, 35}, QRect(270, 300, 101, 71)},
        {"right", {66, 35}, {96, 35}, QRect(300, 300, 101, 71)},
        {"bottom", {35, 66}, {35, 96}, QRect(300, 300, 71, 96)},  // to the pointer
    };
    for (const auto &e : edges) {
        Place(warp, QRect(300, 300, 71, 71));
        Drag(&warp, e.From, e.To);
        EXPECT_EQ(warp.geometry(), e.Want) << e.Edge;
    }
    // The top edge pulled down past the bottom stops at the minimum.
    Place(warp, QRect(300, 300, 200, 200));
    Drag(&warp, {100, 5}, {100, 400});
    EXPECT_EQ(warp.geometry(), QRect(300, 429, 200, 71));
}

TEST_F(Overlays, CurtainKeepsAStripOnTheScreenAboveTheToolBar)
{
    const QRect s = ScreenRect();
    const struct {
        TToolPosition Position;
        QPoint At, Want;
    } cases[] = {
        {fpBottom, {100, s.height() - 45 - 70}, {100, s.height() - 45 - 69}},
        {fpBottom, {100, s.height() - 45 - 71}, {100, s.height() - 45 - 71}},
        {fpTop, {100, s.height() - 70}, {100, s.height() - 69}},
        {fpFloating, {100, s.height() - 20}, {100, s.height() - 69}},
        {fpLeft, {100, s.height() - 20}, {100, s.height() - 20}},
        {fpLeft, {s.width() - 70, 100}, {s.width() - 69, 100}},
        {fpLeft, {s.width() - 71, 100}, {s.width() - 71, 100}},
    };
    for (const auto &c : cases) {
        board_.Position = c.Position;
        TfrmWarp warp;
        warp.show();
        warp.setGeometry(QRect(c.At, QSize(300, 200)));
        warp.resize(310, 200);  // the rules run on a change of size
        EXPECT_EQ(warp.pos(), c.Want) << int(c.Position) << " " << c.At.x() << "," << c.At.y();
    }
}

TEST_F(Overlays, ClosingEitherWindowEnablesTheCommands)
{
    TfrmWarp warp;
    warp.show();
    warp.btnClose->clicked(warp.btnClose);
    EXPECT_FALSE(warp.isVisible());
    EXPECT_EQ(board_.Enabled, std::vector<bool>{true});
}

}  // namespace
