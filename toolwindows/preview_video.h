#pragma once
// The camera preview window of a recording: small, borderless, black, on
// top; it paints the capture object's newest frame whenever the capture
// posts WM_PREVIEW_FRAME to it, and can only be dragged. Main thread.
#include <QImage>

#include "platform/form.h"

class TVideoCap;

class TfrmPreviewVideo : public TForm {
    Q_OBJECT
public:
    TfrmPreviewVideo();

    // Where the frames come from (not owned); nullptr: black.
    TVideoCap *Source = nullptr;
    int gx = 0;
    int gy = 0;
    bool bDown = false;
    // Frames painted so far.
    quint64 FramesShown() const { return framesShown_; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QImage frame_;
    quint64 framesShown_ = 0;
};

extern TfrmPreviewVideo *frmPreviewVideo;
