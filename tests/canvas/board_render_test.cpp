// The board redrawn from the recording model: every drawable kind where it
// belongs, objects of other pages and deleted ones left out, rotation,
// erasures and their undo, page images fitted to the board, the logo, arrow
// heads, and an area redraw that gives the pixels of a full one.
#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>

#include "foundation/types.h"
#include "platform/codepage.h"
#include "tests/canvas/canvas_fixture.h"

namespace {

using namespace canvastest;

const uint32_t Red = RGBColor(255, 0, 0);

// Tests put objects straight into the recording model, redraw the board and probe single pixels,
// so no input handling is involved.
class BoardRender : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        // The sample needs the board that the base SetUp makes. Inked compares with this one
        // colour, so it takes the empty page to look the same everywhere.
        page = c->BackBmp.pixel(5, 5);
    }

    // An object on the current page, in board pixels at 100 %.
    TEventDetail *Add(TEventKind kind, TMyRect r, int slot = 0, float angle = 0, uint32_t colour = Red, int width = 4)
    {
        // The master carries the name of the first page, which ties the object to that page; the
        // detail then takes the size of the current bitmap.
        TEventMaster *em = NewEventMaster(slot, kind, 0, scrivo::cp::ToAnsi(NoteList[0]), 1, 0, 0);
        TEventDetail *d = AddDetail(em, r, colour, width);
        d->Angle = angle;
        d->NoteWidth = uint16_t(c->MemBMP.width());
        d->NoteHeight = uint16_t(c->MemBMP.height());
        return d;
    }
    void AddPoints(int slot, uint16_t id, const std::vector<TPoint> &pts)
    {
        for (size_t i = 0; i < pts.size(); ++i) {
            // The first point is tested first, so a single point becomes a pen down with no pen
            // up. With more points the last one is the pen up.
            const TMouseBtn action = i == 0 ? mobDown : i + 1 == pts.size() ? mobUp : mobMove;
            AddPenPoint(slot, id, action, pts[i].X, pts[i].Y)->Press = 6;
        }
    }
    TEventDetail *Stroke(const std::vector<TPoint> &pts, int slot = 0)
    {
        // The box is grown from the first point, so pts must not be empty. Sides are at least 1: a
        // flat line from (100, 300) to (500, 300) gets a box 400 wide and 1 high.
        int x0 = pts[0].X, y0 = pts[0].Y, x1 = x0, y1 = y0;
        for (const TPoint p : pts) {
            x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
        }
        TEventDetail *d = Add(ekFree, {x0, y0, uint16_t(std::max(1, x1 - x0)), uint16_t(std::max(1, y1 - y0))}, slot);
        AddPoints(slot, d->EventID, pts);
        return d;
    }
    bool Inked(int x, int y) const { return c->MemBMP.pixel(x, y) != page; }
    bool IsRed(int x, int y) const
    {
        // The limits leave room for smoothed edges, where red is mixed a little with the page.
        const QRgb p = c->MemBMP.pixel(x, y);
        return qRed(p) > 200 && qBlue(p) < 60 && qGreen(p) < 60;
    }

    QRgb page = 0;
};

// Each case has a point that must be red and one nearby that must stay empty. For the outlined
// rectangle these are its left edge and its middle, which tells it from a filled one; for the
// filled ellipse the empty point is a corner of its box.
TEST_F(BoardRender, EveryDrawableKindIsDrawnWhereItBelongs)
{
    // clang-format off
    const struct { TEventKind Kind; TMyRect R; TPoint Ink; TPoint Clear; } cases[] = {
        {ekLine,        {100, 100, 100, 50}, {150, 125}, {150, 140}},
        {ekRect,        {300, 100, 100, 60}, {300, 130}, {350, 130}},
        {ekEllipse,     {500, 100, 100, 60}, {550, 100}, {550, 130}},
        {ekFillRect,    {100, 300, 100, 60}, {150, 330}, {90, 330}},
        {ekFillEllipse, {300, 300, 100, 60}, {350, 330}, {302, 302}},
        {ekEArrow,      {500, 300, 100, 0},  {590, 300}, {510, 310}},
    };
    // clang-format on
    for (const auto &k : cases)
        Add(k.Kind, k.R);
    // Kinds without a drawing draw nothing, even with a detail.
    for (TEventKind k : {ekNoteChange, ekZoom, ekScroll, ekFreeEraser, ekSmartFigure, ekSelect})
        Add(k, {700, 500, 100, 100});
    c->DrawBS();
    for (const auto &k : cases) {
        SCOPED_TRACE(int(k.Kind));
        EXPECT_TRUE(IsRed(k.Ink.X, k.Ink.Y));
        EXPECT_FALSE(Inked(k.Clear.X, k.Clear.Y));
    }
    // The grid reaches 10 pixels beyond the box at (700, 500) and also falls on its edges, so an
    // outline would be noticed as well as a filling.
    for (int y = 490; y < 610; y += 5)
        for (int x = 690; x < 810; x += 5)
            ASSERT_FALSE(Inked(x, y)) << x << "," << y;
    // The arrow's head: 20 back from the tip, 15 off the line on each side.
    EXPECT_TRUE(IsRed(590, 307));
    // Halfway between the tip at x = 600 and the back of the head at x = 580, the edges are 7.5
    // off the line, hence rows 307 and 293.
    EXPECT_TRUE(IsRed(590, 293));
}

TEST_F(BoardRender, DeletedObjectsAndObjectsOfOtherPagesAreLeftOut)
{
    Add(ekFillRect, {100, 100, 50, 50})->Deleted = true;
    Add(ekFillRect, {300, 100, 50, 50});
    // Only the master's page name is put in upper case, so the object counts as belonging to
    // another page.
    EMList[0].Last()->NoteName = QString::fromLatin1(EMList[0].Last()->NoteName.c_str()).toUpper().toStdString();
    Add(ekFillRect, {500, 100, 50, 50}, 4);
    c->DrawBS();
    EXPECT_FALSE(Inked(125, 125));
    EXPECT_FALSE(Inked(325, 125));  // the page name differs only by case
    EXPECT_TRUE(IsRed(525, 125));   // any slot
}

TEST_F(BoardRender, RotatedRectangleIsDrawnWholeCornersIncluded)
{
    Add(ekRect, {400, 300, 200, 100}, 0, 45);
    c->DrawBS();
    // The corners of (400, 300, 200, 100) turned by 45 degrees about (500, 350).
    const double r = std::sqrt(100.0 * 100 + 50 * 50);
    // Each angle is the direction from the centre to an unturned corner, and r is half the
    // diagonal, about 111.8. The first corner lands at (465, 244), well above the unturned box, so
    // clipping to that box would lose it.
    for (double a : {std::atan2(-50, -100), std::atan2(-50, 100), std::atan2(50, 100), std::atan2(50, -100)}) {
        const int x = int(std::lround(500 + r * std::cos(a + M_PI / 4)));
        const int y = int(std::lround(350 + r * std::sin(a + M_PI / 4)));
        bool near = false;
        // Rounding and smoothing can shift a corner slightly, so one red pixel within two pixels
        // of it is enough.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                near = near || IsRed(x + dx, y + dy);
        EXPECT_TRUE(near) << x << "," << y;
    }
    EXPECT_FALSE(Inked(400, 300));  // the unturned corner
}

TEST_F(BoardRender, ErasedPartIsCutOutUntilTheErasureIsUndone)
{
    std::vector<TPoint> line;
    for (int x = 100; x <= 500; x += 10)
        line.push_back({x, 300});
    TEventDetail *stroke = Stroke(line);
    // An eraser stroke of slot 0 that went over it from (300, 250) to (300, 350).
    TEventDetail *eraser = Add(ekFreeEraser, {300, 250, 1, 100});
    auto sub = std::make_unique<TEventDetailSub>();
    // The entry links the two objects: EventID names the stroke that is cut and EraseID the eraser
    // stroke, whose points are stored under its own id.
    sub->EventID = stroke->EventID;
    sub->EraseID = eraser->EventID;
    sub->BoundRF = stroke->BoundRF;
    sub->Size = 30;
    EDSubList[0].Add(std::move(sub));
    for (int y : {250, 300, 350}) {
        auto p = std::make_unique<TErasePoints>();
        p->EventID = eraser->EventID;
        p->oP = {300, y};
        ErasePtsList[0].Add(std::move(p));
    }
    c->DrawBS();
    EXPECT_TRUE(IsRed(200, 300));
    EXPECT_TRUE(IsRed(400, 300));
    EXPECT_FALSE(Inked(300, 300));
    // This point is 10 pixels off the eraser's path and still within its size of 30, while the
    // points at 200 and 400 are far outside.
    EXPECT_FALSE(Inked(290, 300));
    // The entry and the points stay in their lists; the flag on the eraser's detail alone must
    // bring the ink back.
    eraser->Deleted = true;  // the erasure was undone
    c->DrawBS();
    EXPECT_TRUE(IsRed(300, 300));
}

TEST_F(BoardRender, AreaRedrawGivesThePixelsOfAFullRedraw)
{
    // The fixed seed gives the same scene on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(50, c->MemBMP.width() - 150), y(50, c->MemBMP.height() - 150), d(-6, 6);
    std::vector<TEventDetail *> strokes;
    for (int i = 0; i < 300; ++i) {
        TPoint p{x(rng), y(rng)};
        std::vector<TPoint> pts;
        for (int k = 0; k < 30; ++k) {
            pts.push_back(p);
            p = {p.X + d(rng) + 3, p.Y + d(rng)};
        }
        strokes.push_back(Stroke(pts, i % 3));
        // Transparent strokes show whether the area is rebuilt from the background: blending them
        // over their old pixels would make them darker.
        if (i % 7 == 0)
            strokes.back()->Transparent = 127;
    }
    c->DrawBS();
    TEventDetail *gone = strokes[150];
    gone->Deleted = true;
    // The margin of 25 on each side takes in ink that reaches past the box because of the pen's
    // width.
    const QRect area(gone->BoundRF.X - 25, gone->BoundRF.Y - 25, gone->BoundRF.Width + 50, gone->BoundRF.Height + 50);
    c->DrawBSRect(area);
    const QImage partial = c->MemBMP.copy();
    // A pixel the full redraw failed to write would stay magenta and break the exact comparison.
    c->MemBMP.fill(Qt::magenta);
    c->DrawBS();
    EXPECT_TRUE(partial == c->MemBMP);
}

TEST_F(BoardRender, PageImagesAreFittedToTheBoard)
{
    QImage board(1024, 768, QImage::Format_ARGB32_Premultiplied);
    // clang-format off
    const struct { QSize Image; QRect Covered; } cases[] = {
        {{1600, 1200}, {0, 0, 1024, 768}},    // fitted to the width, fills the board
        {{1200, 1600}, {224, 0, 576, 768}},   // fitted to the height, centred
        {{512, 384},   {256, 192, 512, 384}}, // smaller: its own size, centred
    };
    // clang-format on
    for (const auto &k : cases) {
        // For the 1200 x 1600 image the scale is 768 / 1600 = 0.48, so it becomes 576 wide and
        // starts at (1024 - 576) / 2 = 224. The smallest image is not enlarged.
        SCOPED_TRACE(k.Image.width());
        QImage img(k.Image, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        ASSERT_TRUE(img.save(WorkDir + "fit.bmp", "BMP"));
        TEventMaster em;
        em.NoteName = "fit";
        // The margins are expected to be white, so they too must be painted by DrawBackground and
        // not merely left alone.
        board.fill(Qt::magenta);
        c->DrawBackground(board, em);
        const QRect r = k.Covered;
        EXPECT_EQ(board.pixel(r.center()), QColor(Qt::darkGreen).rgb());
        EXPECT_EQ(board.pixel(r.left() + 1, r.top() + 1), QColor(Qt::darkGreen).rgb());
        // Margins are checked only where the case has them; the first image covers the whole
        // board.
        if (r.left() > 1) {
            EXPECT_EQ(board.pixel(r.left() - 2, r.center().y()), qRgb(255, 255, 255));
        }
        if (r.top() > 1) {
            EXPECT_EQ(board.pixel(r.center().x(), r.top() - 2), qRgb(255, 255, 255));
        }
    }
}

TEST_F(BoardRender, LogoGoesWhereItsPositionSays)
{
    // Centred on the 400 x 300 board, the 40 x 20 logo starts at ((400 - 40) / 2, (300 - 20) / 2)
    // = (180, 140).
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::blue);
    Info.LogoFile = WorkDir + "logo.png";
    ASSERT_TRUE(logo.save(Info.LogoFile));
    QImage board(400, 300, QImage::Format_ARGB32_Premultiplied);
    // clang-format off
    const struct { int Pos, Trans; QPoint In, Out; } cases[] = {
        {5, 255, {180, 140}, {175, 135}},  // centred: (180, 140) .. (219, 159)
        {9, 255, {389, 289}, {390, 290}},  // bottom-right corner 10 pixels in
        {1, 255, {10, 10}, {9, 9}},
        {5, 0, {-1, -1}, {200, 150}},      // fully transparent: nothing visible
    };
    // clang-format on
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Pos);
        Info.LogoPos = k.Pos;
        Info.LogoTrans = k.Trans;
        board.fill(Qt::white);
        c->DrawLogo(board);
        // A negative In marks the case where no logo pixel is expected; only Out is checked then.
        if (k.In.x() >= 0) {
            EXPECT_EQ(board.pixel(k.In), QColor(Qt::blue).rgb());
        }
        EXPECT_EQ(board.pixel(k.Out), qRgb(255, 255, 255));
    }
}

TEST_F(BoardRender, ArrowHeadCorners)
{
    // clang-format off
    const struct { TPoint From, To; bool End; TPoint Pt1, Pt2; } cases[] = {
        {{0, 0}, {100, 0}, true,  {80, 15},  {80, -15}},
        {{0, 0}, {100, 0}, false, {20, -15}, {20, 15}},
        {{0, 0}, {0, 100}, true,  {-15, 80}, {15, 80}},
    };
    // clang-format on
    for (const auto &k : cases) {
        TPoint a, b;
        // The flag chooses the end that carries the head. For the line from (0, 0) to (100, 0) the
        // corners lie at x = 80 with true and at x = 20 with false, where the head points the
        // other way and the two sides swap.
        TfrmCanvas::CalcArrow(k.From, k.To, a, b, k.End);
        EXPECT_EQ(a, k.Pt1);
        EXPECT_EQ(b, k.Pt2);
    }
}

TEST_F(BoardRender, BrushClickWithoutTabletIsADot)
{
    TEventDetail *click = Add(ekBrush, {200, 200, 1, 1});
    // Two equal points stand for a click, the pen down and the pen up in one place.
    AddPoints(0, click->EventID, {{200, 200}, {200, 200}});
    TEventDetail *flick = Add(ekBrush, {400, 200, 40, 1});
    AddPoints(0, flick->EventID, {{400, 200}, {440, 200}});
    c->DrawBS();
    EXPECT_TRUE(IsRed(200, 200));
    // The flick has only its down and up points, and its far end must stay without ink.
    EXPECT_FALSE(Inked(440, 200));
}

}  // namespace
