#include "toolwindows/float_rec.h"

TfrmFloatRec *frmFloatRec = nullptr;

TfrmFloatRec::TfrmFloatRec() : TFloatRing(QStringLiteral("TfrmFloatRec"), 272, "subfloat_bg", false)
{
    btnRec = AddButton("btnRec", 3, 95, 230, "f_s_rec", "Hint", 938, nullptr, "f_s_rec_down");
    btnStop = AddButton("btnStop", 3, 124, 234, "f_s_stop", "Hint", 940, "f_s_stop", "f_s_stop_down");
    btnViewVideo = AddButton("btnViewVideo", 3, 153, 229, "f_s_viewvideo", nullptr, 0, nullptr, "f_s_viewvideo_down");
    btnViewVideo->hide();
}
