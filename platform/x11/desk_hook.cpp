#include "platform/x11/desk_hook.h"

namespace scrivo::x11 {

bool Available() { return false; }
uint32_t MarkerOfDevice(const QString &, bool directTouch) { return directTouch ? MarkerTouch : MarkerMouse; }
bool RunHook(HWND, std::function<bool(QPoint)>) { return false; }
void KillHook() {}
bool HookRunning() { return false; }
void SetCursorPos(int, int) {}
void SendMouseButton(bool) {}
bool ReplaceSystemCursors(const QString &) { return false; }
void RestoreSystemCursors() {}
void SetWindowShapes(WId, const QRegion &, const QRegion &) {}
void CombineBoundingShape(WId, const QRegion &, bool) {}
bool CompositorRunning() { return false; }

}  // namespace scrivo::x11
