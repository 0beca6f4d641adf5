#pragma once
// A dialog window shown modally: ShowModal centres it on the primary screen,
// shows it and waits until EndModal (or closing the window, which counts as
// Cancel). Main thread.
#include "platform/form.h"

class QEventLoop;

class TModalForm : public TForm {
    Q_OBJECT
public:
    TModalForm(const QString &className, Qt::WindowFlags flags, QWidget *parent = nullptr);

    // Shows the window and waits until it ends; returns ModalResult.
    int ShowModal();
    // Ends a ShowModal with result (1 OK, 2 Cancel).
    void EndModal(int result);
    int ModalResult = 0;

protected:
    // Runs once the wait has ended, before the window hides.
    virtual void ModalEnded() {}
    void closeEvent(QCloseEvent *e) override;

private:
    QEventLoop *modalLoop_ = nullptr;
};
