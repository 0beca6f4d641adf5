// The free eraser through the mouse on pb: what it rubs out live is what a
// redraw from the model, and the reopened project, show (at 100 % and 200 %,
// on a lined page, over strokes, figures and a turned rectangle); the
// records of its strokes; and damaged erasures from files.
#include <QDir>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "tests/canvas/select_fixture.h"

namespace {

using namespace selecttest;

// Extends the selection board with a page full of mixed figures and a drag of the eraser.
// OnThisPage touches just the newest object, so it has to follow each Stroke or Add; it looks the
// page up with CurrNote() - 1 because pages count from 1.
class FreeEraser : public SelectBoard {
protected:
    // Puts the last object Add made on the current page.
    void OnThisPage() { objs.back()->NoteName = scrivo::cp::ToAnsi(NoteList[c->CurrNote() - 1].chopped(4)); }
    void Scene()
    {
        Stroke({{60, 200}, {200, 150}, {380, 260}, {560, 180}});
        OnThisPage();
        // The width goes straight into the model, so it shows only after the UpdateCanvas that
        // ends the scene.
        FindEventDetail(objs.back())->PenWidth = 8;
        Add(ekFillEllipse, {150, 100, 160, 120});
        OnThisPage();
        Add(ekRect, {300, 120, 180, 110}, 0, 30);  // turned by 30 degrees
        OnThisPage();
        Add(ekLine, {100, 300, 400, 40});
        OnThisPage();
        c->UpdateCanvas(true, true);
    }
    // A drag of the free eraser through pts (board pixels of pb).
    void Rub(const std::vector<QPoint> &pts)
    {
        // Needs at least one point. With a single point the loop is skipped and the drag becomes a
        // click; otherwise the release repeats the last point and adds no distance.
        Press(pts[0]);
        for (size_t i = 1; i < pts.size(); ++i)
            MoveTo(pts[i]);
        Release(pts.back());
    }
};

TEST_F(FreeEraser, LiveEqualsRedrawAndTheReopenedPageAtOneAndTwoTimes)
{
    const QString dir = QDir::homePath() + "/Lessons/";
    QDir().mkpath(dir);
    for (const int zoom : {4, 5}) {
        SCOPED_TRACE(zoom == 4 ? "100 %" : "200 %");
        c->PrepareNew({});
        c->LoadNote(4);  // lined paper, page 2
        c->SetEventKind(ekSelect);
        Scene();
        c->SetZoom(zoom);
        // Positions are given as at 100 % and multiplied by the scale, so both passes cross the
        // same ink: (150, 170) becomes (300, 340) at 200 %.
        const double s = c->BGScale();
        const QImage before = c->MemBMP.copy();
        c->ChangeEraser(5);  // the free eraser, 20 pixels
        ASSERT_EQ(c->EventKind(), ekFreeEraser);
        const auto at = [s](int x, int y) { return QPoint(int(x * s), int(y * s)); };
        Rub({at(40, 190), at(150, 170), at(260, 175), at(420, 200), at(560, 185)});
        // The track crosses the freehand stroke, the ellipse and the turned rectangle, which makes
        // three entries; the straight line lies lower and is not reached.
        ASSERT_GE(EDSubList[0].Count(), 3);
        const QImage live = c->MemBMP.copy();
        // Live pixels come from the mouse handlers, the redrawn ones from the records those
        // handlers left; any difference in rounding between the two paths shows up here.
        EXPECT_EQ(live, Redrawn());
        // The track shows the lined page; ink away from it is untouched.
        for (TEventDetail *d : EDList[0])
            d->Deleted = !d->Deleted;
        // With the Deleted flags flipped the redraw gives the bare page, provided the details
        // started out not deleted. Flipping them a second time restores each one without a saved
        // copy.
        const QImage page = Redrawn();
        for (TEventDetail *d : EDList[0])
            d->Deleted = !d->Deleted;
        // The first and last are corners of the track; (200, 172) lies on the leg from (150, 170)
        // to (260, 175), so the stretch between two mouse moves is checked too.
        for (const QPoint p : {at(150, 170), at(200, 172), at(560, 185)})
            EXPECT_EQ(live.pixel(p), page.pixel(p)) << "page background on the track";
        // Holds the straight line, whose box is y 300 to 340, while the track goes no lower than y
        // 200.
        const QRect far(at(100, 290), at(500, 345));
        EXPECT_EQ(live.copy(far), before.copy(far));

        const QString file = dir + QStringLiteral("rubbed%1.vpj").arg(zoom);
        ASSERT_TRUE(c->SaveDoc(file, 0));
        ASSERT_TRUE(c->OpenProject(file));
        // One page forward has to reach page 2, where the scene was put. The zoom is then set
        // again so that both bitmaps have the same size.
        c->btnNextMouseUp(nullptr);
        ASSERT_EQ(c->CurrNote(), 2);
        c->SetZoom(zoom);
        c->UpdateCanvas(true, false);
        // Pages are kept as JPEG: the reopened lines differ a little, the ink left must not.
        const QImage reopened = c->MemBMP.copy();
        for (TEventDetail *d : EDList[0])
            d->Deleted = !d->Deleted;
        // The reopened page needs its own bare image: compared with the first one, the JPEG
        // differences in the ruled lines would count as ink.
        const QImage reopenedPage = Redrawn();
        ASSERT_EQ(reopened.size(), live.size());
        int ink = 0, mismatched = 0;
        for (int y = 0; y < live.height(); ++y)
            for (int x = 0; x < live.width(); ++x) {
                // A pixel is ink when it differs from the bare page of its own image, so only the
                // shape of the ink is compared, not its colour.
                const bool was = live.pixel(x, y) != page.pixel(x, y);
                const bool is = reopened.pixel(x, y) != reopenedPage.pixel(x, y);
                ink += was;
                mismatched += was != is;
            }
        EXPECT_GT(ink, 1000);
        // Integer division: 25000 ink pixels allow at most 249 mismatches.
        EXPECT_LT(mismatched, ink / 100) << "of " << ink << " ink pixels";
    }
}

TEST_F(FreeEraser, AMoveOf25PixelsErases26Squares)
{
    TEventDetail *d = Stroke({{40, 100}, {240, 100}});
    d->PenWidth = 4;
    c->UpdateCanvas(true, true);
    // Taken well away from the stroke at y 100, so it is the plain page colour.
    const QRgb page = c->MemBMP.pixel(20, 20);
    c->ChangeEraser(5);
    Press({100, 100});
    MoveTo({125, 100});
    Release({125, 100});
    // Squares 20 wide centred on x = 100 .. 125: x 90 .. 134 wiped.
    for (int x = 90; x <= 134; ++x)
        EXPECT_EQ(c->MemBMP.pixel(x, 100), page) << x;
    // A square centred on 100 covers 90 to 109 and one on 125 covers 115 to 134. Both probes lie
    // on the stroke, which runs from 40 to 240, one pixel clear of the wiped edge.
    EXPECT_NE(c->MemBMP.pixel(88, 100), page);
    EXPECT_NE(c->MemBMP.pixel(136, 100), page);
    EXPECT_EQ(c->MemBMP, Redrawn());
}

TEST_F(FreeEraser, RecordsOfItsStrokes)
{
    Stroke({{100, 100}, {300, 100}});
    const uint16_t strokeId = FindEventDetail(objs[0])->EventID;
    c->UpdateCanvas(true, true);
    c->SetZoom(5);
    // Scrolled first, so that the zero HScroll expected below is not merely the resting position.
    c->ScrollBox1->horizontalScrollBar()->setValue(100);
    c->ChangeEraser(4);
    {
        SCOPED_TRACE("a click");
        const QImage before = c->MemBMP.copy();
        // The click lands on ink: at 200 % the stroke shows from x 200 to 600 at y 200. Without a
        // move it still erases nothing and only leaves its two points.
        Press({400, 200});
        Release({400, 200});
        const TEventMaster *m = EMList[0].Last();
        EXPECT_EQ(m->Kind, ekFreeEraser);
        EXPECT_EQ(m->VScroll, 0);
        EXPECT_EQ(m->HScroll, 0);
        EXPECT_EQ(m->Scale, 2.0f);
        const TEventDetail *d = FindEventDetail(m);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->PenWidth, 10);
        EXPECT_EQ(d->NoteWidth, c->MemBMP.width());
        EXPECT_EQ(ErasePtsList[0].Count(), 2);
        EXPECT_EQ(ErasePtsList[0][0]->MouseAction, mobDown);
        EXPECT_EQ(ErasePtsList[0][1]->MouseAction, mobUp);
        EXPECT_TRUE(EDSubList[0].IsEmpty());
        EXPECT_EQ(c->MemBMP, before);
        EXPECT_EQ(UndoList.back(), m);
    }
    {
        SCOPED_TRACE("over the stroke twice in one stroke, then again");
        // Each of the three legs crosses y 200, yet one eraser stroke leaves one entry per object;
        // the next Rub adds its own.
        Rub({{300, 150}, {300, 250}, {320, 150}, {320, 250}});
        ASSERT_EQ(EDSubList[0].Count(), 1);
        EXPECT_EQ(EDSubList[0][0]->EventID, strokeId);
        EXPECT_EQ(EDSubList[0][0]->EraseID, EMList[0].Last()->EventID);
        EXPECT_EQ(EDSubList[0][0]->Size, 10);
        Rub({{400, 150}, {400, 250}});
        EXPECT_EQ(EDSubList[0].Count(), 2);
    }
    {
        SCOPED_TRACE("undo and redo of an erasure");
        const QImage rubbed = c->MemBMP.copy();
        // Two undos take back both rubs but leave the click, which changed no pixels.
        c->btnUndoClick();
        c->btnUndoClick();
        EXPECT_EQ(c->MemBMP, Redrawn());
        EXPECT_NE(c->MemBMP, rubbed);
        c->btnRedoClick();
        c->btnRedoClick();
        EXPECT_EQ(c->MemBMP, rubbed);
    }
}

// Has no expectations: it passes when every redraw and zoom returns.
TEST_F(FreeEraser, DamagedErasuresAndSizesAreHarmless)
{
    TEventDetail *d = Stroke({{100, 100}, {300, 160}});
    TEventDetail *eraser = Add(ekFreeEraser, {0, 0, 1, 1});
    eraser->NoteWidth = 0;  // no size: taken as the board's
    const uint16_t eraseId = eraser->EventID;
    struct Case {
        const char *what;
        uint16_t eraseId, size;
        int originWidth;
        TMyPoint from, to;
    };
    // clang-format off
    const Case cases[] = {
        {"missing eraser detail", 999, 20, 200, {100, 100}, {300, 160}},
        {"size 0", eraseId, 0, 200, {100, 100}, {300, 160}},
        {"size 65535", eraseId, 65535, 200, {100, 100}, {300, 160}},
        {"OriginRF width 0", eraseId, 20, 0, {100, 100}, {300, 160}},
        {"far points", eraseId, 20, 200, {-2000000000, 5}, {2000000000, 2000000000}},
    };
    // clang-format on
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EDSubList[0].Clear();
        ErasePtsList[0].Clear();
        // Set anew in each case, so the zero width of the fourth does not carry over into the
        // fifth.
        d->OriginRF.Width = uint16_t(k.originWidth);
        auto sub = std::make_unique<TEventDetailSub>();
        sub->EventID = d->EventID;
        sub->EraseID = k.eraseId;
        sub->Size = k.size;
        EDSubList[0].Add(std::move(sub));
        for (const TMyPoint p : {k.from, k.to}) {
            auto e = std::make_unique<TErasePoints>();
            e->EventID = k.eraseId;
            e->oP = p;
            ErasePtsList[0].Add(std::move(e));
        }
        c->UpdateCanvas(true, true);
        c->SetZoom(5);
        c->SetZoom(4);
    }
}

TEST_F(FreeEraser, EraserSizesFromTheSettingsAreCut)
{
    for (const int size : {0, 10000}) {
        SCOPED_TRACE(size);
        Stroke({{100, 100}, {300, 100}});
        c->UpdateCanvas(true, true);
        EraserSizeInUse = size;
        c->SetEventKind(ekFreeEraser);
        Rub({{200, 60}, {200, 140}});
        const TEventDetail *d = FindEventDetail(EMList[0].Last());
        // The size is held to 1 to 1000 when the stroke is recorded.
        EXPECT_EQ(d->PenWidth, size == 0 ? 1 : 1000);
        EXPECT_EQ(c->MemBMP, Redrawn());
    }
}

TEST(FreeEraserSettings, EraserSizeFromConfigIniStartsTheBoard)
{
    for (const char *ini : {"[Pen]\r\nEraserSize=0\r\n", "[Pen]\r\nEraserSize=10000\r\n"}) {
        SCOPED_TRACE(ini);
        // The ini has to be in place before StartBoard, hence no fixture; DestroyForms lets the
        // second pass start a board of its own.
        canvastest::PrepareHome(ini);
        TfrmCanvas *c = canvastest::StartBoard();
        c->SetEventKind(ekFreeEraser);
        c->FreeEraserDown(100, 100, ekFreeEraser, 0);
        c->FreeEraserMove(140, 120, ekFreeEraser, 0);
        c->FreeEraserUp(140, 120, ekFreeEraser, 0);
        // One point each for down, move and up.
        EXPECT_EQ(ErasePtsList[0].Count(), 3);
        canvastest::DestroyForms();
    }
}

}  // namespace
