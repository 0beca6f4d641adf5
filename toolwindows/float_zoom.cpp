#include "toolwindows/float_zoom.h"

TfrmFloatZoom *frmFloatZoom = nullptr;

TfrmFloatZoom::TfrmFloatZoom() : TFloatRing(QStringLiteral("TfrmFloatZoom"), 272, "subfloat_bg", false)
{
    btnZoomIn = AddButton("btnZoomIn", 1, 95, 229, "f_s_zoomin", "Hint", 955);
    btnZoomOut = AddButton("btnZoomOut", 2, 124, 233, "f_s_zoomout", "Hint", 956);
    btnZoomRect = AddButton("btnZoomRect", 3, 152, 228, "f_s_zoomrect", "Hint", 952);
    btnZoom100 = AddButton("btnZoom100", 4, 231, 150, "f_s_zoom100", "Hint", 942);
    btnZoom200 = AddButton("btnZoom200", 5, 220, 177, "f_s_zoom200", "Hint", 943);
    btnZoom300 = AddButton("btnZoom300", 6, 203, 200, "f_s_zoom300", "Hint", 944);
    btnZoom400 = AddButton("btnZoom400", 7, 180, 217, "f_s_zoom400", "Hint", 945);
}
