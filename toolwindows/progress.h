#pragma once
// The progress window of archive work and page-cache rebuilds: a bar, a
// status line and a Cancel button that only closes the window. Callers set
// its caption and status, show it modelessly, drive the bar and free it.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/form.h"

class TfrmProgress : public TForm {
    Q_OBJECT
public:
    TfrmProgress();

    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblStatus = nullptr;
    // 1: the window sets its own texts when shown; callers leave it 0.
    int Tag = 0;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormShow();
};

extern TfrmProgress *frmProgress;
