#include "printer-tools/notify.h"

#include "platform/ipc_channel.h"
#include "platform/messages.h"

namespace {

// A busy board still answers the search within this.
constexpr int FindMs = 3000;
// The receiver may hold the sender while it opens the printed file.
constexpr int SendMs = 30000;

}  // namespace

bool NotifyWindow(const QString &className, TCopyDataKind kind, const QString &path)
{
    if (scrivo::ipc::SocketDir().isEmpty())
        return false;
    const HWND target = FindWindow(className, QString(), FindMs);
    if (!target)
        return false;
    const TCopyDataPath buffer = TCopyDataPath::Encode(path);
    const COPYDATASTRUCT cds = buffer.Message(kind);
    SendMessage(target, WM_COPYDATA, ApplicationHandle(), reinterpret_cast<LPARAM>(&cds), SendMs);
    return true;
}
