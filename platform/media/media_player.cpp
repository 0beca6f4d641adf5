/*
 * Plays a URL through playbin and turns GStreamer's asynchronous messages into the control's open
 * and play states. SetURL builds the pipeline and prerolls it paused; from then on a timer calls
 * PollBus, and HandleMessage moves the states on. The commands record their aim in wanted_,
 * because a paused pipeline can mean ready, paused or stopped. Video frames take another path:
 * OnNewSample copies them on a streaming thread and queues them to TakeFrame. Signals are emitted
 * directly, so a slot may close or reopen the player in the middle of a call.
 */
#include "platform/media/media_player.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QUrl>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cmath>

#include "platform/media/media_devices.h"
#include "platform/trace.h"

namespace scrivo::media {

namespace {
// State changes, errors and the end of the media are noticed with about this much delay.
constexpr int BusPollMs = 20;

// An element must be in the NULL state before its last reference goes. Reaching it also stops the
// streaming threads, so no OnNewSample runs after the pipeline is released.
struct TElementUnref {
    void operator()(GstElement *e) const
    {
        gst_element_set_state(e, GST_STATE_NULL);
        gst_object_unref(e);
    }
};

// Streaming thread: the frame is copied out of the buffer and handed to the
// player on the main thread.
GstFlowReturn OnNewSample(GstAppSink *sink, gpointer user)
{
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstStructure *s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    int w = 0, h = 0;
    GstMapInfo map;
    GstBuffer *buf = gst_sample_get_buffer(sample);
    if (s && gst_structure_get_int(s, "width", &w) && gst_structure_get_int(s, "height", &h) && w > 0 && h > 0 && buf
        && gst_buffer_map(buf, &map, GST_MAP_READ)) {
        // BGRx takes four bytes a pixel, so the rounding to a multiple of four changes nothing:
        // 320 pixels give 1280 bytes a row.
        const qsizetype stride = (qsizetype(w) * 4 + 3) & ~qsizetype(3);
        // A buffer shorter than the full picture is skipped, as QImage would read past its end;
        // 320 x 240 needs 307200 bytes.
        if (map.size >= gsize(stride * h)) {
            // The QImage only wraps the mapped memory, so the copy has to be made before the
            // unmap. RGB32 lies in memory as B, G, R, x on a little-endian machine, which matches
            // the caps asked for.
            QImage img = QImage(map.data, w, h, stride, QImage::Format_RGB32).copy();
            auto *player = static_cast<TMediaPlayer *>(user);
            // The player is the context object, so Qt discards the call if the player is destroyed
            // before it runs.
            QMetaObject::invokeMethod(
                player, [player, img] { player->TakeFrame(img); }, Qt::QueuedConnection);
        }
        gst_buffer_unmap(buf, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Without appsink the video goes to a fakesink, so the sound can still play.
GstElement *MakeVideoSink(TMediaPlayer *player)
{
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    if (!sink)
        return gst_element_factory_make("fakesink", nullptr);
    GstCaps *caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    // At most two frames wait; with drop set the oldest gives way, so a slow consumer does not
    // hold up playback.
    g_object_set(sink, "caps", caps, "max-buffers", 2, "drop", TRUE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks cb{};
    cb.new_sample = OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &cb, player, nullptr);
    return sink;
}

}  // namespace

// Keeps the GStreamer types out of the header. An empty Bin means no media is open, which the
// commands and queries test first.
struct TMediaPlayer::TPipeline {
    std::unique_ptr<GstElement, TElementUnref> Bin;
};

TMediaPlayer::TMediaPlayer(QObject *parent) : QObject(parent), p_(std::make_unique<TPipeline>())
{
    // The timer runs only while media is open: SetURL starts it and Close stops it.
    busTimer_ = new QTimer(this);
    busTimer_->setInterval(BusPollMs);
    connect(busTimer_, &QTimer::timeout, this, &TMediaPlayer::PollBus);
}

// Defined here because TPipeline is complete only in this file. Members go before the QObject
// base, so the streaming threads have stopped while the object they call still exists.
TMediaPlayer::~TMediaPlayer() = default;

// The field is set before the signal, so slots read the new state; setting the same state again
// emits nothing.
void TMediaPlayer::SetOpenState(TOpenState s)
{
    if (s == openState_)
        return;
    openState_ = s;
    Trace("mediaplayer", QStringLiteral("open state %1").arg(int(s)));
    emit OpenStateChange(int(s));
}

void TMediaPlayer::SetPlayState(TPlayState s)
{
    if (s == playState_)
        return;
    playState_ = s;
    Trace("mediaplayer", QStringLiteral("play state %1").arg(int(s)));
    emit PlayStateChange(int(s));
}

void TMediaPlayer::SetURL(const QString &url)
{
    // Must come first, because Close clears url_ and error_.
    Close();
    url_ = url;
    if (url.isEmpty())
        return;
    QUrl u(url);
    // A Windows path such as C:/a.wmv parses as a URL with the scheme "c", so absolute paths are
    // recognised by themselves. Relative paths have no scheme and are made absolute.
    if (u.scheme().isEmpty() || QFileInfo(url).isAbsolute())
        u = QUrl::fromLocalFile(QFileInfo(url).absoluteFilePath());
    const QString scheme = u.scheme().toLower();
    if (scheme != QLatin1String("file") && scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        error_ = QStringLiteral("unsupported address: %1").arg(url);
        SetOpenState(wmposMediaClosed);
        return;
    }
    QString err;
    // When EnsureGst fails, err holds its reason; when only playbin is missing, err is empty and a
    // fixed text is used.
    GstElement *bin = EnsureGst(&err) ? gst_element_factory_make("playbin", nullptr) : nullptr;
    if (!bin) {
        error_ = err.isEmpty() ? QStringLiteral("no playbin") : err;
        SetOpenState(wmposMediaClosed);
        return;
    }
    p_->Bin.reset(bin);
    g_object_set(bin, "uri", u.toEncoded().constData(), nullptr);
    // Video frames come to the main thread; the window paints them.
    if (GstElement *vsink = MakeVideoSink(this))
        g_object_set(bin, "video-sink", vsink, nullptr);
    // Makes the first PAUSED state count as wmppsReady instead of a pause.
    wanted_ = TWanted::Ready;
    seekPending_ = false;
    SetOpenState(wmposMediaOpening);
    SetPlayState(wmppsTransitioning);
    busTimer_->start();
    // PAUSED loads the media up to its first data without playing. The change normally completes
    // later, and ASYNC_DONE then reports the media as open.
    if (gst_element_set_state(bin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        error_ = QStringLiteral("cannot open %1").arg(url);
        Close();
        SetOpenState(wmposMediaClosed);
    }
}

void TMediaPlayer::PollBus()
{
    if (!p_->Bin)
        return;
    // This reference keeps the bus valid even when a message leads to the pipeline being closed
    // inside the loop.
    GstBus *bus = gst_element_get_bus(p_->Bin.get());
    while (GstMessage *msg = gst_bus_pop(bus)) {
        // After false the remaining messages belong to a pipeline that is gone, so the loop ends;
        // the current message is still released.
        const bool goOn = HandleMessage(msg);
        gst_message_unref(msg);
        if (!goOn)
            break;
    }
    gst_object_unref(bus);
}

bool TMediaPlayer::HandleMessage(void *m)
{
    auto *msg = static_cast<GstMessage *>(m);
    // Kept for comparison after signals, since a slot may have closed the player or opened other
    // media.
    GstElement *bin = p_->Bin.get();
    switch (GST_MESSAGE_TYPE(msg)) {
    case GST_MESSAGE_ASYNC_DONE:
        // This message follows the preroll and also each completed flushing seek. CurrentPosition
        // then asks the pipeline again, while the open state moves on only the first time.
        seekPending_ = false;
        if (openState_ == wmposMediaOpening) {
            SetOpenState(wmposMediaOpen);
            if (p_->Bin.get() == bin)
                SetPlayState(wmppsReady);
        }
        break;
    case GST_MESSAGE_STATE_CHANGED: {
        // Every element inside playbin posts its own changes; only those of playbin itself count.
        // Before the media is open, ASYNC_DONE does the reporting.
        if (GST_MESSAGE_SRC(msg) != GST_OBJECT(bin) || openState_ != wmposMediaOpen)
            break;
        GstState old = GST_STATE_NULL, now = GST_STATE_NULL, pending = GST_STATE_NULL;
        gst_message_parse_state_changed(msg, &old, &now, &pending);
        // A pending state marks a step on the way, such as PAUSED on the way to PLAYING, and is
        // not shown.
        if (pending != GST_STATE_VOID_PENDING)
            break;
        if (now == GST_STATE_PLAYING)
            SetPlayState(wmppsPlaying);
        else if (now == GST_STATE_PAUSED && wanted_ != TWanted::Playing)
            SetPlayState(wanted_ == TWanted::Stopped     ? wmppsStopped
                             : wanted_ == TWanted::Ready ? wmppsReady
                                                         : wmppsPaused);
        break;
    }
    case GST_MESSAGE_BUFFERING: {
        gint percent = 100;
        gst_message_parse_buffering(msg, &percent);
        // For example, 40 percent gives true and 100 gives false.
        emit Buffering(percent < 100);
        break;
    }
    case GST_MESSAGE_EOS:
        wanted_ = TWanted::Paused;
        SetPlayState(wmppsMediaEnded);
        // No EndOfStream for media that a slot on the play state has just closed or replaced.
        if (p_->Bin.get() == bin)
            emit EndOfStream();
        break;
    case GST_MESSAGE_ERROR: {
        GError *e = nullptr;
        gst_message_parse_error(msg, &e, nullptr);
        error_ = e ? QString::fromUtf8(e->message) : QStringLiteral("media error");
        g_clear_error(&e);
        Trace("mediaplayer", error_);
        // Close clears error_, so the text is held across it and put back.
        const QString error = error_;
        Close();
        error_ = error;
        SetOpenState(wmposMediaClosed);
        return false;
    }
    default: break;
    }
    return p_->Bin.get() == bin;  // a handler may have closed or reopened
}

void TMediaPlayer::Play()
{
    if (!p_->Bin)
        return;
    // Only the aim is set here; wmppsPlaying is reported when the STATE_CHANGED message arrives.
    wanted_ = TWanted::Playing;
    if (gst_element_set_state(p_->Bin.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        Trace("mediaplayer", QStringLiteral("cannot play"));
}

void TMediaPlayer::Pause()
{
    if (!p_->Bin)
        return;
    wanted_ = TWanted::Paused;
    const GstStateChangeReturn r = gst_element_set_state(p_->Bin.get(), GST_STATE_PAUSED);
    // Already paused (ready, stopped, ended): no state change will come.
    GstState now = GST_STATE_NULL, pending = GST_STATE_NULL;
    // The timeout of 0 asks without waiting. While the change is still under way, its
    // STATE_CHANGED message reports the pause instead.
    if (r != GST_STATE_CHANGE_FAILURE
        && gst_element_get_state(p_->Bin.get(), &now, &pending, 0) != GST_STATE_CHANGE_FAILURE
        && now == GST_STATE_PAUSED && pending == GST_STATE_VOID_PENDING)
        SetPlayState(wmppsPaused);
}

// The pipeline is held in PAUSED at the start, not torn down, so the media stays open and Play can
// go on at once. With wanted_ set first, a later PAUSED message also counts as stopped.
void TMediaPlayer::Stop()
{
    if (!p_->Bin)
        return;
    wanted_ = TWanted::Stopped;
    gst_element_set_state(p_->Bin.get(), GST_STATE_PAUSED);
    SetCurrentPosition(0);
    SetPlayState(wmppsStopped);
}

void TMediaPlayer::Close()
{
    busTimer_->stop();
    // Released before the states change, so slots already find the player without media.
    p_->Bin.reset();  // to NULL, synchronously
    url_.clear();
    error_.clear();
    seekPending_ = false;
    frame_ = QImage();
    // A player that has never opened anything stays at wmposUndefined.
    if (openState_ != wmposUndefined)
        SetOpenState(wmposMediaClosed);
    SetPlayState(wmppsUndefined);
}

double TMediaPlayer::Duration() const
{
    gint64 d = 0;
    if (p_->Bin && gst_element_query_duration(p_->Bin.get(), GST_FORMAT_TIME, &d) && d > 0)
        return double(d) / GST_SECOND;
    return 0;
}

double TMediaPlayer::CurrentPosition() const
{
    // Until the seek is done the pipeline may still give the old position, which would make a
    // position slider jump back.
    if (seekPending_)
        return seekTarget_;
    gint64 pos = 0;
    if (p_->Bin && gst_element_query_position(p_->Bin.get(), GST_FORMAT_TIME, &pos) && pos > 0)
        return double(pos) / GST_SECOND;
    return 0;
}

void TMediaPlayer::SetCurrentPosition(double seconds)
{
    // Written as a negated comparison so that NaN is refused too; the second test stops infinity.
    if (!p_->Bin || !(seconds >= 0) || !std::isfinite(seconds))
        return;
    seekTarget_ = seconds;
    seekPending_ = true;
    // FLUSH throws away queued data so the seek takes effect at once; ACCURATE goes to the exact
    // time. A position of 1.5 becomes 1500000000 ns.
    if (!gst_element_seek_simple(p_->Bin.get(), GST_FORMAT_TIME,
                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 gint64(seconds * GST_SECOND)))
        Trace("mediaplayer", QStringLiteral("seek to %1 refused").arg(seconds));
}

QString TMediaPlayer::PositionText(double seconds)
{
    // Negative, NaN and infinite values show as 00:00. 75 gives 01:15, and 3725.9 is cut to 3725
    // and gives 1:02:05.
    const long long s = seconds > 0 && std::isfinite(seconds) ? (long long)(seconds) : 0;
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600)
            .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString TMediaPlayer::CurrentPositionString() const { return PositionText(CurrentPosition()); }
QString TMediaPlayer::DurationString() const { return PositionText(Duration()); }

int TMediaPlayer::ImageSourceWidth() const
{
    if (!p_->Bin)
        return 0;
    GstCaps *caps = nullptr;
    g_signal_emit_by_name(p_->Bin.get(), "get-video-pad-caps", 0, &caps);
    int w = 0;
    if (caps) {
        if (GstStructure *s = gst_caps_get_structure(caps, 0))
            gst_structure_get_int(s, "width", &w);
        gst_caps_unref(caps);
    }
    // Without a width from the caps the last frame's width serves; a null frame gives 0.
    return w > 0 ? w : frame_.width();
}

void TMediaPlayer::TakeFrame(const QImage &img)
{
    if (!p_->Bin)
        return;  // a frame of media closed since
    // Stored before the signal, so a slot can fetch it with VideoFrame. QImage shares its pixels,
    // so nothing is copied here.
    frame_ = img;
    emit VideoFrameChanged();
}

}  // namespace scrivo::media
