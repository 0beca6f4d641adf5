#pragma once
// The player's keyboard commands: which command a key stands for, shared by
// the main window and the full-screen windows. Keypad keys count as their
// plain namesakes; character keys are matched by the character they type,
// upper case.
#include <QString>
#include <Qt>

enum class TKeyCommand {
    None,
    PlayPause,
    Back,
    Forward,
    VolumeUp,
    VolumeDown,
    Open,
    Close,
    Config,
    NotesPage,
    BookmarksPage,
    RecentFilesPage,
    Stop,
    Swap,
    SelStart,
    SelEnd,
    SelClear,
    Mute,
    Escape,
};

// The command of a key press (Qt key code, modifiers, typed text).
TKeyCommand ResolveKey(int key, Qt::KeyboardModifiers shift, const QString &text);
// The jump in seconds of Left / Right: CtrlJumpTime with Ctrl alone,
// ShiftJumpTime with Shift alone, JumpTime otherwise.
int JumpSeconds(Qt::KeyboardModifiers shift);
// Position after a step from pos by jump seconds: back stops at 0; moves is
// false when a forward step would pass maximum.
double StepTarget(double pos, double maximum, int jump, bool forward, bool &moves);

class TfrmPlayerMain;
// The main window sees every key of its own controls first (FormKeyDown).
void InstallMainKeyFilter(TfrmPlayerMain *frm);
