#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <map>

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
        UpdateClosing = true;
        close();
    });
    OnMessage(WM_SERVERLIST_READY, [this](TMessage &m) { WMServerListReady(m); });
    RegisterInputHandlers();
}

void TfrmCanvas::WMCopyData(TMessage &m)
{
    const auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(m.LParam);
    const std::optional<TReceivedPath> received = DecodeCopyDataPath(cds);
    if (!received)
        return;
    scrivo::Trace("copydata", QStringLiteral("kind=%1 path=%2").arg(received->Kind).arg(received->Path));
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

namespace {

// Windows the board answered WM_BOARD_WINDOW lately. A peer that answers in
// kind would ping-pong with the board: each window gets at most one answer
// per AnswerEveryMs.
constexpr int AnswerEveryMs = 1000;
std::map<HWND, QElapsedTimer> g_answered;

bool AnsweredLately(HWND sender)
{
    std::erase_if(g_answered, [](const auto &e) { return e.second.hasExpired(AnswerEveryMs); });
    const auto [it, fresh] = g_answered.try_emplace(sender);
    if (fresh)
        it->second.start();
    return !fresh;
}

}  // namespace

void TfrmCanvas::AnnounceBoardWindow(HWND target)
{
    // Nothing is read back: a hung peer may hold the board only briefly.
    if (target)
        SendMessage(target, WM_BOARD_WINDOW, Handle(), 0, PostTimeoutMs);
}

void TfrmCanvas::WMBoardWindow(TMessage &m)
{
    const HWND sender = static_cast<HWND>(m.WParam);
    if (!sender || sender == Handle() || AnsweredLately(sender))
        return;
    // No answer is read, so the reply is posted: the sender may be waiting on its own send.
    PostMessage(sender, WM_BOARD_WINDOW, Handle(), FClassState == csWinMode ? 1 : 0);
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
    case fpLeft: move(0, y()); break;
    case fpRight: move(screenWidth - width(), y()); break;
    case fpFloating:
        if (frmFloatMain)
            frmFloatMain->move(SavedFloatingLeft, frmFloatMain->y());
        break;
    default: break;
    }
}
