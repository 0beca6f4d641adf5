#pragma once
// The on-screen keyboard: the system's "onboard" program, started once as a
// child of this program with an argument list (never through a shell).
#include <QString>

// Program the keyboard is started from, looked up in PATH.
inline const QString OskProgram = QStringLiteral("onboard");

// Starts the on-screen keyboard unless the one started earlier still runs.
// False with a message for the user when it is not installed or cannot be
// started. Main thread.
bool RunOsk(QString *Error = nullptr);
