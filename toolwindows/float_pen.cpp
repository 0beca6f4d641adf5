/*
 * Offers two selection tools and two window modes, and passes the clicked button's Tag to the
 * board. A selection is also written to the main ring's btnPenMode, while a mode change first
 * saves the main ring's position in Info. Board and frmFloatMain are tested separately, as either
 * may be null.
 */
#include "toolwindows/float_pen.h"

#include "foundation/types.h"
#include "toolwindows/board_access.h"
#include "toolwindows/float_main.h"

TfrmFloatPen *frmFloatPen = nullptr;

TfrmFloatPen::TfrmFloatPen() : TFloatRing(QStringLiteral("TfrmFloatPen"), 272, "subfloat_bg", false)
{
    // clang-format off
    btnSwapModeInteligent = AddButton({.Name = "btnSwapModeInteligent", .Tag = 4, .Left = 45, .Top = 44, .Picture = "f_s_inteligent", .HintKey = 961});
    btnSwapMode = AddButton({.Name = "btnSwapMode", .Tag = 3, .Left = 68, .Top = 27, .Picture = "f_s_window", .HintKey = 951});
    btnSelect = AddButton({.Name = "btnSelect", .Tag = 1, .Left = 95, .Top = 16, .Picture = "f_s_select", .HintKey = 936});
    btnMoveAll = AddButton({.Name = "btnMoveAll", .Tag = 2, .Left = 123, .Top = 12, .Picture = "f_s_MoveAll", .Disabled = "f_s_MoveAll_dis", .HintKey = 960});
    // clang-format on
    connect(btnSelect, &TPngImageButton::clicked, this, &TfrmFloatPen::btnSelectClick);
    connect(btnMoveAll, &TPngImageButton::clicked, this, &TfrmFloatPen::btnSelectClick);
    connect(btnSwapMode, &TPngImageButton::clicked, this, &TfrmFloatPen::btnSwapModeClick);
    connect(btnSwapModeInteligent, &TPngImageButton::clicked, this, &TfrmFloatPen::btnSwapModeClick);
}

void TfrmFloatPen::btnSelectClick(TPngImageButton *Sender)
{
    if (!Board)
        return;
    Board->SetSelect(Sender->Tag);
    // Reached only with a board, so the main ring remembers a tool that was really passed to
    // SetSelect.
    if (frmFloatMain)
        frmFloatMain->btnPenMode->Tag = Sender->Tag;
}

void TfrmFloatPen::btnSwapModeClick(TPngImageButton *Sender)
{
    if (frmFloatMain) {
        // Saved before SetWindowMode, so Info already holds the ring's current place when the mode
        // changes.
        Info.FloatingX = frmFloatMain->x();
        Info.FloatingY = frmFloatMain->y();
    }
    // btnSwapMode has Tag 3 and gives mode 1; btnSwapModeInteligent has Tag 4 and gives mode 2.
    if (Board)
        Board->SetWindowMode(Sender->Tag - 2);
}
