/*
 * Paints the player's current frame centred in the widget. A frame change only schedules a
 * repaint, and paintEvent then fetches the frame afresh.
 */
#include "player/shell/video_panel.h"

#include <QPainter>

#include "platform/media/media_player.h"

TVideoPanel::TVideoPanel(scrivo::media::TMediaPlayer *player, QWidget *parent) : QWidget(parent), player_(player)
{
    setObjectName(QStringLiteral("VideoPanel"));
    // Qt does not clear behind an opaque widget, so paintEvent must cover the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(player_, &scrivo::media::TMediaPlayer::VideoFrameChanged, this, qOverload<>(&QWidget::update));
}

void TVideoPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QImage &frame = player_->VideoFrame();
    if (frame.isNull())
        return;
    // A 1920x1080 frame in an 800x600 panel becomes 800x450, placed 75 pixels down.
    const QSize fitted = frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, frame);
}
