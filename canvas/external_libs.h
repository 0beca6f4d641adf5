#pragma once
// Optional shared libraries in the program's library folder (paths::LibraryDir):
// the screen recorder (libFramepress.so) and the pointer-device mouse hook
// (libKavoControls.so).
// A library that is missing or lacks an export leaves its calls unbound.
#include "platform/messages.h"

namespace scrivo::ext {
// Loads the screen recorder into EncoderLibrary and binds StartEnc, EndEnc,
// PauseEnc and ResumeEnc; true when loaded with all four.
bool LoadEncoderLibrary();
// Unbinds the four entry points and unloads the library when loaded.
void UnloadEncoderLibrary();
// Loads the hook library and calls KavoMouse_RunHook(window); false when absent.
bool KavoMouse_RunHook(HWND window);
// Calls KavoMouse_KillHook and unloads the hook library when loaded.
void KavoMouse_KillHook();
}
