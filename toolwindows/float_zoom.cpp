/*
 * Sends the Tag of the clicked zoom button to the board and keeps the main ring in step. All seven
 * buttons share one handler, which treats the rectangle tool, Tag 3, differently from the direct
 * zoom steps. Without a board nothing changes, not even the main ring's Tag.
 */
#include "toolwindows/float_zoom.h"

#include "toolwindows/board_access.h"
#include "toolwindows/float_main.h"

TfrmFloatZoom *frmFloatZoom = nullptr;

TfrmFloatZoom::TfrmFloatZoom() : TFloatRing(QStringLiteral("TfrmFloatZoom"), 272, "subfloat_bg", false)
{
    // clang-format off
    btnZoomIn = AddButton({.Name = "btnZoomIn", .Tag = 1, .Left = 95, .Top = 229, .Picture = "f_s_zoomin", .HintKey = 955});
    btnZoomOut = AddButton({.Name = "btnZoomOut", .Tag = 2, .Left = 124, .Top = 233, .Picture = "f_s_zoomout", .HintKey = 956});
    btnZoomRect = AddButton({.Name = "btnZoomRect", .Tag = 3, .Left = 152, .Top = 228, .Picture = "f_s_zoomrect", .HintKey = 952});
    btnZoom100 = AddButton({.Name = "btnZoom100", .Tag = 4, .Left = 231, .Top = 150, .Picture = "f_s_zoom100", .HintKey = 942});
    btnZoom200 = AddButton({.Name = "btnZoom200", .Tag = 5, .Left = 220, .Top = 177, .Picture = "f_s_zoom200", .HintKey = 943});
    btnZoom300 = AddButton({.Name = "btnZoom300", .Tag = 6, .Left = 203, .Top = 200, .Picture = "f_s_zoom300", .HintKey = 944});
    btnZoom400 = AddButton({.Name = "btnZoom400", .Tag = 7, .Left = 180, .Top = 217, .Picture = "f_s_zoom400", .HintKey = 945});
    // clang-format on
    for (TPngImageButton *b : {btnZoomIn, btnZoomOut, btnZoomRect, btnZoom100, btnZoom200, btnZoom300, btnZoom400})
        connect(b, &TPngImageButton::clicked, this, &TfrmFloatZoom::btnZoomClick);
}

void TfrmFloatZoom::btnZoomClick(TPngImageButton *Sender)
{
    if (!Board)
        return;
    Board->SetZoom(Sender->Tag);
    const bool rect = Sender->Tag == 3;
    // Any other zoom button resets the remembered choice: after btnZoomRect the Tag is 3, after
    // btnZoom200 it is 0 again.
    if (frmFloatMain)
        frmFloatMain->btnZoom->Tag = rect ? 3 : 0;
    // Skipped for the rectangle, because selecting the drawing tool here would replace the tool
    // just chosen.
    if (!rect)
        Board->btnFigureClick(nullptr);
}
