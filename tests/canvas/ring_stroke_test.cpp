// From a fresh start with the floating ring: a colour picked on the colour
// ring colours the next mouse stroke on the board; picked while a stroke is
// being drawn, it leaves that stroke as it began and colours the next one.
#include <QMouseEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "tests/canvas/canvas_fixture.h"

namespace {

class RingStroke : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvastest::PrepareHome({});
        c = canvastest::StartBoard();
    }
    void TearDown() override { canvastest::DestroyForms(); }

    void Mouse(QEvent::Type type, QPoint p)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, c->pb->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(c->pb, &e);
    }
    void MoveAlong(int y, int fromX, int toX)
    {
        for (int x = fromX; x <= toX; x += 10)
            Mouse(QEvent::MouseMove, {x, y});
    }
    // Whether the board bitmap holds this colour around (x, y).
    bool InkAt(int x, int y, QColor colour) const
    {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (QColor(c->MemBMP.pixel(x + dx, y + dy)).rgb() == colour.rgb())
                    return true;
        return false;
    }
    static void PickColour(TPngImageButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(13, 13)); }

    TfrmCanvas *c = nullptr;
};

TEST_F(RingStroke, ColourFromTheRingColoursTheNextStroke)
{
    ASSERT_EQ(c->ToolPosition(), fpFloating);
    ASSERT_TRUE(frmFloatMain->isVisible());
    QTest::mouseClick(frmFloatMain->btnColor, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(frmFloatColor->isVisible());
    PickColour(frmFloatColor->btnRed);
    EXPECT_TRUE(frmFloatColor->btnRed->Down());

    Mouse(QEvent::MouseButtonPress, {100, 200});
    MoveAlong(200, 110, 300);
    Mouse(QEvent::MouseButtonRelease, {300, 200});
    EXPECT_TRUE(InkAt(200, 200, Qt::red));
}

TEST_F(RingStroke, AColourPickedDuringAStrokeColoursOnlyTheNextOne)
{
    QTest::mouseClick(frmFloatMain->btnColor, Qt::LeftButton, {}, QPoint(10, 10));
    PickColour(frmFloatColor->btnBlue);
    Mouse(QEvent::MouseButtonPress, {100, 300});
    MoveAlong(300, 110, 200);
    PickColour(frmFloatColor->btnRed);  // the ring takes choices while the board draws
    EXPECT_EQ(c->PenColor(), PenColorTable[9]);
    MoveAlong(300, 210, 300);
    Mouse(QEvent::MouseButtonRelease, {300, 300});
    // Depends on the board keeping a stroke's colour from its pen-down.
    EXPECT_TRUE(InkAt(150, 300, Qt::blue));
    EXPECT_TRUE(InkAt(250, 300, Qt::blue));
    EXPECT_FALSE(InkAt(250, 300, Qt::red));

    Mouse(QEvent::MouseButtonPress, {100, 400});
    MoveAlong(400, 110, 300);
    Mouse(QEvent::MouseButtonRelease, {300, 400});
    EXPECT_TRUE(InkAt(200, 400, Qt::red));
}

}  // namespace
