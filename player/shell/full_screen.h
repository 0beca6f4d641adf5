#pragma once
// The full-screen note window (vmEntireNote) and the floating control bar
// shown at the bottom edge of a full-screen view. Both exist for the whole
// run, owned by the main window; almost every action goes to it.
#include <QImage>

#include "platform/form.h"

class QAbstractButton;
class QLabel;
class QTimer;
class TfrmPlayerMain;
class TVostrelTracker;

// Shows the current note alone over the main window's bounds.
class TfrmFullScreen : public TForm {
public:
    explicit TfrmFullScreen(TfrmPlayerMain &main);

    // Shows the note over the main window's bounds (the vmEntireNote view).
    void ShowOver();
    void FormClose();
    // The pointer at y (pbBig's coordinates): the bar shows only within the
    // bottom BarHeight pixels.
    void pbBigMouseMove(int y);

    QWidget *pbBig = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    TfrmPlayerMain &main_;
    QTimer *tmrRefresh_ = nullptr;
};

class TfrmToolFrontForm : public TForm {
public:
    static constexpr int BarWidth = 877;
    static constexpr int BarHeight = 62;
    // The bar stands this much wider than it is when centred.
    static constexpr int CentringWidth = 921;

    explicit TfrmToolFrontForm(TfrmPlayerMain &main);
    void FormShow();
    void btnRestoreClick();
    void btnMuteClick();
    // Mirrors the main window's play state, times and sliders.
    void SyncFromMain();

    QImage Picture;  // the bar's look; its alpha shapes the window
    QAbstractButton *btnSelStart = nullptr;
    QAbstractButton *btnSelEnd = nullptr;
    QAbstractButton *btnSelClear = nullptr;
    QAbstractButton *btnPlay = nullptr;
    QAbstractButton *btnStop = nullptr;
    QAbstractButton *btnPrev = nullptr;
    QAbstractButton *btnNext = nullptr;
    QAbstractButton *btnRestore = nullptr;
    QAbstractButton *btnMute = nullptr;
    TVostrelTracker *jtVolume = nullptr;
    TVostrelTracker *jtMediaTracker = nullptr;
    QLabel *lblTime = nullptr;
    QLabel *lblTotalTime = nullptr;
    bool bFirstShow = true;

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    TfrmPlayerMain &main_;
    QTimer *tmrSync_ = nullptr;
};

// The bar's look: a rounded dark band, transparent outside its outline.
QImage ToolFrontPicture();
