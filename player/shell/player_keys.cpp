// The key commands of the main window (previewed before the focused
// control) and the resolver the full-screen windows share.
#include "player/shell/player_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTabWidget>

#include "platform/media/media_player.h"
#include "platform/trace.h"
#include "player/modules/playback_state.h"
#include "player/shell/full_screen.h"
#include "player/shell/player_config.h"
#include "player/shell/player_host.h"
#include "player/shell/player_main.h"
#include "player/shell/vostrel_tracker.h"

using namespace scrivo::media;

namespace {

// Qt flags keypad keys with a modifier of their own. Dropping it lets Ctrl with the keypad's Left
// compare equal to ControlModifier alone.
Qt::KeyboardModifiers Plain(Qt::KeyboardModifiers shift) { return shift & ~Qt::KeypadModifier; }

struct TKeyRow {
    int Key;
    TKeyCommand Command;
};

// clang-format off
constexpr TKeyRow KeyRows[] = {
    {Qt::Key_Space, TKeyCommand::PlayPause}, {Qt::Key_Left, TKeyCommand::Back},
    {Qt::Key_Right, TKeyCommand::Forward},   {Qt::Key_Up, TKeyCommand::VolumeUp},
    {Qt::Key_Down, TKeyCommand::VolumeDown}, {Qt::Key_F2, TKeyCommand::Open},
    {Qt::Key_F5, TKeyCommand::Config},       {Qt::Key_F6, TKeyCommand::NotesPage},
    {Qt::Key_F7, TKeyCommand::BookmarksPage}, {Qt::Key_F8, TKeyCommand::RecentFilesPage},
    {Qt::Key_Escape, TKeyCommand::Escape},
};

struct TCharRow {
    char Char;
    TKeyCommand Command;
};

// Letters must be entered in upper case here, because ResolveKey raises the typed character before
// it compares.
constexpr TCharRow CharRows[] = {
    {'S', TKeyCommand::Stop}, {'C', TKeyCommand::Swap}, {'[', TKeyCommand::SelStart},
    {']', TKeyCommand::SelEnd}, {'\\', TKeyCommand::SelClear}, {'M', TKeyCommand::Mute},
};
// clang-format on

// The commands of the full-screen windows: the play, seek, volume and
// range keys, and Escape.
bool FullScreenCommand(TKeyCommand c)
{
    switch (c) {
    case TKeyCommand::PlayPause:
    case TKeyCommand::Back:
    case TKeyCommand::Forward:
    case TKeyCommand::VolumeUp:
    case TKeyCommand::VolumeDown:
    case TKeyCommand::Stop:
    case TKeyCommand::SelStart:
    case TKeyCommand::SelEnd:
    case TKeyCommand::SelClear:
    case TKeyCommand::Mute: return true;
    // The commands that open files, change the configuration, swap views or turn list pages are
    // refused here, and so is Escape, which Preview handles before it asks.
    default: return false;
    }
}

// Previews the keys of the main window and the full-screen windows before
// their controls.
class TKeyFilter : public QObject {
public:
    // The form owns the filter, and Qt drops an event filter when its object is destroyed, so
    // nothing has to be uninstalled.
    explicit TKeyFilter(TfrmPlayerMain *frm) : QObject(frm), frm_(frm) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // An application-wide filter also sees events sent to objects that are not widgets, such
        // as the native window object that gets a key before the widget does. Passing those on
        // keeps one press from running twice and makes the casts below valid.
        if (!o->isWidgetType())
            return false;
        // The wheel never changes a combo box's choice.
        if (e->type() == QEvent::Wheel)
            return static_cast<QWidget *>(o)->window() == frm_ && qobject_cast<QComboBox *>(o);
        if (e->type() != QEvent::KeyPress)
            return false;
        const QWidget *w = static_cast<QWidget *>(o)->window();
        auto *k = static_cast<QKeyEvent *>(e);
        const bool used = Preview(w, k);
        if (used)
            frm_->TraceKeyState();
        // True stops the event here, so the focused control does not get a key that ran a command.
        return used;
    }

private:
    bool Preview(const QWidget *w, QKeyEvent *k)
    {
        // FormKeyDown checks UseShortKey itself; the other windows are checked further down.
        if (w == frm_)
            return frm_->FormKeyDown(k);
        const bool full = w == static_cast<QWidget *>(frm_->frmFullScreen);
        if (!full && w != static_cast<QWidget *>(frm_->frmToolFrontForm))
            return false;
        if (!PlayerConfig.UseShortKey)
            return false;
        const TKeyCommand c = ResolveKey(k->key(), k->modifiers(), k->text());
        // Escape closes the full-screen window but not the floating bar. Pressed in the bar it is
        // no full-screen command, so the key goes on to the control.
        if (c == TKeyCommand::Escape && full) {
            frm_->frmFullScreen->close();
            return true;
        }
        return FullScreenCommand(c) && frm_->RunKeyCommand(c, k->modifiers());
    }

    TfrmPlayerMain *frm_;
};

// The buttons of the main window that other parts of it may carry.
bool ClickIfEnabled(QWidget *form, const char *name)
{
    // The search goes by object name through all descendants, so a button is found whichever panel
    // holds it. A missing button counts as a disabled one, and the result tells the caller whether
    // a click took place.
    auto *b = form->findChild<QAbstractButton *>(QLatin1String(name));
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

}  // namespace

TKeyCommand ResolveKey(int key, Qt::KeyboardModifiers shift, const QString &text)
{
    // F4 is settled before the tables: Alt+F4 closes, while F4 alone or with another set of
    // modifiers is no command.
    if (key == Qt::Key_F4)
        return Plain(shift) == Qt::AltModifier ? TKeyCommand::Close : TKeyCommand::None;
    // Modifiers play no part in this table, so Ctrl+Left is still Back; JumpSeconds later turns
    // the Ctrl into a different step.
    for (const TKeyRow &r : KeyRows)
        if (r.Key == key)
            return r.Command;
    // Keys that type nothing, or more than one character, cannot match the character table.
    if (text.size() != 1)
        return TKeyCommand::None;
    const QChar c = text.at(0).toUpper();
    for (const TCharRow &r : CharRows)
        if (c == QLatin1Char(r.Char))
            return r.Command;
    return TKeyCommand::None;
}

// The comparison is with the whole modifier set, so Ctrl+Shift together matches neither test and
// uses JumpTime.
int JumpSeconds(Qt::KeyboardModifiers shift)
{
    const Qt::KeyboardModifiers s = Plain(shift);
    if (s == Qt::ControlModifier)
        return PlayerConfig.CtrlJumpTime;
    if (s == Qt::ShiftModifier)
        return PlayerConfig.ShiftJumpTime;
    return PlayerConfig.JumpTime;
}

// With maximum 100 and jump 10, forward from 85 gives 95 and moves is true. From 95 moves is
// false, and the returned 105 must not be used. Back from 4 gives 0, and a step back sets moves to
// true even at 0.
double StepTarget(double pos, double maximum, int jump, bool forward, bool &moves)
{
    moves = !forward || pos <= maximum - jump;
    if (forward)
        return pos + jump;
    return jump > pos ? 0 : pos - jump;
}

// A step that would pass the end returns before the player is touched, so playback goes on
// undisturbed.
void TfrmPlayerMain::StepContents(bool forward, Qt::KeyboardModifiers shift)
{
    if (!MediaPlayer || ContentsPath.isEmpty())
        return;
    bool moves = false;
    const double to = StepTarget(jtMediaTracker->Value(), jtMediaTracker->Maximum(), JumpSeconds(shift), forward,
                                 moves);
    if (!moves)
        return;
    // The state has to be read before Pause(). Afterwards a player that was running could not be
    // told from one the user had paused.
    player::Paused = MediaPlayer->PlayState() == wmppsStopped || MediaPlayer->PlayState() == wmppsPaused;
    if (!player::Paused)
        MediaPlayer->Pause();
    JumpContents(to, false);
}

void TfrmPlayerMain::ShowListPage(int page)
{
    // A page number beyond the last page is ignored, as is the call while there is no page
    // control.
    if (AdvPageControl1 && page < AdvPageControl1->count())
        AdvPageControl1->setCurrentIndex(page);
}

bool TfrmPlayerMain::FormKeyDown(QKeyEvent *e)
{
    if (!PlayerConfig.UseShortKey)
        return false;
    return RunKeyCommand(ResolveKey(e->key(), e->modifiers(), e->text()), e->modifiers());
}

void TfrmPlayerMain::TraceKeyState()
{
    // Leaving early avoids building the text when tracing is off. In the trace, -1 stands for a
    // missing volume slider or page control.
    if (!scrivo::TraceEnabled())
        return;
    scrivo::Trace("keys",
                  QStringLiteral("state=%1 seek=%2 volume=%3 page=%4 view=%5")
                      .arg(MediaPlayer->PlayState())
                      .arg(jtMediaTracker->Value(), 0, 'f', 2)
                      .arg(jtVolume ? jtVolume->Value() : -1)
                      .arg(AdvPageControl1 ? AdvPageControl1->currentIndex() : -1)
                      .arg(int(Host->Views.ViewMode)));
}

// A known command returns true even when its button is disabled or missing, so the key is still
// used up and does not reach the focused control. None and Escape fall to the default and return
// false, which lets the key through.
bool TfrmPlayerMain::RunKeyCommand(TKeyCommand command, Qt::KeyboardModifiers shift)
{
    auto enabled = [](QAbstractButton *b) { return b && b->isEnabled(); };
    switch (command) {
    case TKeyCommand::PlayPause:
        if (enabled(btnPlay))
            btnPlayClick();
        return true;
    case TKeyCommand::Back: StepContents(false, shift); return true;
    case TKeyCommand::Forward: StepContents(true, shift); return true;
    case TKeyCommand::VolumeUp:
        if (jtVolume && jtVolume->isEnabled())
            UpVolume();
        return true;
    case TKeyCommand::VolumeDown:
        if (jtVolume && jtVolume->isEnabled())
            DownVolume();
        return true;
    case TKeyCommand::Close: close(); return true;
    case TKeyCommand::Open: ClickIfEnabled(this, "btnOpen"); return true;
    case TKeyCommand::Config: ClickIfEnabled(this, "btnConfig"); return true;
    case TKeyCommand::Swap:
        // The window is repainted at once, but just when the click took place.
        if (ClickIfEnabled(this, "btnSwap"))
            repaint();
        return true;
    case TKeyCommand::NotesPage: ShowListPage(0); return true;
    case TKeyCommand::BookmarksPage: ShowListPage(1); return true;
    case TKeyCommand::RecentFilesPage: ShowListPage(2); return true;
    case TKeyCommand::Stop:
        if (enabled(btnStop))
            btnStopClick();
        return true;
    case TKeyCommand::SelStart:
        if (enabled(btnSelStart))
            btnSelStartClick();
        return true;
    case TKeyCommand::SelEnd:
        if (enabled(btnSelEnd))
            btnSelEndClick();
        return true;
    case TKeyCommand::SelClear:
        // Clearing the range needs all three range buttons enabled, not just its own.
        if (enabled(btnSelStart) && enabled(btnSelEnd) && enabled(btnSelClear))
            btnSelClearClick();
        return true;
    case TKeyCommand::Mute:
        if (enabled(btnMute)) {
            btnMuteClick();
            repaint();
        }
        return true;
    default: return false;
    }
}

// The filter sits on the application rather than on the form, because the full-screen window and
// the floating bar are top-level windows whose keys do not pass through the main window.
void InstallMainKeyFilter(TfrmPlayerMain *frm) { qApp->installEventFilter(new TKeyFilter(frm)); }
