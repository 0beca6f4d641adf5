/*
 * A ring of colour and width buttons whose clicks go straight to the board. The colour buttons
 * carry Tags from 1 to 16 and share one slot that turns the Tag into a PenColorTable index; the
 * width buttons are told apart by pointer and set the shared CurrentPenWidth before the board is
 * called. Without a Board, both kinds of click do nothing. SetPenWidthRes works the other way and
 * shows a given width on the buttons.
 */
#include "toolwindows/float_color.h"

#include "foundation/types.h"
#include "toolwindows/board_access.h"
#include "toolwindows/float_main.h"

TfrmFloatColor *frmFloatColor = nullptr;

TfrmFloatColor::TfrmFloatColor() : TFloatRing(QStringLiteral("TfrmFloatColor"), 272, "subfloat_bg", false)
{
    // clang-format off
    btnBlack = AddButton({.Name = "btnBlack", .Tag = 1, .Left = 27, .Top = 67, .Picture = "f_s_black", .HintKey = 905});
    btnMaroon = AddButton({.Name = "btnMaroon", .Tag = 2, .Left = 45, .Top = 44, .Picture = "f_s_maroon", .HintKey = 906});
    btnGreen = AddButton({.Name = "btnGreen", .Tag = 3, .Left = 67, .Top = 27, .Picture = "f_s_green", .HintKey = 907});
    btnOlive = AddButton({.Name = "btnOlive", .Tag = 4, .Left = 95, .Top = 16, .Picture = "f_s_olive", .HintKey = 908});
    btnNavy = AddButton({.Name = "btnNavy", .Tag = 5, .Left = 123, .Top = 12, .Picture = "f_s_navy", .HintKey = 909});
    btnPurple = AddButton({.Name = "btnPurple", .Tag = 6, .Left = 152, .Top = 16, .Picture = "f_s_purple", .HintKey = 910});
    btnTeal = AddButton({.Name = "btnTeal", .Tag = 7, .Left = 179, .Top = 27, .Picture = "f_s_teal", .HintKey = 911});
    btnGray = AddButton({.Name = "btnGray", .Tag = 8, .Left = 202, .Top = 44, .Picture = "f_s_gray", .HintKey = 912});
    btnSilver = AddButton({.Name = "btnSilver", .Tag = 9, .Left = 219, .Top = 67, .Picture = "f_s_silver", .HintKey = 913});
    btnRed = AddButton({.Name = "btnRed", .Tag = 10, .Left = 231, .Top = 92, .Picture = "f_s_red", .HintKey = 914});
    btnLime = AddButton({.Name = "btnLime", .Tag = 11, .Left = 235, .Top = 122, .Picture = "f_s_lime", .HintKey = 915});
    btnYellow = AddButton({.Name = "btnYellow", .Tag = 12, .Left = 231, .Top = 151, .Picture = "f_s_yellow", .HintKey = 916});
    btnBlue = AddButton({.Name = "btnBlue", .Tag = 13, .Left = 220, .Top = 178, .Picture = "f_s_blue", .HintKey = 917});
    btnFuchsia = AddButton({.Name = "btnFuchsia", .Tag = 14, .Left = 203, .Top = 200, .Picture = "f_s_fuchsia", .HintKey = 918});
    btnAqua = AddButton({.Name = "btnAqua", .Tag = 15, .Left = 180, .Top = 218, .Picture = "f_s_aqua", .HintKey = 919});
    btnWhite = AddButton({.Name = "btnWhite", .Tag = 16, .Left = 153, .Top = 229, .Picture = "f_s_white", .HintKey = 920});
    // The width buttons get no Tag here; btnPenWidthClick and SetPenWidthRes rely on their order
    // from 1 to 4 instead.
    btnPenWidth1 = AddButton({.Name = "btnPenWidth1", .Left = 17, .Top = 94, .Picture = "f_s_penwidth1", .HintSection = "Config", .HintKey = 344});
    btnPenWidth2 = AddButton({.Name = "btnPenWidth2", .Left = 14, .Top = 123, .Picture = "f_s_penwidth2", .HintSection = "Config", .HintKey = 345});
    btnPenWidth3 = AddButton({.Name = "btnPenWidth3", .Left = 17, .Top = 152, .Picture = "f_s_penwidth3", .HintSection = "Config", .HintKey = 346});
    btnPenWidth4 = AddButton({.Name = "btnPenWidth4", .Left = 27, .Top = 175, .Picture = "f_s_penwidth4", .HintSection = "Config", .HintKey = 347});
    btnAutoColor = AddButton({.Name = "btnAutoColor", .Tag = 17, .Left = 124, .Top = 233});
    // clang-format on
    btnAutoColor->hide();
    // ColorButton gives a button for each i from 0 to 15, so connect gets no nullptr here.
    for (int i = 0; i < 16; ++i)
        connect(ColorButton(i), &TPngImageButton::clicked, this, &TfrmFloatColor::btnColorClick);
    connect(btnAutoColor, &TPngImageButton::clicked, this, &TfrmFloatColor::btnColorClick);
    for (TPngImageButton *b : {btnPenWidth1, btnPenWidth2, btnPenWidth3, btnPenWidth4})
        connect(b, &TPngImageButton::clicked, this, &TfrmFloatColor::btnPenWidthClick);
}

void TfrmFloatColor::btnColorClick(TPngImageButton *Sender)
{
    // Tags start at 1, the table at 0: btnRed with Tag 10 picks entry 9. The bounds check keeps a
    // Tag of 0, or one beyond the table, from reading outside it.
    const int i = Sender->Tag - 1;
    if (Board && i >= 0 && i < ColorTableSize)
        Board->SetPenColor(PenColorTable[size_t(i)]);
}

void TfrmFloatColor::btnPenWidthClick(TPngImageButton *Sender)
{
    if (!Board)
        return;
    // Read from Info at each click, so a width changed there applies the next time its button is
    // used.
    const int widths[4] = {Info.FPenWidth1, Info.FPenWidth2, Info.FPenWidth3, Info.FPenWidth4};
    TPngImageButton *const buttons[4] = {btnPenWidth1, btnPenWidth2, btnPenWidth3, btnPenWidth4};
    for (int n = 0; n < 4; ++n)
        if (buttons[n] == Sender)
            CurrentPenWidth = widths[n];
    // Both calls come after the loop, so that the board already finds the new CurrentPenWidth.
    Board->ChangePenWidthRes();
    Board->btnFigureClick(nullptr);
}

void TfrmFloatColor::SetPenWidthRes(int Flag)
{
    // One button is down for a Flag from 1 to 4: Flag 3 presses btnPenWidth3 and releases the
    // rest. Another value, such as 0, releases all four.
    TPngImageButton *const widths[4] = {btnPenWidth1, btnPenWidth2, btnPenWidth3, btnPenWidth4};
    for (int i = 0; i < 4; ++i)
        widths[i]->SetDown(Flag == i + 1);
}

void TfrmFloatColor::mousePressEvent(QMouseEvent *e)
{
    // The base handles the press first; raising the main ring afterwards puts it back above this
    // larger one.
    TFloatRing::mousePressEvent(e);
    if (frmFloatMain) {
        frmFloatMain->raise();
        frmFloatMain->activateWindow();
    }
}

TPngImageButton *TfrmFloatColor::ColorButton(int i) const
{
    // The order has to follow the Tags, entry i holding the button with Tag i + 1, or callers
    // would match a colour to the wrong button.
    TPngImageButton *const colors[16] = {btnBlack, btnMaroon,  btnGreen,  btnOlive, btnNavy, btnPurple,
                                         btnTeal,  btnGray,    btnSilver, btnRed,   btnLime, btnYellow,
                                         btnBlue,  btnFuchsia, btnAqua,   btnWhite};
    return i >= 0 && i < 16 ? colors[i] : nullptr;
}
