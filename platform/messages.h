#pragma once
// Window handles and messages. A handle names one window system-wide:
// the owning process id in the high bits and a per-process number below, so a
// handle passed to another program (in wParam, say) can be answered by it.
// In-process messages go through the Qt event queue; messages to another
// process's window travel over a per-user local socket (same user only).
#include <QByteArray>
#include <QString>
#include <cstdint>

using HWND = quint64;  // 0: no window
using UINT = uint32_t;
using WPARAM = quint64;
using LPARAM = qint64;
using LRESULT = qint64;

constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_TOUCH = 0x0240;
constexpr UINT WM_USER = 0x0400;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// The payload of WM_COPYDATA; lParam of the message points to it. Across
// processes the bytes are carried and the receiver sees a local copy that
// lives as long as its handler runs.
struct COPYDATASTRUCT {
    quint64 dwData = 0;
    uint32_t cbData = 0;
    const void *lpData = nullptr;
};

constexpr int CopyDataMaxBytes = 64 * 1024;  // larger payloads are dropped
constexpr int DefaultSendTimeoutMs = 5000;
constexpr int PostTimeoutMs = 250;  // handing a post to another process
constexpr int DefaultFindTimeoutMs = 300;

namespace scrivo::msg {
// Handle layout helpers.
HWND MakeHandle(qint64 pid, quint32 localId);
qint64 HandleProcess(HWND h);
quint32 HandleLocalId(HWND h);
}

// Posts a message and returns at once; safe from any thread. False when the
// window does not exist (or its process cannot take it within PostTimeoutMs).
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Delivers a message and waits for the handler's result. For a window of this
// process on the main thread the handler runs directly; another process is
// waited for at most timeoutMs (0 is returned on time-out or failure).
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs = DefaultSendTimeoutMs);
// The top-level window of that class name and/or title (an empty argument
// matches any); windows of this process first, then other processes of this
// user, all asked at once: the first match found within timeoutMs wins, and a
// process that does not answer costs no more than that in all.
HWND FindWindow(const QString &className, const QString &title, int timeoutMs = DefaultFindTimeoutMs);
bool IsWindow(HWND hwnd);
bool IsWindowVisible(HWND hwnd);
QString GetClassName(HWND hwnd);
// Shows, raises and activates the window (which may live in another process).
bool SetForegroundWindow(HWND hwnd);
// The application window of this process (the main form's handle, or 0).
HWND ApplicationHandle();
