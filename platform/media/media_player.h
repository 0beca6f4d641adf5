#pragma once
// The player's media control over GStreamer's playbin: a URL that opens the
// media, play, pause, stop and close, the position and duration, and the
// control's open and play states. Main thread only: the bus is polled by a
// timer of this object, the streaming threads never call back.
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace scrivo::media {

// The control's play states (values as the control reports them).
enum TPlayState {
    wmppsUndefined = 0,
    wmppsStopped = 1,
    wmppsPaused = 2,
    wmppsPlaying = 3,
    wmppsMediaEnded = 8,
    wmppsTransitioning = 9,
    wmppsReady = 10,
};
// The control's open states that the player tells apart.
enum TOpenState {
    wmposUndefined = 0,
    wmposMediaClosed = 7,  // nothing open, or the open failed
    wmposMediaOpening = 12,
    wmposMediaOpen = 13,
};

class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit TMediaPlayer(QObject *parent = nullptr);
    ~TMediaPlayer() override;

    // Opens the media at url (a local path, or an http/https address) and
    // prerolls it paused; the open state becomes wmposMediaOpen when it is
    // ready (Duration then known) or wmposMediaClosed on failure (Error set).
    // Any other scheme is refused at once. An empty url closes.
    void SetURL(const QString &url);
    QString URL() const { return url_; }
    void Play();
    void Pause();
    void Stop();   // to the start, stopped
    void Close();  // releases the media; states back to closed/undefined

    TPlayState PlayState() const { return playState_; }
    TOpenState OpenState() const { return openState_; }
    // Seconds; 0 while unknown.
    double Duration() const;
    double CurrentPosition() const;
    void SetCurrentPosition(double seconds);
    QString Error() const { return error_; }

signals:
    void OpenStateChange(int newState);
    void PlayStateChange(int newState);
    void EndOfStream();

private:
    void PollBus();
    void SetOpenState(TOpenState s);
    void SetPlayState(TPlayState s);
    struct TPipeline;
    std::unique_ptr<TPipeline> p_;
    QString url_;
    QString error_;
    TOpenState openState_ = wmposUndefined;
    TPlayState playState_ = wmppsUndefined;
    QTimer *busTimer_ = nullptr;
};

}  // namespace scrivo::media
