#pragma once
// The player's main window: its creation (settings, language, leftover work
// folders), first show, close (settings saved, the board told) and
// destruction (this run's folders deleted), and what a second start of the
// program forwards to it.
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/form.h"
#include "platform/periodic_timer.h"
#include "player/shell/player_utils.h"  // TViewMode
#include "player/shell/recent_files.h"
#include "player/shell/ticket_download.h"
#include "player/shell/ticket_file.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;
class TVostrelTracker;
class TfrmProgress;
class TNoteListView;
class TPlayerHost;
class TSpeakerVolume;
class QKeyEvent;
class TfrmFullScreen;
class TfrmToolFrontForm;
enum class TKeyCommand;
namespace player {
class TPlaybackModule;
}
namespace scrivo::media {
class TMediaPlayer;
}

class TfrmPlayerMain : public TForm {
    Q_OBJECT
public:
    explicit TfrmPlayerMain(QWidget *parent = nullptr);
    ~TfrmPlayerMain() override;

    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    // Opening (player_main_open.cpp). OpenPlayerFile opens a contents file
    // (".vcn") or a download ticket (".vcx") by its extension, any case;
    // other files are ignored. Refusals show a message and leave the open
    // contents as it was.
    void OpenPlayerFile(const QString &fileName);
    // Reads and deletes the ticket, downloads its contents into TempDir;
    // ContentsFile := the downloaded file, or empty.
    void ReadTicketFile(const QString &Path, QString &ContentsFile);
    bool OpenContents(const QString &Path);
    // The version byte of a contents file (0 for none), from its header
    // member extracted alone into TempDir; nullopt with error set when the
    // archive or its header cannot be read.
    std::optional<uint8_t> DetectContentsVersion(const QString &Path, QString &error);
    bool ExtractAndLoadContents(const QString &Path, uint8_t version);
    void CloseContents();
    void FreeContents();
    void UpdateCaption();
    // The note list filled afresh for the loaded module (4.3 only so far).
    void StartNoteThumbnails();
    // The loaders call it: the media of the open contents to the media player.
    void LoadMediaFile();
    // A message box that does not block (object name "PlayerMessageBox").
    void ShowPlayerMessage(const QString &text);

    uint8_t OpenedKind = 0;  // 1 contents file, 2 ticket
    QString ContentsPath;    // the contents file, or the ticket's own path
    QString TicketPath;
    TTicket Ticket;  // the last ticket read
    bool Opening = false;
    std::unique_ptr<player::TPlaybackModule> Module;  // of ContentsVersion
    std::unique_ptr<TPlayerHost> Host;                // what the modules call
    scrivo::media::TMediaPlayer *MediaPlayer = nullptr;
    TfrmProgress *frmProgress = nullptr;  // made at start, shown for downloads
    TNoteListView *NoteList = nullptr;    // lvNotes and its thumbnails
    TDownloadLimits DownloadLimits;

    bool FirstShow = true;
    bool Closing = false;
    QString PendingPath;  // from a second start
    QRect NormalBounds;

    QWidget *pnlMediaPlayer = nullptr;
    QTimer *tmpOpenContents = nullptr;

    // --- media control and playback clock (player_clock.cpp) ---
    // The media player's view, events, clock messages and the controls of
    // the clock (play, stop, repeat range, time labels, seek slider).
    void CreateMediaPlayer();
    void MediaPlayerOpenStateChange(int NewState);
    void MediaPlayerPlayStateChange(int NewState);
    void MediaPlayerEndOfStream();
    void MediaPlayerBuffering(bool Start);
    // Timers whose thread only posts WM_MEDIA_TICK / WM_TOUCH_TICK + i, one
    // message per ten ticks (wParam: the ticks it stands for besides its
    // own); a running timer is not started again. False when one could not start.
    bool StartMediaTimer();
    bool StartTouchTimers();
    void StopMediaTimers();
    // The dividers: every tenth tick runs a playback step unless busy; a
    // message stands for 1 + extraTicks ticks.
    void MediaTick(WPARAM extraTicks = 0);
    void TouchTick(int Index, WPARAM extraTicks = 0);
    void btnPlayClick();
    void btnStopClick();
    void ResumePlay();
    void RestartContents();
    void JumpContents(double Pos, bool isFromNoteList);
    void JumpContentsSimulate(double Pos, bool isFromNoteList);
    void btnSelStartClick();
    void btnSelEndClick();
    void btnSelClearClick();
    void UpdateControlStates();
    void tmrPauseTimer();
    // Window moves and resizes pause playing media until they end.
    void WMSizingOrMoving();
    void WMExitSizeMove();

    scrivo::TPeriodicTimer FTimer;  // legacy formats' timer
    int32_t FCounter = -1;
    std::array<scrivo::TPeriodicTimer, 4> TouchTimers;  // format 4.3, per touch
    std::array<int32_t, 4> TouchTickCount{-1, -1, -1, -1};
    bool PausedBySizing = false;
    bool PausedForModeChange = false;
    bool JumpedFromNoteList = false;
    bool ClockEventsDetached = false;  // RestartContents runs
    int StepDepth = 0;                 // playback steps on the stack
    // Modules released while a step of theirs was on the stack: freed when it returns.
    std::vector<std::unique_ptr<player::TPlaybackModule>> RetiredModules;
    QWidget *pnlBar = nullptr;
    QWidget *pnlMediaTracker = nullptr;
    TVostrelTracker *jtMediaTracker = nullptr;
    QAbstractButton *btnPlay = nullptr;
    QAbstractButton *btnStop = nullptr;
    QAbstractButton *btnSelStart = nullptr;
    QAbstractButton *btnSelEnd = nullptr;
    QAbstractButton *btnSelClear = nullptr;
    QLabel *lblTime = nullptr;
    QLabel *lblTotalTime = nullptr;
    QLabel *pnlBuffering = nullptr;
    QWidget *VideoPanel = nullptr;
    QTimer *tmrPause = nullptr;
    QTimer *tmrSizeMove = nullptr;
    // --- end media control and playback clock ---

    // --- bookmarks and last position (player_bookmarks*.cpp) ---
    // Resume question from ViewTime.dat (contents files only), then play.
    void ShowViewTime();
    // BookmarkList from Bookmark.dat of WorkDir (contents files only).
    void LoadBookmark();
    // Bookmark.dat (and ViewTime.dat with UsePlayPos) into BookmarkArchive
    // unless it is read-only; BookmarkArchive is emptied.
    void SaveBookmarks();
    QString BookmarkArchive;  // the contents file the bookmarks belong to
    // The note list and the bookmark page (player_bookmarks_ui.cpp).
    void CreateListPages();
    void lvNotesDblClick();
    void btnPrevClick();
    void btnNextClick();
    void lblBookmarkAddClick();
    void AddBookmarkWithThumbnail(int W, int H);
    void FillBookmarkList();
    void lblBookmarkEditClick();
    void lvBookmarkDblClick();
    QTabWidget *AdvPageControl1 = nullptr;
    QComboBox *cbBookmarkView = nullptr;
    QTreeWidget *lvBookmark = nullptr;
    QLabel *lblBookmarkAdd = nullptr;
    QLabel *lblBookmarkEdit = nullptr;
    // --- end bookmarks ---

    // --- volume, mute and keys (player_volume.cpp, player_keys.cpp) ---
    // Volume and mute of the speakers; a failing call disables the controls.
    void SetUpVolume();
    void ChangeMuteBtn();
    void ShowMutePictures(bool muted);
    void btnMuteClick();
    void jtVolumeMouseUp();
    void UpVolume();
    void DownVolume();
    void ControlChanged();
    void VolumeFailed();
    // The key commands while UseShortKey is on; true when the key was used.
    // The full-screen windows run their keys through RunKeyCommand too.
    bool FormKeyDown(QKeyEvent *e);
    bool RunKeyCommand(TKeyCommand command, Qt::KeyboardModifiers shift);
    // Traces the play state, sliders, list page and view after a key command.
    void TraceKeyState();
    // Left / Right: steps the contents by the jump time of the modifiers.
    void StepContents(bool forward, Qt::KeyboardModifiers shift);
    // Sets AdvPageControl1's page 0..2 when there is one.
    void ShowListPage(int page);
    // The pop-up menu (right mouse button) and the interface texts
    // (player_menu.cpp).
    void BuildPopupMenu();
    void mnuPopupPopup();
    void mnuMuteClick();
    void ApplyMainFormTexts();
    QMenu *mnuPopup = nullptr;
    QAction *mnuMute = nullptr;
    // The full-screen note window and the floating bar (full_screen.cpp).
    void CreateFullScreenForms();
    void btnEntireNoteClick();
    TfrmFullScreen *frmFullScreen = nullptr;
    TfrmToolFrontForm *frmToolFrontForm = nullptr;
    QAbstractButton *btnEntireNote = nullptr;
    // The panels and view modes (player_layout.cpp): the left column with
    // the small view, its button row and the list pages; the splitter; the
    // big view; where the media player's picture goes in each mode.
    void CreateViewPanels();
    // The ViewMode writer: lays the window out for Value (nothing without
    // a media player or when Value is the current mode).
    void SetViewMode(TViewMode Value);
    void LayoutMediaPanel();
    void LayoutLeftColumn();
    // The big view's paint box after a resize or a new note size: as wide as
    // its scroll box, a portrait note as tall as it scales.
    void LayoutBigNotes();
    // Mode 1 after a move by the program, 2 after one by the user (re-seeks).
    void ApplySplitterLayout(int Mode);
    void SplitterMoved(bool byUser);
    void btnOpenClick();
    void btnSwapClick();
    void btnEntireVideoClick();
    void btnVideoSizeOringinClick();
    // The floating bar over the entire-video view follows the pointer near
    // the bottom edge (y in the window's coordinates).
    void EntireVideoMouseMove(int y);
    bool IsVideoContents() const;
    QWidget *Panel1 = nullptr;
    QWidget *pnlLeft = nullptr;
    QWidget *pnlSmallWrapper = nullptr;
    QStackedWidget *nbSmall = nullptr;
    QWidget *tsSmallVideo = nullptr;
    QWidget *tsSmallNotes = nullptr;
    QWidget *tsSmallDummy = nullptr;
    QWidget *pbSmall = nullptr;
    QWidget *pnlNoteList = nullptr;
    QSplitter *Splitter = nullptr;
    QWidget *pnlClient = nullptr;
    QStackedWidget *nbBig = nullptr;
    QWidget *tsBigNotes = nullptr;
    QWidget *tsBigVideo = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QWidget *pbBig = nullptr;
    QAbstractButton *btnOpen = nullptr;
    QAbstractButton *btnPrev = nullptr;
    QAbstractButton *btnNext = nullptr;
    QAbstractButton *btnSwap = nullptr;
    QAbstractButton *btnEntireVideo = nullptr;
    QAbstractButton *btnVideoSizeOringin = nullptr;
    std::unique_ptr<TSpeakerVolume> Volume;
    TVostrelTracker *jtVolume = nullptr;
    QAbstractButton *btnMute = nullptr;
    // --- end volume, mute and keys ---

    // --- settings dialog and update hand-off (player_settings.cpp) ---
    // btnConfig on the bar and the update check's two messages.
    void CreateSettingsControls();
    void btnConfigClick();
    // The update step of the first show and of the dialog: asks no server.
    void StartPlayerUpdateCheck(bool UseAutoUpdate);
    // The server list is there: a version check on the chosen server.
    void WMPlayerServerListReady(TMessage &m);
    void WMPlayerUpdateAccepted(TMessage &m);
    // At close: the updater with "2" + UpdateServerURL once an update was
    // found and accepted (at most once).
    void StartAcceptedUpdate();
    QAbstractButton *btnConfig = nullptr;
    bool UpdaterStarted = false;
    // --- end settings dialog ---

    // --- printing notes (player_print.cpp) ---
    // btnPrint on the bar: enabled while the media is stopped or paused.
    void CreatePrintControls();
    // The print dialog, then one job of the chosen notes from CacheDir.
    void btnPrintClick();
    QAbstractButton *btnPrint = nullptr;
    // --- end printing notes ---

    // --- recent files (recent_files.cpp) ---
    // The third list page: lvRecentFile and its two labels.
    void CreateRecentFilesPage();
    void LoadRecentFiles();
    void AddRecentFile();
    void SaveRecentFiles();
    void lvRecentFileDblClick();
    void chkRecentFileAllCheckClick();
    void lblRecentFileAllCheckClick();
    void lblRecentFileDeleteClick();
    // The rows as the list shows them, in order.
    std::vector<TRecentFile> RecentFileRows() const;
    // The date AddRecentFile writes; today unless a test sets it.
    std::optional<QDate> RecentFileToday;
    // The file was read (a close before the first show keeps it as it is).
    bool RecentFilesLoaded = false;
    QTreeWidget *lvRecentFile = nullptr;
    QCheckBox *chkRecentFileAllCheck = nullptr;
    QLabel *lblRecentFileAllCheck = nullptr;
    QLabel *lblRecentFileDelete = nullptr;
    // --- end recent files ---

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void WMCopyData(TMessage &m);
    void WMOpenPendingFile(TMessage &m);
    void tmpOpenContentsTimer();
    void PlaceOnScreen();
    bool ExtractWithProgress(const QString &Path, QString &error);
};

extern TfrmPlayerMain *frmPlayerMain;
