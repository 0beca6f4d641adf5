#include "toolwindows/float_figure.h"

TfrmFloatFigure *frmFloatFigure = nullptr;

TfrmFloatFigure::TfrmFloatFigure() : TFloatRing(QStringLiteral("TfrmFloatFigure"), 272, "subfloat_bg", false)
{
    btnPenTrans = AddButton("btnPenTrans", 1, 27, 67, "f_s_trans", "Hint", 922, "f_s_trans_dis");
    btnFreePen = AddButton("btnFreePen", 1, 45, 43, "f_s_pen", "Hint", 923);
    btnBrushPen = AddButton("btnBrushPen", 2, 68, 27, "f_s_brushpen", "Hint", 959);
    btnLine = AddButton("btnLine", 3, 95, 16, "f_s_line", "Hint", 924);
    btnRectangle = AddButton("btnRectangle", 4, 123, 11, "f_s_rectangle", "Hint", 925);
    btnFillRectangle = AddButton("btnFillRectangle", 5, 151, 16, "f_s_fillrectangle", "Hint", 926);
    btnCircle = AddButton("btnCircle", 6, 179, 27, "f_s_ellipse", "Hint", 927);
    btnFillCircle = AddButton("btnFillCircle", 7, 202, 43, "f_s_fillellipse", "Hint", 928);
    btnBArrow = AddButton("btnBArrow", 8, 219, 67, "f_s_barrow", "Hint", 929);
    btnEArrow = AddButton("btnEArrow", 9, 230, 93, "f_s_earrow", "Hint", 930);
    btnUndo = AddButton("btnUndo", 9, 234, 121, nullptr, "Hint", 975);
    btnRedo = AddButton("btnRedo", 9, 231, 149, nullptr, "Hint", 976);
    btnSmartFigure = AddButton("btnSmartFigure", 10, 222, 175, nullptr, "Hint", 977);
    btnUndo->hide();
    btnRedo->hide();
    btnSmartFigure->hide();
}
