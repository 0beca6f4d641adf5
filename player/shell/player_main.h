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
#include "player/shell/ticket_download.h"
#include "player/shell/ticket_file.h"

class QAbstractButton;
class QLabel;
class QMenu;
class QTimer;
class TVostrelTracker;
class TfrmProgress;
class TNoteListView;
class TPlayerHost;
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
    QMenu *pmMain = nullptr;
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
    // Resume question at the last position: for now plays on from where the
    // media stands. Bookmarks of the contents: none read yet.
    void ShowViewTime();
    void LoadBookmark();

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

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void WMCopyData(TMessage &m);
    void WMOpenPendingFile(TMessage &m);
    void tmpOpenContentsTimer();
    void BuildMenu();
    void PlaceOnScreen();
    bool ExtractWithProgress(const QString &Path, QString &error);
};

extern TfrmPlayerMain *frmPlayerMain;
