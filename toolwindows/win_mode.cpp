#include "toolwindows/win_mode.h"

TfrmWinMode *frmWinMode = nullptr;

TfrmWinMode::TfrmWinMode(int Tag) : TForm(QStringLiteral("TfrmWinMode")), tag_(Tag)
{
    tmrTopMost = new QTimer(this);
    tmrTopMost->setInterval(1000);
}

TfrmWinMode::~TfrmWinMode()
{
    if (frmWinMode == this)
        frmWinMode = nullptr;
}

void TfrmWinMode::FormSetting() {}
void TfrmWinMode::AlignBtnsForInteligent() {}
void TfrmWinMode::AlignBtnsForWinMode() {}
