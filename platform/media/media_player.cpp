#include "platform/media/media_player.h"

#include <QFileInfo>
#include <QUrl>

#include <gst/gst.h>

#include "platform/media/media_devices.h"
#include "platform/trace.h"

namespace scrivo::media {

namespace {
constexpr int BusPollMs = 20;

struct TElementUnref {
    void operator()(GstElement *e) const
    {
        gst_element_set_state(e, GST_STATE_NULL);
        gst_object_unref(e);
    }
};
}  // namespace

struct TMediaPlayer::TPipeline {
    std::unique_ptr<GstElement, TElementUnref> Bin;
};

TMediaPlayer::TMediaPlayer(QObject *parent) : QObject(parent), p_(std::make_unique<TPipeline>())
{
    busTimer_ = new QTimer(this);
    busTimer_->setInterval(BusPollMs);
    connect(busTimer_, &QTimer::timeout, this, &TMediaPlayer::PollBus);
}

TMediaPlayer::~TMediaPlayer() = default;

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
    emit PlayStateChange(int(s));
}

void TMediaPlayer::SetURL(const QString &url)
{
    Close();
    url_ = url;
    if (url.isEmpty())
        return;
    QUrl u(url);
    if (u.scheme().isEmpty() || QFileInfo(url).isAbsolute())
        u = QUrl::fromLocalFile(QFileInfo(url).absoluteFilePath());
    const QString scheme = u.scheme().toLower();
    if (scheme != QLatin1String("file") && scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        error_ = QStringLiteral("unsupported address: %1").arg(url);
        SetOpenState(wmposMediaClosed);
        return;
    }
    QString err;
    GstElement *bin = EnsureGst(&err) ? gst_element_factory_make("playbin", nullptr) : nullptr;
    if (!bin) {
        error_ = err.isEmpty() ? QStringLiteral("no playbin") : err;
        SetOpenState(wmposMediaClosed);
        return;
    }
    p_->Bin.reset(bin);
    g_object_set(bin, "uri", u.toEncoded().constData(), nullptr);
    // Notes are drawn by the player; video goes nowhere until a view takes it.
    if (GstElement *vsink = gst_element_factory_make("fakesink", nullptr))
        g_object_set(bin, "video-sink", vsink, nullptr);
    SetOpenState(wmposMediaOpening);
    SetPlayState(wmppsTransitioning);
    busTimer_->start();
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
    GstBus *bus = gst_element_get_bus(p_->Bin.get());
    while (GstMessage *msg = gst_bus_pop(bus)) {
        switch (GST_MESSAGE_TYPE(msg)) {
        case GST_MESSAGE_ASYNC_DONE: SetOpenState(wmposMediaOpen); break;
        case GST_MESSAGE_STATE_CHANGED:
            if (GST_MESSAGE_SRC(msg) == GST_OBJECT(p_->Bin.get())) {
                GstState old = GST_STATE_NULL, now = GST_STATE_NULL, pending = GST_STATE_NULL;
                gst_message_parse_state_changed(msg, &old, &now, &pending);
                if (pending == GST_STATE_VOID_PENDING)
                    SetPlayState(now == GST_STATE_PLAYING ? wmppsPlaying : wmppsPaused);
            }
            break;
        case GST_MESSAGE_EOS:
            SetPlayState(wmppsMediaEnded);
            emit EndOfStream();
            break;
        case GST_MESSAGE_ERROR: {
            GError *e = nullptr;
            gst_message_parse_error(msg, &e, nullptr);
            error_ = e ? QString::fromUtf8(e->message) : QStringLiteral("media error");
            g_clear_error(&e);
            Trace("mediaplayer", error_);
            gst_message_unref(msg);
            gst_object_unref(bus);
            Close();
            SetOpenState(wmposMediaClosed);
            return;
        }
        default: break;
        }
        gst_message_unref(msg);
    }
    gst_object_unref(bus);
}

void TMediaPlayer::Play()
{
    if (p_->Bin && gst_element_set_state(p_->Bin.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE)
        SetPlayState(wmppsTransitioning);
}

void TMediaPlayer::Pause()
{
    if (p_->Bin && gst_element_set_state(p_->Bin.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE)
        SetPlayState(wmppsTransitioning);
}

void TMediaPlayer::Stop()
{
    if (!p_->Bin)
        return;
    gst_element_set_state(p_->Bin.get(), GST_STATE_PAUSED);
    gst_element_seek_simple(p_->Bin.get(), GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH), 0);
    SetPlayState(wmppsStopped);
}

void TMediaPlayer::Close()
{
    busTimer_->stop();
    p_->Bin.reset();  // to NULL, synchronously
    url_.clear();
    error_.clear();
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
    gint64 pos = 0;
    if (p_->Bin && gst_element_query_position(p_->Bin.get(), GST_FORMAT_TIME, &pos) && pos > 0)
        return double(pos) / GST_SECOND;
    return 0;
}

void TMediaPlayer::SetCurrentPosition(double seconds)
{
    if (!p_->Bin || !(seconds >= 0))
        return;
    gst_element_seek_simple(p_->Bin.get(), GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            gint64(seconds * GST_SECOND));
}

}  // namespace scrivo::media
