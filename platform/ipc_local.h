#pragma once
// In-process side of the message layer: the registry of this process's
// windows and the event that carries a message through the Qt event queue.
#include <QByteArray>
#include <QEvent>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/messages.h"

class TForm;

namespace scrivo::ipc {

// A SendMessage from another thread waiting for the handler's result.
struct SendWait {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    LRESULT result = 0;
    void Finish(LRESULT r);
};

class MessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    explicit MessageEvent(const TMessage &m);
    // A send whose window went away before it ran is finished with 0.
    ~MessageEvent() override;

    TMessage msg;
    std::shared_ptr<SendWait> wait;  // set for SendMessage from another thread
    bool hasCopy = false;            // WM_COPYDATA: lParam is pointed at copy
    QByteArray copyBytes;
    COPYDATASTRUCT copy;
};

// Runs the message of the event on the form (main thread).
void Deliver(TForm *form, MessageEvent *e);

// Gives the form a local id (its handle's low bits) and makes it reachable.
quint32 RegisterForm(TForm *form);
void UnregisterForm(quint32 localId);
// The form of that local id, or nullptr (use on the main thread).
TForm *LookupForm(quint32 localId);
void SetApplicationWindow(HWND h);

}  // namespace scrivo::ipc
