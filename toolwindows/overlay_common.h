#pragma once
// What the spotlight and the screen curtain share: the transparency items of
// their menus, the pictures of their small buttons, the menu under the
// property button, and what a mouse move over them and their closing do to
// the rest of the program. Main thread.
#include <QString>
#include <array>

class QAction;
class QMenu;
class QWidget;
class TPngImageButton;

namespace scrivo::overlay {

// Window alpha of the items 0 %, 10 %, 20 % and 30 %.
inline constexpr std::array<int, 4> TransparencyAlpha{255, 225, 200, 175};

// A window alpha (0..255) as the window's opacity.
void SetWindowAlpha(QWidget *window, int alpha);

// Adds the four transparency items (radio group, the first ticked) with their
// design captions and object names mnu0p .. mnu30p; each sets the window's
// alpha from the table when chosen.
std::array<QAction *, 4> AddTransparencyItems(QMenu *menu, QWidget *window, int *alphaField);
// The window's pop-up menu "mnuPopup", starting with the four transparency
// items, which are stored in items.
QMenu *NewPopupMenu(QWidget *window, int *alphaField, const std::array<QAction **, 4> &items);

// The window's own pictures of the property and close buttons (25 x 25).
void SetPropPictures(TPngImageButton *b);
void SetClosePictures(TPngImageButton *b);

// Pops the menu up under the button (at its left, below its bottom).
void PopupUnder(QMenu *menu, const TPngImageButton *button);

// A mouse move over an overlay: closes the seven sub-rings while the board's
// tool bar floats.
void CloseSubRingsWhenFloating();

// An overlay closed: the spotlight and curtain commands of the board's menu
// and of the floating main ring's menu are enabled again.
void EnableOverlayCommandsAgain();

}  // namespace scrivo::overlay
