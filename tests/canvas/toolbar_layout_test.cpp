// The layouts of the tool bar: the four docked bars, the floating ring and
// the position commands of both program menus.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/resources.h"
#include "tests/canvas/canvas_fixture.h"
#include "toolwindows/menu.h"
#include "toolwindows/navi.h"
#include "toolwindows/window_utils.h"

namespace {

using namespace canvastest;

// QImage equality takes the pixel format into account, so both sides of a picture comparison are
// first brought to ARGB32.
QImage Argb(const QPixmap &p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); }
QImage Png(const QString &name)
{
    // A name without a picture fails the test here but still returns, with a null image, so the
    // comparisons after it go on.
    const QImage p = scrivo::res::LoadPng(name);
    EXPECT_FALSE(p.isNull()) << "no picture " << name.toStdString();
    return p.convertToFormat(QImage::Format_ARGB32);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The comparison adds 1 for a paint event and 0 for others; returning false below hands
        // the event on, so the watched widget still paints as usual.
        Count += e->type() == QEvent::Paint;
        return false;
    }
};

class ToolBarLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareHome({});
        c = StartBoard();
        CreateForm(frmMenu);
        // The tests count on this start: a floating ring to leave, and a 1280 by 800 screen from
        // which the expected coordinates are worked out. A fatal failure in SetUp keeps the test
        // body from running.
        ASSERT_EQ(c->ToolPosition(), fpFloating);
        ASSERT_EQ(Screen(), QRect(0, 0, 1280, 800));
    }
    void TearDown() override { DestroyForms(); }
    TfrmCanvas *c = nullptr;
};

TEST_F(ToolBarLayout, EachDockedPositionPlacesItsBarWithArrowsPointingIntoTheBoard)
{
    using C = TfrmCanvas;
    // clang-format off
    const struct {
        // The bars are worked out from the screen: the bottom one starts at 800 - 45 = 755, the
        // right one at 1280 - 49 = 1231. Arrow is the base name of the pictures, so "b" stands for
        // b, b_over and b_down.
        QAction *C::*Item; TToolPosition Pos; bool Horizontal; QRect Bar; const char *Arrow;
    } cases[] = {
        {&C::mnuBottom, fpBottom, true, QRect(0, 755, 1280, 45), "b"},
        {&C::mnuTop, fpTop, true, QRect(0, 0, 1280, 45), "t"},
        {&C::mnuLeft, fpLeft, false, QRect(0, 0, 49, 800), "r"},
        {&C::mnuRight, fpRight, false, QRect(1231, 0, 49, 800), "l"},
    };
    // clang-format on
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Arrow);
        (c->*k.Item)->trigger();  // the board's program menu
        QApplication::processEvents();
        ASSERT_EQ(c->ToolPosition(), k.Pos);
        EXPECT_EQ(Info.ToolPos, int(k.Pos));
        QWidget *shown = k.Horizontal ? c->pnlTopBottom : c->pnlLeftRight;
        QWidget *hidden = k.Horizontal ? c->pnlLeftRight : c->pnlTopBottom;
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(hidden->isVisible());
        EXPECT_EQ(shown->geometry(), k.Bar);
        EXPECT_FALSE(frmFloatMain->isVisible());
        EXPECT_FALSE(c->pnlMulti->isVisible());
        EXPECT_EQ(c->HorzScrollRange(), c->MemBMP.width() - 10);
        EXPECT_EQ(c->VertScrollRange(), c->MemBMP.height());
        for (QAction *a : {c->mnuBottom, c->mnuTop, c->mnuLeft, c->mnuRight})
            EXPECT_EQ(a->isEnabled(), a != c->*k.Item) << a->objectName().toStdString();

        const QString d = QString::fromLatin1(k.Arrow);
        const std::vector<TPngImageButton *> arrows =
            k.Horizontal ? std::vector{c->btnNoteUp, c->btnColorUp, c->btnPenWidthUp, c->btnFigureUp,
                                       c->btnEraserUp, c->btnZoomUp, c->btnSwapModeUp, c->btnSelUp}
                         : std::vector{c->btnNoteUpLR, c->btnColorUpLR, c->btnPenWidthUpLR, c->btnFigureUpLR,
                                       c->btnEraserUpLR, c->btnZoomUpLR, c->btnSwapModeUpLR, c->btnSelUpLR};
        for (const TPngImageButton *b : arrows) {
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_EQ(Argb(b->NormalPicture()), Png(d));
            EXPECT_EQ(Argb(b->HoverPicture()), Png(d + "_over"));
            EXPECT_EQ(Argb(b->PressedPicture()), Png(d + "_down"));
            EXPECT_EQ(Argb(b->DisabledPicture()), Png(d));
        }
    }
    // With one monitor the right bar keeps to the screen whatever UseDual says.
    Info.UseDual = true;
    // The loop ended on the right, and setting the position in force again does nothing, so the
    // bar goes left first to make the right click a real change.
    c->mnuLeftClick();
    c->mnuRightClick();
    EXPECT_EQ(c->pnlLeftRight->geometry(), QRect(1231, 0, 49, 800));
}

TEST_F(ToolBarLayout, ThePositionInForceSetAgainChangesNothing)
{
    c->mnuBottomClick();
    QApplication::processEvents();
    // The figure button shows a line while the free pen is the tool: a
    // re-selection would switch to the line.
    c->btnFigure->Tag = 3;
    ASSERT_EQ(c->EventKind(), ekFree);
    // This size is a mark: it survives only if the repeated call lays nothing out again. Events
    // are flushed before the counter goes on, so paints caused by the resize are not counted.
    c->pb->resize(300, 200);
    QApplication::processEvents();
    PaintCounter paints;
    c->pb->installEventFilter(&paints);

    c->SetToolPosition(fpBottom);
    QApplication::processEvents();
    EXPECT_EQ(paints.Count, 0);
    EXPECT_EQ(c->EventKind(), ekFree);
    EXPECT_EQ(c->pb->size(), QSize(300, 200));

    c->SetToolPosition(fpTop);  // a new position does all three
    QApplication::processEvents();
    EXPECT_GT(paints.Count, 0);
    EXPECT_EQ(c->EventKind(), ekLine);
    EXPECT_EQ(c->HorzScrollRange(), c->MemBMP.width() - 10);
    c->pb->removeEventFilter(&paints);
}

TEST_F(ToolBarLayout, OnlyLeavingTheFloatingRingStoresItsPlace)
{
    frmFloatMain->move(300, 200);
    frmFloatMain->mnuBottom->trigger();  // the ring's own menu
    ASSERT_EQ(c->ToolPosition(), fpBottom);
    EXPECT_EQ(Info.FloatingX, 300);
    EXPECT_EQ(Info.FloatingY, 200);

    // The ring is moved while a bar is docked. Going from bottom to top must not store (500, 500),
    // so (300, 200) remains and the ring comes back there below.
    frmFloatMain->move(500, 500);
    c->mnuTop->trigger();
    ASSERT_EQ(c->ToolPosition(), fpTop);
    EXPECT_EQ(Info.FloatingX, 300);
    EXPECT_EQ(Info.FloatingY, 200);

    c->mnuFloating->trigger();
    QApplication::processEvents();
    ASSERT_EQ(c->ToolPosition(), fpFloating);
    EXPECT_TRUE(frmFloatMain->isVisible());
    EXPECT_EQ(frmFloatMain->pos(), QPoint(300, 200));
    EXPECT_FALSE(c->pnlTopBottom->isVisible());
    EXPECT_FALSE(frmFloatMain->mnuFloating->isEnabled());
    EXPECT_TRUE(frmFloatMain->mnuLeft->isEnabled());
}

// A stored place past the right or bottom edge is pulled back until the ring just fits, so 5000
// becomes 1280 less the ring's width; a negative one such as -50 is used as it stands.
TEST_F(ToolBarLayout, TheFloatingRingIsKeptOnTheScreenOnlyAtTheRightAndBottom)
{
    // clang-format off
    const struct { int X, Y; QPoint Want; } cases[] = {
        {5000, 5000, QPoint(1280 - frmFloatMain->width(), 800 - frmFloatMain->height())},
        {-50, -40, QPoint(-50, -40)},
    };
    // clang-format on
    for (const auto &k : cases) {
        // Docking comes first, because leaving the ring writes its current place into the two
        // fields and would overwrite the values set here.
        c->mnuLeftClick();
        Info.FloatingX = k.X;
        Info.FloatingY = k.Y;
        c->mnuFloatingClick();
        QApplication::processEvents();
        EXPECT_EQ(frmFloatMain->pos(), k.Want) << k.X;
    }
}

TEST_F(ToolBarLayout, ADockedBarClosesTheOpenStrip)
{
    c->mnuBottomClick();
    // The strip is opened while the bottom bar is docked, so the move to the left is what has to
    // close it.
    frmMenu->SetMenuKind(mkColor);
    frmMenu->show();
    c->mnuLeftClick();
    EXPECT_FALSE(frmMenu->isVisible());
}

TEST_F(ToolBarLayout, TheFloatingRingGoesBelowADialogWhileItIsOpen)
{
    ASSERT_TRUE(IsTopmost(frmFloatMain));
    bool belowWhileOpen = false;
    // LoadImage does not return until its dialog closes, so the check is queued beforehand and
    // runs inside the dialog's event loop. The flag starts false, so the test passes only if the
    // timer really ran.
    QTimer::singleShot(300, [&] {
        belowWhileOpen = !IsTopmost(frmFloatMain);
        if (QWidget *dlg = QApplication::activeModalWidget())
            dlg->close();
    });
    c->LoadImage();  // the picture dialog, cancelled
    EXPECT_TRUE(belowWhileOpen);
    EXPECT_TRUE(IsTopmost(frmFloatMain));

    // A zoomed board's navigator comes up with the ring.
    c->SetZoom(5);
    ASSERT_NE(c->BGScale(), 1.0f);
    ASSERT_NE(frmNavi, nullptr);
    // The navigator is lowered by hand, so that finding it topmost afterwards can only come from
    // the SetFormFloat and UnSetFormFloat pair.
    SetTopmost(frmNavi, false);
    c->SetFormFloat();
    c->UnSetFormFloat();
    EXPECT_TRUE(IsTopmost(frmNavi));
}

}  // namespace
