#pragma once
// The player's media control over GStreamer's playbin: a URL that opens the
// media, play, pause, stop and close, the position and duration (and their
// texts), the control's open and play states, and the video frames. Main
// thread only: the bus is polled by a timer of this object; the streaming
// threads only hand video frames over by a queued call.
//
// States as the control reports them: opening a URL prerolls it paused and
// reports wmposMediaOpen, then wmppsReady; Play reports wmppsPlaying once
// the pipeline plays, Pause wmppsPaused, Stop wmppsStopped (position 0), the
// end of the media wmppsMediaEnded and EndOfStream.
#include <QImage>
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
    // Seconds. After SetCurrentPosition the requested position is reported
    // until the pipeline has completed the seek.
    double CurrentPosition() const;
    // An accurate (not key-frame) seek; negative or NaN positions are ignored.
    void SetCurrentPosition(double seconds);
    // "mm:ss", or "h:mm:ss" from one hour on (seconds truncated).
    QString CurrentPositionString() const;
    QString DurationString() const;
    // Width of the video as recorded (0 for sound only or while unknown).
    int ImageSourceWidth() const;
    // The last video frame (null for sound only).
    const QImage &VideoFrame() const { return frame_; }
    QString Error() const { return error_; }
    // Main thread: a frame handed over by the streaming thread.
    void TakeFrame(const QImage &img);

    // Text of a position as the control shows it.
    static QString PositionText(double seconds);

signals:
    void OpenStateChange(int newState);
    void PlayStateChange(int newState);
    void EndOfStream();
    void Buffering(bool start);
    void VideoFrameChanged();

private:
    // What the last command asked for; the pipeline's PAUSED state is
    // reported as this.
    enum class TWanted { Ready, Paused, Stopped, Playing };
    void PollBus();
    bool HandleMessage(void *msg);  // false: the pipeline went away
    void SetOpenState(TOpenState s);
    void SetPlayState(TPlayState s);
    struct TPipeline;
    std::unique_ptr<TPipeline> p_;
    QString url_;
    QString error_;
    TOpenState openState_ = wmposUndefined;
    TPlayState playState_ = wmppsUndefined;
    TWanted wanted_ = TWanted::Ready;
    bool seekPending_ = false;
    double seekTarget_ = 0;
    QImage frame_;
    QTimer *busTimer_ = nullptr;
};

}  // namespace scrivo::media
