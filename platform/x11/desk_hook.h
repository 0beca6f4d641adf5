#pragma once
// The desktop pen's hold on the pointer devices of an X11 session. While the
// hook runs, every physical pointer device (not the core pointer's own test
// device) is grabbed, which floats it: its presses and moves reach only the
// hook, which reports them to one window as the three hook messages. The
// window decides what the applications get and replays it through the core
// pointer (SetCursorPos, SendMouseButton); replays are never reported back.
// Over the owner's own panels and pop-ups (passThrough) nothing is reported:
// the event is replayed at once, so those widgets work as usual.
//
// Main thread only. Everything here is a no-op returning false when no X11
// display with XInput 2.2 and XTest is open (Wayland, offscreen).
#include <QPoint>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <functional>
#include <qwindowdefs.h>

#include "platform/messages.h"

constexpr UINT WM_HOOK_MOUSEDOWN = 0x0468;
constexpr UINT WM_HOOK_MOUSEMOVE = 0x0469;
constexpr UINT WM_HOOK_MOUSEUP = 0x046A;

// What lParam of a hook message points to: the low-level mouse record, of
// which X (offset 0), Y (4) and the source marker (ExtraInfo, offset 20) are
// filled. Valid only while the handler runs.
struct TMouseHookRecord {
    int32_t X = 0;
    int32_t Y = 0;
    uint32_t MouseData = 0;
    uint32_t Flags = 0;
    uint32_t Time = 0;
    uint32_t ExtraInfo = 0;
};
static_assert(sizeof(TMouseHookRecord) == 24);

// Source markers: the kind of device a contact came from.
constexpr uint32_t MarkerMouse = 0;
constexpr uint32_t MarkerTouch = 1;
constexpr uint32_t MarkerPen = 65534;        // pen or stylus
constexpr uint32_t MarkerSynthetic = 65535;  // our own replays

namespace scrivo::x11 {

// An X11 display with the extensions the hook needs.
bool Available();

// The marker of a pointer device by its name and classes: a touch device
// (direct touch class, or "touch" but not "touchpad" in its name) 1, a pen ("pen", "stylus" or
// "eraser" in its name) 65534, anything else 0.
uint32_t MarkerOfDevice(const QString &name, bool directTouch);

// Installs the hook for window (a TForm of this process); reports go to it by
// SendMessage with lParam pointing to a TMouseHookRecord. False when the
// devices could not be grabbed (nothing is held then). A second call moves
// the hook to the new window.
bool RunHook(HWND window, std::function<bool(QPoint)> passThrough = {});
// Removes the hook: a replayed press still down is released first, the
// devices are ungrabbed. Safe to call when no hook runs.
void KillHook();
bool HookRunning();

// The core pointer: moved to a screen point; the left button pressed or
// released where it stands. Neither is reported to the hook.
void SetCursorPos(int x, int y);
void SendMouseButton(bool down);

// The system cursors (every standard cursor name of the screen) show the
// picture of cursorFile (hot spot in the picture's centre) until
// RestoreSystemCursors. Restored also when the program ends or is killed.
bool ReplaceSystemCursors(const QString &cursorFile);
void RestoreSystemCursors();

// The window's visible shape (bounding) and the part that takes input; an
// empty input region lets every click through. Without a running compositor
// the bounding shape is what shows; with one, the window's own transparent
// pixels show the desktop too.
void SetWindowShapes(WId window, const QRegion &bounding, const QRegion &input);
// Adds region to, or takes it from, the bounding shape (input unchanged).
void CombineBoundingShape(WId window, const QRegion &region, bool add);
bool CompositorRunning();

}  // namespace scrivo::x11
