/*
 * Builds a fixed-size progress window and, each time it is shown, applies the language font before
 * the base class handles the event.
 */
#include "toolwindows/progress.h"

#include "foundation/texts.h"

TfrmProgress *frmProgress = nullptr;

TfrmProgress::TfrmProgress() : TForm(QStringLiteral("TfrmProgress"), nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setFixedSize(380, 110);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(12, 10, 356, 20);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(12, 36, 356, 20);
    ProgressBar->setTextVisible(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(288, 70, 80, 28);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmProgress::showEvent(QShowEvent *e)
{
    FormShow();
    TForm::showEvent(e);
}

void TfrmProgress::FormShow()
{
    ApplyLanguageFont(this);
    // With any Tag but 1 only the font is applied, so the caption and status set by the caller
    // survive, and the button keeps its built-in text.
    if (Tag != 1)
        return;
    setWindowTitle(LangText("Progress", 1100));
    lblStatus->setText(LangText("Progress", 1101));
    btnCancel->setText(LangText("Common", 2));
}
