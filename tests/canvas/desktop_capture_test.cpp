// The desktop capture: the real screen (a window of a known colour standing
// in for the desktop) becomes a page file after the current page, framed,
// with the strokes drawn in the desktop mode burnt in; the board returns.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include <memory>

#include "platform/codepage.h"
#include "tests/canvas/canvas_fixture.h"
#include "toolwindows/win_mode.h"

namespace {

using namespace canvastest;
using testenv::WaitFor;

// Red and blue are far apart, so an image with swapped channels fails the colour checks.
const QColor DesktopColour(40, 120, 200);

// The frame's colour (82, 84, 84) at alpha 150 over the desktop.
QColor Framed()
{
    // Plain alpha blending, where adding 127 rounds to the nearest value. For red that is (150 *
    // 82 + 105 * 40 + 127) / 255 = 65, and the whole frame colour comes to (65, 99, 132).
    const auto mix = [](int f, int d) { return (150 * f + 105 * d + 127) / 255; };
    return {mix(82, DesktopColour.red()), mix(84, DesktopColour.green()), mix(84, DesktopColour.blue())};
}

// Compares channel by channel, leaving room for rounding in the blending and in the screen's
// colour depth.
bool Near(QRgb p, QColor want, int tol = 4)
{
    return std::abs(qRed(p) - want.red()) <= tol && std::abs(qGreen(p) - want.green()) <= tol
        && std::abs(qBlue(p) - want.blue()) <= tol;
}

class DesktopCapture : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        NoLogoNorBackground();
        // The live desktop under the board: one colour over the whole screen.
        desktop = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        desktop->setAutoFillBackground(true);
        QPalette pal = desktop->palette();
        pal.setColor(QPalette::Window, DesktopColour);
        desktop->setPalette(pal);
        // Placed here but not shown yet; Capture shows it for the duration of a capture.
        desktop->setGeometry(Screen());
    }
    void TearDown() override
    {
        // Destroyed before the base class takes down the board.
        desktop.reset();
        ShownBoard::TearDown();
    }
    // From the desktop mode, as the desktop window's capture button does it;
    // draw fills the desktop lists, which the desktop window starts empty.
    void Capture(const std::function<void()> &draw = {})
    {
        // The state comes first, because the desktop lists start empty in this mode, and draw then
        // adds to them.
        c->SetClassState(csWinMode);
        if (draw)
            draw();
        // Must be on screen before the capture starts, or the page would show whatever else lies
        // there.
        desktop->show();
        c->DoCapture(true);
        // The capture goes on after DoCapture returns, so events are processed until it reports
        // its end, for at most 20 seconds.
        ASSERT_TRUE(WaitFor([this] { return !c->CaptureRunning(); }, 20000));
        desktop->hide();
    }
    static void AddDeskMaster(TEventKind kind, uint16_t id)
    {
        auto em = std::make_unique<TEventMaster>();
        em->Kind = kind;
        em->EventID = id;
        DeskEventMasters.Add(std::move(em));
    }
    static void AddDeskDetail(uint16_t id, uint32_t colour, int width, bool deleted = false)
    {
        auto ed = std::make_unique<TEventDetail>();
        ed->EventID = id;
        ed->PenColor = colour;
        ed->PenWidth = int16_t(width);
        ed->Deleted = deleted;
        DeskEventDetails.Add(std::move(ed));
    }
    // A horizontal pen stroke at y from x0 to x1 (screen pixels), points 10 apart.
    static void AddDeskStroke(uint16_t id, int y, int x0, int x1, uint32_t colour, bool deleted, bool withUp)
    {
        // The master, the detail and the points belong together through the shared id.
        AddDeskMaster(ekFree, id);
        AddDeskDetail(id, colour, 6, deleted);
        for (int x = x0; x <= x1; x += 10) {
            auto p = std::make_unique<TFreePenPoints>();
            p->EventID = id;
            // The first point is the down, the last one that fits before x1 is the up, and those
            // between are moves. From 200 to 600 that makes 41 points, with the down at 200 and
            // the up at 600.
            p->MouseAction = x == x0 ? mobDown : x + 10 > x1 ? mobUp : mobMove;
            // Leaves out the up, so the stroke ends with a move at 590 and stays unfinished.
            if (p->MouseAction == mobUp && !withUp)
                break;
            p->oP = p->mP = {x, y};
            DeskPenPoints.Add(std::move(p));
        }
    }
    // A vertical eraser path, built like the pen stroke but always finished when y1 is at least 10
    // beyond y0. The width goes into the detail, and the colour is left at 0.
    static void AddDeskEraser(uint16_t id, int x, int y0, int y1, int width)
    {
        AddDeskMaster(ekFreeEraser, id);
        AddDeskDetail(id, 0, width);
        for (int y = y0; y <= y1; y += 10) {
            auto p = std::make_unique<TErasePoints>();
            p->EventID = id;
            p->MouseAction = y == y0 ? mobDown : y + 10 > y1 ? mobUp : mobMove;
            p->oP = {x, y};
            DeskEraserPoints.Add(std::move(p));
        }
    }

    std::unique_ptr<QWidget> desktop;
};

TEST_F(DesktopCapture, PageGoesAfterTheCurrentOneAndTheBoardReturns)
{
    // Two more pages are added to the first, which gives the three that the cases start from.
    c->LoadNote(1);
    c->LoadNote(1);
    ASSERT_EQ(NoteList.size(), 3);
    const QStringList before = NoteList;
    const struct {
        const char *what;
        int from;  // page the capture starts on
        int at;    // index the capture gets
    } cases[] = {{"page 2 of 3", 2, 2}, {"the last page", 4, 4}};
    // The cases build on each other: the first capture makes a fourth page, and that is the last
    // page the second case starts on.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        while (c->CurrNote() > k.from)
            c->btnPrevMouseUp(nullptr);
        while (c->CurrNote() < k.from)
            c->btnNextMouseUp(nullptr);
        ASSERT_EQ(c->CurrNote(), k.from);
        const int count = int(NoteList.size());
        Capture();
        ASSERT_EQ(NoteList.size(), count + 1);
        const QString page = NoteList[k.at];
        // Page numbers start at 1 and the list at 0, so the page at index 2 is page 3, and it is
        // the current one after the capture.
        EXPECT_EQ(c->CurrNote(), k.at + 1);
        EXPECT_EQ(c->ClassState(), csNoteDraw);
        EXPECT_TRUE(c->isVisible());
        EXPECT_FALSE(frmWinMode && frmWinMode->isVisible());
        const TEventMaster *change = EMList[0].Last();
        EXPECT_EQ(change->Kind, ekNoteChange);
        // The event keeps the name in the ANSI code page and without its extension, while the list
        // has the full file name.
        EXPECT_EQ(scrivo::cp::FromAnsi(change->NoteName) + ".bmp", page);
        EXPECT_EQ(change->VScroll, 0);
        EXPECT_EQ(change->HScroll, 0);
        EXPECT_TRUE(QFile::exists(WorkDir + page));
    }
    // Page 2's capture sits before the old page 3, the last capture after it.
    EXPECT_EQ(NoteList[0], before[0]);
    EXPECT_EQ(NoteList[1], before[1]);
    // The first capture took index 2 and pushed the old third page to index 3.
    EXPECT_EQ(NoteList[3], before[2]);
}

TEST_F(DesktopCapture, PageFileIsTheScreenWithAFifteenPixelFrame)
{
    Capture();
    const QImage page(WorkDir + NoteList[1]);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), c->MemBMP.size());
    const int w = page.width(), h = page.height(), mx = w / 2, my = h / 2;
    EXPECT_TRUE(Near(page.pixel(mx, my), DesktopColour));
    // The frame covers columns 0 to 14 and w - 15 to w - 1, and the rows likewise. The corners
    // must have the same colour as the sides: blending them twice, where two sides meet, would
    // make them darker.
    for (const QPoint framed : {QPoint(0, my), QPoint(14, my), QPoint(w - 15, my), QPoint(w - 1, my), QPoint(mx, 0),
                                QPoint(mx, 14), QPoint(mx, h - 1), QPoint(0, 0), QPoint(w - 1, h - 1)})
        EXPECT_TRUE(Near(page.pixel(framed), Framed())) << framed.x() << "," << framed.y();
    for (const QPoint inside : {QPoint(15, my), QPoint(w - 16, my), QPoint(mx, 15), QPoint(mx, h - 16)})
        EXPECT_TRUE(Near(page.pixel(inside), DesktopColour)) << inside.x() << "," << inside.y();
    EXPECT_EQ(c->BackBmp.pixel(mx, my), page.pixel(mx, my)) << "erasing on the page restores the desktop";
}

TEST_F(DesktopCapture, DesktopStrokesAreBurntInUnlessDeletedOrUnfinished)
{
    const QColor red(255, 0, 0);
    Capture([] {
        AddDeskStroke(0, 300, 200, 600, 0x0000FF, false, true);   // TColor: red
        AddDeskStroke(1, 400, 200, 600, 0xFF0000, true, true);    // blue, undone in the desktop mode
        AddDeskStroke(2, 500, 200, 600, 0x00A000, false, false);  // green, its up never came
        AddDeskEraser(3, 400, 250, 350, 20);                      // across the red stroke
    });
    const QImage page(WorkDir + NoteList[1]);
    ASSERT_FALSE(page.isNull());
    for (const int x : {250, 300, 350, 450, 500})
        EXPECT_TRUE(Near(page.pixel(x, 300), red, 8)) << x;
    // A 6 pixel pen reaches about 3 pixels to either side of y 300, so 302 is still on the stroke.
    EXPECT_TRUE(Near(page.pixel(300, 302), red, 8)) << "the stroke's width";
    // The eraser is 20 wide and centred on x 400, so it clears about 390 to 410. The samples at
    // 350 and 450 above lie outside and stay red.
    for (const int x : {395, 400, 405})
        EXPECT_TRUE(Near(page.pixel(x, 300), DesktopColour)) << "erased at " << x;
    for (const int x : {250, 300, 350, 450, 500}) {
        EXPECT_TRUE(Near(page.pixel(x, 400), DesktopColour)) << "deleted at " << x;
        EXPECT_TRUE(Near(page.pixel(x, 500), DesktopColour)) << "no up at " << x;
    }
    // Once the strokes are part of the page, the desktop lists are emptied, so a later capture
    // does not draw them again.
    EXPECT_EQ(DeskEventMasters.Count(), 0);
    EXPECT_EQ(DeskEventDetails.Count(), 0);
    EXPECT_EQ(DeskPenPoints.Count(), 0);
    EXPECT_EQ(DeskEraserPoints.Count(), 0);
    EXPECT_TRUE(Near(c->MemBMP.pixel(300, 300), red, 8)) << "the board shows the new page";
    EXPECT_TRUE(Near(c->MemBMP.pixel(400, 300), DesktopColour));
}

TEST_F(DesktopCapture, UnwritablePageAddsNothingAndStillReturns)
{
    const QString work = WorkDir;
    // The folder does not exist, so the page file cannot be created. The real folder is put back
    // right after the capture, before the checks and the tear-down.
    WorkDir = home + "/no-such-folder/";
    const QStringList before = NoteList;
    Capture([] { AddDeskStroke(0, 300, 200, 600, 0x0000FF, false, true); });
    WorkDir = work;
    EXPECT_EQ(NoteList, before);
    // No page was added, so the board comes back on the page it left.
    EXPECT_EQ(c->CurrNote(), 1);
    EXPECT_EQ(c->ClassState(), csNoteDraw);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(DeskEventMasters.Count(), 1) << "the desktop strokes are kept for another try";
}

}  // namespace
