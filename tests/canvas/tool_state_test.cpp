/*
 * Checks that each choice of colour, width, transparency or tool leaves the board, its settings
 * and its buttons in agreement. A choice comes in through a ring button, a strip button or a
 * direct call on the board, and the tests then compare the stored value with Tags, pressed ring
 * buttons, button pictures, the centre picture and the cursor. Pictures are compared pixel by
 * pixel with the program's own resources. Much of the state is global, such as Info,
 * CurrentPenWidth, EraserSizeInUse and LanguageID, and has to be set before the call that reads
 * it.
 */
#include <QAbstractButton>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/cursors.h"
#include "platform/resources.h"
#include "tests/canvas/canvas_fixture.h"
#include "toolwindows/menu.h"

namespace {

using namespace canvastest;
using C = TfrmCanvas;

// A started board in the floating layout, with the configured widths 2, 4, 6, 8.
class ToolState : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Written before StartBoard so that the board starts with these widths; the width test
        // counts on the third ring button standing for 6.
        PrepareHome("[Pen]\r\nFPenWidth1=2\r\nFPenWidth2=4\r\nFPenWidth3=6\r\nFPenWidth4=8\r\n");
        c = StartBoard();
        CreateForm(frmMenu);  // the program makes the strip right after the board
        ASSERT_EQ(c->ToolPosition(), fpFloating);
    }
    void TearDown() override { DestroyForms(); }
    TfrmCanvas *c = nullptr;
};

// A left-button click as the user makes it (a disabled button ignores it).
void Click(TPngImageButton *b)
{
    const QPointF p(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, p, b->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Qt reports the buttons still held after the event, so the release names the left button as
    // its cause but has none held.
    QMouseEvent release(QEvent::MouseButtonRelease, p, b->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Sent straight to the button and handled before the call returns. The button need not be
    // visible or under the pointer, and results can be checked at once.
    QApplication::sendEvent(b, &press);
    QApplication::sendEvent(b, &release);
}

// A picture of the program; a missing name fails the test rather than matching an empty picture.
QImage Png(const QString &name)
{
    const QImage p = scrivo::res::LoadPng(name);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and the comparison still runs.
    EXPECT_FALSE(p.isNull()) << "no picture " << name.toStdString();
    return p.convertToFormat(QImage::Format_ARGB32);
}
// Uses the same pixel format as Png, because QImage counts images of different formats as unequal
// even when they look alike.
QImage Shown(const QPixmap &p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); }

// The button shows these normal / hover / pressed pictures.
::testing::AssertionResult Shows(const TPngImageButton *b, const QString &normal, const QString &hover,
                                 const QString &pressed)
{
    // The three pictures are checked in turn and the first mismatch is returned, so a failure
    // names one picture even if several are wrong.
    if (Shown(b->NormalPicture()) != Png(normal))
        return ::testing::AssertionFailure()
            << b->objectName().toStdString() << " normal is not " << normal.toStdString();
    if (Shown(b->HoverPicture()) != Png(hover))
        return ::testing::AssertionFailure()
            << b->objectName().toStdString() << " hover is not " << hover.toStdString();
    if (Shown(b->PressedPicture()) != Png(pressed))
        return ::testing::AssertionFailure()
            << b->objectName().toStdString() << " pressed is not " << pressed.toStdString();
    return ::testing::AssertionSuccess();
}

// An empty name expects the centre to have no picture at all.
bool CentreIs(const QString &name)
{
    const QPixmap p = frmFloatMain->imgMain->pixmap();
    return name.isEmpty() ? p.isNull() : Shown(p) == Png(name);
}

bool CursorIs(const QWidget *w, int custom)
{
    // Only cursors made from a picture have a pixmap, so this suits the program's custom cursors;
    // standard ones are compared by shape in the tests.
    return Shown(w->cursor().pixmap()) == Shown(scrivo::cursors::Get(custom).pixmap());
}

// Collects every pressed colour button in ascending order, so that a test notices a second one
// left down as well as none.
std::vector<int> DownColours()
{
    std::vector<int> down;
    for (int i = 0; i < 16; ++i)
        if (frmFloatColor->ColorButton(i)->Down())
            down.push_back(i);
    return down;
}

// Answers the next message box with the given button.
void AnswerNextBox(QMessageBox::StandardButton answer)
{
    // Has to be scheduled before the click that raises the box, because that click does not return
    // while the box is open; the timer fires in the box's own event loop. If no message box is
    // active after 100 ms, nothing is pressed.
    QTimer::singleShot(100, [answer] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(answer)->click();
    });
}

TEST_F(ToolState, ColourFromTheRingOrTheStripSetsTheColourAndItsPictures)
{
    // The index counts from 0 in PenColorTable and Info.PenColor, while Tags count from 1. Index 9
    // thus expects Tag 10, the RED pictures and hint 905 + 9 = 914.
    struct Case {
        const char *how;
        int index;
        const char *picture;
    };
    // clang-format off
    const Case cases[] = {
        {"ring", 9, "RED"},
        {"strip", 12, "BLUE"},
        {"ring", 0, "BLACK"},
        {"strip", 15, "WHITE"},
    };
    // clang-format on
    for (const Case &k : cases) {
        if (QString(k.how) == "ring") {
            Click(frmFloatColor->ColorButton(k.index));
        } else {
            c->SetToolPosition(fpBottom);
            frmMenu->SetMenuKind(mkColor);
            frmMenu->show();
            for (TPngImageButton *b : frmMenu->Btns)
                if (b && b->Tag == k.index + 1)
                    Click(b);
            EXPECT_FALSE(frmMenu->isVisible());
        }
        SCOPED_TRACE(k.picture);
        EXPECT_EQ(c->PenColor(), PenColorTable[size_t(k.index)]);
        EXPECT_EQ(Info.PenColor, k.index);
        EXPECT_EQ(c->btnColor->Tag, k.index + 1);
        EXPECT_EQ(c->btnColorLR->Tag, k.index + 1);
        const QString n = k.picture;
        EXPECT_TRUE(Shows(c->btnColor, n, n + "_OVER", n + "_DOWN"));
        EXPECT_TRUE(Shows(c->btnColorLR, n, n + "_OVER", n + "_DOWN"));
        // Comparing the whole list also proves that the previous case's button was released.
        EXPECT_EQ(DownColours(), std::vector<int>{k.index});
        EXPECT_EQ(c->btnColor->Hint(), LangText("Hint", 905 + k.index));
    }
}

TEST_F(ToolState, AutomaticColourIsStoredButChangesNoPicture)
{
    // Red gives the later checks a known state to find unchanged: index 9 in Info and Tag 10 on
    // the button. Only the board's own colour and the ring follow the automatic colour.
    Click(frmFloatColor->btnRed);
    c->SetPenColor(PenColorTable[AutoPenColorIndex]);
    EXPECT_EQ(c->PenColor(), PenColorTable[AutoPenColorIndex]);
    EXPECT_TRUE(DownColours().empty());
    EXPECT_EQ(Info.PenColor, 9);
    EXPECT_EQ(c->btnColor->Tag, 10);
    EXPECT_TRUE(Shows(c->btnColor, "RED", "RED_OVER", "RED_DOWN"));
}

TEST_F(ToolState, ColourChoiceReturnsToTheDrawingToolExceptInMultiUserMode)
{
    Click(frmFloatFigure->btnLine);
    EXPECT_EQ(c->EventKind(), ekLine);
    EXPECT_EQ(frmFloatMain->btnFigure->Tag, 3);
    // Selection replaces the line as the active tool, so the colour click below has a drawing tool
    // to return to.
    Click(frmFloatPen->btnSelect);
    EXPECT_EQ(c->EventKind(), ekSelect);
    Click(frmFloatColor->btnBlue);
    EXPECT_EQ(c->EventKind(), ekLine);

    // No figure button in the multi-user layout: the tool stays.
    c->SetSelect(1);
    c->SetToolPosition(fpMulti);
    // The colour index is still stored in this layout; only the return to the drawing tool is left
    // out.
    c->SetPenColor(PenColorTable[2]);
    EXPECT_EQ(c->EventKind(), ekSelect);
    EXPECT_EQ(Info.PenColor, 2);
}

TEST_F(ToolState, WidthFromTheRingOrTheStripShowsOnTheWidthButtons)
{
    Click(frmFloatColor->btnPenWidth3);
    EXPECT_EQ(CurrentPenWidth, 6);
    EXPECT_TRUE(Shows(c->btnWidth, "p6", "p6_over", "p6_down"));
    EXPECT_TRUE(Shows(c->btnWidthLR, "p6", "p6_over", "p6_down"));
    EXPECT_TRUE(frmFloatColor->btnPenWidth3->Down());
    EXPECT_FALSE(frmFloatColor->btnPenWidth1->Down());

    // A width no ring button has: the ring stays as it was.
    c->SetToolPosition(fpBottom);
    frmMenu->SetMenuKind(mkPenWidth);
    // The strip is not shown here, since Click reaches its buttons without it.
    for (TPngImageButton *b : frmMenu->Btns)
        if (b && b->Tag == 10)
            Click(b);
    EXPECT_EQ(CurrentPenWidth, 10);
    EXPECT_TRUE(Shows(c->btnWidth, "p10", "p10_over", "p10_down"));
    // 10 is none of 2, 4, 6 and 8, so the button for the earlier width 6 stays down while the bar
    // button already shows p10.
    EXPECT_TRUE(frmFloatColor->btnPenWidth3->Down());

    // Two configured widths alike: the later button is pressed.
    Info.FPenWidth2 = 6;
    // ChangePenWidthRes takes no argument, so the width must be in place before the call. Buttons
    // 2 and 3 now both stand for 6.
    CurrentPenWidth = 6;
    c->ChangePenWidthRes();
    EXPECT_TRUE(frmFloatColor->btnPenWidth3->Down());
    EXPECT_FALSE(frmFloatColor->btnPenWidth2->Down());
}

TEST_F(ToolState, TransparencyButtonsToggleTheHighlighterExceptWithTheBrush)
{
    EXPECT_EQ(c->PenTrans(), ptNormal);
    EXPECT_TRUE(CentreIs("f_s_m_pen"));
    Click(c->btnPenTrans);
    EXPECT_EQ(c->PenTrans(), ptLight);
    // Only the normal picture tells on from off: it becomes the pressed one while the highlighter
    // is on, and hover and pressed keep their names.
    EXPECT_TRUE(Shows(c->btnPenTrans, "Trans_down", "trans_over", "Trans_down"));
    EXPECT_TRUE(Shows(c->btnPenTransLR, "Trans_down", "trans_over", "Trans_down"));
    EXPECT_TRUE(frmFloatFigure->btnPenTrans->Down());
    // The centre picture depends on tool and transparency together, so it must change here
    // although the tool has not.
    EXPECT_TRUE(CentreIs("f_s_m_trans_freeline"));
    Click(frmFloatFigure->btnPenTrans);
    EXPECT_EQ(c->PenTrans(), ptNormal);
    EXPECT_TRUE(Shows(c->btnPenTrans, "Trans", "trans_over", "Trans_down"));
    EXPECT_FALSE(frmFloatFigure->btnPenTrans->Down());
    // Turns the highlighter on again, through the third button, so that the steps below start from
    // ptLight.
    Click(c->btnPenTransLR);
    EXPECT_EQ(c->PenTrans(), ptLight);

    // The highlighter stays across drawing tools...
    Click(frmFloatFigure->btnRectangle);
    EXPECT_EQ(c->PenTrans(), ptLight);
    EXPECT_TRUE(CentreIs("f_s_m_trans_rect"));
    // ...the brush forces the opaque pen and locks the three buttons...
    Click(frmFloatFigure->btnBrushPen);
    EXPECT_EQ(c->PenTrans(), ptNormal);
    for (TPngImageButton *b : {c->btnPenTrans, c->btnPenTransLR, frmFloatFigure->btnPenTrans})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Neither click may bring ptLight back while the brush is active.
    Click(c->btnPenTrans);
    Click(frmFloatFigure->btnPenTrans);
    EXPECT_EQ(c->PenTrans(), ptNormal);
    // ...and leaving it does not bring the highlighter back.
    Click(frmFloatFigure->btnLine);
    for (TPngImageButton *b : {c->btnPenTrans, c->btnPenTransLR, frmFloatFigure->btnPenTrans})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(c->PenTrans(), ptNormal);
    EXPECT_TRUE(CentreIs("f_s_m_line"));
}

TEST_F(ToolState, EachToolShowsItsPicturesRingButtonCentreAndCursor)
{
    struct Case {
        TEventKind kind;
        // Names the button on the horizontal bar; its twin on the vertical bar is found by adding
        // LR to the object name.
        TPngImageButton *TfrmCanvas::*pair;
        const char *normal, *hover, *pressed;
        TPngImageButton *ring;
        // Expected state of the pen ring's btnSelect, which does not simply follow the selection
        // tool: it is down for ekFree and ekZoomRect too, but not for ekMoveAll or ekFreeEraser.
        bool penSelect;
        const char *centre;
        int cursor;  // a custom cursor number, or -Qt::CursorShape
    };
    // Set before the loop because the free eraser's pictures, centre and cursor depend on the
    // size; 20 leads to the ERASER20 set.
    EraserSizeInUse = 20;
    // clang-format off
    const Case cases[] = {
        {ekFree, &C::btnFigure, "FREEPen_down", "FreePen_Over", "FREEPen_Down", frmFloatFigure->btnFreePen, true, "f_s_m_pen", crDotPen},
        {ekFillEllipse, &C::btnFigure, "FILLELLIPSE_down", "FILLELLIPSE_Over", "FILLELLIPSE_Down", frmFloatFigure->btnFillCircle, true, "f_s_m_fillellipse", -Qt::CrossCursor},
        {ekSmartFigure, &C::btnFigure, "SMARTFIGURE_Down", "SMARTFIGURE_Over", "SMARTFIGURE_Down", frmFloatFigure->btnSmartFigure, false, "f_s_m_smartfigure", crDotPen},
        {ekSelect, &C::btnSelect, "Select_down", "Select_Over", "Select_Down", frmFloatPen->btnSelect, true, "f_s_m_select_mode", -Qt::PointingHandCursor},
        {ekMoveAll, &C::btnSelect, "MoveAll_down", "MoveAll_Over", "MoveAll_Down", frmFloatPen->btnMoveAll, false, "f_s_m_MoveAll", -Qt::SizeAllCursor},
        {ekSelEraser, &C::btnEraser, "ERASER_select", "ERASER_SELECT_Over", "ERASER_SELECT_Down", frmFloatEraser->btnEraserSel, true, "f_s_m_eraser_select", -Qt::PointingHandCursor},
        {ekAreaEraser, &C::btnEraser, "ERASERAREA_down", "ERASERAREA_Over", "ERASERAREA_Down", frmFloatEraser->btnEraserArea, true, "f_s_m_eraserarea", -Qt::CrossCursor},
        {ekFreeEraser, &C::btnEraser, "ERASER20", "ERASER20_Over", "ERASER20_Down", frmFloatEraser->btnEraser20, false, "f_s_m_eraser20", crEraser2},
        {ekZoomRect, &C::btnZoom, "ZoomRect_down", "ZoomRect_Over", "ZoomRect_Down", frmFloatZoom->btnZoomRect, true, "f_s_m_zoomrect", -Qt::CrossCursor},
    };
    // clang-format on
    for (const Case &k : cases) {
        SCOPED_TRACE(k.centre);
        c->SetEventKind(k.kind);
        EXPECT_EQ(c->EventKind(), k.kind);
        EXPECT_TRUE(Shows(c->*k.pair, k.normal, k.hover, k.pressed));
        EXPECT_TRUE(
            Shows(c->findChild<TPngImageButton *>((c->*k.pair)->objectName() + "LR"), k.normal, k.hover, k.pressed));
        EXPECT_TRUE(k.ring->Down());
        EXPECT_EQ(frmFloatPen->btnSelect->Down(), k.penSelect);
        EXPECT_TRUE(CentreIs(k.centre));
        // The sign separates the two kinds of cursor, so custom numbers have to be positive;
        // -Qt::CrossCursor is turned back into its shape in the other branch.
        if (k.cursor > 0)
            EXPECT_TRUE(CursorIs(c->pb, k.cursor));
        else
            EXPECT_EQ(c->pb->cursor().shape(), Qt::CursorShape(-k.cursor));
    }
    // Only the tool's own ring buttons stay down.
    EXPECT_FALSE(frmFloatEraser->btnEraser20->Down());
    // The last case was the zoom rectangle, so the ring buttons of the earlier tools must have
    // been released by now.
    EXPECT_FALSE(frmFloatFigure->btnFreePen->Down());
}

TEST_F(ToolState, ChoosingAnotherGroupPutsBackTheInactivePictures)
{
    Click(frmFloatPen->btnSelect);  // SetSelect (1): btnSelect.Tag 1
    EXPECT_TRUE(Shows(c->btnSelect, "Select_down", "Select_Over", "Select_Down"));
    c->ChangePenKind(6);
    EXPECT_EQ(c->EventKind(), ekEllipse);
    // Hover and pressed are the same in both sets, so the normal picture alone shows that the
    // group became inactive.
    EXPECT_TRUE(Shows(c->btnSelect, "Select", "Select_Over", "Select_Down"));
    Click(frmFloatEraser->btnEraserArea);
    EXPECT_EQ(c->EventKind(), ekAreaEraser);
    EXPECT_EQ(frmFloatMain->btnEraser->Tag, 3);
    EXPECT_TRUE(Shows(c->btnFigure, "ELLIPSE", "ELLIPSE_Over", "ELLIPSE_Down"));
    EXPECT_TRUE(Shows(c->btnFigureLR, "ELLIPSE", "ELLIPSE_Over", "ELLIPSE_Down"));
    EXPECT_FALSE(frmFloatFigure->btnCircle->Down());
    // Sets the tool directly instead of through a zoom button, so btnZoom keeps Tag 0 for the
    // check further down.
    c->SetEventKind(ekZoomRect);
    EXPECT_TRUE(Shows(c->btnEraser, "ERASERAREA", "ERASERAREA_Over", "ERASERAREA_Down"));
    EXPECT_FALSE(frmFloatEraser->btnEraserArea->Down());
    c->SetEventKind(ekFree);
    EXPECT_TRUE(Shows(c->btnZoom, "ZoomIn", "ZoomIn_Over", "ZoomIn_Down"));  // Tag 0: the set of zoom in
    // Checked separately because Shows does not look at the disabled picture.
    EXPECT_EQ(Shown(c->btnZoom->DisabledPicture()), Png("zoomin_disable"));
    EXPECT_FALSE(frmFloatZoom->btnZoomRect->Down());
}

TEST_F(ToolState, PenKindAndEraserEdgeCases)
{
    c->ChangePenKind(10);
    EXPECT_EQ(c->EventKind(), ekSmartFigure);
    // 0 chooses no tool: the smart figure stays active, and both figure buttons read Tag 0.
    c->ChangePenKind(0);
    EXPECT_EQ(c->EventKind(), ekSmartFigure);
    EXPECT_EQ(c->btnFigure->Tag, 0);
    EXPECT_EQ(c->btnFigureLR->Tag, 0);

    // An eraser size chooses the free eraser of that size; the eraser buttons keep showing it.
    c->ChangeEraser(5);
    EXPECT_EQ(c->EventKind(), ekFreeEraser);
    EXPECT_EQ(EraserSizeInUse, 20);
    EXPECT_EQ(c->btnEraser->Tag, 5);
    EXPECT_TRUE(Shows(c->btnEraser, "ERASER20", "ERASER20_Over", "ERASER20_Down"));
    // Unlike the object and area erasers, a sized eraser has the same normal picture whether
    // active or not, so a drawing tool changes nothing on these buttons.
    c->ChangePenKind(2);
    EXPECT_TRUE(Shows(c->btnEraser, "ERASER20", "ERASER20_Over", "ERASER20_Down"));
    EXPECT_TRUE(Shows(c->btnEraserLR, "ERASER20", "ERASER20_Over", "ERASER20_Down"));

    // The free eraser with a size that has no pictures keeps them and empties the centre.
    c->SetEventKind(ekSelEraser);
    EraserSizeInUse = 15;
    c->SetEventKind(ekFreeEraser);
    EXPECT_TRUE(Shows(c->btnEraser, "ERASER_select", "ERASER_SELECT_Over", "ERASER_SELECT_Down"));
    EXPECT_TRUE(CentreIs(QString()));
    EXPECT_EQ(c->pb->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ToolState, ErasingThePageReturnsToTheDrawingToolAfterTheAnswer)
{
    struct Case {
        const char *what;
        bool confirm;
        QMessageBox::StandardButton answer;
        // Tag given to the figure button, which decides the tool to return to from an eraser: 4
        // gives ekRect, 7 gives ekFillEllipse and 0 falls back to ekFree. From a drawing tool it
        // has no effect, so ekEArrow stays despite Tag 4.
        int figureTag;
        TEventKind before, after;
        bool erased;
    };
    // clang-format off
    const Case cases[] = {
        {"no question, figure Tag 4", false, QMessageBox::NoButton, 4, ekAreaEraser, ekRect, true},
        {"no question, figure Tag 0", false, QMessageBox::NoButton, 0, ekAreaEraser, ekFree, true},
        {"from a drawing tool", false, QMessageBox::NoButton, 4, ekEArrow, ekEArrow, true},
        {"answered yes", true, QMessageBox::Yes, 7, ekSelEraser, ekFillEllipse, true},
        {"answered no", true, QMessageBox::No, 7, ekSelEraser, ekSelEraser, false},
    };
    // clang-format on
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        c->SetToolPosition(fpBottom);
        Info.ConfirmAllEraser = k.confirm;
        c->btnFigure->Tag = k.figureTag;
        c->SetEventKind(k.before);
        // Starts each case with other pictures, so that the ERASERALL set cannot be left over from
        // the case before.
        c->SetButtonImages(c->btnEraser, "ERASERAREA", "ERASERAREA_Over", QString(), "ERASERAREA_Down");
        if (k.confirm)
            AnswerNextBox(k.answer);
        Click(frmFloatEraser->btnEraserAll);
        EXPECT_EQ(c->EventKind(), k.after);
        // The Tag becomes 1 even when the answer is no; only the pictures and the tool depend on
        // the answer.
        EXPECT_EQ(c->btnEraser->Tag, 1);
        // The result is compared as a bool: after a no, the ERASERAREA pictures must still be
        // there and Shows must fail.
        EXPECT_EQ(Shows(c->btnEraser, "ERASERALL", "ERASERALL_Over", "ERASERALL_Down"), k.erased);
    }
}

TEST_F(ToolState, MoveAllIsOfferedOnlyOnSomePages)
{
    // Page name and language both count: n_note.bmp refuses the move with 1033 and allows it with
    // 1042. A refusal does not leave the old tool but chooses ekSelect with Tag 1.
    struct Case {
        const char *page;
        int language;
        TEventKind kind;
        int tag;
    };
    // clang-format off
    const Case cases[] = {
        {"n_note.bmp", 1033, ekSelect, 1},
        {"w_plain.bmp", 1033, ekMoveAll, 2},
        {"d_desk.bmp", 1033, ekMoveAll, 2},
        {"n_note.bmp", 1042, ekMoveAll, 2},
    };
    // clang-format on
    for (const Case &k : cases) {
        SCOPED_TRACE(k.page);
        // CurrNote counts pages from 1 and NoteList from 0. Only the name in the list is replaced.
        NoteList[c->CurrNote() - 1] = k.page;
        LanguageID = k.language;
        // Goes back to the pen so that a tool left by the previous case cannot satisfy the check.
        c->SetEventKind(ekFree);
        Click(frmFloatPen->btnMoveAll);
        EXPECT_EQ(c->EventKind(), k.kind);
        EXPECT_EQ(c->btnSelect->Tag, k.tag);
        EXPECT_EQ(c->btnSelectLR->Tag, k.tag);
    }
    // LanguageID is global and outlives the fixture, so it is put back for the tests that follow.
    LanguageID = 0;
}

TEST_F(ToolState, PenCursorFollowsTheCursorSetting)
{
    // With the setting off, the free pen still keeps its dot while the brush and the smart figure
    // lose their cursor; with it on, the brush has the dot too.
    struct Case {
        bool showCursor;
        TEventKind kind;
        bool dotPen;  // else no cursor
    };
    // clang-format off
    const Case cases[] = {
        {false, ekFree, true}, {false, ekBrush, false}, {false, ekSmartFigure, false},
        {true, ekFree, true}, {true, ekBrush, true},
    };
    // clang-format on
    for (const Case &k : cases) {
        // Set before SetEventKind, which is where the cursor is chosen; changing the setting
        // afterwards would not be tested here.
        Info.ShowCursor = k.showCursor;
        c->SetEventKind(k.kind);
        if (k.dotPen)
            EXPECT_TRUE(CursorIs(c->pb, crDotPen)) << k.kind;
        else
            EXPECT_EQ(c->pb->cursor().shape(), Qt::BlankCursor) << k.kind;
    }
}

}  // namespace
