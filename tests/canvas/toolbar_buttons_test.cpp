// The buttons of the docked bars pressed for real: short and long presses of
// the grouped buttons, the drop arrows and the strips they open, the drawing
// guard, and a tool chosen while a stroke is under way.
#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <gtest/gtest.h>

#include "foundation/colors.h"
#include "tests/canvas/canvas_fixture.h"
#include "toolwindows/menu.h"

namespace {

using namespace canvastest;

const uint32_t Black = RGBColor(0, 0, 0);
const uint32_t Red = RGBColor(255, 0, 0);
const uint32_t Blue = RGBColor(0, 0, 255);
constexpr QPoint Inside(5, 5);  // within every bar button, arrows included

class ToolBarButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareHome({});
        c = StartBoard();
        CreateForm(frmMenu);
        c->mnuBottomClick();
        QApplication::processEvents();
        ASSERT_EQ(c->EventKind(), ekFree);
        ASSERT_FALSE(frmMenu->isVisible());
    }
    void TearDown() override { DestroyForms(); }

    static void Click(QWidget *b) { QTest::mouseClick(b, Qt::LeftButton, {}, Inside); }
    // A press held past the 300 ms of the timer, then let go.
    static void Hold(QWidget *b)
    {
        QTest::mousePress(b, Qt::LeftButton, {}, Inside);
        QTest::qWait(450);
        QTest::mouseRelease(b, Qt::LeftButton, {}, Inside);
    }
    // The left mouse button on the board (paint-box pixels).
    void Board(QEvent::Type type, QPoint p)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, c->pb->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(c->pb, &e);
    }
    void Stroke(QPoint from, QPoint to)
    {
        Board(QEvent::MouseButtonPress, from);
        Board(QEvent::MouseMove, (from + to) / 2);
        Board(QEvent::MouseButtonRelease, to);
    }
    // The strip's button that runs its command with Tag t.
    static TPngImageButton *StripButton(int t)
    {
        for (TPngImageButton *b : frmMenu->Btns)
            if (b && b->Tag == t)
                return b;
        return nullptr;
    }
    // Some pixel of the column x near y has the pen colour.
    bool InkNear(int x, int y, uint32_t colour) const
    {
        const QColor want = PenColorToQColor(colour, 255);
        for (int dy = -3; dy <= 3; ++dy) {
            const QRgb q = c->MemBMP.pixel(x, y + dy);
            if (std::abs(qRed(q) - want.red()) < 40 && std::abs(qGreen(q) - want.green()) < 40 &&
                std::abs(qBlue(q) - want.blue()) < 40)
                return true;
        }
        return false;
    }
    static const TEventDetail *LastDetail() { return EDList[0].Last(); }

    TfrmCanvas *c = nullptr;
};

TEST_F(ToolBarButtons, HoldingTheFigureButtonOpensItsStripAgainstTheBarAndTheArrowAtItsOwnLeft)
{
    // clang-format off
    const struct { TToolPosition Pos; } cases[] = {{fpBottom}, {fpTop}};
    // clang-format on
    for (const auto &k : cases) {
        SCOPED_TRACE(int(k.Pos));
        c->SetToolPosition(k.Pos);
        QApplication::processEvents();
        const QRect bar = c->pnlTopBottom->geometry();
        const auto touchesBar = [&] {
            const QRect strip = frmMenu->geometry();
            return k.Pos == fpBottom ? strip.bottom() + 1 == bar.top() : strip.top() == bar.bottom() + 1;
        };
        c->btnFigure->Tag = 3;
        c->SetEventKind(ekFree);

        Hold(c->btnFigure);
        ASSERT_TRUE(frmMenu->isVisible());
        EXPECT_EQ(frmMenu->MenuKind(), mkFigure);
        EXPECT_EQ(frmMenu->geometry().left(), 368);
        EXPECT_EQ(frmMenu->height(), 9 * 36 + 8);
        EXPECT_TRUE(touchesBar());
        frmMenu->close();

        Click(c->btnFigureUp);
        ASSERT_TRUE(frmMenu->isVisible());
        EXPECT_EQ(frmMenu->MenuKind(), mkFigure);
        EXPECT_EQ(frmMenu->geometry().left(), 408);
        EXPECT_TRUE(touchesBar());
        frmMenu->close();

        // Tag 24 strip from the width button itself, at the width button.
        Click(c->btnWidth);
        ASSERT_TRUE(frmMenu->isVisible());
        EXPECT_EQ(frmMenu->MenuKind(), mkPenWidth);
        EXPECT_EQ(frmMenu->geometry().left(), 267);
        EXPECT_TRUE(touchesBar());
        frmMenu->close();
    }
}

TEST_F(ToolBarButtons, AShortPressRunsTheGroupCommandAndNeverOpensTheStrip)
{
    c->btnEraser->Tag = 2;  // the object eraser is the member shown
    Click(c->btnEraser);
    EXPECT_EQ(c->EventKind(), ekSelEraser);
    QTest::qWait(450);
    EXPECT_FALSE(frmMenu->isVisible());

    // The figure button re-selects its member; the colour button does nothing.
    c->btnFigure->Tag = 6;
    Click(c->btnFigure);
    EXPECT_EQ(c->EventKind(), ekEllipse);
    const uint32_t colour = c->PenColor();
    Click(c->btnColor);
    EXPECT_EQ(c->PenColor(), colour);
    EXPECT_EQ(c->EventKind(), ekEllipse);

    // The zoom button's rectangle member.
    c->btnZoom->Tag = 3;
    Click(c->btnZoom);
    EXPECT_EQ(c->EventKind(), ekZoomRect);
    QTest::qWait(450);
    EXPECT_FALSE(frmMenu->isVisible());

    // A long press only opens the strip: the tool stays.
    c->btnEraser->Tag = 3;
    Hold(c->btnEraser);
    EXPECT_TRUE(frmMenu->isVisible());
    EXPECT_EQ(frmMenu->MenuKind(), mkEraser);
    EXPECT_EQ(c->EventKind(), ekZoomRect);
    frmMenu->close();

    // The paper button adds one plain page on a short press, none on a long one.
    const int pages = int(NoteList.size());
    Click(c->btnPaper);
    EXPECT_EQ(int(NoteList.size()), pages + 1);
    EXPECT_EQ(c->CurrNote(), pages + 1);
    Hold(c->btnPaper);
    EXPECT_EQ(int(NoteList.size()), pages + 1);
    EXPECT_TRUE(frmMenu->isVisible());
    EXPECT_EQ(frmMenu->MenuKind(), mkPaper);
}

TEST_F(ToolBarButtons, TheRightButtonNeitherStartsTheTimerNorRunsACommand)
{
    c->btnEraser->Tag = 2;
    QTest::mousePress(c->btnEraser, Qt::RightButton, {}, Inside);
    EXPECT_FALSE(c->tmrBtn->isActive());
    QTest::qWait(450);
    QTest::mouseRelease(c->btnEraser, Qt::RightButton, {}, Inside);
    EXPECT_FALSE(frmMenu->isVisible());
    EXPECT_EQ(c->EventKind(), ekFree);
    EXPECT_EQ(c->ClickedBtn, nullptr);
}

TEST_F(ToolBarButtons, WhileAStrokeIsDrawnArrowsWidthTransparencyAndMenuPicturesDoNothing)
{
    const TPenTransparency trans = c->PenTrans();
    Board(QEvent::MouseButtonPress, {300, 300});
    ASSERT_TRUE(IsAnyTouchDrawing());
    for (QWidget *b : std::initializer_list<QWidget *>{c->btnColorUp, c->btnFigureUp, c->btnNoteUp, c->btnSelUp,
                                                      c->btnWidth, c->btnPenWidthUp, c->btnPenTrans, c->img1}) {
        SCOPED_TRACE(b->objectName().toStdString());
        Click(b);
        EXPECT_FALSE(frmMenu->isVisible());
        EXPECT_FALSE(c->pm1->isVisible());
        EXPECT_EQ(c->PenTrans(), trans);
    }
    // Nor does a press of a grouped button start the long press.
    QTest::mousePress(c->btnColor, Qt::LeftButton, {}, Inside);
    EXPECT_FALSE(c->tmrBtn->isActive());
    QTest::mouseRelease(c->btnColor, Qt::LeftButton, {}, Inside);
    Board(QEvent::MouseButtonRelease, {320, 300});
    ASSERT_FALSE(IsAnyTouchDrawing());

    // Once the stroke has ended they act again.
    Click(c->btnPenTrans);
    EXPECT_NE(c->PenTrans(), trans);
    Click(c->img1);
    EXPECT_TRUE(c->pm1->isVisible());
    c->pm1->hide();
}

TEST_F(ToolBarButtons, TheVerticalBarsOpenEachStripBesideTheBarAtItsOwnHeight)
{
    using C = TfrmCanvas;
    // clang-format off
    const struct { TPngImageButton *C::*Arrow; int Kind; int Top; } cases[] = {
        {&C::btnNoteUpLR, mkPaper, 0},
        {&C::btnColorUpLR, mkColor, 0},
        {&C::btnFigureUpLR, mkFigure, 180},
        {&C::btnEraserUpLR, mkEraser, 376 - 40},
        {&C::btnZoomUpLR, mkZoom, 579 - 110},
        {&C::btnSelUpLR, mkSelect, 496 - 40},
        {&C::btnSwapModeUpLR, mkWinMode, 116},
        {&C::btnPenWidthUpLR, mkPenWidth, 246 - 40},
        {&C::btnWidthLR, mkPenWidth, 246 - 40},
    };
    // clang-format on
    for (TToolPosition pos : {fpLeft, fpRight}) {
        c->SetToolPosition(pos);
        QApplication::processEvents();
        for (const auto &k : cases) {
            TPngImageButton *arrow = c->*k.Arrow;
            SCOPED_TRACE(arrow->objectName().toStdString() + (pos == fpLeft ? " left" : " right"));
            Click(arrow);
            ASSERT_TRUE(frmMenu->isVisible());
            EXPECT_EQ(frmMenu->MenuKind(), k.Kind);
            const int left = pos == fpLeft ? 49 : 1280 - 49 - frmMenu->width();
            EXPECT_EQ(frmMenu->geometry().topLeft(), QPoint(left, k.Top));
            frmMenu->close();
        }
    }
    // A long press on the vertical bar opens its group's strip the same way.
    Hold(c->btnFigureLR);
    ASSERT_TRUE(frmMenu->isVisible());
    EXPECT_EQ(frmMenu->MenuKind(), mkFigure);
    EXPECT_EQ(frmMenu->geometry().topLeft(), QPoint(1280 - 49 - 40, 180));
}

TEST_F(ToolBarButtons, ABlueChosenFromTheColourStripDrawsTheNextStrokeBlue)
{
    Click(c->btnColorUp);
    ASSERT_TRUE(frmMenu->isVisible());
    ASSERT_EQ(frmMenu->MenuKind(), mkColor);
    TPngImageButton *blue = StripButton(13);  // PenColorTable entry 12
    ASSERT_NE(blue, nullptr);
    Click(blue);
    EXPECT_FALSE(frmMenu->isVisible());
    ASSERT_EQ(c->PenColor(), Blue);

    Stroke({200, 300}, {500, 300});
    EXPECT_TRUE(InkNear(350, 300, Blue));
    EXPECT_FALSE(InkNear(350, 300, Black));
}

TEST_F(ToolBarButtons, AChoiceMadeDuringAFreePenStrokeAppliesFromTheNextStroke)
{
    CurrentPenWidth = 4;
    c->SetPenColor(Black);
    Click(c->btnColorUp);  // the strip stays open while a finger draws
    ASSERT_TRUE(frmMenu->isVisible());

    Board(QEvent::MouseButtonPress, {200, 300});
    Board(QEvent::MouseMove, {300, 300});
    Click(StripButton(13));  // blue
    CurrentPenWidth = 9;     // as the width strip sets it
    c->ChangePenWidthRes();
    ASSERT_EQ(c->PenColor(), Blue);
    Board(QEvent::MouseMove, {400, 300});
    Board(QEvent::MouseButtonRelease, {500, 300});
    const TEventDetail *first = LastDetail();
    EXPECT_EQ(first->PenColor, Black);
    EXPECT_EQ(first->PenWidth, 4);
    EXPECT_TRUE(InkNear(450, 300, Black));

    Stroke({200, 500}, {500, 500});
    EXPECT_EQ(LastDetail()->PenColor, Blue);
    EXPECT_EQ(LastDetail()->PenWidth, 9);
    EXPECT_TRUE(InkNear(350, 500, Blue));
}

TEST_F(ToolBarButtons, AFigureKeepsTheToolColourAndTransparencyItBeganWith)
{
    CurrentPenWidth = 4;
    c->SetPenColor(Red);
    c->ChangePenKind(3);  // line
    c->SetPenTrans(ptNormal);
    Click(c->btnFigureUp);
    ASSERT_TRUE(frmMenu->isVisible());

    Board(QEvent::MouseButtonPress, {200, 300});
    Board(QEvent::MouseMove, {300, 340});
    Click(StripButton(4));  // rectangle
    ASSERT_EQ(c->EventKind(), ekRect);
    c->SetPenColor(Blue);
    c->SetPenTrans(ptLight);
    Board(QEvent::MouseMove, {400, 380});
    Board(QEvent::MouseButtonRelease, {500, 400});
    ASSERT_EQ(EMList[0].Last()->Kind, ekLine);
    EXPECT_EQ(LastDetail()->PenColor, Red);
    EXPECT_EQ(LastDetail()->Transparent, 255);
    EXPECT_EQ(LastDetail()->PenWidth, 4);

    Stroke({200, 500}, {500, 600});
    ASSERT_EQ(EMList[0].Last()->Kind, ekRect);
    EXPECT_EQ(LastDetail()->PenColor, Blue);
    EXPECT_EQ(LastDetail()->Transparent, 127);
}

TEST_F(ToolBarButtons, ATouchStrokeEndsAsItBeganWhenTheToolChangesUnderIt)
{
    Info.MultiInputMode = true;
    static QPointingDevice *touch = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    CurrentPenWidth = 4;
    c->SetPenColor(Black);
    const int masters = EMList[0].Count();
    QTest::touchEvent(c->pb, touch).press(0, {200, 300});
    QTest::touchEvent(c->pb, touch).move(0, {300, 300});
    c->SetEventKind(ekSelect);  // as the pen ring chooses it, asking nothing
    c->SetPenColor(Blue);
    QTest::touchEvent(c->pb, touch).move(0, {400, 300});
    QTest::touchEvent(c->pb, touch).release(0, {500, 300});
    EXPECT_FALSE(IsAnyTouchDrawing());
    ASSERT_EQ(EMList[0].Count(), masters + 1);
    EXPECT_EQ(EMList[0].Last()->Kind, ekFree);
    EXPECT_EQ(LastDetail()->PenColor, Black);
    EXPECT_TRUE(InkNear(450, 300, Black));
}

}  // namespace
