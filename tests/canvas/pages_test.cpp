// Pages of every paper kind, page change events, switching pages through the
// page cache (each page shows its own objects, and the cached rendering is the
// page drawn anew), the page buttons and the move-all tool, the page number.
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "canvas/paper_templates.h"
#include "foundation/texts.h"
#include "platform/codepage.h"
#include "tests/canvas/canvas_fixture.h"

namespace {

using namespace canvastest;

// Every test starts from a board with exactly one page, which SetUp asserts, because the page
// numbers and list indexes in the tests count from there. CurrNote counts from 1, NoteList from 0.
class Pages : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareHome({});
        c = StartBoard();
        ASSERT_EQ(NoteList.size(), 1);
        ASSERT_EQ(c->CurrNote(), 1);
    }
    void TearDown() override { DestroyForms(); }

    // A filled rectangle on page `page` (0-based), put into the model directly.
    void AddBox(int page, TMyRect r, uint32_t colour)
    {
        // The box goes straight into slot 0's lists and paints nothing; a test has to redraw or
        // rebuild the cache to see it. The record names its page, which is how a box ends up on
        // one page only.
        TEventMaster *em = NewEventMaster(0, ekFillRect, 0, scrivo::cp::ToAnsi(NoteList[page]), 1, 0, 0);
        auto ed = std::make_unique<TEventDetail>();
        // The detail is tied to its record by this number.
        ed->EventID = em->EventID;
        ed->OriginRF = ed->BoundRF = r;
        ed->PenColor = colour;
        ed->PenWidth = 2;
        ed->NoteWidth = uint16_t(c->MemBMP.width());
        ed->NoteHeight = uint16_t(c->MemBMP.height());
        EDList[0].Add(std::move(ed));
    }
    void Mouse(QEvent::Type type, QPoint p)
    {
        // As in real Qt events: a release no longer reports the button as held, and a move names
        // no button that changed, only the held one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, c->pb->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(c->pb, &e);
    }
    void Click(TPngImageButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5)); }
    int NoteChanges() const
    {
        int n = 0;
        for (const TEventMaster *em : EMList[0])
            n += em->Kind == ekNoteChange;
        return n;
    }
    // The page drawn anew from the model, MemBMP left as it was.
    QImage Redrawn()
    {
        // Drawing works on MemBMP itself, so the picture is set aside and put back. A test can
        // thus compare the two and go on with the board unchanged.
        const QImage kept = c->MemBMP.copy();
        c->DrawBS();
        QImage fresh = c->MemBMP.copy();
        c->MemBMP = kept;
        return fresh;
    }

    TfrmCanvas *c = nullptr;
};

bool Near(QRgb p, QColor want, int tol = 12)
{
    return std::abs(qRed(p) - want.red()) <= tol && std::abs(qGreen(p) - want.green()) <= tol
        && std::abs(qBlue(p) - want.blue()) <= tol;
}

// How many pixels of the column x differ from white.
int Marked(const QImage &img, int x)
{
    // The mask drops the alpha byte, so a white pixel counts as white in any format. Each
    // comparison adds 0 or 1.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

TEST_F(Pages, EveryPaperKindMakesABoardSizedPageOfItsLook)
{
    Info.NoteColor = 3;
    const uint32_t nc = NoteColorTable[3];
    // The table keeps red in the lowest byte and blue in the third, the reverse of QRgb: 0x0000FF
    // is pure red here.
    const QColor note(int(nc & 0xFF), int((nc >> 8) & 0xFF), int((nc >> 16) & 0xFF));
    // clang-format off
    const struct { int Kind; const char *Prefix; QPoint At; QColor Colour; } cases[] = {
        {1, "w_", {400, 300}, note},
        {2, "d_", {400, 300}, QColor(28, 72, 48)},     // slate
        {2, "d_", {1, 1}, QColor(120, 78, 40)},        // frame
        {6, "",   {0, 0}, QColor(110, 160, 215)},      // major grid line
        {6, "",   {20, 30}, QColor(190, 215, 240)},    // minor grid line
        {6, "",   {30, 30}, QColor(255, 255, 255)},
    };
    // clang-format on
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Kind);
        const int pages = int(NoteList.size());
        c->LoadNote(k.Kind);
        ASSERT_EQ(NoteList.size(), pages + 1);
        const QString name = NoteList.last();
        EXPECT_TRUE(name.startsWith(k.Prefix));
        EXPECT_TRUE(name.endsWith(".bmp"));
        EXPECT_EQ(c->MemBMP.size(), c->size());
        EXPECT_EQ(c->CurrNote(), pages + 1);
        // Read back from disk, so the saved page is checked and, two lines on, found equal to what
        // the board shows.
        const QImage file(WorkDir + name);
        ASSERT_EQ(file.size(), c->size());
        EXPECT_TRUE(Near(file.pixel(k.At), k.Colour)) << Qt::hex << file.pixel(k.At);
        EXPECT_EQ(file.pixel(k.At), c->MemBMP.pixel(k.At));
    }
    // Ruled papers: white with lines across the page.
    for (int kind : {3, 4, 5}) {
        SCOPED_TRACE(kind);
        c->LoadNote(kind);
        EXPECT_FALSE(NoteList.last().startsWith("w_") || NoteList.last().startsWith("d_"));
        const int W = c->MemBMP.width();
        // Counted down the middle column, where each ruled line adds its thickness: more than 5
        // marked pixels show there are lines, fewer than half the height that the paper is still
        // mostly white.
        EXPECT_GT(Marked(c->MemBMP, W / 2), 5);
        EXPECT_LT(Marked(c->MemBMP, W / 2), c->MemBMP.height() / 2);
    }
    const int pages = int(NoteList.size());
    // Kinds outside 1 to 6 are ignored and add no page.
    for (int bad : {0, 7, -1})
        c->LoadNote(bad);
    EXPECT_EQ(NoteList.size(), pages);
}

TEST_F(Pages, ManuscriptPaperFollowsTheInterfaceLanguage)
{
    // Only 1041 selects the _j template; other languages, even an unset 0, fall back to _k.
    EXPECT_EQ(scrivo::paper::TemplateFileName(5, 1041), "ManuScript_j.gif");
    for (int lang : {1033, 1042, 0})
        EXPECT_EQ(scrivo::paper::TemplateFileName(5, lang), "ManuScript_k.gif");
    // The two look different: columns of squares, or rows of them.
    LanguageID = 1041;
    c->LoadNote(5);
    const QImage j = c->MemBMP.copy();
    LanguageID = 1033;
    c->LoadNote(5);
    EXPECT_NE(j, c->MemBMP);
}

TEST_F(Pages, PageChangeEventsRecordThePageAndTheMoment)
{
    MediaPos = 12.5;
    // Kept to show that a page change adds a record but no detail.
    const int details = EDList[0].Count();
    const int before = EMList[0].Count();
    c->LoadNote(3);
    ASSERT_EQ(EMList[0].Count(), before + 1);
    const TEventMaster *em = EMList[0].Last();
    EXPECT_EQ(em->Kind, ekNoteChange);
    // The record holds the name up to its first dot, so "w_1.bmp" would be recorded as "w_1".
    EXPECT_EQ(em->NoteName, scrivo::cp::ToAnsi(NoteList[1].section('.', 0, 0)));
    EXPECT_FLOAT_EQ(em->MediaPos, 12.5f);
    EXPECT_EQ(em->StrData, 0xFFFF);
    // The number of records before the call: slot 0 numbers its records on from 0.
    EXPECT_EQ(em->EventID, before);
    EXPECT_FLOAT_EQ(em->Scale, 1.0f);
    EXPECT_EQ(em->TouchIndex, 0);
    EXPECT_EQ(em->VScroll, 0);
    EXPECT_EQ(em->HScroll, 0);
    EXPECT_EQ(EDList[0].Count(), details);

    // Each switch adds exactly one, naming the page entered; a zoomed board
    // goes back to 100 % first.
    c->SetZoom(5);
    // Counted by kind and not by list length, so other records cannot disturb the result.
    const int n = NoteChanges();
    c->btnPrevMouseUp(nullptr);
    EXPECT_EQ(NoteChanges(), n + 1);
    EXPECT_EQ(EMList[0].Last()->NoteName, scrivo::cp::ToAnsi(NoteList[0].section('.', 0, 0)));
    EXPECT_FLOAT_EQ(EMList[0].Last()->Scale, 1.0f);
    EXPECT_FLOAT_EQ(c->BGScale(), 1.0f);
    EXPECT_EQ(c->MemBMP.size(), c->size());
    c->btnPrevMouseUp(nullptr);  // already on the first page
    EXPECT_EQ(NoteChanges(), n + 1);
    c->SetRecState(rcRecording);  // recording or not: one each
    c->btnNextMouseUp(nullptr);
    c->SetRecState(rcNone);
    EXPECT_EQ(NoteChanges(), n + 2);
    EXPECT_EQ(c->CurrNote(), 2);
    c->btnNextMouseUp(nullptr);  // already on the last page
    EXPECT_EQ(NoteChanges(), n + 2);
}

TEST_F(Pages, AddingInTheMiddleInsertsAfterTheCurrentPageAndCachesIt)
{
    c->LoadNote(1);
    c->LoadNote(1);
    // Appended on the last page: no cache entry until it is left.
    EXPECT_EQ(NoteList.size(), 3);
    EXPECT_EQ(CacheNoteList.size(), 2);
    const QStringList pages = NoteList;
    c->btnPrevMouseUp(nullptr);
    // Leaving the page made its cache entry, so both lists are equally long again.
    EXPECT_EQ(CacheNoteList.size(), 3);
    ASSERT_EQ(c->CurrNote(), 2);
    // Page 2 of 3 is current, so the new page becomes number 3, index 2, and the old third page
    // moves to index 3.
    c->LoadNote(6);
    ASSERT_EQ(NoteList.size(), 4);
    ASSERT_EQ(CacheNoteList.size(), 4);
    EXPECT_EQ(c->CurrNote(), 3);
    EXPECT_EQ(NoteList[0], pages[0]);
    EXPECT_EQ(NoteList[1], pages[1]);
    EXPECT_EQ(NoteList[3], pages[2]);
    // The cache list must take the new page at the same index as the page list, since the two are
    // read side by side.
    EXPECT_EQ(CacheNoteList[2], NoteList[2]);
    const QImage cached(CacheDir + CacheNoteList[2]);
    ASSERT_FALSE(cached.isNull());
    EXPECT_EQ(cached.pixel(0, 0), c->MemBMP.pixel(0, 0));  // the graph paper
    // Names stay unique even when made within one millisecond.
    EXPECT_EQ(QSet<QString>(NoteList.begin(), NoteList.end()).size(), NoteList.size());
}

TEST_F(Pages, PageButtonsFollowTheCurrentPage)
{
    // First the previous buttons, then the next ones; a half is true only if the button is enabled
    // on both bars, the bottom or top one and the side one.
    const auto state = [this] {
        return std::pair(c->btnPrev->isEnabled() && c->btnPrevLR->isEnabled(),
                         c->btnNext->isEnabled() && c->btnNextLR->isEnabled());
    };
    EXPECT_EQ(state(), std::pair(false, false));  // 1 of 1
    c->LoadNote(1);
    c->LoadNote(2);
    EXPECT_EQ(state(), std::pair(true, false));  // 3 of 3
    Click(c->btnPrev);
    EXPECT_EQ(c->CurrNote(), 2);
    EXPECT_EQ(state(), std::pair(true, true));
    Click(c->btnPrevLR);
    EXPECT_EQ(c->CurrNote(), 1);
    EXPECT_EQ(state(), std::pair(false, true));
    Click(c->btnNextLR);
    EXPECT_EQ(c->CurrNote(), 2);
    // The paper button adds a plain page after the current one: from page 2 of 3 to page 3 of 4,
    // at index 2.
    Click(c->btnPaper);
    EXPECT_EQ(c->CurrNote(), 3);
    EXPECT_EQ(NoteList.size(), 4);
    EXPECT_TRUE(NoteList[2].startsWith("w_"));
}

TEST_F(Pages, MoveAllOnlyOnPagesThatCanGrow)
{
    ASSERT_NE(frmFloatPen, nullptr);
    TPngImageButton *moveAll = frmFloatPen->btnMoveAll;
    // clang-format off
    const struct { int Kind, Language; bool Enabled; } cases[] = {
        {3, 1033, false}, {2, 1033, true}, {1, 1033, true}, {6, 1033, false}, {3, 1042, true},
    };
    // clang-format on
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Kind);
        LanguageID = k.Language;
        c->LoadNote(k.Kind);
        // The paper kind alone does not decide: kind 3 is refused with language 1033 and allowed
        // with 1042.
        EXPECT_EQ(moveAll->isEnabled(), k.Enabled);
        EXPECT_EQ(moveAll->Hint(), LangText("Hint", k.Enabled ? 960 : 964));
        if (!k.Enabled) {
            // Where move-all is not available, the select button has to be back on its own tool,
            // with the matching hint.
            EXPECT_EQ(c->btnSelect->Tag, 1);
            EXPECT_EQ(c->btnSelect->Hint(), LangText("Hint", 936));
        }
    }
}

TEST_F(Pages, SwitchingShowsEachPagesOwnObjectsFromItsCache)
{
    QImage logo(30, 30, QImage::Format_ARGB32);
    logo.fill(Qt::magenta);
    Info.LogoFile = WorkDir + "logo.png";
    Info.LogoPos = 9;
    Info.LogoTrans = 255;
    ASSERT_TRUE(logo.save(Info.LogoFile));
    c->RebuildPageCache();  // as after the logo was chosen in the settings
    c->LoadCurrNote();
    // 20 pixels in from the right and the bottom falls inside the 30 pixel logo in that corner.
    EXPECT_EQ(c->MemBMP.pixel(c->MemBMP.width() - 20, c->MemBMP.height() - 20), QColor(Qt::magenta).rgb());
    c->LoadNote(1);
    // Page 2: a stroke drawn with the mouse and a box put into the model.
    Mouse(QEvent::MouseButtonPress, {100, 500});
    // The y value follows x % 30, so 110, 120 and 130 give 520, 500 and 510: a zigzag, which a
    // redraw must repeat exactly.
    for (int x = 110; x <= 300; x += 10)
        Mouse(QEvent::MouseMove, {x, 500 + (x % 30)});
    Mouse(QEvent::MouseButtonRelease, {300, 500});
    AddBox(1, {500, 100, 80, 80}, RGBColor(0, 0, 255));
    // AddBox changed only the records; this redraw brings the box onto the board before the page
    // is left.
    c->UpdateCanvas(true, false);
    // Page 3 (graph paper): a red box.
    c->LoadNote(6);
    AddBox(2, {100, 100, 80, 80}, RGBColor(255, 0, 0));
    c->UpdateCanvas(true, false);

    const QColor red(255, 0, 0), blue(0, 0, 255);
    c->btnPrevMouseUp(nullptr);
    ASSERT_EQ(c->CurrNote(), 2);
    // The centre of the blue box, which spans 500 to 580 across and 100 to 180 down. The red box's
    // centre is checked too, as objects of the neighbouring page must not show.
    EXPECT_TRUE(Near(c->MemBMP.pixel(540, 140), blue));
    EXPECT_FALSE(Near(c->MemBMP.pixel(140, 140), red));
    EXPECT_EQ(c->MemBMP, Redrawn());  // the cache is the page drawn anew
    c->btnNextMouseUp(nullptr);
    EXPECT_TRUE(Near(c->MemBMP.pixel(140, 140), red));
    EXPECT_FALSE(Near(c->MemBMP.pixel(540, 140), blue));
    EXPECT_EQ(c->MemBMP, Redrawn());
    c->btnPrevMouseUp(nullptr);
    c->btnPrevMouseUp(nullptr);
    EXPECT_FALSE(Near(c->MemBMP.pixel(140, 140), red));
    EXPECT_FALSE(Near(c->MemBMP.pixel(540, 140), blue));
    EXPECT_EQ(c->MemBMP, Redrawn());

    // A rebuilt cache holds the same renderings, under the page files' names.
    std::vector<QImage> before;
    // The images are loaded into memory before the rebuild writes the cache anew.
    for (int i = 0; i < 3; ++i)
        before.emplace_back(CacheDir + CacheNoteList[i]);
    c->RebuildPageCache();
    ASSERT_EQ(CacheNoteList, NoteList);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage rebuilt(CacheDir + CacheNoteList[i]);
        // Both are brought to one format, so that colours are compared and not the way the files
        // store them.
        EXPECT_EQ(rebuilt.convertToFormat(QImage::Format_RGB32),
                  before[size_t(i)].convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(rebuilt.pixel(rebuilt.width() - 20, rebuilt.height() - 20), QColor(Qt::magenta).rgb());
    }
    // Switching after the rebuild uses the rebuilt files.
    c->btnNextMouseUp(nullptr);
    EXPECT_TRUE(Near(c->MemBMP.pixel(540, 140), blue));
    EXPECT_EQ(c->MemBMP, Redrawn());
}

TEST_F(Pages, NoPageCommandWhileAStrokeIsUnderWay)
{
    c->LoadNote(1);
    const int n = NoteChanges();
    Mouse(QEvent::MouseButtonPress, {200, 200});
    // The refusal below means something only if the press really began a stroke.
    ASSERT_TRUE(IsAnyTouchDrawing());
    c->btnPrevMouseUp(nullptr);
    EXPECT_EQ(c->CurrNote(), 2);
    EXPECT_EQ(NoteChanges(), n);
    Mouse(QEvent::MouseButtonRelease, {260, 200});
    // With the stroke finished the same command works, so the refusal was due to the stroke alone.
    c->btnPrevMouseUp(nullptr);
    EXPECT_EQ(c->CurrNote(), 1);
}

TEST_F(Pages, RecolouringRefillsOnlyPlainPages)
{
    c->LoadNote(2);
    Info.NoteColor = 5;
    c->RecolourPlainPages();
    const uint32_t nc = NoteColorTable[5];
    const QColor note(int(nc & 0xFF), int((nc >> 8) & 0xFF), int((nc >> 16) & 0xFF));
    // Both colours are read from the page files, so the recolouring has to reach the disk. The
    // starting page is plain and follows the new colour; the slate page keeps its own.
    EXPECT_TRUE(Near(QImage(WorkDir + NoteList[0]).pixel(300, 300), note));
    EXPECT_TRUE(Near(QImage(WorkDir + NoteList[1]).pixel(300, 300), QColor(28, 72, 48)));
}

TEST_F(Pages, ARebuiltPageWhoseFileIsGoneIsWhiteWithItsObjects)
{
    c->LoadNote(2);
    AddBox(0, {100, 100, 50, 50}, RGBColor(255, 0, 0));
    // The box stays in the records although the page's picture is gone, so the rebuild can still
    // draw it, on white and at the board's size.
    ASSERT_TRUE(QFile::remove(WorkDir + NoteList[0]));
    c->RebuildPageCache();
    ASSERT_EQ(CacheNoteList.size(), 2);
    const QImage page(CacheDir + CacheNoteList[0]);
    ASSERT_EQ(page.size(), c->size());
    EXPECT_EQ(page.pixel(400, 400), qRgb(255, 255, 255));
    EXPECT_TRUE(Near(page.pixel(125, 125), QColor(255, 0, 0)));
    // The page after the missing one must still be rebuilt from its own file.
    EXPECT_TRUE(Near(QImage(CacheDir + CacheNoteList[1]).pixel(400, 300), QColor(28, 72, 48)));
}

TEST_F(Pages, PageNumberIsWrittenOverTheTopRightCorner)
{
    for (int i = 0; i < 6; ++i)
        c->LoadNote(1);
    // Six pages were added to the first, and each call goes back one page, from 7 down to 2.
    while (c->CurrNote() > 2)
        c->btnPrevMouseUp(nullptr);
    const QImage board = c->MemBMP.copy();
    const int W = c->MemBMP.width();
    EXPECT_EQ(c->CurrPaperAnchor(), QPoint(W - 10, 10));
    // The widget is grabbed with everything it paints on top, then brought to the board's format
    // so that single pixels can be compared.
    const QImage shown = c->pb->grab().toImage().convertToFormat(board.format());
    // Black text ending at 10 pixels from the right, starting below 10 from the top.
    int right = -1, top = 10000;
    // A pixel counts as text only if it is dark and differs from the board beneath. If none is
    // found, right stays -1 and top 10000, and the limits below fail.
    for (int y = 0; y < 60; ++y)
        for (int x = W - 150; x < W; ++x)
            if (qGray(shown.pixel(x, y)) < 80 && shown.pixel(x, y) != board.pixel(x, y)) {
                right = std::max(right, x);
                top = std::min(top, y);
            }
    // A few pixels of play are allowed, as a glyph need not fill its cell up to the edge.
    EXPECT_GE(right, W - 14);
    EXPECT_LE(right, W - 10);
    EXPECT_GE(top, 10);
    EXPECT_LE(top, 24);
    EXPECT_EQ(c->MemBMP, board);  // not burnt into the board
}

}  // namespace
