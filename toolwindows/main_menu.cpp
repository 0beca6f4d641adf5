/*
 * Describes the program menu as one table and hands it to the shared BuildMenu and CaptionMenu
 * templates. Each row ties an object name to a member of TMainMenuItems, so the board and the ring
 * can fill separate sets from the same rows. BuildMainMenu has to run before CaptionMainMenu, as
 * it creates the actions the captions go to.
 */
#include "toolwindows/main_menu.h"

#include "foundation/types.h"
#include "toolwindows/menu_table.h"
#include "toolwindows/window_utils.h"

namespace {

using M = TMainMenuItems;
using Row = TMenuRow<M>;

// Level 1 rows follow the SubMenu row they belong to, so moving a submenu means moving its block.
// Data holds the tool position or the number of users the item stands for. Designated initializers
// must keep the order in which TMenuRow declares its fields, or the row does not compile.
const Row kMainMenu[] = {
    // clang-format off
    {.Name = "mnuNew", .Item = &M::mnuNew, .Key = 800},
    {.Name = "mnuOpen", .Item = &M::mnuOpen, .Key = 801},
    {.Name = "mnuSave", .Item = &M::mnuSave, .Key = 802},
    {.Name = "mnuSaveas", .Item = &M::mnuSaveas, .Key = 803},
    {.Separator = true},
    {.Name = "mnuSaveNote", .Item = &M::mnuSaveNote, .Key = 804},
    {.Name = "mnuPrintNote", .Item = &M::mnuPrintNote, .Key = 805},
    {.Separator = true},
    {.Name = "mnuTools", .Item = &M::mnuTools, .Key = 806, .SubMenu = true},
    {.Name = "mnuVk", .Item = &M::mnuVk, .Key = 8062, .Level = 1},
    {.Name = "mnuSpotlight", .Item = &M::mnuSpotlight, .Key = 8061, .Level = 1},
    {.Name = "mnuWarpScreen", .Item = &M::mnuWarpScreen, .Key = 8063, .Level = 1},
    {.Name = "mnuPosition", .Item = &M::mnuPosition, .Key = 807, .SubMenu = true},
    {.Name = "mnuLeft", .Item = &M::mnuLeft, .Key = 8071, .Level = 1, .Data = fpLeft},
    {.Name = "mnuRight", .Item = &M::mnuRight, .Key = 8072, .Level = 1, .Data = fpRight},
    {.Name = "mnuTop", .Item = &M::mnuTop, .Key = 8073, .Level = 1, .Data = fpTop},
    {.Name = "mnuBottom", .Item = &M::mnuBottom, .Key = 8074, .Level = 1, .Data = fpBottom},
    {.Level = 1, .Separator = true},
    {.Name = "mnuFloating", .Item = &M::mnuFloating, .Key = 8075, .Level = 1, .Data = fpFloating},
    {.Name = "mnuSwapMode", .Item = &M::mnuSwapMode, .Key = 808, .BoardOnly = true},
    {.Name = "mnuMultiUser", .Item = &M::mnuMultiUser, .Key = 813, .SubMenu = true},
    {.Name = "mnuMultiUser2", .Item = &M::mnuMultiUser2, .Key = 814, .Level = 1, .Data = 2},
    {.Name = "mnuMultiUser3", .Item = &M::mnuMultiUser3, .Key = 815, .Level = 1, .Data = 3},
    {.Name = "mnuMultiUser4", .Item = &M::mnuMultiUser4, .Key = 816, .Level = 1, .Data = 4},
    {.Name = "mnuGesture", .Item = &M::mnuGesture, .Key = 818, .Checkable = true},
    {.Name = "N8", .Item = &M::N8, .Separator = true, .HiddenUntilCaptioned = true},
    {.Name = "mnuSendFile", .Item = &M::mnuSendFile, .Key = 812, .HiddenUntilCaptioned = true},
    {.Separator = true},
    {.Name = "mnuConfig", .Item = &M::mnuConfig, .Key = 810},
    {.Name = "mnuLanguage", .Item = &M::mnuLanguage, .Key = 817, .SubMenu = true},  // items: AddLanguageItems
    {.Separator = true},
    {.Name = "mnuClose", .Item = &M::mnuClose, .Key = 811},
    // clang-format on
};

}  // namespace

void TMainMenuItems::BuildMainMenu(QMenu *menu, bool forBoard)
{
    BuildMenu<M>(menu, *this, kMainMenu, forBoard);
    // Comes after BuildMenu, which sets mnuLanguage; its SubMenu flag gives the action the menu
    // that menuInAction fetches here.
    LanguageItems = AddLanguageItems(QMenu::menuInAction(mnuLanguage));
}

// The language items have no rows in the table, only their parent mnuLanguage has.
void TMainMenuItems::CaptionMainMenu() { CaptionMenu<M>(*this, kMainMenu, "Menu"); }
