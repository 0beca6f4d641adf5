#pragma once
// The player's progress window: a status line, a bar and a Cancel button
// (hidden unless the caller shows it; a click closes the window and reports
// Cancelled). Callers set the texts, show it modelessly, move the bar and
// close it when done.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/form.h"

class TfrmProgress : public TForm {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget *parent = nullptr);

    QLabel *lblStatus = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnCancelClick();

signals:
    void Cancelled();

protected:
    void showEvent(QShowEvent *e) override;
};
