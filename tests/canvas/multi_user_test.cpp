// Multi-user mode: the layout, the users' panels and strips, and several
// users drawing at once, each in a zone with their own tool.
#include <QPointingDevice>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/canvas/canvas_fixture.h"
#include "toolwindows/menu.h"
#include "toolwindows/menu_user1.h"
#include "toolwindows/menu_user2.h"
#include "toolwindows/menu_user3.h"

namespace {

using namespace canvastest;

// The three phases passed to SendPen and PointerDispatchMulti. A finished stroke is one Down, any
// number of Moves and one Up.
constexpr int Down = 50, Move = 10, Up = 60;

// Each channel is judged alone and must be less than 40 off, so 39 passes and 40 fails. That
// tolerates smoothed edges while keeping pure red, blue, black and the half-bright green apart.
bool Near(QRgb px, int r, int g, int b)
{
    return std::abs(qRed(px) - r) < 40 && std::abs(qGreen(px) - g) < 40 && std::abs(qBlue(px) - b) < 40;
}

TEST(MultiLayout, PanelsZonesAndSeparatorsByScreenWidth)
{
    // clang-format off
    const struct { int Users, W, P; std::vector<std::pair<int, int>> Zones; std::vector<int> Separators; } cases[] = {
        {2, 1024, 512, {{0, 511}, {512, 1023}}, {512}},
        {3, 1366, 455, {{0, 454}, {455, 909}, {910, 1364}}, {455, 910}},  // column 1365 in no zone
        {4, 1280, 320, {{0, 319}, {320, 639}, {640, 959}, {960, 1279}}, {320, 640, 960}},
        {4, 1283, 320, {{0, 319}, {320, 639}, {640, 959}, {960, 1279}}, {320, 640, 960}},
    };
    // clang-format on
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.Users << " users on " << k.W);
        // P is the width divided by the users, rounded down, and the remainder belongs to nobody.
        // 1366 / 3 gives 455, so the last zone ends at 1364; 1283 / 4 gives 320, which leaves
        // columns 1280 to 1282 over.
        const TfrmCanvas::TMultiLayout L = TfrmCanvas::ComputeMultiLayout(k.W, 768, k.Users);
        EXPECT_EQ(L.P, k.P);
        for (size_t n = 0; n < 4; ++n) {
            if (n < k.Zones.size()) {
                EXPECT_EQ(L.PanelLeft[n], int(n) * k.P);
                // A QRect made from two corner points includes both, so 0 to 511 is 512 columns
                // wide and 767 is the last row of a height of 768.
                EXPECT_EQ(L.Zones[n], QRect(QPoint(k.Zones[n].first, 0), QPoint(k.Zones[n].second, 767)));
            } else {
                // Entries beyond the user count must be marked unused, with -1 and an invalid
                // rectangle, and not left holding values that look like a place.
                EXPECT_EQ(L.PanelLeft[n], -1);
                EXPECT_FALSE(L.Zones[n].isValid());
            }
        }
        // There is one separator fewer than users, each on the first column of the zone to its
        // right; the rest of the three entries are -1.
        for (size_t s = 0; s < 3; ++s)
            EXPECT_EQ(L.Separators[s], s < k.Separators.size() ? k.Separators[s] : -1);
    }
    // A user count the mode does not offer gives a panel width of 0.
    EXPECT_EQ(TfrmCanvas::ComputeMultiLayout(1024, 768, 5).P, 0);
}

// Builds on the shown board and adds what multi-user mode needs. The tests enter the mode through
// Enter, draw with Stroke or touch events, and then compare MemBMP with the empty page or with
// expected colours.
class MultiUser : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        NoLogoNorBackground();
        // A strip window must exist before a panel button can open it. They are numbered one
        // behind the users: frmMenu serves user 1, frmMenu_User1 user 2, and so on up to
        // frmMenu_User3 for user 4.
        CreateForm(frmMenu);
        CreateForm(frmMenu_User1);
        CreateForm(frmMenu_User2);
        CreateForm(frmMenu_User3);
        Info.MultiInputMode = true;
        c->UpdateCanvas(true, false);
        // A deep copy, taken after the redraw, so that strokes painted later into MemBMP do not
        // reach it. Blank compares against it pixel by pixel.
        blank = c->MemBMP.copy();
    }
    QImage blank;  // the empty page
    bool Blank(int x, int y) const { return c->MemBMP.pixel(x, y) == blank.pixel(x, y); }
    void Enter(int users)
    {
        // The index is users - 2, so users must be 2, 3 or 4; another count would read outside the
        // array.
        QAction *items[] = {c->mnuMultiUser2, c->mnuMultiUser3, c->mnuMultiUser4};
        c->mnuMultiUser2Click(items[users - 2]);
        // Pending layout and show events are handled here, so that the tests read final positions
        // and sizes.
        QApplication::processEvents();
    }
    // Rounded down as in the layout, so n * P() is the left column of user n + 1's zone. It needs
    // UserCount to be set, hence a call to Enter first.
    int P() const { return Screen().width() / c->UserCount; }
    // A touch stroke of one contact through the points.
    void Stroke(int id, const std::vector<QPoint> &pts)
    {
        // Each touchEvent temporary sends its event when the statement ends, so press, moves and
        // release arrive as separate events. Contacts chained in one statement travel in a single
        // event. The list of points must not be empty.
        QTest::touchEvent(c->pb, TouchScreen()).press(id, pts.front());
        for (size_t i = 1; i < pts.size(); ++i)
            QTest::touchEvent(c->pb, TouchScreen()).move(id, pts[i]);
        QTest::touchEvent(c->pb, TouchScreen()).release(id, pts.back());
    }
    QRgb Px(int x, int y) const { return c->MemBMP.pixel(x, y); }
    // Some pixel within 2 of (x, y) has the colour (thin strokes are smoothed).
    bool AnyNear(int x, int y, int r, int g, int b) const
    {
        // Searches the 5 by 5 square around the point and stops at the first match. The point must
        // lie at least 2 pixels inside the page, or pixel() would be asked for a place outside the
        // image.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (Near(Px(x + dx, y + dy), r, g, b))
                    return true;
        return false;
    }
    // In screen coordinates, which is what SendPen and widgetAt work with; Click uses the widget's
    // own coordinates instead.
    static QPoint Centre(const QWidget *w) { return w->mapToGlobal(w->rect().center()); }
    static void Click(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    // The strip's button with this Tag.
    static TPngImageButton *StripButton(const TMenuStrip *s, int tag)
    {
        for (int i = 0; i < s->BtnCount; ++i)
            if (s->Btns[size_t(i)]->Tag == tag)
                return s->Btns[size_t(i)];
        return nullptr;
    }
};

// The tools, widths and one colour are changed before entering, so the checks for free pen, width
// 1 and the first colour can pass only if entering resets them.
TEST_F(MultiUser, EnteringLaysOutTheButtonsAndResetsEveryUser)
{
    c->UserEventKinds = {ekLine, ekRect, ekAreaEraser, ekEArrow};
    c->UserPenWidths = {3, 4, 5, 6};
    c->SetUserPenColor(2, PenColorTable[9]);
    const TToolPosition before = c->ToolPosition();
    Enter(4);
    ASSERT_EQ(c->ToolPosition(), fpMulti);
    EXPECT_EQ(ToolPosBeforeMulti, before);
    EXPECT_EQ(c->UserCount, 4);
    const QRect s = Screen();
    EXPECT_EQ(c->pnlMulti->geometry(), QRect(0, s.height() - 45, s.width(), 45));
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(c->UserEventKinds[size_t(n - 1)], ekFree);
        EXPECT_EQ(c->UserPenWidths[size_t(n - 1)], 1);
        EXPECT_EQ(c->UserPenColor(n), PenColorTable[0]);
    }
    EXPECT_EQ(Info.User2PenColor, 0);

    // The 24 rectangles: six buttons per user, each at its sub-panel's place.
    const int lefts[6] = {1, 46, 91, 131, 147, 192}, widths[6] = {40, 40, 40, 11, 40, 40};
    const int subWidths[4] = {236, 244, 234, 241};
    const int p = s.width() / 4;
    for (int r = 0; r < 6; ++r)
        for (int n = 1; n <= 4; ++n) {
            // The sub-panel is centred in its user's share of the panel. On a screen 1280 wide p
            // is 320, so user 1's sub-panel starts at (320 - 236) / 2 = 42 and the first button at
            // 43.
            const int sub = (p - subWidths[n - 1]) / 2;
            // User 2's buttons sit 10 pixels further right than the others' within the sub-panel.
            // All start 5 below the top of the 45 high panel and are 36 high, which leaves 4 below
            // them.
            const QRect want((n - 1) * p + sub + lefts[r] + (n == 2 ? 10 : 0), s.height() - 45 + 5, widths[r], 36);
            // The array runs button by button with the four users side by side: button 1 of user 3
            // is entry 1 * 4 + 2 = 6.
            EXPECT_EQ(c->UserButtonRects[size_t(r * 4 + n - 1)], want) << "button " << r << " user " << n;
        }
    // With two users those of users 3 and 4 hold no point.
    c->btnLeftReturnSingleClick();
    Enter(2);
    for (int r = 0; r < 6; ++r) {
        EXPECT_TRUE(c->UserButtonRects[size_t(r * 4)].isValid());
        EXPECT_FALSE(c->UserButtonRects[size_t(r * 4 + 2)].isValid());
        EXPECT_FALSE(c->UserButtonRects[size_t(r * 4 + 3)].isValid());
    }
    EXPECT_TRUE(c->pnlSection[0]->isVisible());
    EXPECT_FALSE(c->pnlSection[1]->isVisible());
    // Two users need one separator, in the middle of the screen; the second one stays hidden.
    EXPECT_EQ(c->pnlSection[0]->x(), s.width() / 2);
}

// Checks the strokes three ways: the pixels on the page, the records kept for each slot, and a
// redraw from those records.
TEST_F(MultiUser, FourUsersDrawAtOnceEachWithTheirOwnTool)
{
    Enter(4);
    const int p = P();
    // The first argument names the strip, with + n for user n + 1, and the second the button's
    // Tag. A colour Tag is one more than its index in PenColorTable, so 10 picks entry 9, while a
    // width Tag is the width itself.
    c->UserStripClick(mkUserColor1, 10);  // red
    c->UserStripClick(mkUserPenWidth1, 5);
    c->UserStripClick(mkUserColor1 + 1, 13);  // blue
    c->UserStripClick(mkUserFigure1 + 1, 2);  // line
    c->UserStripClick(mkUserColor1 + 2, 3);   // green
    c->UserStripClick(mkUserFigure1 + 2, 6);  // filled ellipse
    // Four contacts, their points interleaved; user 4 keeps the black free pen.
    QTest::touchEvent(c->pb, TouchScreen())
        .press(0, {20, 100})
        .press(1, {p + 20, 100})
        .press(2, {2 * p + 20, 100})
        .press(3, {3 * p + 20, 200});
    QTest::touchEvent(c->pb, TouchScreen())
        .move(0, {70, 125})
        .move(1, {p + 85, 150})
        .move(2, {2 * p + 85, 160})
        .move(3, {3 * p + 60, 200});
    // A tool change mid-stroke leaves the strokes in progress alone.
    c->UserStripClick(mkUserColor1, 1);
    // These points arrive after user 1's colour changed. The record checked below must still hold
    // entry 9 and width 5, which shows that a stroke keeps the tool it began with.
    QTest::touchEvent(c->pb, TouchScreen())
        .move(0, {120, 150})
        .move(1, {p + 150, 200})
        .move(2, {2 * p + 150, 220})
        .move(3, {3 * p + 100, 200});
    QTest::touchEvent(c->pb, TouchScreen())
        .release(0, {120, 150})
        .release(1, {p + 150, 200})
        .release(2, {2 * p + 150, 220})
        .release(3, {3 * p + 100, 200});
    EXPECT_FALSE(c->AnyMultiSlotDrawing());

    // The points checked are the middles of the strokes: (70, 125) lies halfway between (20, 100)
    // and (120, 150). For user 3 it is the centre of the ellipse, which is coloured only if the
    // shape is filled.
    EXPECT_TRUE(AnyNear(70, 125, 255, 0, 0));
    EXPECT_TRUE(AnyNear(p + 85, 150, 0, 0, 255));
    EXPECT_TRUE(AnyNear(2 * p + 85, 160, 0, 128, 0));
    EXPECT_TRUE(AnyNear(3 * p + 60, 200, 0, 0, 0));
    EXPECT_TRUE(Blank(p - 5, 125));  // nothing crosses into the next zone

    // clang-format off
    const struct { int Slot; TEventKind Kind; uint32_t Colour; int Width; } recs[] = {
        {0, ekFree, PenColorTable[9], 5}, {1, ekLine, PenColorTable[12], 1},
        {2, ekFillEllipse, PenColorTable[2], 1}, {3, ekFree, PenColorTable[0], 1},
    };
    // clang-format on
    for (const auto &r : recs) {
        SCOPED_TRACE(r.Slot);
        // Because of that extra record the last entry is looked at and the number of records is
        // not compared. The details can be counted, since the page's record adds none.
        ASSERT_FALSE(EMList[size_t(r.Slot)].IsEmpty());  // slot 0 also holds the page's own record
        EXPECT_EQ(EMList[size_t(r.Slot)].Last()->Kind, r.Kind);
        ASSERT_EQ(EDList[size_t(r.Slot)].Count(), 1);
        EXPECT_EQ(EDList[size_t(r.Slot)][0]->PenColor, r.Colour);
        EXPECT_EQ(EDList[size_t(r.Slot)][0]->PenWidth, r.Width);
    }
    // Redrawing from the records must give exactly the picture that drawing live left behind, or
    // the page would change at its next redraw.
    EXPECT_EQ(c->MemBMP, Redrawn(c));

    // User 4's area eraser over that stroke.
    c->btnRectEraserUserClick(4);
    EXPECT_EQ(c->UserEventKinds[3], ekAreaEraser);
    // The contact number is 5, yet user 4's eraser is used: the zone where the stroke begins picks
    // the tool. The points span (10, 150) to (150, 260) within the zone and so enclose (60, 200)
    // on the old stroke.
    Stroke(5, {{3 * p + 10, 150}, {3 * p + 80, 210}, {3 * p + 150, 260}});
    EXPECT_TRUE(Blank(3 * p + 60, 200));
    EXPECT_TRUE(AnyNear(2 * p + 85, 160, 0, 128, 0));
    EXPECT_EQ(c->MemBMP, Redrawn(c));
}

// Contact 0 draws in zone 4 here, so the new colour has to be looked up by zone and not by contact
// number.
TEST_F(MultiUser, ColourPickedForUser4MidStrokeColoursOnlyTheNextStroke)
{
    Enter(4);
    const int x = 3 * P();
    QTest::touchEvent(c->pb, TouchScreen()).press(0, {x + 20, 100});
    QTest::touchEvent(c->pb, TouchScreen()).move(0, {x + 60, 100});
    c->UserStripClick(mkUserColor1 + 3, 10);  // red, as user 4's strip picks it
    EXPECT_EQ(c->UserPenColor(4), PenColorTable[9]);
    QTest::touchEvent(c->pb, TouchScreen()).move(0, {x + 120, 100});
    QTest::touchEvent(c->pb, TouchScreen()).release(0, {x + 120, 100});
    Stroke(0, {{x + 20, 300}, {x + 120, 300}});
    // This point lies between 60 and 120, the part drawn after red was picked, so black there
    // shows that the running stroke kept its colour.
    EXPECT_TRUE(AnyNear(x + 90, 100, 0, 0, 0));
    EXPECT_TRUE(AnyNear(x + 90, 300, 255, 0, 0));
}

TEST_F(MultiUser, PanelButtonsOpenAndCloseTheirUsersStrips)
{
    Enter(4);
    // A button's x counts from its sub-panel, whose x counts from the user's panel. The sum is
    // where the strip's left edge must be.
    const auto X = [this](int n, const QWidget *b) {
        return b->x() + c->pnlUser[size_t(n - 1)]->x() + c->pnlUserSub[size_t(n - 1)]->x();
    };
    Click(c->btnColorUser[1]);
    ASSERT_TRUE(frmMenu_User1->isVisible());
    EXPECT_EQ(frmMenu_User1->MenuKind(), 9);
    EXPECT_EQ(frmMenu_User1->x(), X(2, c->btnColorUser[1]));
    EXPECT_EQ(frmMenu_User1->y() + frmMenu_User1->height(), c->pnlMulti->y());
    // A second press on the same button closes the strip it opened.
    Click(c->btnColorUser[1]);
    EXPECT_FALSE(frmMenu_User1->isVisible());

    // The figure button and then its arrow: the same strip moves.
    Click(c->btnFigureUser[0]);
    EXPECT_EQ(frmMenu->x(), X(1, c->btnFigureUser[0]));
    Click(c->btnFigureUserUp[0]);
    ASSERT_TRUE(frmMenu->isVisible());
    EXPECT_EQ(frmMenu->MenuKind(), 16);
    EXPECT_EQ(frmMenu->x(), X(1, c->btnFigureUserUp[0]));
    Click(c->ImageUser[0]);  // the panel's background closes it
    EXPECT_FALSE(frmMenu->isVisible());

    // Three strips at once; a click changes only its own user.
    for (int n = 2; n <= 4; ++n)
        Click(c->btnColorUser[size_t(n - 1)]);
    ASSERT_TRUE(frmMenu_User1->isVisible() && frmMenu_User2->isVisible() && frmMenu_User3->isVisible());
    // Picking a colour also closes the strip. This strip belongs to user 3, so only
    // UserPenColor(3) may change, while the strips of users 2 and 4 stay open.
    Click(StripButton(frmMenu_User2, 10));
    EXPECT_FALSE(frmMenu_User2->isVisible());
    EXPECT_TRUE(frmMenu_User1->isVisible() && frmMenu_User3->isVisible());
    EXPECT_EQ(c->UserPenColor(3), PenColorTable[9]);
    EXPECT_EQ(c->UserPenColor(2), PenColorTable[0]);
    EXPECT_EQ(c->UserPenColor(4), PenColorTable[0]);
    EXPECT_TRUE(StripButton(frmMenu_User1, 1)->toolTip().isEmpty());

    // A width of 4 on user 3's strip; the figure strip shows no hints either.
    Click(c->btnPenWidthUser[2]);
    Click(StripButton(frmMenu_User2, 4));
    EXPECT_EQ(c->UserPenWidths, (std::array<int, 4>{1, 1, 4, 1}));
    Click(c->btnFigureUser[0]);
    EXPECT_TRUE(StripButton(frmMenu, 2)->toolTip().isEmpty());
    Click(StripButton(frmMenu, 2));
    EXPECT_EQ(c->UserEventKinds[0], ekLine);
}

TEST_F(MultiUser, DevicePensPressPanelButtonsAndOnlyPens0To3Draw)
{
    Enter(4);
    const int p = P();
    Stroke(0, {{p + 20, 200}, {p + 120, 200}});
    Stroke(0, {{2 * p + 20, 200}, {2 * p + 120, 200}});
    // Both strokes must be there first; without them the blank check after the erasing would prove
    // nothing.
    ASSERT_TRUE(AnyNear(p + 70, 200, 0, 0, 0));
    ASSERT_TRUE(AnyNear(2 * p + 70, 200, 0, 0, 0));

    // User 3's erase-all pressed by a pen clears zone 3 only.
    const QPoint at = Centre(c->btnEraserUser[2]);
    // A pen presses whatever window lies at its screen position. Were something covering the
    // button, the checks below would fail for another reason.
    ASSERT_EQ(QApplication::widgetAt(at), c->btnEraserUser[2]);
    SendPen(c, 1, at, Down);
    SendPen(c, 1, Centre(c->btnEraserUser[2]), Up);
    EXPECT_TRUE(Blank(2 * p + 70, 200));
    EXPECT_TRUE(AnyNear(p + 70, 200, 0, 0, 0));

    // A pen on user 2's colour button opens that strip; a pen on its button picks.
    SendPen(c, 2, Centre(c->btnColorUser[1]), Down);
    ASSERT_TRUE(frmMenu_User1->isVisible());
    // Down alone triggers both the panel button and the strip's button; no Up is sent. The strip
    // has to be visible by now, as its button's screen position is read from it.
    SendPen(c, 2, Centre(StripButton(frmMenu_User1, 13)), Down);
    EXPECT_FALSE(frmMenu_User1->isVisible());
    EXPECT_EQ(c->UserPenColor(2), PenColorTable[12]);

    // Pens 4 to 9 draw nothing in this mode.
    const QImage before = c->MemBMP.copy();
    // The path lies in zone 1, where drawing is allowed, so it is the pen number that is refused.
    // Both the records and the picture must stay untouched.
    for (int pen = 4; pen <= 9; ++pen) {
        SendPen(c, pen, c->pb->mapToGlobal(QPoint(30, 300)), Down);
        SendPen(c, pen, c->pb->mapToGlobal(QPoint(130, 320)), Move);
        SendPen(c, pen, c->pb->mapToGlobal(QPoint(130, 320)), Up);
        EXPECT_TRUE(EMList[size_t(pen)].IsEmpty()) << pen;
    }
    EXPECT_EQ(c->MemBMP, before);
}

TEST_F(MultiUser, LeavingWaitsForSlots0And1AndEndsTheOthersStrokes)
{
    Enter(3);
    // All three contacts land in zone 1 and still get a slot each, following their contact
    // numbers.
    QTest::touchEvent(c->pb, TouchScreen()).press(0, {20, 100}).press(1, {40, 300}).press(2, {60, 500});
    QTest::touchEvent(c->pb, TouchScreen()).move(0, {80, 100}).move(1, {100, 300}).move(2, {140, 500});
    c->btnLeftReturnSingleClick();
    EXPECT_EQ(c->ToolPosition(), fpMulti) << "slots 0 and 1 draw";
    // Panel buttons refuse while any slot draws.
    Click(c->btnColorUser[0]);
    EXPECT_FALSE(frmMenu->isVisible());
    // The stationary entry keeps contact 2 pressed, so slot 2 is now the only one drawing, and
    // that alone does not hold back leaving.
    QTest::touchEvent(c->pb, TouchScreen()).release(0, {80, 100}).release(1, {100, 300}).stationary(2);
    Click(c->btnLeftReturnSingle);
    EXPECT_EQ(c->ToolPosition(), ToolPosBeforeMulti);
    EXPECT_FALSE(c->pnlMulti->isVisible());
    EXPECT_FALSE(c->AnyMultiSlotDrawing());
    EXPECT_FALSE(TouchDrawing[2]);
    ASSERT_EQ(EMList[2].Count(), 1);  // slot 2's stroke ended at its last point
    // Halfway between the press at 60 and the last move at 140: the stroke that was cut short is
    // kept on the page.
    EXPECT_TRUE(AnyNear(100, 500, 0, 0, 0));
    // The finger is still down for the touch device although its stroke has ended; the release
    // leaves no contact pressed behind.
    QTest::touchEvent(c->pb, TouchScreen()).release(2, {140, 500});
}

TEST_F(MultiUser, APenDownOnASlotLeftOpenOffTheBoardEndsThatStrokeFirst)
{
    Enter(2);
    // The dispatcher is called directly with a point, a phase and a slot, which allows an Up
    // outside the board.
    c->PointerDispatchMulti({20, 100}, Down, 1);
    c->PointerDispatchMulti({120, 100}, Move, 1);
    c->PointerDispatchMulti({-5, -5}, Up, 1);  // off the board: stays open
    EXPECT_TRUE(c->MultiSlots[1].Drawing);
    c->PointerDispatchMulti({20, 300}, Down, 1);
    EXPECT_TRUE(AnyNear(70, 100, 0, 0, 0));
    EXPECT_TRUE(c->MultiSlots[1].Drawing);
    c->PointerDispatchMulti({120, 300}, Up, 1);
    // Two records and not one: the second Down closed the open stroke and began a new one, instead
    // of carrying the first on to (20, 300).
    EXPECT_EQ(EMList[1].Count(), 2);
    EXPECT_FALSE(c->AnyMultiSlotDrawing());
    // Leaving works again because slot 1 is closed; a stroke left open there would hold the mode.
    c->btnLeftReturnSingleClick();
    EXPECT_NE(c->ToolPosition(), fpMulti);
}

}  // namespace
