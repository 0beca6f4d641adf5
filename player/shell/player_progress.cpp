/*
 * Builds a small fixed-size, always-on-top progress window whose label and bar the caller drives
 * directly. A click on Cancel closes the window first and emits Cancelled afterwards.
 */
#include "player/shell/player_progress.h"

#include <QGuiApplication>
#include <QScreen>

#include "player/shell/player_texts.h"

TfrmProgress::TfrmProgress(QWidget *parent)
    : TForm(QStringLiteral("TfrmProgress"), parent,
            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(428, 94);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(35, 21, 361, 17);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(35, 40, 361, 17);
    ProgressBar->setTextVisible(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(321, 64, 75, 25);
    btnCancel->hide();
    connect(btnCancel, &QPushButton::clicked, this, &TfrmProgress::btnCancelClick);
    player::ApplyLanguageFont(this);
}

void TfrmProgress::btnCancelClick()
{
    close();
    emit Cancelled();
}

void TfrmProgress::showEvent(QShowEvent *e)
{
    // Applied again at each show, so a window built before a language change still appears with
    // the font and direction of the current LanguageID.
    player::ApplyLanguageFont(this);
    // The window's own centre is subtracted to get its corner: on a 1920 x 1080 screen, (959, 539)
    // less (213, 46) gives (746, 493).
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    TForm::showEvent(e);
}
