#pragma once
// The media player's picture: the last video frame stretched to the panel
// with its aspect kept, on black. Main thread only.
#include <QWidget>

namespace scrivo::media {
class TMediaPlayer;
}

class TVideoPanel : public QWidget {
    Q_OBJECT
public:
    TVideoPanel(scrivo::media::TMediaPlayer *player, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    scrivo::media::TMediaPlayer *player_;
};
