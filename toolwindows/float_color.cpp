#include "toolwindows/float_color.h"

TfrmFloatColor *frmFloatColor = nullptr;

TfrmFloatColor::TfrmFloatColor() : TFloatRing(QStringLiteral("TfrmFloatColor"), 272, "subfloat_bg", false)
{
    btnBlack = AddButton("btnBlack", 1, 27, 67, "f_s_black", "Hint", 905);
    btnMaroon = AddButton("btnMaroon", 2, 45, 44, "f_s_maroon", "Hint", 906);
    btnGreen = AddButton("btnGreen", 3, 67, 27, "f_s_green", "Hint", 907);
    btnOlive = AddButton("btnOlive", 4, 95, 16, "f_s_olive", "Hint", 908);
    btnNavy = AddButton("btnNavy", 5, 123, 12, "f_s_navy", "Hint", 909);
    btnPurple = AddButton("btnPurple", 6, 152, 16, "f_s_purple", "Hint", 910);
    btnTeal = AddButton("btnTeal", 7, 179, 27, "f_s_teal", "Hint", 911);
    btnGray = AddButton("btnGray", 8, 202, 44, "f_s_gray", "Hint", 912);
    btnSilver = AddButton("btnSilver", 9, 219, 67, "f_s_silver", "Hint", 913);
    btnRed = AddButton("btnRed", 10, 231, 92, "f_s_red", "Hint", 914);
    btnLime = AddButton("btnLime", 11, 235, 122, "f_s_lime", "Hint", 915);
    btnYellow = AddButton("btnYellow", 12, 231, 151, "f_s_yellow", "Hint", 916);
    btnBlue = AddButton("btnBlue", 13, 220, 178, "f_s_blue", "Hint", 917);
    btnFuchsia = AddButton("btnFuchsia", 14, 203, 200, "f_s_fuchsia", "Hint", 918);
    btnAqua = AddButton("btnAqua", 15, 180, 218, "f_s_aqua", "Hint", 919);
    btnWhite = AddButton("btnWhite", 16, 153, 229, "f_s_white", "Hint", 920);
    btnPenWidth1 = AddButton("btnPenWidth1", 0, 17, 94, "f_s_penwidth1", "Config", 344);
    btnPenWidth2 = AddButton("btnPenWidth2", 0, 14, 123, "f_s_penwidth2", "Config", 345);
    btnPenWidth3 = AddButton("btnPenWidth3", 0, 17, 152, "f_s_penwidth3", "Config", 346);
    btnPenWidth4 = AddButton("btnPenWidth4", 0, 27, 175, "f_s_penwidth4", "Config", 347);
    btnAutoColor = AddButton("btnAutoColor", 17, 124, 233, nullptr, nullptr, 0);
    btnAutoColor->hide();
}

void TfrmFloatColor::SetPenWidthRes(int Flag)
{
    TPngImageButton *const widths[4] = {btnPenWidth1, btnPenWidth2, btnPenWidth3, btnPenWidth4};
    for (int i = 0; i < 4; ++i)
        widths[i]->SetDown(Flag == i + 1);
}

TPngImageButton *TfrmFloatColor::ColorButton(int i) const
{
    TPngImageButton *const colors[16] = {btnBlack, btnMaroon, btnGreen,  btnOlive, btnNavy,   btnPurple,
                                         btnTeal,  btnGray,   btnSilver, btnRed,   btnLime,   btnYellow,
                                         btnBlue,  btnFuchsia, btnAqua,  btnWhite};
    return i >= 0 && i < 16 ? colors[i] : nullptr;
}
