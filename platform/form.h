#pragma once
// Base class of every window of the programs: it registers a window class
// name and a handle, and dispatches window messages to the form's handlers.
#include <QWidget>
#include <functional>
#include <unordered_map>

#include "platform/messages.h"

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(const QString &className, QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~TForm() override;

    HWND Handle() const { return handle_; }
    const QString &ClassName() const { return className_; }

    // Registers the handler of one message number (replaces an earlier one).
    void OnMessage(UINT msg, std::function<void(TMessage &)> handler);
    // Runs the handler of the message, or DefaultHandler when there is none.
    virtual void Dispatch(TMessage &m);
    virtual void DefaultHandler(TMessage &m);

    // The form is the application's main window: its handle is ApplicationHandle().
    void SetMainForm();
    static TForm *FromHandle(HWND h);  // this process only; nullptr otherwise

protected:
    bool event(QEvent *e) override;

private:
    QString className_;
    HWND handle_ = 0;
    std::unordered_map<UINT, std::function<void(TMessage &)>> handlers_;
};

// Names a control and places it in its parent; returns it.
template <class W>
W *Place(W *w, const char *name, int x, int y, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}
