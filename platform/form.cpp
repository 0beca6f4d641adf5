/*
 * Connects a widget to the message system. Construction registers the form and builds its handle
 * from the process id and the local id it was given; destruction unregisters that id. Posted
 * message events go to the ipc layer, while Dispatch picks a handler by message number.
 */
#include "platform/form.h"

#include "platform/ipc_channel.h"
#include "platform/ipc_local.h"

#include <QCoreApplication>

TForm::TForm(const QString &className, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), className_(className)
{
    handle_ = scrivo::msg::MakeHandle(QCoreApplication::applicationPid(), scrivo::ipc::RegisterForm(this));
    scrivo::ipc::StartServer();
}

TForm::~TForm() { scrivo::ipc::UnregisterForm(scrivo::msg::HandleLocalId(handle_)); }

void TForm::OnMessage(UINT msg, std::function<void(TMessage &)> handler) { handlers_[msg] = std::move(handler); }

void TForm::Dispatch(TMessage &m)
{
    const auto it = handlers_.find(m.Msg);
    if (it == handlers_.end()) {
        DefaultHandler(m);
        return;
    }
    // Copied because replacing the map entry would otherwise destroy the function while it runs.
    const auto handler = it->second;  // the handler may replace itself
    handler(m);
}

void TForm::DefaultHandler(TMessage &m)
{
    m.Result = 0;
    if (m.Msg == WM_CLOSE)
        close();
}

void TForm::SetMainForm() { scrivo::ipc::SetApplicationWindow(handle_); }

TForm *TForm::FromHandle(HWND h)
{
    TForm *found = nullptr;
    // A local id means something only within its own process, so a foreign handle must not reach
    // the lookup.
    if (h && scrivo::msg::HandleProcess(h) == QCoreApplication::applicationPid())
        found = scrivo::ipc::LookupForm(scrivo::msg::HandleLocalId(h));
    return found;
}

bool TForm::event(QEvent *e)
{
    if (e->type() == scrivo::ipc::MessageEvent::EventType()) {
        scrivo::ipc::Deliver(this, static_cast<scrivo::ipc::MessageEvent *>(e));
        return true;
    }
    return QWidget::event(e);
}
