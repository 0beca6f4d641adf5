/*
 * Builds a ring of three buttons with explicit pressed pictures and starts with the third one
 * hidden; it connects no click handlers itself.
 */
#include "toolwindows/float_rec.h"

TfrmFloatRec *frmFloatRec = nullptr;

TfrmFloatRec::TfrmFloatRec() : TFloatRing(QStringLiteral("TfrmFloatRec"), 272, "subfloat_bg", false)
{
    // clang-format off
    btnRec = AddButton({.Name = "btnRec", .Tag = 3, .Left = 95, .Top = 230, .Picture = "f_s_rec", .Pressed = "f_s_rec_down", .HintKey = 938});
    // The disabled picture is the normal one, so the button looks the same in both states.
    btnStop = AddButton({.Name = "btnStop", .Tag = 3, .Left = 124, .Top = 234, .Picture = "f_s_stop", .Disabled = "f_s_stop", .Pressed = "f_s_stop_down", .HintKey = 940});
    btnViewVideo = AddButton({.Name = "btnViewVideo", .Tag = 3, .Left = 153, .Top = 229, .Picture = "f_s_viewvideo", .Pressed = "f_s_viewvideo_down"});
    // clang-format on
    btnViewVideo->hide();
}
