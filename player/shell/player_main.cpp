/*
 * Runs the main window from creation to shutdown. The constructor makes the services the other
 * parts rely on, and FormCreate then builds the controls in a fixed order. The first show does the
 * one-time setup that needs a visible window. A file to open comes from the command line, through
 * a short timer, or from another process, through WM_COPYDATA and a posted message; both end in
 * OpenPlayerFile. Closing saves the settings and the recent files, and destruction frees the
 * contents and deletes the work folders.
 */
#include "player/shell/player_main.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include "foundation/messages_ids.h"
#include "foundation/sysutils.h"
#include "platform/media/media_player.h"
#include "platform/trace.h"
#include "player/modules/playback_module.h"
#include "player/shell/note_list.h"
#include "player/shell/player_config.h"
#include "player/shell/player_host.h"
#include "player/shell/player_keys.h"
#include "player/shell/player_messages.h"
#include "player/shell/player_progress.h"
#include "player/shell/player_texts.h"
#include "player/shell/player_utils.h"
#include "player/shell/volumn_control.h"

TfrmPlayerMain *frmPlayerMain = nullptr;

namespace {

constexpr int OpenContentsDelayMs = 500;

}  // namespace

// Host must exist before FormCreate, because the view panels bind to its screen images and
// callbacks.
TfrmPlayerMain::TfrmPlayerMain(QWidget *parent) : TForm(QStringLiteral("TfrmPlayerMain"), parent)
{
    pnlMediaPlayer = new QWidget(this);
    pnlMediaPlayer->setObjectName(QStringLiteral("pnlMediaPlayer"));
    tmpOpenContents = new QTimer(this);
    tmpOpenContents->setSingleShot(true);
    tmpOpenContents->setInterval(OpenContentsDelayMs);
    connect(tmpOpenContents, &QTimer::timeout, this, &TfrmPlayerMain::tmpOpenContentsTimer);
    Host = std::make_unique<TPlayerHost>(*this);
    MediaPlayer = new scrivo::media::TMediaPlayer(this);
    frmProgress = new TfrmProgress(this);
    NoteList = new TNoteListView(this);
    // Module is tested on each call rather than once, as the list can ask for a time while no
    // module is there; Text is then left as it was.
    NoteList->GetNoteTime = [this](int NoteIndex, QString &Text) {
        if (Module)
            Module->GetNoteTime(NoteIndex, Text);
    };
    NoteList->SetNoteIndex = [this] { Host->SetNoteIndex(); };
    NoteList->OnStyleChanged = [this] { StartNoteThumbnails(); };
    OnMessage(WM_COPYDATA, [this](TMessage &m) { WMCopyData(m); });
    OnMessage(WM_OPEN_PENDING_FILE, [this](TMessage &m) { WMOpenPendingFile(m); });
    FormCreate();
}

TfrmPlayerMain::~TfrmPlayerMain() { FormDestroy(); }

// The order matters: the configuration is loaded before the language is selected, and
// CreateViewPanels moves the list pages and connects controls that must be there by then.
void TfrmPlayerMain::FormCreate()
{
    LoadPlayerConfig();
    SelectPlayerLanguage();
    player::ApplyLanguageFont(this);
    setWindowTitle(QStringLiteral("Scrivo Player"));
    FirstShow = true;
    pnlMediaPlayer->setAutoFillBackground(true);
    QPalette pal = pnlMediaPlayer->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pnlMediaPlayer->setPalette(pal);
    player::AppDataDir = PlayerAppDataDir();
    CleanOldWorkFolders();
    CreateMediaPlayer();
    CreateListPages();
    CreateRecentFilesPage();
    CreateFullScreenForms();
    CreateViewPanels();
    BuildPopupMenu();
    CreateSettingsControls();
    CreatePrintControls();
}

// On a 1920 by 1080 screen with a 40-pixel task bar at the bottom the window is 1040 high. With
// the bar at the top the available area starts lower than the screen, so the full 1080 is used.
void TfrmPlayerMain::PlaceOnScreen()
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect full = s->geometry();
    const QRect avail = s->availableGeometry();
    // A task bar at the bottom edge keeps its place below the window.
    const int h = avail.bottom() < full.bottom() && avail.top() == full.top() ? avail.height() : full.height();
    NormalBounds = QRect(0, 0, full.width(), h);
    setGeometry(NormalBounds);
}

void TfrmPlayerMain::FormShow()
{
    // Show events come again later, for instance when SetViewMode changes the window frame, so the
    // setup is guarded to run once.
    if (FirstShow) {
        FirstShow = false;
        InitTempDir();
        PlaceOnScreen();
        SetUpVolume();
        InstallMainKeyFilter(this);
        ApplyMainFormTexts();
        LoadRecentFiles();
        InstallFetchedUpdater();
        StartPlayerUpdateCheck(PlayerConfig.UseAutoUpdate);
    }
    if (QCoreApplication::arguments().size() > 1)
        tmpOpenContents->start();
}

void TfrmPlayerMain::tmpOpenContentsTimer()
{
    tmpOpenContents->stop();
    // The first argument is the program itself, so a file name needs a list of at least two.
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1)
        OpenPlayerFile(args.at(1));
}

// The data behind LParam is valid just while the message is handled, so the path is decoded and
// stored here. Undecodable data, other kinds and other file types are dropped, though the window
// has come to the front by then.
void TfrmPlayerMain::WMCopyData(TMessage &m)
{
    SetForegroundWindow(Handle());
    const auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(m.LParam);
    const std::optional<TReceivedPath> received = DecodeCopyDataPath(cds);
    if (!received)
        return;
    scrivo::Trace("copydata", QStringLiteral("kind=%1 path=%2").arg(received->Kind).arg(received->Path));
    if (received->Kind != cdPlayerOpenFile)
        return;
    // Raising the case makes the test accept lesson.vcn and LESSON.VCN alike.
    const QString ext = QFileInfo(received->Path).suffix().toUpper();
    if (ext != QLatin1String("VCN") && ext != QLatin1String("VCX"))
        return;
    // The sender waits for this handler: the open runs after it has returned.
    PendingPath = received->Path;
    PostMessage(Handle(), WM_OPEN_PENDING_FILE, 0, 0);
}

// PendingPath holds a single path, so if another arrives before this message runs, the later one
// is opened.
void TfrmPlayerMain::WMOpenPendingFile(TMessage &) { OpenPlayerFile(PendingPath); }

void TfrmPlayerMain::FormClose()
{
    // Set first, so that a further close event does not save and notify again.
    Closing = true;
    StopMediaTimers();
    // Nothing here may keep the window open.
    if (!SavePlayerConfig())
        scrivo::Trace("FormClose", QStringLiteral("settings not saved"));
    SaveRecentFiles();
    // The message is posted, not sent, so closing does not wait for the other window to answer.
    if (const HWND board = FindWindow(QStringLiteral("TfrmCanvas"), QString()))
        PostMessage(board, WM_PLAYER_CLOSED, 0, 0);
    StartAcceptedUpdate();
}

void TfrmPlayerMain::FormDestroy()
{
    // The contents are let go before the folders they work in are deleted. Folders that were never
    // set or no longer exist are skipped.
    FreeContents();
    for (QString *dir : {&player::WorkDir, &player::CacheDir, &player::CacheDir2})
        if (!dir->isEmpty() && QFileInfo::exists(*dir))
            DeleteFolderTree(*dir);
}

void TfrmPlayerMain::showEvent(QShowEvent *e)
{
    TForm::showEvent(e);
    FormShow();
}

void TfrmPlayerMain::closeEvent(QCloseEvent *e)
{
    if (!Closing)
        FormClose();
    e->accept();
}

void TfrmPlayerMain::contextMenuEvent(QContextMenuEvent *e)
{
    // The handler runs before the menu appears, so changes it makes to the items show at once.
    mnuPopupPopup();
    mnuPopup->popup(e->globalPos());
}
