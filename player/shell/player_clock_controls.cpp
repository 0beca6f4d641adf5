// The clock's controls on the main window: the media player's view and
// events, the tick messages, the play, stop and repeat-range buttons, the
// time labels and the seek slider, their enabling by play state, and the
// pauses while the window is moved or resized.
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "platform/media/media_player.h"
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_host.h"
#include "player/shell/player_main.h"
#include "player/shell/player_messages.h"
#include "player/shell/player_texts.h"
#include "player/shell/player_utils.h"
#include "player/shell/video_panel.h"
#include "player/shell/vostrel_tracker.h"

using namespace scrivo::media;

namespace {

// The bar is 8 taller than a button, so BarButton leaves (40 - 32) / 2 = 4 above and below each
// one. LayoutClockBar uses the two strip heights as well.
constexpr int kBarHeight = 40;
constexpr int kTrackerHeight = 12;
constexpr int kButtonSize = 32;
constexpr int kPauseBlinkMs = 500;
constexpr int kSizeMoveSettleMs = 300;  // no resize or move for this long ends one

// Moves and resizes of the window by the user (the window system's events),
// and the bar's layout after every resize.
class TSizeMoveWatcher : public QObject {
public:
    // The form is the watcher's QObject parent, so Qt deletes the watcher with it and frm_ does
    // not outlive the form.
    explicit TSizeMoveWatcher(TfrmPlayerMain *frm) : QObject(frm), frm_(frm) {}
    // Installed on the form and on pnlMediaPlayer, so the object is compared before the event
    // type. It returns false in every case: the watcher only reacts, and the event still reaches
    // its own target.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // No layout manager holds the video view inside its panel, so it is stretched by hand
        // whenever the panel changes size.
        if (o == frm_->pnlMediaPlayer && e->type() == QEvent::Resize)
            frm_->VideoPanel->setGeometry(frm_->pnlMediaPlayer->rect());
        if (o == frm_ && (e->type() == QEvent::Resize || e->type() == QEvent::Move)) {
            if (e->type() == QEvent::Resize) {
                LayoutClockBar(frm_);
                frm_->LayoutMediaPanel();
            }
            // Qt marks events that come from the window system as spontaneous. Resizes that arrive
            // while the form is hidden are laid out above but do not count as the user's.
            if (e->spontaneous() && frm_->isVisible())
                frm_->WMSizingOrMoving();
        }
        return false;
    }
    // Stacks two strips at the lower edge: for a height of 600 the bar takes y 560 to 600 and the
    // tracker strip y 548 to 560. It is static so that CreateMediaPlayer can call it without
    // waiting for a resize. All three widgets must exist by then.
    static void LayoutClockBar(TfrmPlayerMain *f)
    {
        const int w = f->width(), h = f->height();
        f->pnlBar->setGeometry(0, h - kBarHeight, w, kBarHeight);
        f->pnlMediaTracker->setGeometry(0, h - kBarHeight - kTrackerHeight, w, kTrackerHeight);
        f->jtMediaTracker->setGeometry(0, 0, w, kTrackerHeight);
    }

private:
    TfrmPlayerMain *frm_;
};

// Slots are 34 apart, the button and a gap of 2, after a margin of 4: slot 2 starts at 4 + 2 * 34
// = 72. The bar owns the button.
QToolButton *BarButton(QWidget *bar, const char *name, const QString &text, int slot)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setGeometry(4 + slot * (kButtonSize + 2), (kBarHeight - kButtonSize) / 2, kButtonSize, kButtonSize);
    return b;
}

}  // namespace

// Expects MediaPlayer and pnlMediaPlayer to exist. It connects the player, builds the bar, the
// tracker and the timers, and only then installs the watcher and sets the first states, because
// those last steps use the widgets made before.
void TfrmPlayerMain::CreateMediaPlayer()
{
    MediaPlayer->setObjectName(QStringLiteral("SmallPlayer"));
    VideoPanel = new TVideoPanel(MediaPlayer, pnlMediaPlayer);
    VideoPanel->setGeometry(pnlMediaPlayer->rect());
    connect(MediaPlayer, &TMediaPlayer::OpenStateChange, this, &TfrmPlayerMain::MediaPlayerOpenStateChange);
    connect(MediaPlayer, &TMediaPlayer::PlayStateChange, this, &TfrmPlayerMain::MediaPlayerPlayStateChange);
    connect(MediaPlayer, &TMediaPlayer::EndOfStream, this, &TfrmPlayerMain::MediaPlayerEndOfStream);
    connect(MediaPlayer, &TMediaPlayer::Buffering, this, &TfrmPlayerMain::MediaPlayerBuffering);
    OnMessage(WM_MEDIA_TICK, [this](TMessage &m) { MediaTick(m.WParam); });
    // The end of the media takes the same path as a click on the stop button.
    OnMessage(WM_MEDIA_ENDED, [this](TMessage &) { btnStopClick(); });
    // Each touch timer has its own message number, WM_TOUCH_TICK plus its index, so the numbers
    // after WM_TOUCH_TICK up to the count of timers are taken. The index is captured by value, as
    // the loop variable is gone when a message arrives.
    for (int i = 0; i < int(TouchTimers.size()); ++i)
        OnMessage(WM_TOUCH_TICK + UINT(i), [this, i](TMessage &m) { TouchTick(i, m.WParam); });

    pnlBar = new QWidget(this);
    pnlBar->setObjectName(QStringLiteral("pnlBar"));
    pnlBar->setAutoFillBackground(true);
    btnOpen = BarButton(pnlBar, "btnOpen", QStringLiteral("\u23CF"), 0);
    btnPlay = BarButton(pnlBar, "btnPlay", QStringLiteral("\u25B6"), 1);
    btnStop = BarButton(pnlBar, "btnStop", QStringLiteral("\u25A0"), 2);
    btnPrev = BarButton(pnlBar, "btnPrev", QStringLiteral("\u25C0\u25C0"), 3);
    btnNext = BarButton(pnlBar, "btnNext", QStringLiteral("\u25B6\u25B6"), 4);
    // The repeat-range row goes under the small view with the panels.
    btnSelStart = BarButton(pnlBar, "btnSelStart", QStringLiteral("["), 5);
    btnSelEnd = BarButton(pnlBar, "btnSelEnd", QStringLiteral("]"), 6);
    btnSelClear = BarButton(pnlBar, "btnSelClear", QStringLiteral("\\"), 7);
    connect(btnPlay, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnPlayClick);
    connect(btnStop, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnStopClick);
    connect(btnSelStart, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnSelStartClick);
    connect(btnSelEnd, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnSelEndClick);
    connect(btnSelClear, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnSelClearClick);
    btnPlay->setProperty("Picture", QStringLiteral("PLAY"));
    btnPlay->setToolTip(PlayerText("Hint", 303));
    lblTime = new QLabel(QStringLiteral("00:00"), pnlBar);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    // Starts at 4 + 5 * 34 + 8 = 182, just past the first five button slots.
    lblTime->setGeometry(4 + 5 * (kButtonSize + 2) + 8, 0, 70, kBarHeight);
    lblTotalTime = new QLabel(QStringLiteral("00:00"), pnlBar);
    lblTotalTime->setObjectName(QStringLiteral("lblTotalTime"));
    // QRect::right() is left + width - 1, here 182 + 70 - 1 = 251, so the total time starts at
    // 255.
    lblTotalTime->setGeometry(lblTime->geometry().right() + 4, 0, 70, kBarHeight);

    pnlMediaTracker = new QWidget(this);
    pnlMediaTracker->setObjectName(QStringLiteral("pnlMediaTracker"));
    jtMediaTracker = new TVostrelTracker(pnlMediaTracker);
    jtMediaTracker->setObjectName(QStringLiteral("jtMediaTracker"));
    jtMediaTracker->SetSelEnable(true);
    jtMediaTracker->DrawStream = true;
    // Notes whether playback was already halted before the press, and pauses only if it was not.
    // The flag has to be read before Pause(), since afterwards the state would no longer tell the
    // two cases apart.
    jtMediaTracker->OnMouseDown = [this](QMouseEvent *) {
        if (ContentsPath.isEmpty())
            return;
        player::Paused = MediaPlayer->PlayState() == wmppsStopped || MediaPlayer->PlayState() == wmppsPaused;
        if (!player::Paused)
            MediaPlayer->Pause();
    };
    // Makes the jump once, to the value at release. Simulating stays true through the jump and the
    // note updates and is cleared last. Without contents both handlers return early, so neither
    // flag is touched.
    jtMediaTracker->OnMouseUp = [this](QMouseEvent *) {
        if (ContentsPath.isEmpty())
            return;
        player::Simulating = true;
        JumpContents(jtMediaTracker->Value(), false);
        ClearNoteCache();
        Host->FocusNotes();
        JumpedFromNoteList = false;
        player::Simulating = false;
    };

    pnlBuffering = new QLabel(QStringLiteral("Buffering..."), this);
    pnlBuffering->setObjectName(QStringLiteral("pnlBuffering"));
    pnlBuffering->setAlignment(Qt::AlignCenter);
    pnlBuffering->setAutoFillBackground(true);
    pnlBuffering->resize(160, 40);
    pnlBuffering->hide();

    tmrPause = new QTimer(this);
    tmrPause->setInterval(kPauseBlinkMs);
    connect(tmrPause, &QTimer::timeout, this, &TfrmPlayerMain::tmrPauseTimer);
    // Single-shot and not started here. Starting a running QTimer counts the 300 ms anew, so
    // WMExitSizeMove runs once, after the last start.
    tmrSizeMove = new QTimer(this);
    tmrSizeMove->setSingleShot(true);
    tmrSizeMove->setInterval(kSizeMoveSettleMs);
    connect(tmrSizeMove, &QTimer::timeout, this, &TfrmPlayerMain::WMExitSizeMove);
    // Installed late on purpose: a resize of the form runs LayoutClockBar, which uses the bar and
    // the tracker without checking them.
    auto *watcher = new TSizeMoveWatcher(this);
    installEventFilter(watcher);
    pnlMediaPlayer->installEventFilter(watcher);
    // The watcher has seen no resize yet, so the first placing is done by hand.
    TSizeMoveWatcher::LayoutClockBar(this);
    UpdateControlStates();
}

// Derives everything from the player's present state and keeps nothing between calls, so it can be
// repeated freely. While playing, play and stop are enabled but open and print are not; when
// stopped, stop is disabled and open and print are enabled.
void TfrmPlayerMain::UpdateControlStates()
{
    // Does nothing until CreateMediaPlayer has made the play button.
    if (!MediaPlayer || !btnPlay)
        return;
    const int s = MediaPlayer->PlayState();
    const bool loaded = s == wmppsStopped || s == wmppsPaused || s == wmppsPlaying;
    struct TRule {
        QWidget *Control;
        bool Enabled;
    };
    // IsVideoContents is asked only when something is loaded.
    const bool video = loaded && IsVideoContents();
    // A null control is skipped, as some of these buttons are not made in CreateMediaPlayer. The
    // rule for btnOpen compares states by number and so depends on the order of the wmpps
    // constants.
    for (const TRule &r :
         {TRule{btnSelStart, loaded}, TRule{btnSelEnd, loaded}, TRule{btnSelClear, loaded}, TRule{btnPlay, loaded},
          TRule{btnPrev, loaded}, TRule{btnNext, loaded}, TRule{btnEntireNote, loaded}, TRule{btnSwap, video},
          TRule{btnEntireVideo, video}, TRule{btnStop, s == wmppsPaused || s == wmppsPlaying},
          TRule{btnOpen, s < wmppsPlaying}, TRule{btnPrint, s == wmppsStopped || s == wmppsPaused}})
        if (r.Control)
            r.Control->setEnabled(r.Enabled);
    // The time label blinks while paused. A running timer is left alone, since starting it again
    // would put off the next blink at every call.
    if (s == wmppsPaused) {
        if (!tmrPause->isActive())
            tmrPause->start();
    } else {
        tmrPause->stop();
    }
    // The blinking may have stopped with the label hidden, so it is always shown again here.
    lblTime->setVisible(true);
}

// Qt's isVisible() is also false while a parent is hidden; the label is then asked to show, and
// appears with its parent.
void TfrmPlayerMain::tmrPauseTimer() { lblTime->setVisible(!lblTime->isVisible()); }
