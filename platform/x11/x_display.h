#pragma once
// The one X connection of the desktop pen layer (hook, replays, cursors,
// shapes) and its guard process. Internal to platform/x11.

struct _XDisplay;

namespace scrivo::x11::detail {

// The connection, opened on first use; null without an X11 display that has
// XInput 2.2 and XTest. Main thread only.
_XDisplay *Conn();
// The XInput extension's major opcode on Conn().
int XiOpcode();

// Sends what was asked of Conn(). Now and then it also waits for the server's
// answer: Xlib keeps track of its request numbers only from answers and
// events, and loses it after 65536 requests with neither.
void Flush();
// Runs the hook's reading of events that a wait left queued (desk_hook.cpp).
void DrainQueued();

// Tells the guard process (started on first call) what is held now: 'D' / 'U'
// the left button, 'C' / 'R' the cursors.
void GuardTell(char what);

}  // namespace scrivo::x11::detail
