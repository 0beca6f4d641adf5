/*
 * Passes a clicked eraser button's Tag to the board and, for some Tags, to the main ring, which
 * applies its stored Tag again the next time its own eraser button is clicked.
 */
#include "toolwindows/float_eraser.h"

#include "toolwindows/board_access.h"
#include "toolwindows/float_main.h"

TfrmFloatEraser *frmFloatEraser = nullptr;

TfrmFloatEraser::TfrmFloatEraser() : TFloatRing(QStringLiteral("TfrmFloatEraser"), 272, "subfloat_bg", false)
{
    // clang-format off
    btnEraserAll = AddButton({.Name = "btnEraserAll", .Tag = 1, .Left = 28, .Top = 179, .Picture = "f_s_eraserall", .HintKey = 931});
    btnEraserSel = AddButton({.Name = "btnEraserSel", .Tag = 2, .Left = 44, .Top = 201, .Picture = "f_s_eraserselect", .HintKey = 932});
    btnEraserArea = AddButton({.Name = "btnEraserArea", .Tag = 3, .Left = 67, .Top = 218, .Picture = "f_s_eraserarea", .HintKey = 933});
    // clang-format on
    // Hidden size erasers; they have no pictures of their own.
    // clang-format off
    btnEraser10 = AddButton({.Name = "btnEraser10", .Tag = 4, .Left = 95, .Top = 230, .HintKey = 972});
    btnEraser20 = AddButton({.Name = "btnEraser20", .Tag = 5, .Left = 124, .Top = 234, .HintKey = 973});
    btnEraser30 = AddButton({.Name = "btnEraser30", .Tag = 6, .Left = 153, .Top = 229, .HintKey = 974});
    // clang-format on
    btnEraser30->hide();
    btnEraser20->hide();
    btnEraser10->hide();
    for (TPngImageButton *b : {btnEraserAll, btnEraserSel, btnEraserArea, btnEraser10, btnEraser20, btnEraser30})
        connect(b, &TPngImageButton::clicked, this, &TfrmFloatEraser::btnEraserClick);
}

void TfrmFloatEraser::btnEraserClick(TPngImageButton *Sender)
{
    // Leaving here also keeps the main ring's Tag as it was.
    if (!Board)
        return;
    Board->ChangeEraser(Sender->Tag);
    // Tag 1 goes to the board but is not kept: the main ring's btnEraserClick calls ChangeEraser
    // with the stored Tag, so opening this ring again would otherwise repeat btnEraserAll. After
    // btnEraserArea the stored Tag is 3.
    if (Sender->Tag >= 2 && Sender->Tag <= 6 && frmFloatMain)
        frmFloatMain->btnEraser->Tag = Sender->Tag;
}
