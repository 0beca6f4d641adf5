// The media control and the playback clock of the main window: the media
// player's events, the timers whose threads only post tick messages, the
// dividers that step the playback module, play, pause, stop, the end of the
// media, the repeat range and seeking.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

#include "platform/cursors.h"
#include "platform/media/media_player.h"
#include "platform/trace.h"
#include "player/modules/module43.h"  // SecondsToHMS and its text
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "player/shell/full_screen.h"
#include "player/shell/player_config.h"
#include "player/shell/player_host.h"
#include "player/shell/player_main.h"
#include "player/shell/player_messages.h"
#include "player/shell/player_texts.h"
#include "player/shell/player_utils.h"
#include "player/shell/vostrel_tracker.h"

using scrivo::media::TMediaPlayer;
using namespace scrivo::media;

namespace {

// With the period below this makes a step about every 10 ms. The timers get the same number, so
// that their batches end where CountTicks finds a step.
constexpr int kTickDivider = 10;        // one playback step per ten ticks
constexpr unsigned kTimerPeriodMs = 1;  // the finest period the timer keeps

// Restores a flag when the scope ends, also on an early return.
struct TFlagScope {
    bool &Flag;
    bool Old;
    TFlagScope(bool &f, bool v) : Flag(f), Old(f) { Flag = v; }
    ~TFlagScope() { Flag = Old; }
    // A copy would restore the flag a second time, possibly after it has been changed again.
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;
};

// Counts the ticks a tick message stands for (1 + extra: the timers post
// their ticks in batches that end on a step's tick) and says whether a
// step's tick was among them, a multiple of the divider other than 0.
bool CountTicks(int32_t &count, WPARAM extra)
{
    bool due = false;
    // Going from 5 with extra = 9 counts ten ticks up to 15, passes 10 and returns true. Passing
    // 10 and 20 in one call still yields a single step. n is unsigned, so the test for 0 comes
    // before the decrement.
    for (WPARAM n = std::min<WPARAM>(extra, scrivo::TPeriodicTimer::MaxTicksPerPost);; --n) {
        ++count;
        due = due || (count % kTickDivider == 0 && count != 0);
        if (n == 0)
            return due;
    }
}

bool StoppedOrPaused(const TMediaPlayer *mp)
{
    return mp->PlayState() == wmppsStopped || mp->PlayState() == wmppsPaused;
}

}  // namespace

void TfrmPlayerMain::MediaPlayerOpenStateChange(int NewState)
{
    if (NewState != wmposMediaOpen || ClockEventsDetached)
        return;
    // The ranges of this contents, not of the one opened before.
    if (Module)
        Module->LoadPlayRanges();
    if (player::TotalPlayTime != 0) {
        lblTime->setText(QStringLiteral("0:00:00"));
        lblTotalTime->setText(player::HMSText(player::TotalPlayTime));
        jtMediaTracker->SetMaximum(player::TotalPlayTime);
        // Relies on PlayRanges having an entry whenever TotalPlayTime is not 0.
        const double start = player::PlayRanges.front().StartPos;
        MediaPlayer->SetCurrentPosition(start);
        JumpContents(start, false);
        // JumpContents has just put the tracker at the media position, say 30. The tracker here
        // covers only the total play time, so it goes back to 0.
        jtMediaTracker->SetValue(0);
        return;
    }
    lblTime->setText(QStringLiteral("00:00"));
    lblTotalTime->setText(MediaPlayer->DurationString());
    // The range is set before ShowViewTime or JumpContents puts a value into the tracker.
    jtMediaTracker->SetMaximum(MediaPlayer->Duration());
    if (PlayerConfig.UsePlayPos) {
        ShowViewTime();
    } else {
        jtMediaTracker->SetValue(0);
        JumpContents(0, false);
    }
}

void TfrmPlayerMain::MediaPlayerPlayStateChange(int NewState)
{
    // RestartContents sets this flag while it seeks; without it the state changes it causes would
    // be handled in the middle of its work.
    if (ClockEventsDetached)
        return;
    const bool v43 = player::ContentsVersion == cv43;
    bool playing = false;
    switch (NewState) {
    case wmppsStopped:
        StopMediaTimers();
        // Stopping rewinds the contents at once, so the next play finds them at their beginning.
        RestartContents();
        break;
    case wmppsPaused: StopMediaTimers(); break;
    case wmppsPlaying:
        playing = true;
        if (!(v43 ? StartTouchTimers() : StartMediaTimer()))
            scrivo::Trace("clock", QStringLiteral(" Error !!"));
        break;
    case wmppsReady:
        if (Closing || Opening)
            break;
        MediaPlayer->Play();
        if (v43 && Module) {
            Module->LoadPlayRanges();
            if (!player::PlayRanges.empty()) {
                // Simulating holds only for the jump and the focus call, then returns to its
                // former value.
                const TFlagScope simulating(player::Simulating, true);
                JumpContentsSimulate(player::PlayRanges.front().StartPos, false);
                Host->FocusNotes();
            }
        }
        if (!(v43 ? StartTouchTimers() : StartMediaTimer()))
            scrivo::Trace("clock", QStringLiteral(" Error !!"));
        break;
    default: break;
    }
    // The play button shows pause while playing.
    btnPlay->setProperty("Picture", playing ? QStringLiteral("PAUSE") : QStringLiteral("PLAY"));
    btnPlay->setToolTip(PlayerText("Hint", playing ? 304 : 303));
    UpdateControlStates();
    if (PausedForModeChange) {
        // Cleared before Play, whose own state change may lead back into this method.
        PausedForModeChange = false;
        MediaPlayer->Play();
    }
}

// SendMessage returns only after the window has handled the message, unlike a posted one.
void TfrmPlayerMain::MediaPlayerEndOfStream() { SendMessage(Handle(), WM_MEDIA_ENDED, 0, 0); }

void TfrmPlayerMain::MediaPlayerBuffering(bool Start)
{
    if (Start) {
        // Centres the panel: in a window 800 wide, a panel of 200 goes to x = 300.
        pnlBuffering->move((width() - pnlBuffering->width()) / 2, (height() - pnlBuffering->height()) / 2);
        pnlBuffering->raise();
    }
    pnlBuffering->setVisible(Start);
}

bool TfrmPlayerMain::StartMediaTimer()
{
    // A running timer keeps its count, so repeated play events do not disturb the step rhythm.
    if (FTimer.Running())
        return true;
    if (!FTimer.Start(Handle(), WM_MEDIA_TICK, kTimerPeriodMs, kTickDivider))
        return false;
    // Starting at -1, the first tick brings the count to 0, which is no step; the first step is
    // due at 10. The timer only posts messages, so the count can be set after Start.
    FCounter = -1;
    return true;
}

// Starts a timer for each stream that has events; its message number carries the stream's index.
// The first such timer found running ends the search with success. With no module or no events the
// result is true as well. After a failed start, the timers started before it keep running.
bool TfrmPlayerMain::StartTouchTimers()
{
    for (int i = 0; i < int(TouchTimers.size()); ++i) {
        if (!Module || !Module->StreamHasEvents(i))
            continue;
        if (TouchTimers[size_t(i)].Running())
            return true;  // the remaining touches are not looked at
        if (!TouchTimers[size_t(i)].Start(Handle(), WM_TOUCH_TICK + UINT(i), kTimerPeriodMs, kTickDivider))
            return false;
        TouchTickCount[size_t(i)] = -1;
    }
    return true;
}

void TfrmPlayerMain::StopMediaTimers()
{
    FTimer.Stop();
    for (scrivo::TPeriodicTimer &t : TouchTimers)
        t.Stop();
}

void TfrmPlayerMain::MediaTick(WPARAM extraTicks)
{
    // CountTicks comes first, so ticks are counted even without a module or while a step is busy.
    // A step that falls due then is dropped, not made up later.
    if (!CountTicks(FCounter, extraTicks) || !Module || Module->StepBusy(0))
        return;
    player::TPlaybackModule *m = Module.get();  // kept alive while stepping (RetiredModules)
    ++StepDepth;
    m->Step(0);
    // Step may let further messages in and so nest. Only the outermost call frees the retired
    // modules, as an outer one may still be running inside such a module.
    if (--StepDepth == 0)
        RetiredModules.clear();
}

void TfrmPlayerMain::TouchTick(int Index, WPARAM extraTicks)
{
    // Checked first, since Index selects the counter used on the next line.
    if (Index < 0 || Index >= int(TouchTickCount.size()))
        return;
    if (!CountTicks(TouchTickCount[size_t(Index)], extraTicks) || !Module || Module->StepBusy(Index))
        return;
    player::TPlaybackModule *m = Module.get();
    ++StepDepth;
    m->Step(Index);
    if (--StepDepth == 0)
        RetiredModules.clear();
}

void TfrmPlayerMain::btnPlayClick()
{
    switch (MediaPlayer->PlayState()) {
    case wmppsStopped:
    case wmppsReady:
        if (MediaPlayer->CurrentPosition() > 0) {
            ResumePlay();
        } else {
            // RestartContents sees the media not playing, so it sets the position without starting
            // it; Play has to follow.
            RestartContents();
            MediaPlayer->Play();
        }
        break;
    case wmppsPaused: ResumePlay(); break;
    case wmppsPlaying: MediaPlayer->Pause(); break;
    default: break;
    }
}

void TfrmPlayerMain::ResumePlay()
{
    JumpedFromNoteList = false;
    Host->InvalidateNoteViews();
    Host->ScrollNotesToTop();
    MediaPlayer->Play();
}

// The rewind comes with the stopped state, in MediaPlayerPlayStateChange.
void TfrmPlayerMain::btnStopClick() { MediaPlayer->Stop(); }

// Returns to the normal view, rewinds the module and moves the media to its beginning: the first
// play range, the start of the repeat range, or 0. Playback is not started if the media was
// stopped or paused, provided Paused says so.
void TfrmPlayerMain::RestartContents()
{
    TPlayerViews &views = Host->Views;
    // Closed while ViewMode still names the full note view; SetViewMode changes it afterwards.
    if (views.ViewMode == vmEntireNote)
        frmFullScreen->close();
    if (views.ViewMode == vmEntireVideo || views.ViewMode == vmEntireNote) {
        SetViewMode(vmNormal);
        frmToolFrontForm->hide();
    }
    // Stays set to the end of the method, so the seeks below cannot bring the stopped case back in
    // here.
    const TFlagScope detached(ClockEventsDetached, true);
    lblTime->setVisible(true);
    if (Module) {
        // Needs the old position, so it runs before the media is moved.
        Module->ResetDrawnFlags(MediaPlayer->CurrentPosition());
        Module->Rewind();
    }
    raise();
    if (player::TotalPlayTime != 0) {
        lblTotalTime->setText(player::HMSText(player::TotalPlayTime));
        lblTime->setText(QStringLiteral("0.00:00"));
        jtMediaTracker->SetMaximum(player::TotalPlayTime);
        MediaPlayer->SetCurrentPosition(player::PlayRanges.front().StartPos);
        // Refreshed from the player before the jump, because JumpContents starts playback when
        // Paused is false.
        player::Paused = StoppedOrPaused(MediaPlayer);
        JumpContents(MediaPlayer->CurrentPosition(), false);
        jtMediaTracker->SetValue(0);
    } else {
        lblTotalTime->setText(MediaPlayer->DurationString());
        lblTime->setText(MediaPlayer->CurrentPositionString());
        // -1 stands for no repeat range.
        if (jtMediaTracker->SelStart() != -1) {
            MediaPlayer->SetCurrentPosition(jtMediaTracker->SelStart());
            jtMediaTracker->SetValue(jtMediaTracker->SelStart());
            JumpContents(jtMediaTracker->Value(), false);
        } else {
            jtMediaTracker->SetMaximum(100);
            MediaPlayer->SetCurrentPosition(0);
            jtMediaTracker->SetValue(MediaPlayer->CurrentPosition());
            player::Paused = StoppedOrPaused(MediaPlayer);
            JumpContents(0, false);
            jtMediaTracker->SetValue(0);
            // The real length replaces the temporary 100 only after the tracker has been put back
            // to 0.
            jtMediaTracker->SetMaximum(MediaPlayer->Duration());
        }
    }
    Host->SetNoteIndex();
}

// Moves the tracker, the media and the module to the same position. Callers that pause first must
// set Paused beforehand, because it alone decides whether Play is called at the end.
void TfrmPlayerMain::JumpContents(double Pos, bool isFromNoteList)
{
    const scrivo::cursors::TBusyCursor hourglass;
    jtMediaTracker->SetValue(Pos);
    MediaPlayer->SetCurrentPosition(Pos);
    if (Module)
        Module->Seek(isFromNoteList, Pos);
    if (!player::Paused)
        MediaPlayer->Play();
}

void TfrmPlayerMain::JumpContentsSimulate(double Pos, bool isFromNoteList)
{
    const scrivo::cursors::TBusyCursor hourglass;
    // Unlike JumpContents, the tracker moves only for jumps from the note list, and the module
    // gets SimulateSeek.
    if (isFromNoteList)
        jtMediaTracker->SetValue(Pos);
    MediaPlayer->SetCurrentPosition(Pos);
    if (Module)
        Module->SimulateSeek(isFromNoteList, Pos);
    if (!player::Paused)
        MediaPlayer->Play();
}

void TfrmPlayerMain::btnSelStartClick()
{
    if (!MediaPlayer)
        return;
    jtMediaTracker->SetSelStart(MediaPlayer->CurrentPosition());
    // An end at or before the new start is dropped and then replaced by the maximum: start 50 with
    // end 40 gives a range from 50 to the end.
    if (jtMediaTracker->SelEnd() != -1 && !(jtMediaTracker->SelEnd() > jtMediaTracker->SelStart()))
        jtMediaTracker->SetSelEnd(-1);
    if (jtMediaTracker->SelEnd() == -1)
        jtMediaTracker->SetSelEnd(jtMediaTracker->Maximum());
}

void TfrmPlayerMain::btnSelEndClick()
{
    if (!MediaPlayer)
        return;
    // An end without a start makes the range begin at 0.
    if (jtMediaTracker->SelStart() == -1)
        jtMediaTracker->SetSelStart(0);
    jtMediaTracker->SetSelEnd(MediaPlayer->CurrentPosition());
}

void TfrmPlayerMain::btnSelClearClick() { jtMediaTracker->SelClear(); }

void TfrmPlayerMain::WMSizingOrMoving()
{
    // Acts only while the media runs, so later calls during the same drag, or a pause by the user,
    // leave the flag alone.
    if (MediaPlayer->OpenState() == wmposMediaOpen && !StoppedOrPaused(MediaPlayer)) {
        PausedBySizing = true;
        MediaPlayer->Pause();
    }
    // Starting a QTimer that is already running restarts it, so each call puts its timeout off.
    tmrSizeMove->start();
}

void TfrmPlayerMain::WMExitSizeMove()
{
    // Resumes only what sizing itself paused; media the user had paused stays paused.
    if (PausedBySizing) {
        PausedBySizing = false;
        MediaPlayer->Play();
    }
}
