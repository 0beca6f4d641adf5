// The HTML5 replay's event writers against hand-written lines: pictures,
// strokes, eraser tracks, figures, modifications and page visits, the two
// time bases and the escaping of outside names.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "canvas/canvas_html5.h"
#include "foundation/types.h"
#include "tests/canvas/canvas_fixture.h"

namespace {

namespace h5 = scrivo::html5;

// Receives what one event writer appends. Function names, function bodies and root timers stay in
// separate lists, so a test can compare each of them whole and in order.
struct TWriter {
    QStringList FuncNames, JSEvent, JSRoot, Pages;
};

// The writers read their events from the global slot lists, so each test builds masters, details
// and points there first and then calls a writer on one master. Lists and names are emptied before
// and after each test to keep events of one test out of the next.
class Html5Lines : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSlotLists();
        StrDataList = {QStringLiteral("pic one.png")};
        // The count is static and survives from test to test. It takes part in deciding which
        // timers get a syncMedia line, so expectations hold only from a known start value.
        TfrmCanvas::Html5EventCount = 0;
    }
    void TearDown() override
    {
        ClearSlotLists();
        StrDataList.clear();
    }

    // The note is stored with a .bmp ending, while the written lines load the same page as .jpg:
    // "pageA" here becomes "./pageA.jpg" in the scripts.
    TEventMaster *Master(TEventKind kind, float t, int slot = 0, const std::string &note = "pageA")
    {
        return NewEventMaster(slot, kind, t, note + ".bmp", 1, 0, 0);
    }
    // Colours have red in the lowest byte, so the default 0x0000FF is written as #FF0000.
    TEventDetail *Detail(TEventMaster *em, TMyRect r, uint32_t colour = 0x0000FF, int width = 4,
                         uint8_t transparent = 255)
    {
        TEventDetail *d = canvastest::AddDetail(em, r, colour, width);
        d->Transparent = transparent;
        return d;
    }
    void Point(const TEventMaster *em, float t, TMouseBtn action, int x, int y)
    {
        canvastest::AddPenPoint(em->TouchIndex, em->EventID, action, x, y)->MediaPos = t;
    }
    void ErasePoint(const TEventMaster *em, float t, TMouseBtn action, int x, int y)
    {
        auto p = std::make_unique<TErasePoints>();
        p->EventID = em->EventID;
        p->MediaPos = t;
        p->MouseAction = action;
        p->oP = {x, y};
        ErasePtsList[em->TouchIndex].Add(std::move(p));
    }
    // Adds the state an object has after an edit at time t. The record goes into slot 0's list
    // whatever the slot of the object, which is kept in TouchIndex. End points are the corners of
    // r before any turning; the angle is stored beside them.
    TModifyEvent *Record(const TEventMaster *em, float t, TEventKind kind, TMyRect r, float angle = 0)
    {
        auto me = std::make_unique<TModifyEvent>();
        me->DetailID = em->EventID;
        me->TouchIndex = em->TouchIndex;
        me->MediaPos = t;
        me->Kind = kind;
        me->BoundRF = r;
        me->msP = {r.X, r.Y};
        me->meP = {r.X + r.Width, r.Y + r.Height};
        me->Angle = angle;
        me->StrData = em->StrData;
        // The raw pointer is taken before the move empties me. The list owns the record, so the
        // result is valid only until the lists are cleared.
        TModifyEvent *m = me.get();
        ModifyEventList[0].Add(std::move(me));
        return m;
    }
    using TWrite = void (*)(const TEventMaster &, QStringList &, QStringList &, QStringList &, int);
    TWriter Write(TWrite w, const TEventMaster *em)
    {
        TWriter out;
        // The -1 is the page index handed to the writer; it reappears as the second argument of
        // the drawing calls, as in drawShape(context, -1, ...).
        w(*em, out.FuncNames, out.JSEvent, out.JSRoot, -1);
        return out;
    }
};

TEST(Html5Values, ColoursAlphaTimesAndNumbersAreWrittenWithoutLocale)
{
    EXPECT_EQ(TfrmCanvas::ColorToHex(0x0000FF), "FF0000");
    EXPECT_EQ(TfrmCanvas::ColorToHex(0xAB12CD34u), "34CD12");  // the top byte is ignored
    EXPECT_EQ(TfrmCanvas::ColorToHex(0x0A0B0C), "0C0B0A");
    TEventDetail ed;
    ed.Transparent = 255;
    EXPECT_EQ(TfrmCanvas::GetTransparent(ed), "1");
    ed.Transparent = 127;
    // 127 / 255 is about 0.498 and is written with one decimal, as 0.5.
    EXPECT_EQ(TfrmCanvas::GetTransparent(ed), "0.5");
    // 0.29f is 0.2899999916...: truncated for functions, rounded for pages.
    EXPECT_EQ(h5::EventTime(0.29f), 289);
    EXPECT_EQ(h5::PageTime(0.29f), 290);
    // A negative time is clamped to 0 rather than giving a function name with a minus sign in it.
    EXPECT_EQ(h5::EventTime(-1.0f), 0);
    EXPECT_EQ(h5::EventTime(0.0f), 0);
    EXPECT_EQ(h5::EventTime(2.5f), 2500);
    EXPECT_EQ(h5::PageTime(0.0025f), 2);  // 2.5 halves to even
    // German number formatting uses a decimal comma, which in a script would split one argument
    // into two. Fixed2 has to print a point whatever the process locale is, and the locale is set
    // back afterwards for the tests that follow.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(h5::Fixed2(-12.5), "-12.50");
    std::setlocale(LC_NUMERIC, "C");
}

TEST(Html5Values, OutsideNamesAreEscapedWhereTheyLand)
{
    EXPECT_EQ(h5::HtmlText("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
    EXPECT_EQ(h5::JsString("a\"b\\c<?php ?>\n\x01"), "\"a\\\"b\\\\c\\u003c?php ?\\u003e\\u000a\\u0001\"");
    // Percent-encoding covers quote, backslash, angle brackets, space and question mark, so the
    // name can neither end the string literal nor start a query part. A non-ASCII letter is
    // encoded by its UTF-8 bytes: ä gives %C3%A4.
    EXPECT_EQ(h5::RelativeUrl("a\"b\\<?php x ?>.png"), "\"./a%22b%5C%3C%3Fphp%20x%20%3F%3E.png\"");
    EXPECT_EQ(h5::RelativeUrl(QString::fromUtf8("Tafel ä.png")), "\"./Tafel%20%C3%A4.png\"");
}

TEST_F(Html5Lines, PictureAndFiguresWriteOneFunctionEachWithTheirTimer)
{
    struct TCase {
        TEventKind Kind;
        float Pos;
        QStringList Event;
        QString Name;
    };
    // clang-format off
    const TCase cases[] = {
        {ekImage, 1.25f, {"function image_1250() {",
                          "drawImage(bgContext, -1, 0, 10, 20, 64, 48, \"./pic%20one.png\"); }"}, "image_1250()"},
        {ekRect, 0.5f, {"function rect_500() {",
                        "drawShape(context, -1, \"rect\", 0, 1, 0, 4, \"#FF0000\", 10, 20, 64, 48, 0, 0); }"}, "rect_500()"},
        {ekFillRect, 0.5f, {"function rect_500() {",
                            "drawShape(context, -1, \"rect\", 0, 1, 1, 4, \"#FF0000\", 10, 20, 64, 48, 0, 0); }"}, "rect_500()"},
        {ekEllipse, 0.5f, {"function ellipse_500() {",
                           "drawShape(context, -1, \"ellipse\", 0, 1, 0, 4, \"#FF0000\", 10, 20, 64, 48, 0, 0); }"}, "ellipse_500()"},
        {ekFillEllipse, 0.5f, {"function ellipse_500() {",
                               "drawShape(context, -1, \"ellipse\", 0, 1, 1, 4, \"#FF0000\", 10, 20, 64, 48, 0, 0); }"}, "ellipse_500()"},
        {ekLine, 0.5f, {"function line_500() {", "var xArr = new Array(10, 74);", "var yArr = new Array(20, 68);",
                        "drawShape(context, -1, \"line\", 0, 1, 0, 4, \"#FF0000\", 0, 0, 0, 0, xArr, yArr); }"}, "line_500()"},
    };
    // clang-format on
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.Kind));
        // Starts every case with empty lists and a zero event count. Without it the count left by
        // one case could change whether the next one gets a syncMedia line.
        SetUp();
        TEventMaster *em = Master(c.Kind, c.Pos);
        em->StrData = c.Kind == ekImage ? 0 : NoStrData;
        Detail(em, {10, 20, 64, 48});
        // Filled and outlined figures share a writer and differ only in the fill argument, 1 or 0.
        // What is left after image, line and rectangle are the two ellipse kinds.
        const TWrite w = c.Kind == ekImage             ? &TfrmCanvas::MakeHtml5_Image
            : c.Kind == ekLine                         ? &TfrmCanvas::MakeHtml5_Line
            : c.Kind == ekRect || c.Kind == ekFillRect ? &TfrmCanvas::MakeHtml5_Rect
                                                       : &TfrmCanvas::MakeHtml5_Ellipse;
        const TWriter out = Write(w, em);
        EXPECT_EQ(out.JSEvent, c.Event);
        EXPECT_EQ(out.FuncNames, QStringList{c.Name});
        const int t = h5::EventTime(c.Pos);
        // The syncMedia line is expected only above 1000 ms. The picture at 1250 keeps both lines,
        // while the figures at 500 drop the first and keep just their own timer.
        EXPECT_EQ(out.JSRoot,
                  (QStringList{QStringLiteral("setTimeout(function(){ syncMedia(%1); }, calcTime(%1 - bt));").arg(t),
                               QStringLiteral("setTimeout(\"%1\", calcTime(%2 - bt));").arg(c.Name).arg(t)}
                       .mid(t > 1000 ? 0 : 1)));
    }
}

TEST_F(Html5Lines, ArrowsCarryTheirHeadCorners)
{
    // The shaft runs from (100, 100) to (200, 100). The head corners lie 20 pixels back from the
    // tip and 15 to either side, at (180, 115) and (180, 85); the array order is start, tip,
    // corner, corner.
    TEventMaster *e = Master(ekEArrow, 2.0f);
    Detail(e, {100, 100, 100, 0}, 0x00FF00, 3, 127);
    TEventMaster *b = Master(ekBArrow, 2.0f);
    Detail(b, {100, 100, 100, 0}, 0x00FF00, 3);
    TfrmCanvas::Html5EventCount = 3;  // no synchronisation line
    const TWriter one = Write(&TfrmCanvas::MakeHtml5_Arrow, e);
    EXPECT_EQ(one.JSEvent,
              (QStringList{"function arrow_2000() {", "var xArr = new Array(100, 200, 180, 180);",
                           "var yArr = new Array(100, 100, 115, 85);",
                           "drawShape(context, -1, \"arrow\", 0, 0.5, 0, 3, \"#00FF00\", 0, 0, 0, 0, "
                           "xArr, yArr); }"}));
    EXPECT_EQ(one.JSRoot, QStringList{"setTimeout(\"arrow_2000()\", calcTime(2000 - bt));"});
    const TWriter two = Write(&TfrmCanvas::MakeHtml5_Arrow, b);
    // The second arrow has a head at both ends. The corners of the start's head follow at (120,
    // 85) and (120, 115), so the side order is the reverse of the first head's. Only the two
    // coordinate lines are compared.
    EXPECT_EQ(two.JSEvent.mid(1, 2),
              (QStringList{"var xArr = new Array(100, 200, 180, 180, 120, 120);",
                           "var yArr = new Array(100, 100, 115, 85, 85, 115);"}));
}

TEST_F(Html5Lines, AStrokeIsOneFunctionPerPointClosedByItsLast)
{
    // Five points give three functions, because points are grouped by whole milliseconds. The
    // fractions 1.015625 and 1.03125 are exact in a float and truncate to 1015 and 1031. The up
    // point shares 1031 with the last move, so it adds UpPen to that function instead of opening a
    // second one of the same name. The translucent stroke's width 4 is written as 5.
    TEventMaster *em = Master(ekFree, 1.0f);
    Detail(em, {0, 0, 50, 50}, 0xFF0000, 4, 127);
    Point(em, 1.0f, mobDown, 10, 20);
    Point(em, 1.0004f, mobMove, 11, 21);  // same millisecond as the down point: dropped
    Point(em, 1.015625f, mobMove, 12, 22);
    Point(em, 1.03125f, mobMove, 13, 23);
    Point(em, 1.03125f, mobUp, 13, 23);
    TfrmCanvas::Html5EventCount = 9;
    const TWriter out = Write(&TfrmCanvas::MakeHtml5_Free, em);
    EXPECT_EQ(
        out.JSEvent,
        (QStringList{"function free_1000() {", "setCanvas(context, -1, 0.5, \"round\",\"round\",\"5\",\"#0000FF\"); ",
                     "dp(10, 20);", "context.beginPath();}", "function free_1015() {", "mp(context, 12, 22, Xs, Ys);}",
                     "function free_1031() {", "mp(context, 13, 23, Xs, Ys);", "UpPen(context, 0, 0); }"}));
    // The count was 9: the down point is the tenth event, the next gets the sync line.
    EXPECT_EQ(out.JSRoot,
              (QStringList{"setTimeout(\"free_1000()\", calcTime(1000 - bt));",
                           "setTimeout(function(){ syncMedia(1015); }, calcTime(1015 - bt));",
                           "setTimeout(\"free_1015()\", calcTime(1015 - bt));",
                           "setTimeout(\"free_1031()\", calcTime(1031 - bt));"}));
    EXPECT_EQ(out.FuncNames, (QStringList{"free_1000()", "free_1015()", "free_1031()"}));
    // One count per function written: 9 + 3 = 12. Neither the dropped move nor the up point is
    // counted.
    EXPECT_EQ(TfrmCanvas::Html5EventCount, 12);
}

TEST_F(Html5Lines, ADotStrokeAndABrushStrokeAndAMasterWithoutDetail)
{
    // Down and up fall in the same millisecond, yet the up point must not be dropped like a move
    // would be: it closes the function. The down point's body is left open, without its brace,
    // until UpPen is added. At time 0 there is no syncMedia line although the count is 0.
    TEventMaster *dot = Master(ekBrush, 0.0f);
    Detail(dot, {5, 5, 0, 0}, 0, 2);
    Point(dot, 0.0f, mobDown, 5, 5);
    Point(dot, 0.0f, mobUp, 5, 5);
    const TWriter out = Write(&TfrmCanvas::MakeHtml5_Free, dot);
    EXPECT_EQ(out.JSEvent.mid(3), (QStringList{"context.beginPath();", "UpPen(context, 0, 0); }"}));
    EXPECT_EQ(out.JSRoot, QStringList{"setTimeout(\"free_0()\", calcTime(0 - bt));"});
    // A master alone has no geometry or colour to draw, so the writer appends nothing at all, not
    // even an empty function or a timer.
    TEventMaster *bare = Master(ekRect, 3.0f);  // no detail
    const TWriter none = Write(&TfrmCanvas::MakeHtml5_Rect, bare);
    EXPECT_TRUE(none.JSEvent.isEmpty() && none.JSRoot.isEmpty() && none.FuncNames.isEmpty());
}

TEST_F(Html5Lines, AnEraserTrackKeepsItsDownAndSyncsEveryMoveAfterASecond)
{
    // The down point only sets prevEraserPos through a function of its own, so a move in the same
    // millisecond does not clash with it and is kept. Moves are compared with the previous move:
    // 2.0002 s truncates to 2000 again and is dropped. The up point writes nothing here.
    TEventMaster *em = Master(ekFreeEraser, 2.0f);
    Detail(em, {0, 0, 10, 10}, 0, 30);
    ErasePoint(em, 2.0f, mobDown, 50, 60);
    ErasePoint(em, 2.0f, mobMove, 51, 61);     // same ms as its down: kept
    ErasePoint(em, 2.0002f, mobMove, 52, 62);  // same ms as the move before: dropped
    ErasePoint(em, 2.015625f, mobMove, 53, 63);
    ErasePoint(em, 2.015625f, mobUp, 53, 63);
    TfrmCanvas::Html5EventCount = 20;
    const TWriter out = Write(&TfrmCanvas::MakeHtml5_FreeEraser, em);
    EXPECT_EQ(out.JSEvent,
              (QStringList{"function eraserDown_2000(x, y) {", "prevEraserPos[0] = x;", "prevEraserPos[1] = y;}",
                           "function eraser_2000() {", "\tdoEraser(context, -1, 51, 61, 30); }",
                           "function eraser_2015() {", "\tdoEraser(context, -1, 53, 63, 30); }"}));
    EXPECT_EQ(out.JSRoot,
              (QStringList{"setTimeout(\"eraserDown_2000(50, 60)\", calcTime(2000 - bt));",
                           "setTimeout(function(){ syncMedia(2000); }, calcTime(2000 - bt));",
                           "setTimeout(\"eraser_2000()\", calcTime(2000 - bt));",
                           "setTimeout(function(){ syncMedia(2015); }, calcTime(2015 - bt));",
                           "setTimeout(\"eraser_2015()\", calcTime(2015 - bt));"}));
    // The down function is left out of the names, unlike the first function of a pen stroke.
    EXPECT_EQ(out.FuncNames, (QStringList{"eraser_2000()", "eraser_2015()"}));
    // Eraser moves leave the count as it was, while pen stroke functions advance it.
    EXPECT_EQ(TfrmCanvas::Html5EventCount, 20);
}

TEST_F(Html5Lines, AModificationRedrawsItsRecordsOnTheScratchLayer)
{
    TEventMaster *pic = Master(ekImage, 0.5f);
    pic->StrData = 0;
    Detail(pic, {10, 20, 64, 48});
    TEventMaster *stroke = Master(ekFree, 1.0f);
    Detail(stroke, {100, 100, 100, 50}, 0x0000FF, 6);
    Point(stroke, 1.0f, mobDown, 100, 100);
    Point(stroke, 1.1f, mobMove, 200, 150);
    Point(stroke, 1.1f, mobUp, 200, 150);
    TEventMaster *eraser = Master(ekFreeEraser, 1.5f);
    Detail(eraser, {0, 0, 1, 1}, 0, 10);
    ErasePoint(eraser, 1.5f, mobDown, 150, 100);
    ErasePoint(eraser, 1.6f, mobMove, 150, 150);
    // Links the eraser track to the stroke it cut, so that redrawing the stroke elsewhere also
    // repeats the cut. The bounds equal the stroke's own, which lets the marks follow the same
    // move and scaling.
    auto sub = std::make_unique<TEventDetailSub>();
    sub->EventID = stroke->EventID;
    sub->EraseID = eraser->EventID;
    sub->BoundRF = {100, 100, 100, 50};
    sub->Size = 10;
    EDSubList[0].Add(std::move(sub));
    TEventMaster *line = Master(ekLine, 1.8f);
    Detail(line, {300, 300, 100, 0}, 0x00FF00, 2);
    TEventMaster *marker = Master(ekDel, 2.0f);
    Record(pic, 2.0f, ekImage, {10, 20, 64, 48});
    // Bounds go from (100, 100, 100, 50) to (300, 100, 200, 100), a factor of 2 both ways. The
    // point (200, 150) becomes (300 + 100 * 2, 100 + 50 * 2) = (500, 200), and the eraser mark
    // (150, 150) becomes (400, 200). The eraser size stays 10.
    Record(stroke, 2.0f, ekFree, {300, 100, 200, 100});  // moved right and doubled
    Record(line, 2.0f, ekLine, {300, 300, 100, 0}, 90);
    // Records belong to a marker by their time. This one, at 2.5 s, must not show up in the
    // function for 2.0 s.
    Record(stroke, 2.5f, ekFree, {0, 0, 1, 1});  // another modification
    TfrmCanvas::Html5EventCount = 1;
    const TWriter out = Write(&TfrmCanvas::MakeHtml5_Modify, marker);
    // The picture goes straight to the background. Each other object is drawn on mdContext, copied
    // to the visible canvas and the scratch layer cleared, so an eraser mark cuts only its own
    // stroke and not the objects below. The line keeps its unturned points and passes its angle,
    // 90.00, with its box for the page to turn.
    EXPECT_EQ(
        out.JSEvent,
        (QStringList{"function modify_2000(noteIndex) {",
                     "context.clearRect(0, 0, canvas.width, canvas.height);",
                     "changeNote(bgContext, -1, \"./pageA.jpg\");",
                     "drawImage(bgContext, -1, 0.00, 10, 20, 64, 48, \"./pic%20one.png\");",
                     "context.drawImage(mdCanvas, 0, 0);",
                     "mdContext.clearRect(0, 0, canvas.width, canvas.height);",
                     "setCanvas(mdContext, -1, 1, \"round\",\"round\",\"6\",\"#FF0000\");",
                     "dp(300, 100);",
                     "mp(mdContext, 500, 200, Xs, Ys);",
                     "prevEraserPos[0] = 400;",
                     "prevEraserPos[1] = 100;",
                     "doEraser(mdContext, -1, 400, 200, 10);",
                     "context.drawImage(mdCanvas, 0, 0);",
                     "mdContext.clearRect(0, 0, canvas.width, canvas.height);",
                     "var xArr = new Array(300, 400);",
                     "var yArr = new Array(300, 300);",
                     "drawShape(mdContext, -1, \"line\", 90.00, 1, 0, 2, \"#00FF00\", 300, 300, 100, 0, xArr, yArr);",
                     "context.drawImage(mdCanvas, 0, 0);",
                     "mdContext.clearRect(0, 0, canvas.width, canvas.height);",
                     "}"}));
    EXPECT_EQ(out.JSRoot, (QStringList{"setTimeout(\"modify_2000(-1)\", calcTime(2000 - bt));"}));
    EXPECT_EQ(out.FuncNames, QStringList{"modify_2000()"});
    // The stroke has records at list positions 1 and 3, and the first one is returned. The marker
    // is no object and has no record, so it gives null.
    EXPECT_EQ(TfrmCanvas::FindFirstModifyEvent(*stroke), ModifyEventList[0].At(1));
    EXPECT_EQ(TfrmCanvas::FindFirstModifyEvent(*marker), nullptr);
}

TEST_F(Html5Lines, ATurnedAndScaledStrokeMovesItsPointsAndItsEraserMarks)
{
    TEventMaster *stroke = Master(ekFree, 1.0f);
    // A vertical stroke has zero width, and dividing by it would fail. Counting it as 1 makes the
    // horizontal factor 2 / 1 = 2, and the vertical one is 80 / 40 = 2.
    Detail(stroke, {100, 100, 0, 40});  // no width: scaled as if 1 wide
    Point(stroke, 1.0f, mobDown, 100, 100);
    Point(stroke, 1.1f, mobMove, 100, 140);
    TEventMaster *marker = Master(ekDel, 2.0f);
    Record(stroke, 2.0f, ekFree, {200, 200, 2, 80}, 90);
    // Turning takes an offset (dx, dy) from the centre to (-dy, dx). The point (200, 200) is (-1,
    // -40) from (201, 240) and ends at (201 + 40, 240 - 1) = (241, 239). Unlike a line figure, a
    // stroke is written with its points already turned.
    const TWriter out = Write(&TfrmCanvas::MakeHtml5_Modify, marker);
    // Scaled: (200, 200) and (200, 280); turned 90 degrees about (201, 240).
    EXPECT_EQ(out.JSEvent.mid(3, 2), (QStringList{"dp(241, 239);", "mp(mdContext, 161, 239, Xs, Ys);"}));
}

TEST_F(Html5Lines, APageVisitShowsThePageAsItWasThen)
{
    TfrmCanvas::SeedHtml5Random(7);
    Master(ekStartRec, 0.0f);
    TEventMaster *rect = Master(ekRect, 0.5f);
    Detail(rect, {10, 10, 20, 20}, 0xFF, 2);
    // Drawn before the marker at 1.0 s but given no record there, which is how a deletion shows in
    // a snapshot. The visit must leave it out.
    TEventMaster *gone = Master(ekEllipse, 0.6f);
    Detail(gone, {50, 50, 20, 20}, 0xFF, 2);
    TEventMaster *marker = Master(ekDel, 1.0f);  // the rectangle moved, the ellipse deleted
    Record(rect, 1.0f, ekRect, {110, 10, 20, 20});
    TEventMaster *other = Master(ekRect, 1.2f, 0, "pageB");
    Detail(other, {0, 0, 5, 5});
    // Comes after the last snapshot, so it has no record and yet must be drawn, from its own
    // detail. Its angle is therefore written as 0, where the recorded rectangle has 0.00.
    TEventMaster *after = Master(ekLine, 1.5f);
    Detail(after, {0, 0, 10, 10}, 0xFF, 1);
    // On the same page and before the visit, but in slot 3; the visit in slot 0 does not draw it.
    TEventMaster *slot3 = Master(ekRect, 1.6f, 3);
    Detail(slot3, {1, 1, 1, 1});
    TEventMaster *visit = Master(ekNoteChange, 2.0f);
    Record(rect, 3.0f, ekRect, {500, 10, 20, 20});  // a later move is not shown yet
    TWriter out;
    QStringList pages;
    TfrmCanvas::MakeHtml5_PrevNoteEvent(*visit, out.FuncNames, out.JSEvent, out.JSRoot, pages, -1);
    // Of the five figures only two remain: the rectangle at its recorded x of 110, not 10 or the
    // later 500, and the line. Both are drawn on the scratch layer and copied over once at the
    // end, unlike a modification, which copies after each object.
    EXPECT_EQ(out.JSEvent,
              (QStringList{"function changeNote_2000(time) {", "changeNote(bgContext, -1, \"./pageA.jpg\");",
                           "drawShape(mdContext, -1, \"rect\", 0.00, 1, 0, 2, \"#FF0000\", 110, 10, 20, 20, 0, 0);",
                           "var xArr = new Array(0, 10);", "var yArr = new Array(0, 10);",
                           "drawShape(mdContext, -1, \"line\", 0, 1, 0, 1, \"#FF0000\", 0, 0, 0, 0, xArr, yArr);",
                           "context.drawImage(mdCanvas, 0, 0);",
                           "mdContext.clearRect(0, 0, canvas.width, canvas.height);", "}"}));
    EXPECT_EQ(out.JSRoot,
              (QStringList{"setTimeout(function(){ syncMedia(2000); }, calcTime(2000 - bt));",
                           "setTimeout(function(){ changeNote_2000(calcTime(2000 - bt)); }, calcTime(2000 - bt));"}));
    EXPECT_EQ(out.FuncNames, QStringList{"noteChange_2000(time)"});
    EXPECT_EQ(pages, QStringList{"changeNote_2000"});
    (void)marker;
}

// Page functions are named by their time, so several visits at one time would overwrite each other
// in the script. At time 0 the number comes from the seeded generator; at 500 ms the first visit
// keeps 500 and the second gets another number.
TEST_F(Html5Lines, PageFunctionsAtTimeZeroAndAtOneTimeGetDistinctNumbers)
{
    TfrmCanvas::SeedHtml5Random(1);
    TWriter out;
    QStringList pages;
    for (float t : {0.0f, 0.0f, 0.0f, 0.5f, 0.5f}) {
        TEventMaster *em = Master(ekNoteChange, t);
        TfrmCanvas::MakeHtml5_PrevNoteEvent(*em, out.FuncNames, out.JSEvent, out.JSRoot, pages, -1);
    }
    ASSERT_EQ(pages.size(), 5);
    EXPECT_EQ(QSet<QString>(pages.begin(), pages.end()).size(), 5);
    EXPECT_EQ(pages[3], "changeNote_500");
    // Time 0: no synchronisation, the timer at calcTime(0); 500 ms is not above 1000: none either.
    for (const QString &l : out.JSRoot)
        EXPECT_FALSE(l.contains("syncMedia")) << l.toStdString();
    // The first 11 characters are "changeNote_"; what follows is the number.
    const int n = pages[0].mid(11).toInt();
    EXPECT_TRUE(n >= 0 && n <= 65534);
    EXPECT_EQ(out.JSRoot[0],
              QStringLiteral("setTimeout(function(){ changeNote_%1(calcTime(0)); }, calcTime(0));").arg(n));
    // The same seed gives the same numbers.
    TfrmCanvas::SeedHtml5Random(1);
    // Starts from an empty page list, as the first call above did, so that the number drawn first
    // cannot be refused as already used.
    QStringList again;
    TWriter second;
    TfrmCanvas::MakeHtml5_PrevNoteEvent(*EMList[0].At(0), second.FuncNames, second.JSEvent, second.JSRoot, again, -1);
    EXPECT_EQ(again[0], pages[0]);
}

}  // namespace
