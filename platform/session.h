#pragma once
// The program's place in the user's session: whether a display can be
// opened, and the end of the session (logout, shutdown) told by a signal.
#include <QString>
#include <functional>

namespace scrivo::session {

// Empty when the platform Qt will use can show windows; otherwise a message
// saying why not. Call before the QApplication is made (Qt aborts without a
// display). A platform other than xcb named by -platform or QT_QPA_PLATFORM
// is trusted as given.
QString DisplayProblem(int argc, char **argv);

// True when windows of this process can be seen by a user (not the
// offscreen or minimal platforms). Needs the application object.
bool HasVisibleDisplay();

// Calls onEnd on the main thread when SIGTERM or SIGHUP arrives, inside an
// event loop (a signal during start-up waits for the main loop). Once per
// process, after the application object is made; the signal handler only
// writes to a pipe.
void OnSessionEnd(std::function<void()> onEnd);

}  // namespace scrivo::session
