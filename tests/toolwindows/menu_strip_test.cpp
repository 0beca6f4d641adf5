/*
 * Exercises the vertical button strips that open from the tool bar, the colour ring and the
 * picture button they are made of. SetMenuKind does the central work: it reads the board's bar
 * position, recording state, current page and the language, then fills Btns and BtnCount and sizes
 * the strip. The tests therefore set that state first and choose the kind last. A click on a
 * button writes the choice into the board or the shared globals and closes the strip.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "foundation/texts.h"
#include "platform/resources.h"
#include "tests/common/test_env.h"
#include "toolwindows/float_color.h"
#include "toolwindows/menu.h"
#include "toolwindows/menu_user2.h"

namespace {

// The strips read the board's tool-bar position, recording state and page.
class MenuStrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The home folder is isolated and Info reset before the canvas and strips are created, so
        // they do not start from settings an earlier test left behind.
        testenv::isolateHome();
        Info = TInfo{};
        canvas = new TfrmCanvas();
        strip = new TfrmMenu();
        userStrip = new TfrmMenu_User2();
    }
    void TearDown() override
    {
        // The strips go before the canvas they read. The page list and the language are globals
        // that outlive the fixture, so they are reset for the next test.
        delete userStrip;
        delete strip;
        delete canvas;
        NoteList.clear();
        LanguageID = 0;
    }
    // Tags of the existing buttons from the top slot down.
    std::vector<int> Tags(const TMenuStrip *s) const
    {
        std::vector<int> t;
        for (int i = 0; i < s->BtnCount; ++i)
            t.push_back(s->Btns[size_t(i)]->Tag);
        return t;
    }
    TfrmCanvas *canvas = nullptr;
    TfrmMenu *strip = nullptr;
    TfrmMenu_User2 *userStrip = nullptr;
};

TEST_F(MenuStrip, ColourStripOpensUpwardsFromABottomBar)
{
    canvas->SetToolPosition(fpBottom);
    strip->SetMenuKind(2);
    ASSERT_EQ(strip->BtnCount, 16);
    // The height is 16 buttons of 36 pixels plus 8 pixels of margin: 16 x 36 + 8 = 584.
    EXPECT_EQ(strip->size(), QSize(40, 584));
    const TPngImageButton *bottom = strip->Btns[15];
    // Slot i starts at 4 + 36 x i, so slot 15 is at 4 + 540 = 544.
    EXPECT_EQ(bottom->geometry(), QRect(0, 544, 40, 36));
    EXPECT_EQ(bottom->Tag, 1);
    EXPECT_EQ(bottom->Hint(), LangText("Hint", 905));
    EXPECT_EQ(bottom->NormalPicture().toImage(),
              scrivo::res::LoadPng("BLACK").convertToFormat(bottom->NormalPicture().toImage().format()));
    EXPECT_EQ(strip->Btns[0]->Tag, 16);  // white at the top
    EXPECT_EQ(strip->Btns[0]->geometry().top(), 4);

    // The same kind is set again on purpose: the order of the tags follows the bar position at the
    // time of SetMenuKind. Under a top bar tag 1 is in slot 0, above a bottom bar it is in slot
    // 15.
    canvas->SetToolPosition(fpTop);
    strip->SetMenuKind(2);
    EXPECT_EQ(strip->Btns[0]->Tag, 1);  // black at the top
    EXPECT_EQ(strip->Btns[15]->Tag, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(strip->Btns[size_t(i)]->parent(), strip);
}

TEST_F(MenuStrip, KindsTheirCountsAndSizes)
{
    canvas->SetToolPosition(fpLeft);
    const struct {
        // Expected number of buttons for each kind with the bar at the left and no recording. Kind
        // 0 builds an empty strip, whose height is left unchecked.
        int kind, count;
    } kinds[] = {{1, 9}, {3, 9}, {4, 3}, {5, 7}, {6, 2}, {7, 2}, {12, 10}, {16, 8}, {20, 4}, {24, 10}, {0, 0}};
    for (const auto &k : kinds) {
        strip->SetMenuKind(k.kind);
        EXPECT_EQ(strip->BtnCount, k.count) << k.kind;
        EXPECT_EQ(strip->MenuKind(), k.kind);
        // Checks all 16 slots, not just the used ones. Going from 9 buttons to 3 must leave slots
        // 3 to 8 null, or loops over Btns would still find buttons of the previous kind.
        for (int s = 0; s < 16; ++s)
            EXPECT_EQ(strip->Btns[size_t(s)] != nullptr, s < k.count) << k.kind << " slot " << s;
        if (k.count) {
            EXPECT_EQ(strip->height(), k.count * 36 + 8) << k.kind;
        }
    }

    // Kind 7 had two buttons in the table above. During a screen recording one is left, and the
    // height shrinks to 36 + 8 = 44.
    canvas->SetRecState(rcScreenRecording);
    strip->SetMenuKind(7);
    EXPECT_EQ(strip->BtnCount, 1);
    EXPECT_EQ(strip->size(), QSize(40, 44));
    EXPECT_EQ(strip->Btns[0]->Hint(), LangText("Hint", 951));
}

TEST_F(MenuStrip, FloatingBuildsNoButtonsAndKeepsItsSize)
{
    // A kind built under a docked bar first gives the strip a known size to keep.
    canvas->SetToolPosition(fpTop);
    strip->SetMenuKind(4);
    const QSize before = strip->size();
    canvas->SetToolPosition(fpFloating);
    strip->SetMenuKind(2);
    // BtnCount is set although no button is created, so a loop up to BtnCount has to test the
    // slots for null in floating mode.
    EXPECT_EQ(strip->BtnCount, 16);
    EXPECT_EQ(strip->Btns[0], nullptr);
    EXPECT_EQ(strip->size(), before);
}

TEST_F(MenuStrip, MoveAllOnlyOnPlainAndBlackboardPagesUnlessKorean)
{
    canvas->SetToolPosition(fpTop);
    // Page numbers start at 1, so the single entry put into NoteList below is the current page.
    canvas->SetCurrNote(1);
    const struct {
        const char *page;
        int language;
        // The same undecorated page name is refused with language 1033 and accepted with 1042; the
        // prefixes "w_" and "d_" are accepted even with 1033.
        bool enabled;
    } cases[] = {{"201231120000000.bmp", 1033, false},
                 {"201231120000000.bmp", 1042, true},
                 {"w_201231120000000.bmp", 1033, true},
                 {"d_201231120000000.bmp", 1033, true}};
    for (const auto &c : cases) {
        NoteList = QStringList({QString::fromLatin1(c.page)});
        LanguageID = c.language;
        // Page and language are assigned first, because the enabled state is worked out while the
        // buttons are built.
        strip->SetMenuKind(6);
        EXPECT_EQ(strip->Btns[1]->Tag, 2);
        EXPECT_EQ(strip->Btns[1]->isEnabled(), c.enabled) << c.page << " " << c.language;
        EXPECT_TRUE(strip->Btns[0]->isEnabled());
    }
}

TEST_F(MenuStrip, PenWidthChoiceSetsTheWidthAndCloses)
{
    canvas->SetToolPosition(fpBottom);
    strip->SetMenuKind(24);
    strip->show();
    // The button is searched by tag, since its slot depends on the side the strip opens to. Unused
    // slots are null and are skipped.
    TPngImageButton *seven = nullptr;
    for (TPngImageButton *b : strip->Btns)
        if (b && b->Tag == 7)
            seven = b;
    ASSERT_TRUE(seven);
    // The signal is raised directly, so the test needs no mouse position or focus.
    emit seven->clicked(seven);
    EXPECT_EQ(CurrentPenWidth, 7);
    EXPECT_FALSE(strip->isVisible());
}

TEST_F(MenuStrip, UserStripsShowNoHintsAndSizeBeforeTheBuild)
{
    canvas->SetToolPosition(fpMulti);
    userStrip->SetMenuKind(10);
    EXPECT_EQ(userStrip->BtnCount, 16);
    EXPECT_EQ(userStrip->size(), QSize(40, 584));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(userStrip->Btns[size_t(i)]->Hint().isEmpty());
    canvas->SetToolPosition(fpFloating);
    userStrip->SetMenuKind(14);
    // The size is set before any button is placed, so the 8 pixels of margin are missing: 360
    // instead of the 368 a finished strip of ten has.
    EXPECT_EQ(userStrip->size(), QSize(40, 360));  // 10 x 36, no build
    EXPECT_EQ(userStrip->windowTitle(), "frmMenu_User2");
}

TEST_F(MenuStrip, UserKindsChangeOnlyTheirOwnUser)
{
    canvas->SetToolPosition(fpMulti);
    // Picks a kind and presses the button with the given tag, as a user would. The strip is shown
    // first, so that the check for it being hidden proves that the click closed it.
    const auto click = [](TMenuStrip *s, int kind, int tag) {
        s->SetMenuKind(kind);
        s->show();
        for (TPngImageButton *b : s->Btns)
            if (b && b->Tag == tag) {
                emit b->clicked(b);
                break;
            }
        EXPECT_FALSE(s->isVisible()) << kind;
    };
    click(userStrip, 10, 10);  // user 3: red
    click(userStrip, 14, 4);   // width 4
    click(userStrip, 18, 2);   // line
    click(strip, 16, 6);       // user 1: filled ellipse
    // Colour tags start at 1 and the table at 0, so tag 10 selects entry 9. User 2 was not touched
    // and keeps entry 0.
    EXPECT_EQ(canvas->UserPenColor(3), PenColorTable[9]);
    EXPECT_EQ(canvas->UserPenColor(2), PenColorTable[0]);
    // The arrays are indexed from 0: user 3 is element 2 and user 1 element 0. The other elements
    // must still hold their defaults.
    EXPECT_EQ(canvas->UserPenWidths, (std::array<int, 4>{1, 1, 4, 1}));
    EXPECT_EQ(canvas->UserEventKinds, (std::array<TEventKind, 4>{ekFillEllipse, ekFree, ekLine, ekFree}));
    // The colour index is also kept in Info, not only on the canvas.
    EXPECT_EQ(Info.User3PenColor, 9);
    // The first user's strip shows no hints for the figure and eraser kinds.
    for (int kind : {16, 20}) {
        strip->SetMenuKind(kind);
        for (int i = 0; i < strip->BtnCount; ++i)
            EXPECT_TRUE(strip->Btns[size_t(i)]->Hint().isEmpty()) << kind;
    }
}

TEST(FloatColor, PenWidthButtons)
{
    testenv::isolateHome();
    TfrmFloatColor ring;
    EXPECT_EQ(ring.size(), QSize(272, 272));
    EXPECT_EQ(ring.ClassName(), "TfrmFloatColor");
    EXPECT_EQ(ring.btnLime->pos(), QPoint(235, 122));
    EXPECT_EQ(ring.btnLime->Tag, 11);
    EXPECT_TRUE(ring.btnAutoColor->isHidden());
    TPngImageButton *const widths[] = {ring.btnPenWidth1, ring.btnPenWidth2, ring.btnPenWidth3, ring.btnPenWidth4};
    // Flags 1 to 4 press one button each. The values 0 and 5 match none, and as 0 follows 4 it
    // also shows that the earlier button is released.
    for (int flag : {1, 2, 3, 4, 0, 5}) {
        ring.SetPenWidthRes(flag);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(widths[i]->Down(), flag == i + 1) << flag;
    }
}

TEST(PngImageButton, ShowsThePictureOfItsState)
{
    // Each state gets a colour of its own, so one pixel tells which picture was drawn.
    QPixmap normal(40, 36), hover(40, 36), pressed(40, 36), disabled(40, 36);
    normal.fill(Qt::red);
    hover.fill(Qt::green);
    pressed.fill(Qt::blue);
    disabled.fill(Qt::gray);
    TPngImageButton b;
    b.resize(40, 36);
    b.SetPictures(normal, hover, pressed);
    // Renders the button anew at each call and reads its centre, (20, 18) of 40 x 36.
    const auto colour = [&] { return b.grab().toImage().pixelColor(20, 18); };
    EXPECT_EQ(colour(), QColor(Qt::red));
    b.SetDown(true);
    EXPECT_EQ(colour(), QColor(Qt::blue));
    b.SetDown(false);
    b.setEnabled(false);
    EXPECT_EQ(colour(), QColor(Qt::red));  // no disabled picture: the normal one
    // The button is still disabled here, so a newly given disabled picture must take effect
    // without another change of state.
    b.SetPictures(normal, hover, pressed, disabled);
    EXPECT_EQ(colour(), QColor(Qt::gray));
}

}  // namespace
