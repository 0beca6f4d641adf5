/*
 * Makes ShowModal block its caller by running a nested event loop, which EndModal stops from
 * inside a handler.
 */
#include "platform/modal_form.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

TModalForm::TModalForm(const QString &className, Qt::WindowFlags flags, QWidget *parent)
    : TForm(className, parent, flags)
{}

int TModalForm::ShowModal()
{
    ModalResult = 0;
    setWindowModality(Qt::ApplicationModal);
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    show();
    QEventLoop loop;
    modalLoop_ = &loop;
    // A handler run by show() may already have ended the form; quitting a loop before it starts
    // has no effect, so exec would then keep waiting.
    if (ModalResult == 0)
        loop.exec();
    modalLoop_ = nullptr;
    ModalEnded();
    hide();
    return ModalResult;
}

void TModalForm::EndModal(int result)
{
    ModalResult = result;
    if (modalLoop_)
        modalLoop_->quit();
}

void TModalForm::closeEvent(QCloseEvent *e)
{
    // A result already set stays: closing after EndModal(1) still returns 1.
    if (ModalResult == 0)
        EndModal(2);
    e->accept();
}
