#include "toolwindows/float_eraser.h"

TfrmFloatEraser *frmFloatEraser = nullptr;

TfrmFloatEraser::TfrmFloatEraser() : TFloatRing(QStringLiteral("TfrmFloatEraser"), 272, "subfloat_bg", false)
{
    btnEraserAll = AddButton("btnEraserAll", 1, 28, 179, "f_s_eraserall", "Hint", 931);
    btnEraserSel = AddButton("btnEraserSel", 2, 44, 201, "f_s_eraserselect", "Hint", 932);
    btnEraserArea = AddButton("btnEraserArea", 3, 67, 218, "f_s_eraserarea", "Hint", 933);
    // Hidden size erasers; they have no pictures of their own.
    btnEraser10 = AddButton("btnEraser10", 4, 95, 230, nullptr, "Hint", 972);
    btnEraser20 = AddButton("btnEraser20", 5, 124, 234, nullptr, "Hint", 973);
    btnEraser30 = AddButton("btnEraser30", 6, 153, 229, nullptr, "Hint", 974);
    btnEraser30->hide();
    btnEraser20->hide();
    btnEraser10->hide();
}
