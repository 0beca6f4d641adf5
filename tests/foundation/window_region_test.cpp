// Window outlines from pictures: exactly the pixels unlike the top-left one,
// in every pixel depth, and the visibly covered pixels of an ink layer.
#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/window_region.h"

namespace {

// Rows of a picture: '.' is the top-left (key) colour, letters other colours.
using Rows = std::vector<std::string>;

// All rows must be as long as the first, which sets the width. Letters run from 'a', (0, 10, 200),
// in steps of 40 red, so 'g' is the last that fits a byte. The colours are far enough apart to
// stay distinct in 16 bits.
QImage Paint(const Rows &rows, QImage::Format format)
{
    QImage img(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            img.setPixel(x, y, c == '.' ? qRgb(0, 255, 0) : qRgb(40 * (c - 'a'), 10, 200));
        }
    return img.convertToFormat(format);
}

// '#' where the region holds the pixel.
Rows Covered(const QRegion &r, QSize size)
{
    Rows out;
    for (int y = 0; y < size.height(); ++y) {
        std::string row;
        for (int x = 0; x < size.width(); ++x)
            row += r.contains(QPoint(x, y)) ? '#' : '.';
        out.push_back(row);
    }
    return out;
}

TEST(BitmapToRegion, CoversEveryPixelUnlikeTheTopLeftOneInEachDepth)
{
    // The key colour is also left out where it lies between other colours, as in the last row.
    const Rows picture = {"..ab.", "a....", "aaaaa", "aaaaa", "..b.b"};
    const Rows expected = {"..##.", "#....", "#####", "#####", "..#.#"};
    for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888,
                             QImage::Format_RGB16, QImage::Format_Indexed8}) {
        SCOPED_TRACE(int(f));
        const QImage img = Paint(picture, f);
        EXPECT_EQ(Covered(BitmapToRegion(img), img.size()), expected);
    }
}

TEST(BitmapToRegion, UniqueTopLeftColourLeavesOutThatPixelOnly)
{
    const Rows picture = {".aaa", "aaaa", "aaaa"};
    const QRegion r = BitmapToRegion(Paint(picture, QImage::Format_RGB32));
    EXPECT_EQ(Covered(r, {4, 3}), (Rows{".###", "####", "####"}));
    // Equal rows below each other become one band.
    EXPECT_EQ(r.rectCount(), 2);
}

TEST(BitmapToRegion, OtherDepthsGiveTheWholePictureAndNullGivesNothing)
{
    // One-bit pictures are not compared pixel by pixel: the single differing pixel at (2, 1) does
    // not shrink the result.
    QImage mono(7, 3, QImage::Format_Mono);
    mono.fill(0);
    mono.setPixel(2, 1, 1);
    EXPECT_EQ(BitmapToRegion(mono), QRegion(0, 0, 7, 3));
    EXPECT_TRUE(BitmapToRegion(QImage()).isEmpty());
    // Every pixel equals the key colour, so nothing remains.
    QImage uniform(5, 5, QImage::Format_RGB32);
    uniform.fill(Qt::red);
    EXPECT_TRUE(BitmapToRegion(uniform).isEmpty());
}

TEST(OpaqueRegion, TakesPixelsOfEnoughAlphaInsideTheRectangleOnly)
{
    QImage ink(10, 4, QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    for (int x = 0; x < 10; ++x)
        ink.setPixel(x, 1, qRgba(200, 0, 0, 255));
    // setPixel stores the value as given, so it must already be premultiplied for this format.
    // Alpha 100 is below the limit of 128 and stays out; exactly 128 is in.
    ink.setPixel(4, 2, qPremultiply(qRgba(200, 0, 0, 100)));  // faint edge
    ink.setPixel(5, 2, qPremultiply(qRgba(200, 0, 0, 128)));
    // The rectangle spans x from 2 to 7, which cuts the ten opaque pixels of row 1 down to six.
    const QRegion r = OpaqueRegion(ink, QRect(2, 0, 6, 4), 128);
    EXPECT_EQ(Covered(r, ink.size()), (Rows{"..........", "..######..", ".....#....", ".........."}));
    // A rectangle wholly outside the picture gives an empty region.
    EXPECT_TRUE(OpaqueRegion(ink, QRect(20, 20, 5, 5), 128).isEmpty());
}

}  // namespace
