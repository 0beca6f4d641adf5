// Second process of the desktop pen tests: runs the hook, shows the pen
// cursors and holds the left button down at a point, then waits to be killed.
// Arguments: cursor picture, x, y. Prints "READY" once all is held. With a
// fourth argument "restore" it puts the cursors back instead and ends.
#include <QApplication>
#include <cstdio>

#include "platform/form.h"
#include "platform/x11/desk_hook.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || !scrivo::x11::Available()) {
        std::fprintf(stderr, "deskhook_peer: cursor x y, on an X11 display\n");
        return 2;
    }
    if (args.size() > 4 && args[4] == QLatin1String("restore")) {
        if (!scrivo::x11::ReplaceSystemCursors(args[1]))
            return 1;
        scrivo::x11::RestoreSystemCursors();
        std::printf("READY\n");
        return 0;
    }
    TForm form(QStringLiteral("TDeskHookPeer"));
    if (!scrivo::x11::RunHook(form.Handle()) || !scrivo::x11::ReplaceSystemCursors(args[1]))
        return 1;
    scrivo::x11::SetCursorPos(args[2].toInt(), args[3].toInt());
    scrivo::x11::SendMouseButton(true);
    std::printf("READY\n");
    std::fflush(stdout);
    return app.exec();
}
