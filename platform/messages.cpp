// Window handles and messages. Windows of this process are kept in a
// registry guarded by a mutex; a form leaves it in its destructor (main
// thread), so a form found under the lock is alive while the lock is held and
// may be posted to from any thread. Other processes are reached through the
// local sockets of ipc_channel.
//
// SendMessage never deadlocks: from the main thread to a window of this
// process it calls the handler directly; from another thread it posts and
// waits at most timeoutMs; to another process it waits for the reply at most
// timeoutMs (the caller's event loop does not run meanwhile, so two processes
// sending to each other at the same moment both time out).
#include "platform/messages.h"

#include "platform/form.h"
#include "platform/ipc_channel.h"
#include "platform/ipc_local.h"

#include <QCoreApplication>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>

using namespace scrivo::ipc;

namespace scrivo::msg {

HWND MakeHandle(qint64 pid, quint32 localId) { return (HWND(pid) << 24) | (localId & 0xFFFFFFu); }

qint64 HandleProcess(HWND h) { return qint64(h >> 24); }
quint32 HandleLocalId(HWND h) { return quint32(h & 0xFFFFFFu); }

}  // namespace scrivo::msg

using scrivo::msg::HandleLocalId;
using scrivo::msg::HandleProcess;
using scrivo::msg::MakeHandle;

namespace {

struct Registry {
    std::mutex mu;
    std::map<quint32, TForm *> forms;  // by local id, oldest first
    quint32 next = 1;
};

Registry &Reg()
{
    static Registry r;
    return r;
}

std::atomic<HWND> g_appWindow{0};

qint64 OwnPid() { return QCoreApplication::applicationPid(); }

bool IsLocal(HWND h) { return h != 0 && HandleProcess(h) == OwnPid(); }

bool OnFormThread(const TForm *f) { return f->thread() == QThread::currentThread(); }

// Calls fn(form) under the registry lock when h is a window of this process.
template <typename F>
bool WithForm(HWND h, F fn)
{
    if (!IsLocal(h))
        return false;
    Registry &r = Reg();
    std::lock_guard lock(r.mu);
    const auto it = r.forms.find(HandleLocalId(h));
    if (it == r.forms.end())
        return false;
    fn(it->second);
    return true;
}

void BringToFront(TForm *f)
{
    f->show();
    f->raise();
    f->activateWindow();
}

// Top-level window of this process matching class and title (empty = any).
HWND FindLocal(const QString &className, const QString &title)
{
    Registry &r = Reg();
    std::lock_guard lock(r.mu);
    for (const auto &[id, f] : r.forms) {
        if (f->isWindow() && (className.isEmpty() || f->ClassName() == className)
            && (title.isEmpty() || f->windowTitle() == title))
            return f->Handle();
    }
    return 0;
}

Request MakeRequest(Kind kind, HWND h, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
{
    Request r;
    r.kind = kind;
    r.target = HandleLocalId(h);
    r.msg = msg;
    r.wParam = wParam;
    r.lParam = lParam;
    return r;
}

std::optional<Reply> Query(HWND h, UINT what)
{
    return Call(HandleProcess(h), MakeRequest(Kind::Query, h, what), true, DefaultSendTimeoutMs);
}

LRESULT SendRemote(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs)
{
    Request r = MakeRequest(Kind::Send, h, msg, wParam, lParam);
    if (msg == WM_COPYDATA) {
        const auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        if (!cds || cds->cbData > quint32(CopyDataMaxBytes) || (cds->cbData && !cds->lpData))
            return 0;
        char head[8];
        qToLittleEndian<quint64>(cds->dwData, head);
        r.payload = QByteArray(head, 8) + QByteArray(static_cast<const char *>(cds->lpData), cds->cbData);
        r.lParam = 0;
    }
    const auto rep = Call(HandleProcess(h), r, true, timeoutMs);
    return rep ? rep->result : 0;
}

}  // namespace

namespace scrivo::ipc {

void SendWait::Finish(LRESULT r)
{
    {
        std::lock_guard lock(mu);
        if (done)
            return;
        done = true;
        result = r;
    }
    cv.notify_all();
}

QEvent::Type MessageEvent::EventType()
{
    static const auto t = QEvent::Type(QEvent::registerEventType());
    return t;
}

MessageEvent::MessageEvent(const TMessage &m) : QEvent(EventType()), msg(m) {}

MessageEvent::~MessageEvent()
{
    if (wait)
        wait->Finish(0);
}

void Deliver(TForm *form, MessageEvent *e)
{
    TMessage m = e->msg;
    if (e->hasCopy) {
        e->copy.lpData = e->copyBytes.isEmpty() ? nullptr : e->copyBytes.constData();
        m.LParam = LPARAM(reinterpret_cast<quintptr>(&e->copy));
    }
    form->Dispatch(m);
    if (e->wait)
        e->wait->Finish(m.Result);
}

quint32 RegisterForm(TForm *form)
{
    Registry &r = Reg();
    std::lock_guard lock(r.mu);
    while (r.forms.count(r.next))
        r.next = r.next >= 0xFFFFFFu ? 1 : r.next + 1;
    const quint32 id = r.next;
    r.next = r.next >= 0xFFFFFFu ? 1 : r.next + 1;
    r.forms[id] = form;
    return id;
}

void UnregisterForm(quint32 localId)
{
    {
        Registry &r = Reg();
        std::lock_guard lock(r.mu);
        r.forms.erase(localId);
    }
    HWND app = MakeHandle(OwnPid(), localId);
    g_appWindow.compare_exchange_strong(app, 0);
}

TForm *LookupForm(quint32 localId)
{
    Registry &r = Reg();
    std::lock_guard lock(r.mu);
    const auto it = r.forms.find(localId);
    return it == r.forms.end() ? nullptr : it->second;
}

void SetApplicationWindow(HWND h) { g_appWindow = h; }

Reply HandleRequest(const Request &r)
{
    const HWND h = MakeHandle(OwnPid(), r.target);
    Reply rep;
    switch (r.kind) {
    case Kind::Post: rep.result = PostMessage(h, r.msg, r.wParam, r.lParam); break;
    case Kind::Send: {
        TForm *f = TForm::FromHandle(h);
        if (!f)
            break;
        TMessage m{r.msg, r.wParam, r.lParam, 0};
        COPYDATASTRUCT cds;
        const QByteArray bytes = r.payload.mid(8);
        if (r.msg == WM_COPYDATA) {
            cds.dwData = qFromLittleEndian<quint64>(r.payload.constData());
            cds.cbData = quint32(bytes.size());
            cds.lpData = bytes.isEmpty() ? nullptr : bytes.constData();
            m.LParam = LPARAM(reinterpret_cast<quintptr>(&cds));
        }
        f->Dispatch(m);
        rep.result = m.Result;
        break;
    }
    case Kind::Find: {
        QString cls, title;
        if (DecodeFind(r.payload, cls, title))
            rep.result = LRESULT(FindLocal(cls, title));
        break;
    }
    case Kind::Query:
        switch (r.msg) {
        case QueryIsWindow: rep.result = IsWindow(h); break;
        case QueryIsVisible: rep.result = IsWindowVisible(h); break;
        case QueryClassName:
            rep.payload = GetClassName(h).toUtf8().left(MaxReplyBody - 8);
            rep.result = !rep.payload.isEmpty();
            break;
        case QueryForeground: rep.result = SetForegroundWindow(h); break;
        }
        break;
    }
    return rep;
}

}  // namespace scrivo::ipc

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == 0 || msg == WM_COPYDATA)  // a posted pointer would outlive its data
        return false;
    const TMessage m{msg, wParam, lParam, 0};
    if (IsLocal(hwnd))
        return WithForm(hwnd, [&](TForm *f) { QCoreApplication::postEvent(f, new MessageEvent(m)); });
    return Call(HandleProcess(hwnd), MakeRequest(Kind::Post, hwnd, msg, wParam, lParam), false, PostTimeoutMs)
        .has_value();
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs)
{
    if (hwnd == 0)
        return 0;
    if (!IsLocal(hwnd))
        return SendRemote(hwnd, msg, wParam, lParam, timeoutMs);

    TForm *direct = nullptr;
    std::shared_ptr<SendWait> wait;
    bool refused = false;
    const bool found = WithForm(hwnd, [&](TForm *f) {
        if (OnFormThread(f)) {
            direct = f;
            return;
        }
        auto e = std::make_unique<MessageEvent>(TMessage{msg, wParam, lParam, 0});
        if (msg == WM_COPYDATA && lParam) {
            // The sender may give up waiting: the handler gets its own copy.
            const auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
            if (cds->cbData > quint32(CopyDataMaxBytes) || (cds->cbData && !cds->lpData)) {
                refused = true;
                return;
            }
            e->hasCopy = true;
            e->copy.dwData = cds->dwData;
            e->copy.cbData = cds->cbData;
            e->copyBytes = QByteArray(static_cast<const char *>(cds->lpData), cds->cbData);
        }
        wait = e->wait = std::make_shared<SendWait>();
        QCoreApplication::postEvent(f, e.release());  // the event queue owns it
    });
    if (!found || refused)
        return 0;
    if (direct) {
        TMessage m{msg, wParam, lParam, 0};
        direct->Dispatch(m);
        return m.Result;
    }
    std::unique_lock lock(wait->mu);
    wait->cv.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), [&] { return wait->done; });
    return wait->done ? wait->result : 0;
}

HWND FindWindow(const QString &className, const QString &title, int timeoutMs)
{
    if (const HWND h = FindLocal(className, title))
        return h;
    Request r;
    r.kind = Kind::Find;
    r.payload = EncodeFind(className, title);
    HWND found = 0;
    CallEach(PeerProcesses(), r, timeoutMs, [&](qint64 pid, const Reply &rep) {
        if (rep.result && HandleProcess(HWND(rep.result)) == pid)
            found = HWND(rep.result);
        return found != 0;
    });
    return found;
}

bool IsWindow(HWND hwnd)
{
    if (IsLocal(hwnd))
        return WithForm(hwnd, [](TForm *) {});
    const auto rep = hwnd ? Query(hwnd, QueryIsWindow) : std::nullopt;
    return rep && rep->result;
}

bool IsWindowVisible(HWND hwnd)
{
    bool visible = false;
    if (IsLocal(hwnd)) {
        WithForm(hwnd, [&](TForm *f) { visible = f->isVisible(); });
        return visible;
    }
    const auto rep = hwnd ? Query(hwnd, QueryIsVisible) : std::nullopt;
    return rep && rep->result;
}

QString GetClassName(HWND hwnd)
{
    QString name;
    if (IsLocal(hwnd)) {
        WithForm(hwnd, [&](TForm *f) { name = f->ClassName(); });
        return name;
    }
    const auto rep = hwnd ? Query(hwnd, QueryClassName) : std::nullopt;
    return rep ? QString::fromUtf8(rep->payload) : QString();
}

bool SetForegroundWindow(HWND hwnd)
{
    if (IsLocal(hwnd)) {
        // On the main thread the form is shown outside the lock (showing may
        // create other forms); forms are only destroyed on that thread.
        TForm *direct = nullptr;
        const bool found = WithForm(hwnd, [&](TForm *f) {
            if (OnFormThread(f))
                direct = f;
            else
                QMetaObject::invokeMethod(
                    f, [f] { BringToFront(f); }, Qt::QueuedConnection);
        });
        if (direct)
            BringToFront(direct);
        return found;
    }
    const auto rep = hwnd ? Query(hwnd, QueryForeground) : std::nullopt;
    return rep && rep->result;
}

HWND ApplicationHandle() { return g_appWindow; }
