/*
 * Checks size fitting, angles, 32-bit colours, the image encoder lookup and the automatic pen
 * colour, mostly through tables of inputs and expected results. The loops mainly use EXPECT and
 * print the failing row, so one bad row does not hide the others. For the pen colour, small
 * helpers paint pictures whose sampled points fall into known colour classes, and
 * DetectAutoPenColor must answer with the pen that contrasts with the leading class. Those
 * pictures depend on the sample grid of 50 by 50 points, 20 pixels apart across and 15 down, so a
 * change to the grid means recalculating them.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPen>
#include <climits>
#include <vector>

#include "foundation/colors.h"
#include "foundation/geometry.h"
#include "foundation/types.h"

namespace {

// ---- fitting -------------------------------------------------------------

struct FitCase {
    // W and H are the picture, MW and MH the box it must fit, outW and outH the expected result.
    int W, H, MW, MH, outW, outH;
};

TEST(GeometryTest, FitSizeKeepAspect)
{
    // Pictures are only shrunk, never enlarged, and one factor serves both sides: 1000x200 needs
    // 0.8 to fit the width, giving 800x160, while 600x1200 needs 0.5 to fit the height, giving
    // 300x600.
    const std::vector<FitCase> cases = {
        {400, 300, 800, 600, 400, 300},    // fits: unchanged
        {800, 600, 800, 600, 800, 600},    // exactly the box
        {1600, 1200, 800, 600, 800, 600},  // same aspect, twice as large
        {1000, 200, 800, 600, 800, 160},   // too wide
        {500, 900, 800, 1000, 500, 900},   // fits in a tall box
        {600, 1200, 800, 600, 300, 600},   // too tall
        {4, 1, 2, 10, 2, 0},               // height 0.5 rounds to even (0)
        {4, 3, 2, 10, 2, 2},               // height 1.5 rounds to even (2)
        {0, 900, 800, 600, 0, 600},        // empty width: no division by zero
        {1000, 0, 800, 600, 800, 0},       // empty height
        {0, 0, 800, 600, 0, 0},
        {INT_MAX, 1, 800, 600, 800, 0},  // huge input stays defined
        {1, INT_MAX, 800, 600, 0, 600},
    };
    for (const FitCase &c : cases) {
        // No row expects -1, so an output the function fails to set shows up as a mismatch.
        int w = -1, h = -1;
        FitSizeKeepAspect(c.W, c.H, c.MW, c.MH, w, h);
        EXPECT_EQ(w, c.outW) << c.W << "x" << c.H << " into " << c.MW << "x" << c.MH;
        EXPECT_EQ(h, c.outH) << c.W << "x" << c.H << " into " << c.MW << "x" << c.MH;
    }
}

TEST(GeometryTest, PointAndRectBuilders)
{
    // These fractions are exact in binary floating point, so plain equality works without a
    // tolerance.
    EXPECT_EQ(MakeGPPoint(-3, 7), (TPoint{-3, 7}));
    EXPECT_EQ(MakeGPPointF(1.5f, -2.25f), (TPointF{1.5f, -2.25f}));
    EXPECT_EQ(MakeGPRectF(1, 2, 30.5f, 40), (TRectF{1, 2, 30.5f, 40}));
}

// ---- angles --------------------------------------------------------------

struct AngleCase {
    TPoint P1, P2;
    int angle;
};

TEST(GeometryTest, VectorAngle)
{
    // Angles are whole degrees from 0 to 359, growing clockwise because y points down. For (10,
    // -1) the raw angle -5.7 rounds to -6, and adding 360 gives 354. The INT_MIN to INT_MAX rows
    // have a difference that does not fit an int, so the subtraction must be done in a wider type.
    const std::vector<AngleCase> cases = {
        {{0, 0}, {10, 0}, 0},
        {{0, 0}, {0, 10}, 90},  // down on the screen
        {{0, 0}, {-10, 0}, 180},
        {{0, 0}, {0, -10}, 270},
        {{0, 0}, {10, -1}, 354},  // -5.7 degrees wraps around
        {{0, 0}, {10, 10}, 45},
        {{0, 0}, {-10, -10}, 225},
        {{0, 0}, {-1000, -1}, 180},  // -179.94 rounds to -180, then wraps
        {{5, 5}, {5, -5}, 270},
        {{3, 4}, {3, 4}, 0},              // no movement
        {{INT_MIN, 0}, {INT_MAX, 0}, 0},  // far-apart points do not overflow
        {{0, INT_MAX}, {0, INT_MIN}, 270},
    };
    for (const AngleCase &c : cases) {
        EXPECT_EQ(VectorAngle(c.P1, c.P2), c.angle)
            << "(" << c.P1.X << "," << c.P1.Y << ") -> (" << c.P2.X << "," << c.P2.Y << ")";
    }
}

// One bit per direction, so a single number shows a gap as 0 and an overlap as two bits set.
constexpr unsigned R = 1, DR = 2, D = 4, DL = 8, L = 16, UL = 32, U = 64, UR = 128;

unsigned Sectors(int a)
{
    return (IsAngleRight(a) ? R : 0) | (IsAngleDownRight(a) ? DR : 0) | (IsAngleDown(a) ? D : 0)
        | (IsAngleDownLeft(a) ? DL : 0) | (IsAngleLeft(a) ? L : 0) | (IsAngleUpLeft(a) ? UL : 0)
        | (IsAngleUp(a) ? U : 0) | (IsAngleUpRight(a) ? UR : 0);
}

TEST(GeometryTest, DirectionSectorsAndGaps)
{
    // Straight directions accept 15 degrees to either side, and the gaps next to them belong to no
    // direction. Up-right begins at 280 while up lasts until 285, so both hold from 280 to 285;
    // callers testing several directions depend on their order there. The rows -5 and 375 show
    // that right also accepts angles just outside one full turn.
    const std::vector<std::pair<int, unsigned>> cases = {
        {-5, R},   {0, R},   {15, R},  {16, 0},  {19, 0},  {20, DR},      {70, DR},      {71, 0},
        {74, 0},   {75, D},  {90, D},  {105, D}, {106, 0}, {109, 0},      {110, DL},     {160, DL},
        {161, 0},  {164, 0}, {165, L}, {180, L}, {195, L}, {196, 0},      {199, 0},      {200, UL},
        {250, UL}, {251, 0}, {254, 0}, {255, U}, {279, U}, {280, U | UR}, {285, U | UR}, {286, UR},
        {340, UR}, {341, 0}, {344, 0}, {345, R}, {359, R}, {375, R},      {376, 0},
    };
    for (const auto &[angle, expected] : cases)
        EXPECT_EQ(Sectors(angle), expected) << "angle " << angle;
}

// ---- colours -------------------------------------------------------------

struct Color32Case {
    uint8_t a, r, g, b;
    uint32_t value;
};

TEST(ColorTest, Color32BuildAndSplit)
{
    // The first row has four different bytes, so swapped channels cannot cancel out.
    const std::vector<Color32Case> cases = {
        {0x12, 0x34, 0x56, 0x78, 0x12345678u}, {0, 0, 0, 0, 0u},
        {255, 255, 255, 255, 0xFFFFFFFFu},     {0, 10, 20, 30, 0x000A141Eu},
        {128, 0, 0, 255, 0x800000FFu},
    };
    for (const Color32Case &c : cases) {
        const uint32_t v = ARGBToColor32(c.a, c.r, c.g, c.b);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(Color32Red(v), c.r);
        EXPECT_EQ(Color32Green(v), c.g);
        EXPECT_EQ(Color32Blue(v), c.b);
        // The three-channel builder always sets full alpha: the first row gives 0xFF345678, not
        // 0x12345678.
        EXPECT_EQ(RGBToColor32(c.r, c.g, c.b), (c.value & 0x00FFFFFFu) | 0xFF000000u);
    }
    EXPECT_EQ(Color32Red(RGBToColor32(10, 20, 30)), 10);
}

TEST(ColorTest, FindImageEncoder)
{
    const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
    // MIME type asked for, and the format a reader finds in what the encoder wrote.
    const std::vector<std::pair<QString, QByteArray>> found = {
        {"image/png", "png"}, {"IMAGE/JPEG", "jpeg"}, {"Image/Bmp", "bmp"}};
    for (const auto &[mime, written] : found) {
        QByteArray format;
        const int i = FindImageEncoder(mime, format);
        // ASSERT stops here because a negative index would be used on the type list below.
        ASSERT_GE(i, 0) << mime.toStdString();
        ASSERT_LT(i, types.size());
        EXPECT_EQ(QString::fromLatin1(types[i]).compare(mime, Qt::CaseInsensitive), 0);

        QImage img(3, 2, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(10, 200, 30));
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.save(&buf, format.constData())) << format.constData();
        buf.close();
        // The buffer was open for writing only; reopening it allows reading and puts the position
        // back at the start.
        buf.open(QIODevice::ReadOnly);
        // No format is passed, so the reader has to recognise it from the bytes themselves.
        QImageReader reader(&buf);
        EXPECT_EQ(reader.format(), written) << mime.toStdString();
        EXPECT_EQ(reader.read().size(), img.size());
    }
    // The whole MIME type must match apart from case: a bare format name or a trailing space finds
    // nothing.
    for (const QString mime : {"image/x-no-such", "", "png", "image/png "}) {
        QByteArray format;
        EXPECT_EQ(FindImageEncoder(mime, format), -1) << mime.toStdString();
    }
}

// ---- automatic pen colour ------------------------------------------------

constexpr uint32_t kBlack = RGBColor(0, 0, 0);
constexpr uint32_t kWhite = RGBColor(255, 255, 255);
// With red in the lowest byte, kRed is 0x0000FF and kBlue is 0xFF0000.
constexpr uint32_t kRed = RGBColor(255, 0, 0);
constexpr uint32_t kBlue = RGBColor(0, 0, 255);

QImage Board(const QColor &page, int w = 1280, int h = 800)
{
    // The default size holds the whole sample grid, whose last point is (1000, 750).
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(page);
    return img;
}

// Left part (sample columns 1..25) in one colour, the rest in another.
QImage Halves(const QColor &left, const QColor &right)
{
    QImage img = Board(right);
    QPainter p(&img);
    // The edge at 510 lies between sample columns 25 (x = 500) and 26 (x = 520), so each colour
    // gets exactly 25 x 50 = 1250 points and the counts tie.
    p.fillRect(0, 0, 510, img.height(), left);
    return img;
}

// A page with lines of writing across it.
QImage WrittenBoard(const QColor &page, const QColor &ink)
{
    QImage img = Board(page);
    QPainter p(&img);
    // Smoothed edges add blends of ink and page, so some samples may match neither colour exactly;
    // the page must still win.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 3));
    for (int y = 40; y < 760; y += 45)
        for (int x = 30; x < 1200; x += 60)
            p.drawLine(x, y, x + 40, y + 20);
    return img;
}

struct PenCase {
    const char *name;
    QImage screen;
    uint32_t pen;
};

TEST(AutoPenColorTest, ContrastsWithTheScreen)
{
    const QColor blackboard(30, 91, 73);  // NoteColorTable[16]
    const std::vector<PenCase> cases = {
        {"white page", Board(Qt::white), kBlack},
        {"written white page", WrittenBoard(Qt::white, Qt::black), kBlack},
        {"blackboard green", Board(blackboard), kWhite},
        {"written blackboard", WrittenBoard(blackboard, Qt::white), kWhite},
        {"black page", Board(Qt::black), kWhite},
        {"red page", Board(QColor(200, 10, 10)), kBlue},
        {"blue page", Board(QColor(0, 0, 128)), kRed},
        {"grey page: nothing counted", Board(QColor(128, 128, 128)), kBlack},
        {"empty picture: nothing counted", QImage(), kBlack},
        {"tie white/red: white first", Halves(Qt::white, Qt::red), kBlack},
        {"tie red/blue: red first", Halves(Qt::blue, Qt::red), kBlue},
        {"tie blue/green: blue first", Halves(Qt::green, Qt::blue), kRed},
        {"tie black/blue: blue first", Halves(Qt::black, Qt::blue), kRed},
        // Equal largest components are in no class, so the few red points decide.
        {"olive page, red band", Halves(QColor(200, 0, 0), QColor(200, 200, 0)), kBlue},
        // Only 9 x 13 points lie inside; the others must not count as white.
        {"small blue picture", Board(Qt::blue, 200, 200), kRed},
    };
    for (const PenCase &c : cases)
        EXPECT_EQ(DetectAutoPenColor(c.screen), c.pen) << c.name;
}

TEST(AutoPenColorTest, ReadsTheBoardsPremultipliedPixelsExactly)
{
    // A page one step off white is red-dominant, not white.
    EXPECT_EQ(DetectAutoPenColor(Board(QColor(255, 254, 254))), kBlue);
    // One step off black is red-dominant as well, so near-black does not count as black.
    EXPECT_EQ(DetectAutoPenColor(Board(QColor(1, 0, 0))), kBlue);
}

TEST(AutoPenColorTest, SamplesInDeviceIndependentPixels)
{
    // At ratio 2 the sample points are (40 i, 30 j): white there, green elsewhere.
    QImage img = Board(QColor(30, 91, 73), 2100, 1600);
    for (int i = 1; i <= 50; ++i)
        for (int j = 1; j <= 50; ++j)
            img.setPixelColor(40 * i, 30 * j, Qt::white);
    // At ratio 1 the samples are (20 i, 15 j), which meet a white pixel only when i and j are both
    // even: 625 white against 1875 green.
    EXPECT_EQ(DetectAutoPenColor(img), kWhite);
    img.setDevicePixelRatio(2.0);
    // The pixels are unchanged, but at ratio 2 all 2500 samples land on white.
    EXPECT_EQ(DetectAutoPenColor(img), kBlack);
}

TEST(AutoPenColorTest, ScreenVersionGivesOneOfTheFourPens)
{
    // What the screen shows is not under the test's control, so only membership in the set of
    // possible pens can be checked.
    const uint32_t pen = DetectAutoPenColor();
    EXPECT_TRUE(pen == kBlack || pen == kWhite || pen == kRed || pen == kBlue) << std::hex << pen;
}

}  // namespace
