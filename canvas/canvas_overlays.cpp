// Windows over or beside the board: the spotlight and the curtain placed over
// the board's free area, the on-screen keyboard and the upload command.
#include <QGuiApplication>
#include <QScreen>
#include <optional>

#include "canvas/canvas.h"
#include "foundation/osk.h"
#include "toolwindows/float_main.h"
#include "toolwindows/form_factory.h"
#include "toolwindows/send_contents.h"
#include "toolwindows/spot.h"
#include "toolwindows/warp.h"

namespace {

// The board's free area for an overlay and its close button's left edge.
struct TFreeArea {
    QRect Bounds;
    int CloseLeft = 0;
};

// The overlay's small buttons: placed by PlaceOverlay.
struct TOverlayButtons {
    TPngImageButton *Prop, *Close, *Prop1, *Close1;
};

void PlaceOverlay(QWidget *w, const TOverlayButtons &b, const std::optional<TFreeArea> &area, int prop1Left)
{
    if (area) {
        w->setGeometry(area->Bounds);
        b.Close->move(area->CloseLeft, b.Close->height());
    }
    const int top = b.Close->y();
    b.Prop->move(b.Close->x() - 27, top);
    b.Prop1->move(prop1Left, top);
    b.Close1->move(b.Prop1->x() + b.Prop1->width() + 3, top);
    b.Prop1->show();
    b.Close1->show();
}

}  // namespace

// The free area by ToolPosition; none for the other positions, where the
// window keeps its bounds. The close button stands 2 (bar above or below) or
// 4 (bar at a side) button widths from the area's right edge.
static std::optional<TFreeArea> FreeArea(const TfrmCanvas &c, int buttonWidth)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const bool dual = QGuiApplication::screens().size() > 1 && Info.UseDual && s;
    const QRect base = dual ? s->virtualGeometry() : QRect(0, 0, c.width(), c.height());
    const int L = base.x(), T = base.y(), W = base.width(), H = base.height();
    const int bar = c.pnlTopBottom ? c.pnlTopBottom->height() : 0;
    const int side = c.pnlLeftRight ? c.pnlLeftRight->width() : 0;
    QRect r;
    int widths = 2;
    switch (c.ToolPosition()) {
    case fpBottom: r = QRect(L, T, W, H - bar); break;
    case fpTop: r = QRect(L, T + bar, W, H - bar); break;
    case fpLeft:
        r = QRect(side, T, W - side, H);
        widths = 4;
        break;
    case fpRight:
        r = QRect(L, T, c.pnlLeftRight ? c.pnlLeftRight->x() : W, H);
        widths = 4;
        break;
    case fpFloating: r = QRect(L, T, W, H); break;
    default: return std::nullopt;
    }
    return TFreeArea{r, r.width() - widths * buttonWidth};
}

void TfrmCanvas::PlaceSpotWindow()
{
    if (!frmSpot)
        return;
    TfrmSpot &w = *frmSpot;
    PlaceOverlay(&w, {w.btnProp, w.btnClose, w.btnProp1, w.btnClose1}, FreeArea(*this, w.btnClose->width()), 8);
    w.Timer1->start();
}

void TfrmCanvas::PlaceWarpWindow()
{
    if (!frmWarp)
        return;
    TfrmWarp &w = *frmWarp;
    PlaceOverlay(&w, {w.btnProp, w.btnClose, w.btnProp1, w.btnClose1}, FreeArea(*this, w.btnClose->width()), 24);
}

void TfrmCanvas::mnuSpotlightClick()
{
    if (!frmSpot)
        CreateForm(frmSpot);
    frmSpot->show();
    frmSpot->raise();
    PlaceSpotWindow();
    EnableOverlayCommands(false);
}

void TfrmCanvas::mnuWarpScreenClick()
{
    if (!frmWarp)
        CreateForm(frmWarp);
    frmWarp->show();
    frmWarp->raise();
    PlaceWarpWindow();
    EnableOverlayCommands(false);
}

void TfrmCanvas::EnableOverlayCommands(bool Enable)
{
    for (TMainMenuItems *m : {static_cast<TMainMenuItems *>(this), static_cast<TMainMenuItems *>(frmFloatMain)})
        if (m)
            for (QAction *a : {m->mnuSpotlight, m->mnuWarpScreen})
                if (a)
                    a->setEnabled(Enable);
}

void TfrmCanvas::CloseOverlayWindows()
{
    if (frmSpot && frmSpot->isVisible()) {
        SpotWasOpen = false;
        frmSpot->close();
    }
    if (frmWarp && frmWarp->isVisible()) {
        WarpWasOpen = false;
        frmWarp->close();
    }
}

void TfrmCanvas::mnuVkClick()
{
    QString error;
    if (!RunOsk(&error))
        DisplayMsg(error, 16, 0);
}

void TfrmCanvas::mnuSendFileClick()
{
    SetFormFloat();
    {
        TfrmSendContents dlg;
        dlg.ShowModal();
    }
    UnSetFormFloat();
}
