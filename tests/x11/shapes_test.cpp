#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "tests/x11/hook_fixture.h"

using xdevices::TTestMaster;
using xdevices::TXEvent;
using xdevices::TXWindowLog;

namespace {

// A solid top-level window that counts the presses it gets.
class TPressCounter : public QWidget {
public:
    int Presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++Presses; }
};

QColor ScreenPixel(QPoint p)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, p.x(), p.y(), 1, 1).toImage().pixelColor(0, 0);
}

}  // namespace

class WindowShapes : public HookFixture {
protected:
    void SetUp() override
    {
        HookFixture::SetUp();
        if (IsSkipped())
            return;
        top.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
        top.setAutoFillBackground(true);
        top.setPalette(QPalette(Qt::red));
        top.setGeometry(100, 100, 400, 300);
        top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    }

    TXWindowLog beneath{QRect(100, 100, 400, 300), QColor(Qt::blue)};
    TPressCounter top;
};

// Clicks outside the input shape reach the window beneath; inside it, the
// shaped window.
TEST_F(WindowShapes, InputShapeDecidesWhoGetsTheClick)
{
    scrivo::x11::SetWindowShapes(top.winId(), QRegion(0, 0, 400, 300), QRegion(0, 0, 200, 300));
    TTestMaster mouse(QStringLiteral("scrivo-test-mouse"));
    mouse.Click(QPoint(450, 200));  // right half: no input there
    ASSERT_TRUE(testenv::WaitFor([&] { return beneath.Count(TXEvent::Release) == 1; }, 10000));
    EXPECT_EQ(top.Presses, 0);
    mouse.Click(QPoint(150, 200));
    ASSERT_TRUE(testenv::WaitFor([&] { return top.Presses == 1; }, 10000));
    EXPECT_EQ(beneath.Count(TXEvent::Press), 1);

    // An empty input region lets every click through.
    scrivo::x11::SetWindowShapes(top.winId(), QRegion(0, 0, 400, 300), QRegion());
    mouse.Click(QPoint(150, 200));
    ASSERT_TRUE(testenv::WaitFor([&] { return beneath.Count(TXEvent::Release) == 2; }, 10000));
    EXPECT_EQ(top.Presses, 1);
}

// Without a compositor the bounding shape is what shows: the window beneath
// shows through where the shape was taken away, and again not where it was added.
TEST_F(WindowShapes, BoundingShapeIsWhatShows)
{
    EXPECT_FALSE(scrivo::x11::CompositorRunning());
    const WId id = top.winId();
    scrivo::x11::SetWindowShapes(id, QRegion(0, 0, 200, 300), QRegion(0, 0, 200, 300));
    ASSERT_TRUE(testenv::WaitFor([] { return ScreenPixel(QPoint(450, 200)) == QColor(Qt::blue); }, 5000));
    EXPECT_EQ(ScreenPixel(QPoint(150, 200)), QColor(Qt::red));

    scrivo::x11::CombineBoundingShape(id, QRegion(300, 0, 100, 300), true);
    scrivo::x11::CombineBoundingShape(id, QRegion(0, 0, 100, 300), false);
    top.update();
    ASSERT_TRUE(testenv::WaitFor([] { return ScreenPixel(QPoint(450, 200)) == QColor(Qt::red); }, 5000));
    EXPECT_EQ(ScreenPixel(QPoint(150, 200)), QColor(Qt::blue));
    EXPECT_EQ(ScreenPixel(QPoint(250, 200)), QColor(Qt::red));
    EXPECT_EQ(ScreenPixel(QPoint(350, 200)), QColor(Qt::blue));
}
