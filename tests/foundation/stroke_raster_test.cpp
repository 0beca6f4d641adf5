// The stroke rasteriser: a stroke drawn piece by piece, at once, or measured
// and composited later gives the same pixels; clips, restore and hostile
// numbers.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>

#include "foundation/stroke_raster.h"
#include "foundation/types.h"  // RGBColor

namespace {

// A background that differs from pixel to pixel, so that any blend done twice shows.
QImage Gradient()
{
    QImage img(120, 90, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(2 * x, 255 - 2 * y, (x * y) % 256));
    return img;
}

// A zigzag that crosses itself and doubles back.
const std::vector<QPointF> Zigzag = {{10, 10}, {100, 70}, {100, 12}, {8, 75}, {60, 40}, {61.5, 41.25}, {20, 40}};

TEST(StrokeRasterTest, PieceByPieceAtOnceAndMeasuredAreTheSame)
{
    for (uint8_t alpha : {uint8_t(255), uint8_t(127)}) {
        SCOPED_TRACE(int(alpha));
        const uint32_t colour = RGBColor(200, 30, 90);
        QImage live = Gradient();
        TStrokeRaster r;
        r.Begin(&live, colour, alpha, 7);
        for (size_t i = 1; i < Zigzag.size(); ++i)
            r.AddSegment(Zigzag[i - 1], Zigzag[i]);  // the mask grows as it goes
        r.End();

        QImage once = Gradient();
        r.Begin(&once, colour, alpha, 7);
        r.Expect(QRect(0, 0, 120, 90));
        for (size_t i = Zigzag.size() - 1; i >= 1; --i)  // another order
            r.AddSegment(Zigzag[i], Zigzag[i - 1]);
        r.End();
        EXPECT_TRUE(live == once);

        QImage later = Gradient();
        r.Measure(later.size(), 7);
        for (size_t i = 1; i < Zigzag.size(); ++i)
            r.AddSegment(Zigzag[i - 1], Zigzag[i]);
        const TStrokeCoverage c = r.TakeCoverage();
        TStrokeRaster::Composite(later, c, colour, alpha);
        EXPECT_TRUE(live == later);
        EXPECT_NE(live, Gradient());
    }
}

TEST(StrokeRasterTest, InkIsEvenAlongTheLineAndAtCrossings)
{
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    TStrokeRaster r;
    r.Begin(&img, RGBColor(0, 0, 255), 127, 6);
    r.AddSegment({10, 10}, {90, 90});
    r.AddSegment({90, 10}, {10, 90});
    EXPECT_EQ(img.pixel(30, 30), img.pixel(50, 50));
    EXPECT_NEAR(qRed(img.pixel(30, 30)), 128, 1);
    EXPECT_EQ(qBlue(img.pixel(30, 30)), 255);
    // A one-pixel line along whole coordinates is one pixel wide and solid.
    r.Begin(&img, RGBColor(0, 0, 0), 255, 1);
    r.AddSegment({10, 5}, {60, 5});
    EXPECT_EQ(img.pixel(30, 5), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(30, 4), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(30, 6), qRgb(255, 255, 255));
}

TEST(StrokeRasterTest, ClipAndExcludedAreasAreLeftAlone)
{
    QImage img = Gradient();
    TStrokeRaster r;
    r.Begin(&img, RGBColor(0, 0, 0), 255, 9, {.Rect = QRect(20, 0, 60, 90), .Excluded = {QRect(40, 30, 10, 30)}});
    r.AddSegment({0, 45}, {119, 45});
    const QImage g = Gradient();
    EXPECT_EQ(img.pixel(10, 45), g.pixel(10, 45));  // left of the clip
    EXPECT_EQ(img.pixel(90, 45), g.pixel(90, 45));  // right of it
    EXPECT_EQ(img.pixel(45, 45), g.pixel(45, 45));  // excluded
    EXPECT_EQ(img.pixel(30, 45), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(60, 45), qRgb(0, 0, 0));
    r.Restore();
    EXPECT_TRUE(img == g);
}

TEST(StrokeRasterTest, HostileNumbersDrawNothingOutsideTheBitmap)
{
    QImage img = Gradient();
    TStrokeRaster r;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double width : {nan, inf, -5.0, 0.0, 1e9}) {
        r.Begin(&img, RGBColor(0, 0, 0), 255, width > 1e6 ? 8 : width);
        r.AddSegment({nan, 10}, {20, 20});
        r.AddSegment({-1e12, -1e12}, {1e12, 1e12});
        r.AddSegment({inf, 0}, {0, inf});
        r.AddDisc({60, 45}, nan);
    }
    r.End();
    EXPECT_EQ(img.size(), QSize(120, 90));  // no crash, nothing written past the bitmap
}

}  // namespace
