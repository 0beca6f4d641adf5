/*
 * Routes the board's window messages to their handlers and carries out what they ask: opening a
 * file handed over by WM_COPYDATA, showing the import window when a print job starts, answering
 * peers that announce their window, and restoring the board and its floating tools after
 * activation, player or display changes. RegisterMessageHandlers does the wiring, and Qt's own
 * activation events are sent on as WM_ messages so that the same handlers serve them. Both
 * WM_COPYDATA jobs ask BoardBusy first: a busy board drops a file but puts off a print start.
 */
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <map>

#include "canvas/canvas.h"
#include "foundation/messages_ids.h"
#include "platform/trace.h"
#include "toolwindows/float_color.h"
#include "toolwindows/float_eraser.h"
#include "toolwindows/float_figure.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_note.h"
#include "toolwindows/float_pen.h"
#include "toolwindows/float_rec.h"
#include "toolwindows/float_zoom.h"
#include "toolwindows/form_factory.h"
#include "toolwindows/tiff_import.h"
#include "toolwindows/win_mode.h"
#include "toolwindows/window_utils.h"

namespace {

// How often a print start the board could not take yet is tried again.
constexpr int PrintRetryMs = 200;

// Qt's activation of the board window, handed on as WM_ACTIVATE.
class TActivationFilter : public QObject {
public:
    // The form is also the QObject parent, so the filter is destroyed with it and form_ stays
    // valid for the filter's lifetime.
    explicit TActivationFilter(TForm *form) : QObject(form), form_(form) {}
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == form_ && (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate))
            SendMessage(form_->Handle(), WM_ACTIVATE, e->type() == QEvent::WindowActivate ? 1 : 0, 0);
        // False lets the form go on to handle the activation event itself.
        return false;
    }

private:
    TForm *form_;
};

// The file as the file system lists it: the name's letter case as stored.
// Empty when there is no such regular file, or several names match but none exactly.
QString StoredPath(const QString &given)
{
    const QFileInfo fi(given);
    const QDir dir = fi.absoluteDir();
    if (fi.isFile())
        return dir.filePath(fi.fileName());
    // A directory of exactly this name ends the search; without this return the listing below
    // could pick a file that differs only in letter case.
    if (fi.exists())
        return {};
    // The name is escaped so that dots and brackets match literally. Given "Plan.vpj", a folder
    // holding only "plan.VPJ" yields that file; one holding both "plan.VPJ" and "PLAN.vpj" gives
    // two matches and so an empty path.
    const QStringList same = dir.entryList(QDir::Files | QDir::Hidden | QDir::System)
                                 .filter(QRegularExpression(
                                     QStringLiteral("^%1$").arg(QRegularExpression::escape(fi.fileName())),
                                     QRegularExpression::CaseInsensitiveOption));
    return same.size() == 1 ? dir.filePath(same.front()) : QString();
}

void ForwardActivation(TForm *form)
{
    form->installEventFilter(new TActivationFilter(form));
    // The form is the context object, so Qt drops the connection when the form is destroyed and
    // the captured pointer is not used after that.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, form, [form](Qt::ApplicationState state) {
        SendMessage(form->Handle(), WM_ACTIVATEAPP, state == Qt::ApplicationActive ? 1 : 0, 0);
    });
}

}  // namespace

void TfrmCanvas::RegisterMessageHandlers()
{
    OnMessage(WM_COPYDATA, [this](TMessage &m) { WMCopyData(m); });
    OnMessage(WM_BOARD_WINDOW, [this](TMessage &m) { WMBoardWindow(m); });
    OnMessage(WM_PLAYER_CLOSED, [this](TMessage &m) { WMPlayerClosed(m); });
    OnMessage(WM_UNUSED_046B, [](TMessage &m) { m.Result = 0; });
    OnMessage(WM_DESKMODE_CLOSED, [this](TMessage &) { close(); });
    // The flags are set before close(), so that code run during the closing already sees them.
    OnMessage(WM_UPDATE_ACCEPTED, [this](TMessage &) {
        ProgramClosing = true;
        UpdateAccepted = true;
        UpdateClosing = true;
        close();
    });
    OnMessage(WM_SERVERLIST_READY, [this](TMessage &m) { WMServerListReady(m); });
    RegisterInputHandlers();
    OnMessage(WM_ACTIVATE, [this](TMessage &m) { WMActivate(m); });
    OnMessage(WM_ACTIVATEAPP, [this](TMessage &m) { WMActivateApp(m); });
    OnMessage(WM_DISPLAYCHANGE, [this](TMessage &m) { WMDisplayChange(m); });
    ForwardActivation(this);
    WatchScreens();
    tmrPrintStarted = new QTimer(this);
    tmrPrintStarted->setInterval(PrintRetryMs);
    // Single shot, because PrintStarted starts the timer again itself whenever it still finds the
    // board busy.
    tmrPrintStarted->setSingleShot(true);
    connect(tmrPrintStarted, &QTimer::timeout, this, &TfrmCanvas::PrintStarted);
}

void TfrmCanvas::WMCopyData(TMessage &m)
{
    const auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(m.LParam);
    // Data that does not decode is ignored, and m.Result is left as it came.
    const std::optional<TReceivedPath> received = DecodeCopyDataPath(cds);
    if (!received)
        return;
    scrivo::Trace("copydata", QStringLiteral("kind=%1 path=%2").arg(received->Kind).arg(received->Path));
    if (received->Kind == cdOpenFile)
        OpenHandedOverFile(received->Path);
    else if (received->Kind == cdPrintStarted)
        PrintStarted();
}

// A paused recording counts as busy just like a running one, and so do an open mouse or touch
// stroke and any modal dialog.
bool TfrmCanvas::BoardBusy() const
{
    switch (FRecState) {
    case rcRecording:
    case rcPauseRecording:
    case rcScreenRecording:
    case rcPauseScreenRecording: return true;
    default: break;
    }
    return bMouseDrawing || IsAnyTouchDrawing() || QApplication::activeModalWidget() != nullptr;
}

void TfrmCanvas::OpenHandedOverFile(const QString &Path)
{
    // A file that arrives now is dropped, not queued: only the trace records it, and the sender
    // has to hand it over again.
    if (BoardBusy()) {
        scrivo::Trace("copydata", QStringLiteral("board busy: %1 not opened").arg(Path));
        return;
    }
    const QString path = StoredPath(Path);
    // The suffix is compared in upper case, so "a.vpj" and "a.VPJ" both pass.
    if (path.isEmpty() || QFileInfo(path).suffix().toUpper() != QLatin1String("VPJ"))
        return;
    // An untitled board without changes has nothing to lose: no question.
    if (!DocState.Modified || ConfirmSave(false))
        OpenProject(path);
}

void TfrmCanvas::PrintStarted()
{
    // A job that starts during an import waits for it.
    if (BoardBusy() || (frmTiffImport && frmTiffImport->Importing())) {
        // Starting a running timer restarts it, so several print starts during one wait end in a
        // single retry.
        tmrPrintStarted->start();
        return;
    }
    // A new message can get through while a retry is still pending; left running, the timer would
    // prepare the import window a second time for it.
    tmrPrintStarted->stop();
    if (FClassState == csWinMode)
        SetClassState(csNoteDraw);
    move(0, y());
    SetForegroundWindow(Handle());
    if (!frmTiffImport)
        CreateForm(frmTiffImport);
    ConnectTiffImport();
    frmTiffImport->HoldHourglass();
    frmTiffImport->PrepareWaiting();
    frmTiffImport->show();
    SetForegroundWindow(frmTiffImport->Handle());
}

int TfrmCanvas::DeskWindowTag() const { return frmWinMode ? frmWinMode->Tag() : 0; }

namespace {

// Windows the board answered WM_BOARD_WINDOW lately. A peer that answers in
// kind would ping-pong with the board: each window gets at most one answer
// per AnswerEveryMs.
constexpr int AnswerEveryMs = 1000;
std::map<HWND, QElapsedTimer> g_answered;

// Asks and records in one call: the first call for a window returns false and starts its clock.
// Calls at 0, 400 and 1100 ms return false, true and false, since a refused call does not restart
// the clock.
bool AnsweredLately(HWND sender)
{
    // Dropping the expired entries of every window, not just this sender's, also keeps the map
    // from growing with windows long gone.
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
    // AnsweredLately comes last because it records the sender; a null handle or the board's own
    // must not get an entry.
    if (!sender || sender == Handle() || AnsweredLately(sender))
        return;
    // No answer is read, so the reply is posted: the sender may be waiting on its own send.
    if (FClassState == csWinMode && DeskWindowTag() == 2)
        return;
    PostMessage(sender, WM_BOARD_WINDOW, Handle(), FClassState == csWinMode ? 1 : 0);
}

void TfrmCanvas::WMPlayerClosed(TMessage &)
{
    // The handler acts only while the board stands at x -20000; at any other position the board is
    // left as it is.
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
    // The board stays at x 0 from the move above; only the floating main window goes back to its
    // saved left edge, keeping its height on the screen.
    case fpFloating:
        if (frmFloatMain)
            frmFloatMain->move(SavedFloatingLeft, frmFloatMain->y());
        break;
    default: break;
    }
}

void TfrmCanvas::WMActivate(TMessage &m)
{
    if (m.WParam == 0 || !BoardAwayForPrint)
        return;
    // Cleared before the windows are shown, so an activation message that arrives during these
    // steps returns at once.
    BoardAwayForPrint = false;
    if (FToolPosition == fpFloating && frmFloatMain) {
        frmFloatMain->show();
        UnSetFormFloat();
    }
    move(0, y());
}

void TfrmCanvas::WMActivateApp(TMessage &m)
{
    // Only the low byte tells whether the application became active; ForwardActivation sends 1 or
    // 0 here.
    if ((m.WParam & 0xFF) != 0) {
        if (FClassState == csNoteDraw && FToolPosition == fpFloating && frmFloatMain)
            frmFloatMain->show();
        return;
    }
    if (FToolPosition == fpFloating) {
        if (frmFloatMain)
            frmFloatMain->hide();
        QWidget *const rings[] = {frmFloatColor, frmFloatPen,    frmFloatNote, frmFloatEraser,
                                  frmFloatRec,   frmFloatFigure, frmFloatZoom};
        // The rings are closed, and the activation branch above brings back only frmFloatMain, so
        // an open ring does not return with the application.
        for (QWidget *r : rings)
            if (r)
                r->close();
    }
    // When another application takes over, the desktop window is put back on top and activated
    // again, so that it keeps lying over the desktop.
    if (FClassState == csWinMode && frmWinMode && frmWinMode->isVisible()) {
        SetTopmost(frmWinMode, true);
        frmWinMode->show();
        frmWinMode->raise();
        frmWinMode->activateWindow();
    }
}

void TfrmCanvas::WMDisplayChange(TMessage &)
{
    // In the two desktop states only the desktop window is fitted to the new screen. The board
    // itself is not resized here; ReturnToBoard compares widths on the way back and lays it out
    // then.
    switch (FClassState) {
    case csWinMode:
    case csWinDraw: {
        if (!frmWinMode)
            return;
        SetTopmost(frmWinMode, true);
        const QRect screen = NewScreen();
        frmWinMode->setGeometry(0, 0, screen.width(), screen.height());
        frmWinMode->show();
        if (frmWinMode->Tag() == 2)
            frmWinMode->AlignBtnsForInteligent();
        else
            frmWinMode->AlignBtnsForWinMode();
        break;
    }
    case csNoteDraw: ResizeToScreen(); break;
    default: break;
    }
}
