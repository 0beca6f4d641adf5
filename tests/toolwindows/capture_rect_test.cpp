// The region capture window over a known picture on the screen: what a drag
// captures, the marching ants on the frozen picture and the hint.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include "tests/common/test_env.h"
#include "toolwindows/capture_rect.h"

namespace {

QRect ScreenRect() { return QGuiApplication::primaryScreen()->geometry(); }

// Every pixel a colour of its own (within 4096 x 4096).
QImage Pattern(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, ((x >> 8) << 4) | (y >> 8));
    }
    return img;
}

// A window over the whole screen that shows the pattern.
class TPatternWindow : public QWidget {
public:
    explicit TPatternWindow(QImage img) : QWidget(nullptr, Qt::FramelessWindowHint), img_(std::move(img))
    {
        setGeometry(ScreenRect());
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, img_); }

private:
    QImage img_;
};

class CaptureRect : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        pattern_ = Pattern(ScreenRect().size());
        window_ = std::make_unique<TPatternWindow>(pattern_);
        window_->show();
        ASSERT_TRUE(PatternShown());
    }

    // The desktop grab must find the pattern on the screen, without an
    // earlier form, its ants or its hint.
    bool PatternShown() const
    {
        return testenv::WaitFor([&] {
            return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32)
                == pattern_;
        });
    }
    void TearDown() override { window_.reset(); }

    static void Send(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    // Runs the form modally while the steps are sent to it; the result.
    static int RunModal(TCaptureRectForm &f, std::function<void()> steps)
    {
        QTimer::singleShot(0, &f, std::move(steps));
        QTimer::singleShot(20000, &f, [&f] { f.EndModal(-1); });  // a hung test ends
        return f.ShowModal();
    }

    QImage pattern_;
    std::unique_ptr<TPatternWindow> window_;
};

TEST_F(CaptureRect, FreezesTheDesktopAndCoversIt)
{
    TCaptureRectForm f;
    EXPECT_EQ(f.fBmp.size(), ScreenRect().size());
    EXPECT_EQ(f.fBmp.copy(0, 0, 400, 300), pattern_.copy(0, 0, 400, 300));
    EXPECT_EQ(f.geometry(), ScreenRect());
}

TEST_F(CaptureRect, DragsCaptureThePictureUnderTheRectangleWhicheverWayTheyGo)
{
    const QRect want(100, 50, 200, 150);
    const struct {
        QPoint From, To;
    } drags[] = {{{100, 50}, {300, 200}}, {{300, 200}, {100, 50}}, {{300, 50}, {100, 200}}, {{100, 200}, {300, 50}}};
    for (const auto &d : drags) {
        ASSERT_TRUE(PatternShown());
        TCaptureRectForm f;
        const int rc = RunModal(f, [&] {
            Send(&f, QEvent::MouseButtonPress, d.From);
            Send(&f, QEvent::MouseMove, (d.From + d.To) / 2);
            Send(&f, QEvent::MouseMove, d.To);
            // The ants are on the screen, on the rectangle's top row.
            EXPECT_TRUE(testenv::WaitFor([&] {
                const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, want.top(), -1, 1).toImage();
                for (int x = want.left(); x <= want.right(); ++x)
                    if (shot.pixel(x, 0) == qRgb(255, 0, 0))
                        return true;
                return false;
            }));
            Send(&f, QEvent::MouseButtonRelease, d.To);
        });
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(f.fRect, want);
        // The frozen picture, without the hint or the ants drawn over it.
        EXPECT_EQ(f.RectBitmap, pattern_.copy(want)) << d.From.x() << "," << d.From.y();
        EXPECT_EQ(f.ScreenToBitmapX(150), 50);
        EXPECT_EQ(f.ScreenToBitmapY(60), 10);
    }
}

TEST_F(CaptureRect, AClickOrTheRightButtonCapturesNothing)
{
    {
        TCaptureRectForm f;
        const int rc = RunModal(f, [&] {
            Send(&f, QEvent::MouseButtonPress, {40, 40});
            Send(&f, QEvent::MouseButtonRelease, {40, 40});
        });
        EXPECT_EQ(rc, 1);
        EXPECT_TRUE(f.RectBitmap.isNull());
    }
    {
        ASSERT_TRUE(PatternShown());
        TCaptureRectForm f;
        const int rc = RunModal(f, [&] {
            Send(&f, QEvent::MouseButtonPress, {40, 40});
            Send(&f, QEvent::MouseMove, {140, 90});
            Send(&f, QEvent::MouseButtonPress, {140, 90}, Qt::RightButton);
        });
        EXPECT_EQ(rc, 2);
        EXPECT_TRUE(f.RectBitmap.isNull());
    }
}

// The top side of the frame from x = 10: five white and three red pixels per
// eight, shifted by two pixels per timer tick.
TEST_F(CaptureRect, AntsMarchTwoPixelsPerTick)
{
    TCaptureRectForm f;
    f.Timer1->stop();
    f.show();
    Send(&f, QEvent::MouseButtonPress, {10, 10});
    Send(&f, QEvent::MouseMove, {60, 40});
    const auto topSide = [&f] {
        const QImage img = f.grab().toImage();
        QString s;
        for (int x = 10; x < 34; ++x)
            s += img.pixel(x, 10) == qRgb(255, 0, 0) ? 'R' : img.pixel(x, 10) == qRgb(255, 255, 255) ? 'W' : '?';
        return s;
    };
    EXPECT_EQ(topSide(), "WWWWWRRRWWWWWRRRWWWWWRRR");
    const QImage inside = f.grab().toImage();
    EXPECT_EQ(inside.pixel(30, 25), pattern_.pixel(30, 25));  // the picture inside the frame
    f.Timer1->start();
    ASSERT_TRUE(testenv::WaitFor([&f] { return f.AntsPhase() == 32; }, 5000, 5));
    f.Timer1->stop();
    EXPECT_EQ(topSide(), "RRWWWWWRRRWWWWWRRRWWWWWR");
}

TEST_F(CaptureRect, HintShowsTheSizeAndHidesNearTheEdges)
{
    TCaptureRectForm f;
    f.show();
    const QFontMetrics fm(f.font());
    Send(&f, QEvent::MouseButtonPress, {300, 200});
    EXPECT_EQ(f.HintText, "300 x 200 pixels");
    EXPECT_TRUE(f.HintShown);

    Send(&f, QEvent::MouseMove, {500, 260});   // right and down: under the cursor
    EXPECT_EQ(f.HintText, "60 x 200 pixels");  // height first
    EXPECT_TRUE(f.HintShown);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(f.HintAt, QPoint(500, 260 + fm.height() + 2));

    Send(&f, QEvent::MouseMove, {100, 120});  // up and left: at the larger corner
    EXPECT_EQ(f.HintText, "80 x 200 pixels");
    EXPECT_EQ(f.HintAt, QPoint(300, 200 + fm.height() + 2));

    const QRect s = ScreenRect();
    Send(&f, QEvent::MouseMove, {s.width() - 1, 120});
    EXPECT_FALSE(f.HintShown);
    EXPECT_TRUE(testenv::WaitFor([] { return !QToolTip::isVisible(); }, 5000));
    Send(&f, QEvent::MouseMove, {400, s.height() - fm.height()});
    EXPECT_FALSE(f.HintShown);
    Send(&f, QEvent::MouseMove, {400, 300});
    EXPECT_TRUE(f.HintShown);
    QToolTip::hideText();
}

}  // namespace
