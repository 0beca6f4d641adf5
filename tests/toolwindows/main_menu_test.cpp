/*
 * Builds the program's main menu twice, once with the flag the board passes and once with the
 * ring's, and checks structure, item data and captions. BuildMainMenu fills a QMenu and stores the
 * created actions in a TMainMenuItems, through which the tests then reach single items. Layout
 * flattens a finished menu into a list of object names, so that order, nesting and separators are
 * compared in one step. CaptionMainMenu has to run after the build, because until then an item
 * shows its object name and the upload item stays hidden.
 */
#include <QActionGroup>
#include <QMenu>
#include <gtest/gtest.h>

#include "foundation/texts.h"
#include "foundation/types.h"
#include "toolwindows/main_menu.h"

namespace {

// The menu as a list of "name" lines, sub-menu items indented, "-" for an
// unnamed separator.
QStringList Layout(const QMenu *menu, const QString &indent = {})
{
    // The recursion adds two blanks per level, so mnuVk inside mnuTools comes out as "  mnuVk".
    // The language sub-menu is named but not entered, which keeps its 26 items out of the expected
    // list; they are checked separately.
    QStringList out;
    for (const QAction *a : menu->actions()) {
        out << indent + (a->objectName().isEmpty() ? QStringLiteral("-") : a->objectName());
        if (const QMenu *sub = QMenu::menuInAction(a); sub && a->objectName() != "mnuLanguage")
            out << Layout(sub, indent + "  ");
    }
    return out;
}

TEST(MainMenu, BoardAndRingShowTheSameItemsButTheRingHasNoSwapMode)
{
    TMainMenuItems board, ring;
    QMenu boardMenu, ringMenu;
    board.BuildMainMenu(&boardMenu, true);
    ring.BuildMainMenu(&ringMenu, false);

    // Object names are compared rather than captions, so the list does not depend on the language.
    // A new, renamed or moved menu item has to be entered here too.
    const QStringList expected = {"mnuNew",
                                  "mnuOpen",
                                  "mnuSave",
                                  "mnuSaveas",
                                  "-",
                                  "mnuSaveNote",
                                  "mnuPrintNote",
                                  "-",
                                  "mnuTools",
                                  "  mnuVk",
                                  "  mnuSpotlight",
                                  "  mnuWarpScreen",
                                  "mnuPosition",
                                  "  mnuLeft",
                                  "  mnuRight",
                                  "  mnuTop",
                                  "  mnuBottom",
                                  "  -",
                                  "  mnuFloating",
                                  "mnuSwapMode",
                                  "mnuMultiUser",
                                  "  mnuMultiUser2",
                                  "  mnuMultiUser3",
                                  "  mnuMultiUser4",
                                  "mnuGesture",
                                  "N8",
                                  "mnuSendFile",
                                  "-",
                                  "mnuConfig",
                                  "mnuLanguage",
                                  "-",
                                  "mnuClose"};
    EXPECT_EQ(Layout(&boardMenu), expected);
    QStringList withoutSwap = expected;
    // One list serves both menus: the ring's must equal the board's in everything but this single
    // entry, separators included.
    withoutSwap.removeAll("mnuSwapMode");
    EXPECT_EQ(Layout(&ringMenu), withoutSwap);
    // Code that uses the items of a ring has to expect a null pointer here.
    EXPECT_EQ(ring.mnuSwapMode, nullptr);

    for (const TMainMenuItems *m : {&board, &ring}) {
        // The position items carry their enum value and the multi-user items the number of users
        // as action data.
        EXPECT_EQ(m->mnuLeft->data().toInt(), int(fpLeft));
        EXPECT_EQ(m->mnuFloating->data().toInt(), int(fpFloating));
        EXPECT_EQ(m->mnuMultiUser3->data().toInt(), 3);
        EXPECT_TRUE(m->mnuGesture->isCheckable());
        EXPECT_FALSE(m->mnuNew->isCheckable());
        // 26 languages; all but the Dutch item form one radio group.
        ASSERT_EQ(m->LanguageItems.size(), 26u);
        // The menu holds as many actions as the list, so there is no separator or other extra
        // entry among the languages.
        EXPECT_EQ(QMenu::menuInAction(m->mnuLanguage)->actions().size(), 26);
        const QActionGroup *group = m->LanguageItems.front()->actionGroup();
        ASSERT_TRUE(group);
        // Both sides are truth values: for mnuNLD the group must differ, for the other 25 items it
        // must be the same.
        for (const QAction *a : m->LanguageItems)
            EXPECT_EQ(a->actionGroup() == group, a->objectName() != "mnuNLD") << a->objectName().toStdString();
        EXPECT_EQ(m->LanguageItems.back()->data().toInt(), 1043);
    }
}

TEST(MainMenu, CaptionsComeFromTheMenuTextsAndShowTheUploadItem)
{
    TMainMenuItems board;
    QMenu menu;
    board.BuildMainMenu(&menu, true);
    EXPECT_EQ(board.mnuNew->text(), "mnuNew");  // until captioned
    EXPECT_FALSE(board.N8->isVisible());
    EXPECT_FALSE(board.mnuSendFile->isVisible());

    board.CaptionMainMenu();
    // Pairs an item with its key in the "Menu" texts. The keys do not follow the menu order, for
    // example mnuVk has 8062 but the later mnuSpotlight 8061.
    const struct {
        QAction *Item;
        int Key;
    } cases[] = {{board.mnuNew, 800},      {board.mnuVk, 8062},        {board.mnuSpotlight, 8061},
                 {board.mnuSwapMode, 808}, {board.mnuMultiUser4, 816}, {board.mnuClose, 811}};
    for (const auto &c : cases)
        EXPECT_EQ(c.Item->text(), LangText("Menu", c.Key)) << c.Key;
    // A literal caption as well, since the loop above would also pass if the text lookup gave the
    // same wrong string on both sides.
    EXPECT_EQ(board.mnuNew->text(), "New lecture");
    EXPECT_TRUE(board.N8->isVisible());
    EXPECT_TRUE(board.mnuSendFile->isVisible());
    EXPECT_EQ(board.LanguageItems.front()->text(), QString::fromUtf8("한국어"));  // native captions stay
}

}  // namespace
