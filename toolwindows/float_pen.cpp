#include "toolwindows/float_pen.h"

TfrmFloatPen *frmFloatPen = nullptr;

TfrmFloatPen::TfrmFloatPen() : TFloatRing(QStringLiteral("TfrmFloatPen"), 272, "subfloat_bg", false)
{
    btnSwapModeInteligent = AddButton("btnSwapModeInteligent", 4, 45, 44, "f_s_inteligent", "Hint", 961);
    btnSwapMode = AddButton("btnSwapMode", 3, 68, 27, "f_s_window", "Hint", 951);
    btnSelect = AddButton("btnSelect", 1, 95, 16, "f_s_select", "Hint", 936);
    btnMoveAll = AddButton("btnMoveAll", 2, 123, 12, "f_s_MoveAll", "Hint", 960, "f_s_MoveAll_dis");
}
