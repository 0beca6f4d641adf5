// The seek and volume slider as a user sees it: presses and drags on the
// track, values a program sets, and the pixels of the played part and of the
// repeat range.
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cmath>

#include "player/shell/vostrel_tracker.h"

namespace {

using TRectI = TVostrelTracker::TRectI;

void Mouse(TVostrelTracker &w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// The slider of the worked example: 150 x 24, thumb 10 x 16, track 6 high.
struct Slider {
    TVostrelTracker w;
    QList<double> changes;
    int downs = 0, ups = 0;
    Slider()
    {
        w.SetTumbWidth(10);
        w.SetTumbHeight(16);
        w.SetTrackHeight(6);
        w.OnChangedValue = [this](TVostrelTracker *, double v) { changes << v; };
        w.OnMouseDown = [this](QMouseEvent *) { ++downs; };
        w.OnMouseUp = [this](QMouseEvent *) { ++ups; };
    }
    void Click(QPoint at)
    {
        Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    QColor Pixel(int x, int y) { return w.grab().toImage().pixelColor(x, y); }
};

TEST(VostrelTracker, NewSliderAndTheWorkedExample)
{
    Slider s;
    EXPECT_EQ(s.w.size(), QSize(150, 24));
    EXPECT_EQ(s.w.Value(), 0.0);
    EXPECT_EQ(s.w.Maximum(), 100.0);
    EXPECT_EQ(s.w.HitRect(), (TRectI{5, 4, 145, 20}));
    EXPECT_EQ(s.w.TrackRect(), (TRectI{5, 9, 145, 15}));
    s.Click({75, 12});
    EXPECT_EQ(s.w.TumbPosition(), 75);
    EXPECT_EQ(s.w.Value(), 50.0);
    EXPECT_EQ(s.changes, QList<double>({50.0}));
    EXPECT_EQ(s.w.TumbRect(), (TRectI{70, 0, 80, 24}));
    // Hit area: left and top inclusive, right and bottom exclusive.
    s.Click({5, 4});
    EXPECT_EQ(s.w.Value(), 0.0);
    for (QPoint outside : {QPoint(4, 12), QPoint(145, 12), QPoint(75, 3), QPoint(75, 20)})
        s.Click(outside);
    EXPECT_EQ(s.changes, QList<double>({50.0, 0.0}));
    EXPECT_EQ(s.downs, 6);
    EXPECT_EQ(s.ups, 6);
}

TEST(VostrelTracker, DragMovesOnlyWithinTheTrackAndGivesWholeValues)
{
    Slider s;
    s.w.SetMaximum(3.5);  // a media length
    Mouse(s.w, QEvent::MouseButtonPress, {5, 12}, Qt::LeftButton);
    Mouse(s.w, QEvent::MouseMove, {110, 12}, Qt::LeftButton);
    EXPECT_EQ(s.w.Value(), 3.0);                               // N(105 / 140 x 3.5) = N(2.625)
    Mouse(s.w, QEvent::MouseMove, {200, 12}, Qt::LeftButton);  // beyond the track: no clamping to the end
    Mouse(s.w, QEvent::MouseMove, {145, 12}, Qt::LeftButton);
    EXPECT_EQ(s.w.TumbPosition(), 110);
    Mouse(s.w, QEvent::MouseMove, {20, 12}, Qt::NoButton);  // button no longer held
    Mouse(s.w, QEvent::MouseButtonRelease, {20, 12}, Qt::NoButton);
    Mouse(s.w, QEvent::MouseMove, {20, 12}, Qt::LeftButton);  // after the release
    EXPECT_EQ(s.changes, QList<double>({0.0, 3.0}));
    s.w.UpdatePositionOwner(Qt::LeftButton, 40, 0);  // forwarded by an owner: only while pressed
    EXPECT_EQ(s.changes.size(), 2);
}

TEST(VostrelTracker, ProgramSetValuesAndRanges)
{
    Slider s;
    s.w.SetValue(40);
    EXPECT_EQ(s.w.TumbPosition(), 61);  // 5 + N(0.4 x 140)
    for (double bad : {100.5, -1.0, std::nan("")})
        s.w.SetValue(bad);
    EXPECT_EQ(s.w.Value(), 40.0);
    EXPECT_EQ(s.w.TumbPosition(), 61);
    s.w.SetMaximum(30);  // below the value: the value follows
    EXPECT_EQ(s.w.Value(), 30.0);
    EXPECT_EQ(s.w.TumbPosition(), 145);
    s.w.SetMaximum(0);  // not above the minimum: ignored
    EXPECT_EQ(s.w.Maximum(), 30.0);
    s.w.SetMinimum(30);
    EXPECT_EQ(s.w.Minimum(), 0);
    s.w.SetMinimum(10);
    s.w.SetValue(12.5);
    s.w.SetMinimum(20);  // above the value: the value follows
    EXPECT_EQ(s.w.Value(), 20.0);
    EXPECT_EQ(s.w.TumbPosition(), 5);
    s.w.SetTumbHeight(24);  // not below the height: ignored
    s.w.SetTrackHeight(30);
    EXPECT_EQ(s.w.TumbHeight(), 16);
    EXPECT_EQ(s.w.TrackHeight(), 6);
    EXPECT_TRUE(s.changes.isEmpty());  // only the mouse fires the event
}

TEST(VostrelTracker, PlayedPartIsFilledUpToTheValue)
{
    Slider s;
    s.w.SetTumbWidth(2);  // thumb range 1..149, track right 149
    s.w.ShowCaption = false;
    s.w.SetValue(50);
    const QColor purple(216, 0, 255), grey(128, 128, 128), silver(192, 192, 192);
    EXPECT_EQ(s.Pixel(40, 12), grey);  // not drawn unless asked
    s.w.DrawStream = true;
    EXPECT_EQ(s.Pixel(0, 12), purple);   // from the left edge, not the track's
    EXPECT_EQ(s.Pixel(73, 12), purple);  // to N(0.5 x 149) = 74, exclusive
    EXPECT_EQ(s.Pixel(73, 9), purple);
    EXPECT_EQ(s.Pixel(73, 8), silver);  // only the track's height
    EXPECT_EQ(s.Pixel(100, 12), grey);
}

TEST(VostrelTracker, RepeatRangeIsDrawnOnlyWhenEnabled)
{
    Slider s;
    s.w.ShowCaption = false;
    s.w.SetValue(100);  // thumb out of the way, at the right end
    const QColor aqua(0, 255, 255), grey(128, 128, 128), silver(192, 192, 192);
    s.w.SetSelStart(20);
    s.w.SetSelEnd(60);
    EXPECT_EQ(s.w.SelStart(), -1.0);  // ignored while off
    s.w.SetSelEnable(true);
    s.w.SetSelStart(20);
    EXPECT_EQ(s.Pixel(28, 12), grey);  // start only: from N(0.2 x 145) = 29 to the track's end
    EXPECT_EQ(s.Pixel(29, 12), aqua);
    EXPECT_EQ(s.Pixel(130, 12), aqua);
    s.w.SetSelEnd(60);  // both: within the track, 5 + N(1.4 x 20) = 33 to 5 + N(1.4 x 60) = 89
    EXPECT_EQ(s.Pixel(32, 12), grey);
    EXPECT_EQ(s.Pixel(33, 12), aqua);
    EXPECT_EQ(s.Pixel(88, 12), aqua);
    EXPECT_EQ(s.Pixel(89, 12), grey);
    EXPECT_EQ(s.Pixel(50, 7), aqua);  // from y 7, above the track
    EXPECT_EQ(s.Pixel(50, 6), silver);
    s.w.SetSelStart(-1);  // end only: from the left edge
    EXPECT_EQ(s.Pixel(1, 12), aqua);
    s.w.SetSelStart(-5);  // any other pair draws nothing
    EXPECT_EQ(s.Pixel(33, 12), grey);
    s.w.SetSelStart(20);
    s.w.SetSelEnable(false);  // clears the range
    EXPECT_EQ(s.w.SelStart(), -1.0);
    EXPECT_EQ(s.w.SelEnd(), -1.0);
    EXPECT_EQ(s.Pixel(50, 12), grey);
}

TEST(VostrelTracker, EmptyRangesNeitherDivideByZeroNorMove)
{
    Slider s;
    s.w.DrawStream = true;
    s.w.SetSelEnable(true);
    s.w.SetSelStart(0);
    s.w.SetSelEnd(0);
    s.w.SetMinimum(-10);
    s.w.SetMaximum(0);  // a maximum of 0: nothing to fill, no selection width
    s.w.SetValue(0);
    EXPECT_EQ(s.w.Value(), 0.0);
    EXPECT_FALSE(s.w.grab().isNull());
    s.w.show();          // resizes reach a shown slider at once
    s.w.resize(10, 24);  // no room for the thumb to travel
    s.w.SetValue(-5);
    s.Click({5, 12});
    EXPECT_EQ(s.w.Value(), -5.0);
    s.w.resize(4, 24);  // less than the thumb
    s.Click({1, 12});
    s.w.resize(0, 0);
    s.w.grab();
    EXPECT_EQ(s.w.Value(), -5.0);
    EXPECT_TRUE(s.changes.isEmpty());
}

TEST(VostrelTracker, VerticalSliderUsesTheOtherAxis)
{
    Slider s;
    s.w.SetOrientation(skbVertical);
    s.w.resize(24, 150);
    s.w.SetTumbWidth(16);
    s.w.SetTumbHeight(10);
    EXPECT_EQ(s.w.TrackRect(), (TRectI{9, 5, 15, 145}));
    EXPECT_EQ(s.w.HitRect(), (TRectI{4, 5, 20, 145}));
    s.Click({12, 75});
    EXPECT_EQ(s.w.Value(), 50.0);
    EXPECT_EQ(s.w.TumbRect(), (TRectI{4, 70, 20, 80}));
}

}  // namespace
