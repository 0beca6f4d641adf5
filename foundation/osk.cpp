/*
 * Launches the keyboard program and turns each failure into false plus a message.
 */
#include "foundation/osk.h"

#include <QStandardPaths>

#include "platform/process.h"

bool RunOsk(QString *Error)
{
    // Error may be null; the caller then learns only that it failed.
    const auto fail = [Error](const QString &msg) {
        if (Error)
            *Error = msg;
        return false;
    };
    if (scrivo::process::FindStarted(OskProgram) > 0)
        return true;
    // Searched first, so a missing program gets its own message.
    const QString path = QStandardPaths::findExecutable(OskProgram);
    if (path.isEmpty())
        return fail(QStringLiteral("The on-screen keyboard cannot be started: the program \"%1\" is not installed.")
                        .arg(OskProgram));
    if (scrivo::process::Start(path, {}, OskProgram) <= 0)
        return fail(QStringLiteral("The on-screen keyboard \"%1\" could not be started.").arg(path));
    return true;
}
