#pragma once
// The window that receives the pages printed to the virtual printer. The
// board creates it when a print job starts and sets it waiting; the import
// of the printed file is done by the window itself.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "platform/form.h"

// A busy indicator: a ring of dots whose bright dot moves on while it plays.
class TBusyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit TBusyAnimation(QWidget *parent = nullptr);
    void Play();
    void Stop();
    bool Active() const { return timer_.isActive(); }
    int Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QTimer timer_;
    int frame_ = 0;
};

class TfrmTiffImport : public TForm {
    Q_OBJECT
public:
    TfrmTiffImport();

    QProgressBar *ProgressBar1 = nullptr;
    QCheckBox *chkRotate = nullptr;
    QLabel *lblPageInfo = nullptr;
    QLabel *Image321 = nullptr;  // the imported page, shown small
    QPushButton *btnImport = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblInfo = nullptr;
    TBusyAnimation *Animate1 = nullptr;

    // Waiting for the printed file: bar, page label and picture hidden, rotate
    // unchecked, both buttons disabled, the animation running; captions from
    // the interface texts.
    void PrepareWaiting();
    // The hourglass over the whole program until the window closes or goes.
    void HoldHourglass();
    ~TfrmTiffImport() override;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void ReleaseHourglass();
    bool hourglass_ = false;
};

extern TfrmTiffImport *frmTiffImport;
