/*
 * Builds a fixed 554 x 270 frameless window, centres it when a primary screen exists, and loads
 * the picture in showEvent, so creating the form alone costs no image load.
 */
#include "toolwindows/splash.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/resources.h"

TfrmSplash *frmSplash = nullptr;

TfrmSplash::TfrmSplash() : TForm(QStringLiteral("TfrmSplash"), nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setFixedSize(554, 270);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TfrmSplash::showEvent(QShowEvent *e)
{
    Image1->setPixmap(scrivo::res::LoadPixmap(QStringLiteral("splash")));
    TForm::showEvent(e);
}
