// The stroke renderer on a small board bitmap: where its ink lies, in which
// colour and width, how translucent strokes look, the walk's numbers, and where
// the board's and the player's renderers differ.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/smooth_pen.h"
#include "foundation/types.h"  // RGBColor

namespace {

QImage Board(int w = 64, int h = 64)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

int Alpha(const QImage &img, int x, int y) { return qAlpha(img.pixel(x, y)); }

// Coverage of column x in pixels: the sum of its alpha over 255.
double InkAcrossColumn(const QImage &img, int x)
{
    double n = 0;
    for (int y = 0; y < img.height(); ++y)
        n += Alpha(img, x, y) / 255.0;
    return n;
}

int InkPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += Alpha(img, x, y) > 0;
    return n;
}

struct StrokeStyle {
    uint32_t color = RGBColor(0, 0, 0);
    int width = 3;
    TPenKind kind = pkNormalPen;
    bool live = true;
    bool tablet = false;
    bool light = false;
};

// Draws a stroke through points: the first is the down point, the last the up point.
void Draw(TSmoothPen &pen, QImage &img, const std::vector<TPoint> &pts, const StrokeStyle &s = {})
{
    pen.PenColor = s.color;
    pen.PenWidth = s.width;
    pen.PenKind = s.kind;
    pen.fLive = s.live;
    pen.isTablet = s.tablet;
    pen.fLight = s.light;
    pen.Down_Pen(&img, pts.front().X, pts.front().Y);
    for (size_t i = 1; i + 1 < pts.size(); ++i)
        pen.Move_Pen(pts[i].X, pts[i].Y);
    pen.Up_Pen(pts.back().X, pts.back().Y);
}

// A horizontal stroke at y from x0 to x1, one point per pixel.
std::vector<TPoint> Row(int y, int x0, int x1)
{
    std::vector<TPoint> pts;
    for (int x = x0; x <= x1; ++x)
        pts.push_back({x, y});
    return pts;
}

TEST(SmoothPenTest, InkLiesAlongThePathInThePenColour)
{
    struct Case {
        const char *what;
        uint32_t color;
        QRgb expected;
    };
    const std::vector<Case> cases = {
        {"red", RGBColor(255, 0, 0), qRgb(255, 0, 0)},
        {"green", RGBColor(0, 255, 0), qRgb(0, 255, 0)},
        {"blue", RGBColor(0, 0, 255), qRgb(0, 0, 255)},
        {"orange", RGBColor(255, 128, 0), qRgb(255, 128, 0)},
    };
    for (const Case &c : cases) {
        for (bool live : {true, false}) {
            QImage img = Board();
            TSmoothPen pen;
            std::vector<TPoint> diag;
            for (int i = 8; i <= 56; i += 2)
                diag.push_back({i, i});
            Draw(pen, img, diag, {.color = c.color, .width = 5, .live = live});
            for (int i = 10; i <= 56; i += 6)
                EXPECT_EQ(img.pixel(i, i), c.expected) << c.what << " live " << live << " at " << i;
            EXPECT_EQ(Alpha(img, 56, 8), 0) << c.what;  // far off the line
            EXPECT_EQ(Alpha(img, 8, 56), 0) << c.what;
        }
    }
}

TEST(SmoothPenTest, LineIsAsThickAsThePenWidth)
{
    struct Case {
        int width;
        double minInk, maxInk;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {0, 0.5, 1.5},         // thinnest line the painter draws
        {-5, 0.5, 1.5},        // a negative width is taken as 0
        {1, 0.8, 1.2}, {3, 2.8, 3.2}, {4, 3.8, 4.2}, {10, 9.8, 10.2},
        {INT_MAX, 64, 64},     // clamped, covers the whole bitmap, no endless stamping
    };
    // clang-format on
    for (const Case &c : cases) {
        for (bool live : {false, true}) {
            QImage img = Board();
            TSmoothPen pen;
            Draw(pen, img, Row(32, 4, 60), {.width = c.width, .live = live});
            const double ink = InkAcrossColumn(img, 30);
            // Live segments overlap, so their antialiased edges add up a little.
            const double slack = live ? 0.6 : 0;
            EXPECT_GE(ink, c.minInk) << "width " << c.width << " live " << live;
            EXPECT_LE(ink, c.maxInk + slack) << "width " << c.width << " live " << live;
        }
    }
}

TEST(SmoothPenTest, CollectedStrokeAppearsOnlyAtUpUnlessScreenOnly)
{
    QImage img = Board();
    TSmoothPen pen;
    pen.PenWidth = 3;
    pen.PenKind = pkNormalPen;
    pen.fLive = false;
    pen.Down_Pen(&img, 4, 32);
    for (int x = 6; x <= 60; x += 2)
        pen.Move_Pen(x, 32);
    EXPECT_EQ(InkPixels(img), 0);
    EXPECT_FALSE(pen.GDIPath().isEmpty());
    {
        QPainter other(&img);  // the renderer holds no painter between calls
        EXPECT_TRUE(other.isActive());
    }
    pen.Up_Pen(60, 32, /*IsScreen=*/true);
    EXPECT_EQ(InkPixels(img), 0);

    pen.fLive = false;
    pen.Down_Pen(&img, 4, 32);
    for (int x = 6; x <= 60; x += 2)
        pen.Move_Pen(x, 32);
    pen.Up_Pen(60, 32);
    EXPECT_EQ(Alpha(img, 30, 32), 255);
    EXPECT_EQ(Alpha(img, 60, 32), 255);  // finished at the exact last point
}

TEST(SmoothPenTest, WalkStepsOnePixelAndMayEndPastTheSmoothedPoint)
{
    QImage img = Board(32, 32);
    TSmoothPen pen;
    pen.PenWidth = 1;
    pen.PenKind = pkNormalPen;
    pen.Down_Pen(&img, 0, 0);
    pen.Move_Pen(0, 0);  // n = 0.000001: one stamp at the down point, ends at S
    EXPECT_TRUE(pen.GDIPath().isEmpty());
    EXPECT_FLOAT_EQ(pen.Oldnx, 0);

    pen.Down_Pen(&img, 0, 0);
    EXPECT_TRUE(pen.StartPen);
    pen.Move_Pen(100, 0);  // S.x = 13.42: stamps at x = 0 .. 13, walk ends at 14
    EXPECT_FALSE(pen.StartPen);
    EXPECT_NEAR(pen.GDIPath().currentPosition().x(), 13.0, 1e-3);
    EXPECT_NEAR(pen.Oldnx, 14.0f, 1e-3);
    EXPECT_EQ(pen.ptMPoint[8], (TPoint{100, 0}));
    EXPECT_EQ(pen.ptMPoint[7], (TPoint{0, 0}));
}

TEST(SmoothPenTest, ClickAddsOnlyZeroLengthSegments)
{
    for (bool player : {false, true}) {
        QImage img = Board();
        TSmoothPen pen(player ? PlayerPenPolicy : BoardPenPolicy);
        Draw(pen, img, {{20, 20}, {20, 20}}, {.width = 8, .live = false});
        EXPECT_EQ(InkPixels(img), 0) << "player " << player;
        Draw(pen, img, {{20, 20}, {20, 20}}, {.width = 8, .live = true});
        EXPECT_EQ(InkPixels(img), 0) << "player " << player;
    }
}

// A transparent stroke over a white board: about half the pen colour, and the
// same where the stroke crosses itself as elsewhere.
TEST(SmoothPenTest, TranslucentStrokeIsNotDarkerWhereItCrossesItself)
{
    const std::vector<TPoint> cross = {{10, 10}, {50, 50}, {50, 10}, {10, 50}};
    QImage img = Board();
    img.fill(Qt::white);
    DrawStrokePath(img, cross, RGBColor(0, 0, 255), 6, 127);
    const QRgb along = img.pixel(20, 20);
    EXPECT_NEAR(qRed(along), 128, 3);
    EXPECT_EQ(qBlue(along), 255);
    EXPECT_EQ(img.pixel(30, 30), along);  // the crossing

    // The player's light pen collects the stroke and draws it once at Up_Pen.
    QImage played = Board();
    TSmoothPen pen(PlayerPenPolicy);
    std::vector<TPoint> pts;
    for (int i = 4; i <= 60; ++i)
        pts.push_back({i, i});  // down the diagonal,
    for (int y = 59; y >= 4; --y)
        pts.push_back({60, y});  // up the right side,
    for (int i = 59; i >= 4; --i)
        pts.push_back({i, 64 - i});  // and back across the diagonal
    Draw(pen, played, pts, {.color = RGBColor(255, 0, 0), .width = 6, .live = false, .light = true});
    EXPECT_EQ(Alpha(played, 20, 20), kLightUpAlpha);
    EXPECT_EQ(Alpha(played, 32, 32), kLightUpAlpha);
    EXPECT_EQ(Alpha(played, 44, 20), kLightUpAlpha);
}

TEST(SmoothPenTest, ReplacedTargetEndsTheStroke)
{
    QImage first = Board();
    QImage second = Board();
    TSmoothPen pen;
    pen.SetCanvas(&first);
    pen.PenWidth = 3;
    pen.PenKind = pkNormalPen;
    pen.fLive = true;
    pen.Down_Pen(pen.Canvas(), 4, 32);
    for (int x = 6; x <= 30; x += 2)
        pen.Move_Pen(x, 32);
    const QImage before = first.copy();
    ASSERT_GT(InkPixels(before), 0);

    pen.SetCanvas(&second);  // the board bitmap was made again
    for (int x = 32; x <= 60; x += 2)
        pen.Move_Pen(x, 32);
    pen.Up_Pen(60, 32);
    EXPECT_EQ(first, before);
    EXPECT_EQ(InkPixels(second), 0);

    // The next stroke draws on the new bitmap.
    pen.fLive = true;
    pen.Down_Pen(pen.Canvas(), 4, 10);
    for (int x = 6; x <= 60; x += 2)
        pen.Move_Pen(x, 10);
    pen.Up_Pen(60, 10);
    EXPECT_EQ(Alpha(second, 30, 10), 255);
    EXPECT_EQ(first, before);
}

TEST(SmoothPenTest, StrokeIsDrawnThroughTheGivenTransform)
{
    for (bool live : {true, false}) {
        // Points left of the bitmap, moved onto it: not culled as off-bitmap.
        QImage img = Board();
        TSmoothPen pen(PlayerPenPolicy);
        pen.PenWidth = 3;
        pen.PenKind = pkNormalPen;
        pen.fLive = live;
        const std::vector<TPoint> pts = Row(32, -90, -40);
        pen.Down_Pen(&img, pts.front().X, pts.front().Y, QTransform::fromTranslate(100, 0));
        for (size_t i = 1; i < pts.size(); ++i)
            pen.Move_Pen(pts[i].X, pts[i].Y);
        pen.Up_Pen(pts.back().X, pts.back().Y);
        EXPECT_EQ(Alpha(img, 30, 32), 255) << "live " << live;
        EXPECT_EQ(Alpha(img, 30, 20), 0) << "live " << live;

        // A quarter turn about the centre makes a row a column.
        QImage turned = Board();
        QTransform quarter;
        quarter.translate(32, 32).rotate(90).translate(-32, -32);
        pen.Down_Pen(&turned, 4, 32, quarter);
        for (int x = 5; x <= 60; ++x)
            pen.Move_Pen(x, 32);
        pen.Up_Pen(60, 32);
        EXPECT_EQ(Alpha(turned, 31, 30), 255) << "live " << live;
        EXPECT_EQ(Alpha(turned, 20, 32), 0) << "live " << live;
    }
}

TEST(SmoothPenTest, HostileNumbersStayInRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *what;
        TPoint down, move;
        double pressure;
    };
    const std::vector<Case> cases = {
        {"NaN pressure", {10, 10}, {50, 50}, nan},
        {"huge pressure", {10, 10}, {50, 50}, 1e300},
        {"negative pressure", {10, 10}, {50, 50}, -40},
        {"huge coordinates", {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, 8},
    };
    for (const Case &c : cases) {
        for (bool player : {false, true}) {
            QImage img = Board();
            TSmoothPen pen(player ? PlayerPenPolicy : BoardPenPolicy);
            pen.PenWidth = 4;
            pen.PenKind = pkBrushPen;
            pen.isTablet = true;
            pen.fLive = true;
            pen.Down_Pen(&img, c.down.X, c.down.Y);
            for (int i = 0; i < 12; ++i) {
                pen.NewPressLineSize = c.pressure;
                pen.Move_Pen(c.move.X, c.move.Y);
                pen.OldPressLineSize = pen.NewPressLineSize;
            }
            pen.Up_Pen(c.move.X, c.move.Y);
            EXPECT_TRUE(std::isfinite(pen.Oldnx) && std::isfinite(pen.Oldny)) << c.what;
            EXPECT_LE(std::fabs(pen.Oldnx), 32768.0f) << c.what;
        }
    }
}

// ---- where the board's and the player's renderers differ -------------------

TEST(SmoothPenPolicyTest, RepeatedPointIsIgnoredOnlyByThePlayer)
{
    QImage img = Board();
    for (bool player : {false, true}) {
        TSmoothPen pen(player ? PlayerPenPolicy : BoardPenPolicy);
        pen.PenKind = pkNormalPen;
        pen.Down_Pen(&img, 10, 10);
        pen.Move_Pen(10, 10);
        EXPECT_EQ(pen.StartPen, player) << "player " << player;
        pen.Move_Pen(40, 10);
        pen.Move_Pen(40, 10);
        EXPECT_EQ(pen.ptMPoint[7], player ? (TPoint{10, 10}) : (TPoint{40, 10})) << "player " << player;
    }
}

TEST(SmoothPenPolicyTest, OnlyTheBoardClosesTheLineAtTheLastPoint)
{
    for (bool player : {false, true}) {
        QImage img = Board();
        TSmoothPen pen(player ? PlayerPenPolicy : BoardPenPolicy);
        Draw(pen, img, {{10, 30}, {50, 30}, {50, 30}}, {.width = 3, .live = true});
        EXPECT_EQ(Alpha(img, 12, 30), 255) << "player " << player;
        // The player's last walk stops at the trailing smoothed point (x ~ 27).
        EXPECT_EQ(Alpha(img, 40, 30), player ? 0 : 255) << "player " << player;
        EXPECT_EQ(Alpha(img, 50, 30), player ? 0 : 255) << "player " << player;
    }
}

TEST(SmoothPenPolicyTest, ZeroPressureBrushTakesHalfThePenWidthOnlyInThePlayer)
{
    for (bool player : {false, true}) {
        QImage img = Board();
        TSmoothPen pen(player ? PlayerPenPolicy : BoardPenPolicy);
        std::vector<TPoint> pts = Row(20, 4, 50);
        for (int i = 0; i < 10; ++i)
            pts.push_back({50, 20});
        Draw(pen, img, pts, {.color = RGBColor(0, 128, 0), .width = 10, .kind = pkBrushPen, .tablet = true});
        // Stamps are drawn from their top-left corner, so the ink lies below the path.
        int rows = 0;
        for (int y = 0; y < img.height(); ++y)
            rows += Alpha(img, 30, y) > 0;
        if (player) {
            // Largest stamp: w = 5 * (2.4 - 5 / 25) + 1 = 12.
            EXPECT_GE(rows, 12);
            EXPECT_LE(rows, 14);
        } else {
            EXPECT_LE(rows, 3);  // radius 0: stamps of one pixel
        }
        int darkest = 0;
        for (int y = 0; y < img.height(); ++y)
            darkest = Alpha(img, 30, y) > Alpha(img, 30, darkest) ? y : darkest;
        ASSERT_GT(Alpha(img, 30, darkest), 40) << "player " << player;
        EXPECT_NEAR(img.pixelColor(30, darkest).green(), 128, 4) << "player " << player;
        EXPECT_EQ(img.pixelColor(30, darkest).red(), 0) << "player " << player;
    }
}

TEST(SmoothPenPolicyTest, OnlyTheBoardClearsPressureAndLiveFlagAtUp)
{
    QImage img = Board();
    for (bool player : {false, true}) {
        TSmoothPen pen(player ? PlayerPenPolicy : BoardPenPolicy);
        pen.PenKind = pkBrushPen;
        pen.isTablet = true;
        pen.fLive = true;
        pen.Down_Pen(&img, 10, 10);
        pen.NewPressLineSize = 8;
        pen.Move_Pen(20, 10);
        // The board halves the first pressure; the player's caller keeps Old itself.
        EXPECT_EQ(pen.OldPressLineSize, player ? 0 : 4) << "player " << player;
        pen.OldPressLineSize = 8;
        pen.Up_Pen(20, 10);
        EXPECT_EQ(pen.fLive, player) << "player " << player;
        EXPECT_EQ(pen.NewPressLineSize, player ? 8 : 0) << "player " << player;
        EXPECT_EQ(pen.OldPressLineSize, player ? 8 : 0) << "player " << player;
    }
}

}  // namespace
