/*
 * Turns tool buttons into pen kinds: one slot hands the clicked button's Tag to the board, then
 * stores it in the main ring's btnFigure. The main ring sends that stored Tag again when its
 * figure button is clicked, so the last tool comes back. The transparency button has its own slot
 * and leaves the stored tool alone.
 */
#include "toolwindows/float_figure.h"

#include "toolwindows/board_access.h"
#include "toolwindows/float_main.h"

TfrmFloatFigure *frmFloatFigure = nullptr;

TfrmFloatFigure::TfrmFloatFigure() : TFloatRing(QStringLiteral("TfrmFloatFigure"), 272, "subfloat_bg", false)
{
    // clang-format off
    btnPenTrans = AddButton({.Name = "btnPenTrans", .Tag = 1, .Left = 27, .Top = 67, .Picture = "f_s_trans", .Disabled = "f_s_trans_dis", .HintKey = 922});
    btnFreePen = AddButton({.Name = "btnFreePen", .Tag = 1, .Left = 45, .Top = 43, .Picture = "f_s_pen", .HintKey = 923});
    btnBrushPen = AddButton({.Name = "btnBrushPen", .Tag = 2, .Left = 68, .Top = 27, .Picture = "f_s_brushpen", .HintKey = 959});
    btnLine = AddButton({.Name = "btnLine", .Tag = 3, .Left = 95, .Top = 16, .Picture = "f_s_line", .HintKey = 924});
    btnRectangle = AddButton({.Name = "btnRectangle", .Tag = 4, .Left = 123, .Top = 11, .Picture = "f_s_rectangle", .HintKey = 925});
    btnFillRectangle = AddButton({.Name = "btnFillRectangle", .Tag = 5, .Left = 151, .Top = 16, .Picture = "f_s_fillrectangle", .HintKey = 926});
    btnCircle = AddButton({.Name = "btnCircle", .Tag = 6, .Left = 179, .Top = 27, .Picture = "f_s_ellipse", .HintKey = 927});
    btnFillCircle = AddButton({.Name = "btnFillCircle", .Tag = 7, .Left = 202, .Top = 43, .Picture = "f_s_fillellipse", .HintKey = 928});
    btnBArrow = AddButton({.Name = "btnBArrow", .Tag = 8, .Left = 219, .Top = 67, .Picture = "f_s_barrow", .HintKey = 929});
    btnEArrow = AddButton({.Name = "btnEArrow", .Tag = 9, .Left = 230, .Top = 93, .Picture = "f_s_earrow", .HintKey = 930});
    btnUndo = AddButton({.Name = "btnUndo", .Tag = 9, .Left = 234, .Top = 121, .HintKey = 975});
    btnRedo = AddButton({.Name = "btnRedo", .Tag = 9, .Left = 231, .Top = 149, .HintKey = 976});
    btnSmartFigure = AddButton({.Name = "btnSmartFigure", .Tag = 10, .Left = 222, .Top = 175, .HintKey = 977});
    // clang-format on
    btnUndo->hide();
    btnRedo->hide();
    btnSmartFigure->hide();
    for (TPngImageButton *b : {btnFreePen, btnBrushPen, btnLine, btnRectangle, btnFillRectangle, btnCircle,
                               btnFillCircle, btnBArrow, btnEArrow, btnSmartFigure})
        connect(b, &TPngImageButton::clicked, this, &TfrmFloatFigure::btnFigureKindClick);
    // btnPenTrans has Tag 1 like btnFreePen; were it in the list above, a click on it would choose
    // the free pen.
    connect(btnPenTrans, &TPngImageButton::clicked, this, &TfrmFloatFigure::btnPenTransClick);
}

void TfrmFloatFigure::btnFigureKindClick(TPngImageButton *Sender)
{
    if (!Board)
        return;
    Board->ChangePenKind(Sender->Tag);
    // A click on btnLine leaves 3 here, and btnFigureClick of the main ring later passes that 3 to
    // ChangePenKind.
    if (frmFloatMain)
        frmFloatMain->btnFigure->Tag = Sender->Tag;
}

void TfrmFloatFigure::btnPenTransClick(TPngImageButton * /*Sender*/)
{
    // A click flips between two values: ptNormal becomes ptLight, and whatever is not ptNormal
    // goes back to ptNormal. While ekBrush is current the setting stays as it is.
    if (Board && Board->EventKind() != ekBrush)
        Board->SetPenTrans(Board->PenTrans() == ptNormal ? ptLight : ptNormal);
}
