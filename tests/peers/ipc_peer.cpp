// Second process for the cross-process message tests.
//   ipc_peer window <class> <title> [--exit-after-copydata] [--hang]
//     --hang: the main thread stops after READY (a frozen program whose
//     socket still takes connections)
//   ipc_peer mutex <name>          (holds it until stdin closes)
// Every line it prints is flushed at once.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/form.h"
#include "platform/messages.h"
#include "platform/single_instance.h"

namespace {

void Say(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The NUL-terminated UTF-16 text of a copy-data buffer (at most 255 characters).
QString PathOf(const COPYDATASTRUCT &cds)
{
    char16_t buf[256] = {};
    std::memcpy(buf, cds.lpData, std::min<size_t>(cds.cbData, sizeof buf - 2));
    return QString::fromUtf16(buf);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == u"mutex") {
        TNamedMutex mutex(args[2]);
        Say(QStringLiteral("ACQUIRED %1").arg(mutex.Acquire() ? 1 : 0));
        while (std::getchar() != EOF) {}
        return 0;
    }
    if (args.size() < 4 || args[1] != u"window")
        return 2;

    const bool exitAfterCopy = args.contains(QStringLiteral("--exit-after-copydata"));
    TForm form(args[2]);
    form.setWindowTitle(args[3]);
    form.OnMessage(WM_COPYDATA, [&](TMessage &m) {
        const auto &cds = *reinterpret_cast<const COPYDATASTRUCT *>(m.LParam);
        Say(QStringLiteral("COPYDATA %1 %2 %3").arg(cds.dwData).arg(cds.cbData).arg(PathOf(cds)));
        m.Result = 77;
        if (exitAfterCopy)
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    auto echo = [](TMessage &m) {
        Say(QStringLiteral("MSG %1 %2 %3").arg(m.Msg).arg(m.WParam).arg(m.LParam));
        m.Result = LRESULT(m.WParam) + m.LParam;
    };
    for (UINT msg = WM_USER + 1; msg <= WM_USER + 7; ++msg)
        form.OnMessage(msg, echo);
    form.OnMessage(0x07E8, echo);
    // wParam names a window of the sender: answer it by send and by post.
    form.OnMessage(WM_USER + 8, [](TMessage &m) {
        const LRESULT r = SendMessage(HWND(m.WParam), WM_USER + 9, 123, 0);
        Say(QStringLiteral("REPLY %1").arg(r));
        PostMessage(HWND(m.WParam), WM_USER + 10, 456, 0);
    });
    form.OnMessage(WM_USER + 99, [&](TMessage &) {
        Say(QStringLiteral("BYE"));
        app.quit();
    });
    Say(QStringLiteral("READY %1").arg(form.Handle()));
    if (args.contains(QStringLiteral("--hang")))
        for (;;)
            ::pause();
    return app.exec();
}
