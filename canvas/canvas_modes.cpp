// Application modes: the board (csNoteDraw) and the desktop mode (csWinMode),
// in which the board and its bars are hidden and the desktop window lies over
// the live desktop; the desktop-mode button and its two kinds.
//
// The sibling pointer program hears of every switch (WM_BOARD_WINDOW to
// DriverHandle): lParam 1 for the desktop pen, 0 for the window mode and for
// the board.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <exception>
#include <memory>

#include "canvas/canvas.h"
#include "foundation/messages_ids.h"
#include "foundation/types.h"
#include "platform/trace.h"
#include "toolwindows/float_color.h"
#include "toolwindows/float_eraser.h"
#include "toolwindows/float_figure.h"
#include "toolwindows/float_main.h"
#include "toolwindows/gallery.h"
#include "toolwindows/float_note.h"
#include "toolwindows/float_pen.h"
#include "toolwindows/float_rec.h"
#include "toolwindows/float_zoom.h"
#include "toolwindows/form_factory.h"
#include "toolwindows/preview_video.h"
#include "toolwindows/win_mode.h"
#include "toolwindows/window_utils.h"

namespace {

// One step of the way back: its error is traced and dropped, so that the
// board comes back and the later steps still run.
template <class F>
void Guarded(const char *Step, F &&Work)
{
    try {
        Work();
    } catch (const std::exception &e) {
        scrivo::Trace("modes", QStringLiteral("%1: %2").arg(QLatin1String(Step), QString::fromLocal8Bit(e.what())));
    } catch (...) {
        scrivo::Trace("modes", QStringLiteral("%1 failed").arg(QLatin1String(Step)));
    }
}

void CloseFloatingSubRings()
{
    QWidget *const rings[] = {frmFloatPen, frmFloatFigure, frmFloatNote, frmFloatZoom,
                              frmFloatRec, frmFloatEraser, frmFloatColor};
    for (QWidget *r : rings)
        if (r)
            r->close();
}

// Stops the desktop window's guard and closes it; the object stays until the
// next entry into the desktop mode replaces it.
void CloseDesktopWindow()
{
    if (!frmWinMode)
        return;
    frmWinMode->tmrTopMost->stop();
    frmWinMode->close();
}

// The working size: the whole desktop's width with several monitors and
// UseDual, else the screen's; the screen's height.
QRect WorkingArea()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return {0, 0, 1024, 768};
    const bool dual = QGuiApplication::screens().size() > 1 && Info.UseDual;
    return {0, 0, dual ? s->virtualGeometry().width() : s->geometry().width(), s->geometry().height()};
}

}  // namespace

void TfrmCanvas::SetClassState(TClassState s)
{
    FClassState = s;
    scrivo::Trace("modes", QStringLiteral("state %1").arg(int(s)));
    if (s == csWinMode)
        EnterDesktopMode();
    else if (s == csNoteDraw)
        ReturnToBoard();
}

void TfrmCanvas::SendBoardWindow(LPARAM Mode)
{
    // Nothing is read back: a hung peer may hold the board only briefly.
    if (DriverHandle)
        SendMessage(DriverHandle, WM_BOARD_WINDOW, Handle(), Mode, PostTimeoutMs);
}

void TfrmCanvas::EnterDesktopMode()
{
    if (FBGScale != 1.0f)
        SetZoom(4);
    hide();
    if (frmFloatMain)
        frmFloatMain->hide();
    if (frmPreviewVideo && frmPreviewVideo->isVisible()) {
        frmPreviewVideo->hide();
        ViewPreviewVideo = true;
    }
    if (FToolPosition == fpFloating)
        CloseFloatingSubRings();
    PutGalleryAway();
    CloseOverlayWindows();

    // A new desktop window at every entry; its Tag is the button's kind.
    DestroyForm(frmWinMode);
    TFormOwner::Instance().Adopt(std::make_unique<TfrmWinMode>(btnSwapMode->Tag), frmWinMode);
    TfrmWinMode *desk = frmWinMode;
    SetTopmost(desk, true);
    desk->setGeometry(WorkingArea());
    desk->show();
    desk->FormSetting();
    desk->tmrTopMost->start();
    desk->show();
    SendBoardWindow(desk->Tag() == 2 ? 1 : 0);
}

void TfrmCanvas::ReturnToBoard()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const QRect screen = NewScreen();
    const bool dual = QGuiApplication::screens().size() > 1 && Info.UseDual && s;
    const int boardWidth = dual ? s->virtualGeometry().width() : screen.width();
    if (OldFormWidth != 0 && boardWidth != OldFormWidth) {
        ReturnAfterDisplayChange();
        return;
    }
    Guarded("zoom", [this] {
        if (FBGScale != 1.0f)
            SetZoom(4);
    });
    Guarded("desktop window", [this] {
        CloseDesktopWindow();
        show();
    });
    Guarded("tools", [this] {
        switch (FToolPosition) {
        case fpBottom:
        case fpTop:
        case fpLeft:
        case fpRight:
            show();
            raise();
            break;
        case fpFloating:
            if (frmFloatMain)
                frmFloatMain->show();
            move(SavedCanvasPos.X, SavedCanvasPos.Y);
            break;
        default: break;
        }
    });
    Guarded("gallery", [this] {
        if (GalleryWasOpen) {
            GalleryWasOpen = false;
            if (frmGallery)
                frmGallery->show();
        }
    });
    Guarded("tool", [this] {
        if (SelCaptured) {
            // The captured picture, placed by the desktop window, is the newest object.
            SelCaptured = false;
            SetEventKind(ekSelect);
            SelEMList.Clear();
            if (TEventMaster *captured = EMList[0].Last())
                AddToSelection(MemBMP.width(), MemBMP.height(), captured);
        } else {
            ChangePenKind(1);
            btnFigure->Tag = 1;
        }
    });
    Guarded("redraw", [this] {
        QApplication::processEvents();
        UpdateCanvas(true, true);
    });
    Guarded("camera preview", [this] {
        if (frmPreviewVideo && ViewPreviewVideo) {
            frmPreviewVideo->show();
            ViewPreviewVideo = false;
        }
    });
    SendBoardWindow(0);
}

void TfrmCanvas::ReturnAfterDisplayChange()
{
    Guarded("desktop window", [this] {
        CloseDesktopWindow();
        show();
    });
    Guarded("relayout", [this] { ResizeToScreen(); });
    // The pointer program hears that the board is back on this way too.
    SendBoardWindow(0);
}

void TfrmCanvas::btnSwapModeClick(QObject * /*Sender*/)
{
    if (FClassState == csNoteDraw) {
        if (FToolPosition == fpFloating)
            SavedCanvasPos = {x(), y()};
        hide();
        SetClassState(csWinMode);
    } else if (FClassState == csWinMode) {
        show();
        SetClassState(csNoteDraw);
    }
}

void TfrmCanvas::SetWindowMode(int Mode)
{
    if (Mode == 1 || Mode == 2) {
        const QString name = Mode == 1 ? QStringLiteral("WinMode") : QStringLiteral("WINMODEInteligent");
        for (TPngImageButton *b : {btnSwapMode, btnSwapModeLR})
            SetButtonImages(b, name, name + QStringLiteral("_Over"), name + QStringLiteral("_dis"),
                            name + QStringLiteral("_Down"));
    }
    btnSwapMode->Tag = Mode;
    btnSwapModeLR->Tag = Mode;
    RefreshButtonHints();
    btnSwapModeClick(nullptr);
}
