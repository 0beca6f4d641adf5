/*
 * Shows camera frames as they are announced by message: the handler stores the newest one and
 * paintEvent stretches it over the whole window.
 */
#include "toolwindows/preview_video.h"

#include <QMouseEvent>
#include <QPainter>

#include "foundation/capture.h"

TfrmPreviewVideo *frmPreviewVideo = nullptr;

TfrmPreviewVideo::TfrmPreviewVideo()
    : TForm(QStringLiteral("TfrmPreviewVideo"), nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmPreviewVideo"));
    resize(328, 274);
    // Qt no longer clears the background, so paintEvent must fill every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    OnMessage(WM_PREVIEW_FRAME, [this](TMessage &) {
        if (!Source)
            return;
        frame_ = Source->PreviewFrame();
        update();
    });
}

void TfrmPreviewVideo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (frame_.isNull())
        return;
    p.drawImage(rect(), frame_);
    ++framesShown_;
}

void TfrmPreviewVideo::mousePressEvent(QMouseEvent *e)
{
    bDown = true;
    gx = e->position().toPoint().x();
    gy = e->position().toPoint().y();
}

void TfrmPreviewVideo::mouseMoveEvent(QMouseEvent *e)
{
    // Keeps the grabbed point under the cursor: pressed at (10, 10) and now at (15, 12), the
    // window shifts by (5, 2).
    if (bDown)
        move(pos() + e->position().toPoint() - QPoint(gx, gy));
}

void TfrmPreviewVideo::mouseReleaseEvent(QMouseEvent *) { bDown = false; }
