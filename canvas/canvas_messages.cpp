#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "canvas/canvas.h"
#include "foundation/messages_ids.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_rec.h"

void TfrmCanvas::RegisterMessageHandlers()
{
    OnMessage(WM_COPYDATA, [this](TMessage &m) { WMCopyData(m); });
    OnMessage(WM_BOARD_WINDOW, [this](TMessage &m) { WMBoardWindow(m); });
    OnMessage(WM_PLAYER_CLOSED, [this](TMessage &m) { WMPlayerClosed(m); });
    OnMessage(WM_UNUSED_046B, [](TMessage &m) { m.Result = 0; });
    OnMessage(WM_DESKMODE_CLOSED, [this](TMessage &) { close(); });
    OnMessage(WM_UPDATE_ACCEPTED, [this](TMessage &) {
        ProgramClosing = true;
        UpdateAccepted = true;
        close();
    });
}

void TfrmCanvas::WMCopyData(TMessage &m)
{
    const auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(m.LParam);
    const std::optional<TReceivedPath> received = DecodeCopyDataPath(cds);
    if (!received)
        return;
    if (scrivo::TraceEnabled())
        scrivo::Trace(QStringLiteral("copydata: kind=%1 path=%2").arg(received->Kind).arg(received->Path)
                          .toUtf8()
                          .constData());
    if (received->Kind != cdOpenFile)
        return;
    QString path = received->Path;
    const QFileInfo fi(path);
    if (fi.exists())
        path = QDir(fi.absolutePath()).filePath(fi.fileName());
    if (QFileInfo(path).suffix().toUpper() != QLatin1String("VPJ"))
        return;
    if (ConfirmSave(false))
        OpenProject(path);
}

void TfrmCanvas::AnnounceBoardWindow(HWND target)
{
    if (target)
        SendMessage(target, WM_BOARD_WINDOW, Handle(), 0);
}

void TfrmCanvas::WMBoardWindow(TMessage &m)
{
    const HWND sender = static_cast<HWND>(m.WParam);
    if (!sender)
        return;
    // No answer is read, so the reply is posted: the sender may be waiting on its own send.
    if (FClassState == csWinMode)
        PostMessage(sender, WM_BOARD_WINDOW, Handle(), 1);
    else
        PostMessage(sender, WM_BOARD_WINDOW, Handle(), 0);
}

void TfrmCanvas::WMPlayerClosed(TMessage &)
{
    if (x() != -20000)
        return;
    if (frmFloatRec)
        frmFloatRec->close();
    move(0, y());
    show();
    const int screenWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : 0;
    switch (FToolPosition) {
    case fpBottom:
    case fpTop:
    case fpLeft:
        move(0, y());
        break;
    case fpRight:
        move(screenWidth - width(), y());
        break;
    case fpFloating:
        if (frmFloatMain)
            frmFloatMain->move(SavedFloatingLeft, frmFloatMain->y());
        break;
    default:
        break;
    }
}
