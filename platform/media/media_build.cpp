/*
 * Builds the GStreamer capture pipeline that a TPipelineSetup describes. BuildPipeline makes the
 * muxer and file sink when a file name is set, then BuildVideo and BuildAudio attach their
 * branches. They share one TBuilder, which adds elements to the pipeline and remembers what
 * failed, so a null element can be passed along until Link stops at it. Once data flows, the
 * encoder probes correct time stamps through a shared TStampRebase, and OnFrame stores preview
 * pictures under Lock. These callbacks hold raw pointers into the TImpl, which must outlive the
 * running pipeline.
 */
#include <gst/app/gstappsink.h>

#include <cmath>
#include <initializer_list>

#include "platform/media/media_devices.h"
#include "platform/media/media_pipeline_impl.h"

namespace scrivo::media {
namespace {

struct TBuilder {
    GstElement *Pipe = nullptr;
    // The first factory that could not be made; a refused link overwrites it with the pair's
    // names. BuildPipeline puts it into its error text.
    QString Missing;

    GstElement *Make(const char *factory)
    {
        GstElement *e = gst_element_factory_make(factory, nullptr);
        if (!e) {
            if (Missing.isEmpty())
                Missing = QString::fromLatin1(factory);
            return nullptr;
        }
        // The bin takes over the new element's floating reference, so the pointers handed out are
        // borrowed and live as long as the pipeline.
        gst_bin_add(GST_BIN(Pipe), e);
        return e;
    }
    GstElement *Caps(const QString &text)
    {
        GstElement *e = Make("capsfilter");
        if (e) {
            GstCaps *caps = gst_caps_from_string(text.toUtf8().constData());
            g_object_set(e, "caps", caps, nullptr);
            // The filter holds its own reference to the caps, so this one has to be given back.
            gst_caps_unref(caps);
        }
        return e;
    }
    // Links neighbours from left to right and stops at the first null or refused pair; pairs
    // linked before that stay linked. Callers make elements inside the braces, so all of them have
    // been tried before the first link.
    bool Link(std::initializer_list<GstElement *> chain)
    {
        GstElement *prev = nullptr;
        for (GstElement *e : chain) {
            if (!e)
                return false;
            if (prev && !gst_element_link(prev, e)) {
                Missing = QStringLiteral("link %1 -> %2").arg(GST_ELEMENT_NAME(prev), GST_ELEMENT_NAME(e));
                return false;
            }
            prev = e;
        }
        return true;
    }
};

// The element is made and links normally; it fails only when the pipeline starts and the file
// cannot be opened, which exercises the start error path rather than the build error path.
GstElement *FailingSource(TBuilder &b)
{
    GstElement *e = b.Make("filesrc");
    if (e)
        g_object_set(e, "location", "/nonexistent/scrivo-failing-source", nullptr);
    return e;
}

// The one place that picks a real device or a test source.
GstElement *AudioSource(TBuilder &b, const QString &deviceId)
{
    const TSourceSetting s = SourceSetting();
    if (s.Mode == TSourceMode::Failing)
        return FailingSource(b);
    if (s.Mode == TSourceMode::Test) {
        GstElement *e = b.Make("audiotestsrc");
        if (e)
            g_object_set(e, "is-live", TRUE, "volume", s.Volume, nullptr);
        return e;
    }
    GstElement *e = b.Make("pulsesrc");
    // With no id the property is left alone and the element uses its default device.
    if (e && !deviceId.isEmpty())
        g_object_set(e, "device", deviceId.toUtf8().constData(), nullptr);
    return e;
}

GstElement *VideoSource(TBuilder &b, const QString &deviceId)
{
    const TSourceSetting s = SourceSetting();
    if (s.Mode == TSourceMode::Failing)
        return FailingSource(b);
    if (s.Mode == TSourceMode::Test) {
        GstElement *e = b.Make("videotestsrc");
        if (e)
            g_object_set(e, "is-live", TRUE, "pattern", 18 /* ball */, nullptr);
        return e;
    }
    GstElement *e = b.Make("v4l2src");
    if (e && !deviceId.isEmpty())
        g_object_set(e, "device", deviceId.toUtf8().constData(), nullptr);
    return e;
}

// Remembers the stamp of the first buffer that enters the encoder with a valid one.
// EncoderOutProbe measures against it, so later buffers must not change it.
GstPadProbeReturn EncoderInProbe(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *r = static_cast<TStampRebase *>(data);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer *buf = GST_PAD_PROBE_INFO_BUFFER(info);
        if (r->InStart == GST_CLOCK_TIME_NONE && GST_BUFFER_PTS_IS_VALID(buf))
            r->InStart = GST_BUFFER_PTS(buf);
    }
    return GST_PAD_PROBE_OK;
}

// Moves a stamp back by the given amount. Stamps are unsigned, so the result stops at zero instead
// of wrapping: 5 s moved by 2 s gives 3 s, 1 s moved by 2 s gives 0. An unset stamp stays unset.
GstClockTime Shift(GstClockTime t, GstClockTimeDiff by)
{
    if (t == GST_CLOCK_TIME_NONE)
        return t;
    return GstClockTimeDiff(t) >= by ? GstClockTime(GstClockTimeDiff(t) - by) : 0;
}

// Takes out the offset the encoder adds to its stamps. It is measured once, as the first valid
// output stamp minus the first input stamp: input from 2 s and output from 12 s give 10 s, and a
// later output stamp of 13 s becomes 3 s. A zero or negative offset leaves buffers as they are.
GstPadProbeReturn EncoderOutProbe(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *r = static_cast<TStampRebase *>(data);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer *buf = GST_PAD_PROBE_INFO_BUFFER(info);
        if (!r->OffsetKnown && GST_BUFFER_PTS_IS_VALID(buf) && r->InStart != GST_CLOCK_TIME_NONE) {
            r->Offset = GstClockTimeDiff(GST_BUFFER_PTS(buf)) - GstClockTimeDiff(r->InStart);
            r->OffsetKnown = true;
        }
        if (r->Offset > 0) {
            // This consumes the old reference and may return a different buffer, so the result
            // must go back into the probe info below.
            buf = gst_buffer_make_writable(buf);
            GST_BUFFER_PTS(buf) = Shift(GST_BUFFER_PTS(buf), r->Offset);
            GST_BUFFER_DTS(buf) = Shift(GST_BUFFER_DTS(buf), r->Offset);
            GST_PAD_PROBE_INFO_DATA(info) = buf;
        }
        return GST_PAD_PROBE_OK;
    }
    // The probe is installed for buffers and downstream events only, so what is not a buffer here
    // is an event.
    GstEvent *ev = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(ev) != GST_EVENT_SEGMENT)
        return GST_PAD_PROBE_OK;
    const GstSegment *in = nullptr;
    // The parsed segment belongs to the event, so it is copied before the event is released.
    gst_event_parse_segment(ev, &in);
    // The encoder moves its segment by the same amount as its stamps: put it back.
    GstSegment seg = *in;
    seg.start = 0;
    seg.time = 0;
    seg.position = 0;
    seg.stop = GST_CLOCK_TIME_NONE;
    // The replaced event's reference is dropped here; the new one takes its slot in the probe info
    // and travels on downstream.
    gst_event_unref(ev);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_segment(&seg);
    return GST_PAD_PROBE_OK;
}

void AddRebase(GstElement *encoder, TStampRebase *r)
{
    // Getting a pad returns a reference to release, while the probe stays installed on the pad
    // after that.
    GstPad *sink = gst_element_get_static_pad(encoder, "sink");
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, EncoderInProbe, r, nullptr);
    gst_object_unref(sink);
    GstPad *src = gst_element_get_static_pad(encoder, "src");
    gst_pad_add_probe(src, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      EncoderOutProbe, r, nullptr);
    gst_object_unref(src);
}

// Runs on a streaming thread for each new preview sample: copies the picture into d->Frame and
// tells the window its running number.
GstFlowReturn OnFrame(GstAppSink *sink, gpointer data)
{
    auto *d = static_cast<TMediaPipeline::TImpl *>(data);
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstBuffer *buf = gst_sample_get_buffer(sample);
    const int w = d->Setup.Width;
    const int h = d->Setup.Height;
    GstMapInfo map;
    if (buf && gst_buffer_map(buf, &map, GST_MAP_READ)) {
        // The image below assumes rows of w * 4 bytes, so a smaller buffer would be read past its
        // end. A 640 x 480 frame needs 1228800 bytes.
        if (map.size >= gsize(w) * gsize(h) * 4) {
            QImage img(map.data, w, h, w * 4, QImage::Format_RGB32);
            quint64 n = 0;
            {
                std::lock_guard<std::mutex> g(d->Lock);
                // The image only borrows the mapped memory, which goes away at the unmap; the copy
                // owns its pixels.
                d->Frame = img.copy();
                n = ++d->Frames;
            }
            // Posted after the lock is released, so posting never holds up a thread that wants the
            // frame.
            TMediaPipeline::TImpl::Post(d->Setup.FrameWindow, d->Setup.FrameMessage, WPARAM(n), 0);
        }
        gst_buffer_unmap(buf, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstElement *FrameSink(TBuilder &b, TMediaPipeline::TImpl &d)
{
    GstElement *sink = b.Make("appsink");
    if (!sink)
        return nullptr;
    // At most one picture waits and a newer one replaces it, so a slow reader sees the latest
    // frame and does not stall the stream. Without sync, frames are handed on as they arrive.
    g_object_set(sink, "drop", TRUE, "max-buffers", 1, "sync", FALSE, nullptr);
    GstAppSinkCallbacks cb{};
    cb.new_sample = OnFrame;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &cb, &d, nullptr);
    return sink;
}

// The video branch: camera, the profile's size and rate, then the encoder
// into the muxer and/or the preview frames.
bool BuildVideo(TBuilder &b, TMediaPipeline::TImpl &d, GstElement *mux)
{
    const TPipelineSetup &s = d.Setup;
    // The interval counts units of 100 ns: 333333 gives 30 frames a second, and no interval gives
    // 15. The caps below hold the rate within 1 to 60, so 100000, which is 100 a second, becomes
    // 60.
    const int fps = s.FrameInterval100ns > 0 ? int(std::lround(1e7 / double(s.FrameInterval100ns))) : 15;
    GstElement *tee = b.Make("tee");
    if (!b.Link({VideoSource(b, s.VideoDeviceId), b.Make("queue"), b.Make("videoconvert"), b.Make("videoscale"),
                 b.Make("videorate"),
                 b.Caps(QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1")
                            .arg(s.Width)
                            .arg(s.Height)
                            .arg(qBound(1, fps, 60))),
                 tee}))
        return false;
    if (mux) {
        GstElement *enc = b.Make("avenc_wmv2");
        if (enc) {
            g_object_set(enc, "bitrate", gint64(s.VideoBitrate), nullptr);
            AddRebase(enc, &d.Rebase);
        }
        // The queue after the tee gives this branch its own thread, so encoding does not run on
        // the thread that feeds the preview.
        if (!b.Link({tee, b.Make("queue"), enc, b.Make("queue"), mux}))
            return false;
    }
    if (s.Frames) {
        GstElement *q = b.Make("queue");
        // A leaky queue drops frames when full instead of blocking the tee, so a slow preview
        // cannot hold back the recording.
        if (q)
            g_object_set(q, "leaky", 2, "max-size-buffers", 2, nullptr);
        if (!b.Link({tee, q, b.Make("videoconvert"),
                     b.Caps(QStringLiteral("video/x-raw,format=BGRx,width=%1,height=%2").arg(s.Width).arg(s.Height)),
                     FrameSink(b, d)}))
            return false;
    }
    // A tee with no linked output stops the stream with an error, so the frames need somewhere to
    // go.
    if (!mux && !s.Frames)
        return b.Link({tee, b.Make("fakesink")});
    return true;
}

bool BuildAudio(TBuilder &b, TMediaPipeline::TImpl &d, GstElement *mux)
{
    const TPipelineSetup &s = d.Setup;
    GstElement *level = nullptr;
    if (s.Levels) {
        // When this element cannot be made, the branch is built without level messages rather than
        // failing.
        level = b.Make("level");
        if (level)
            g_object_set(level, "interval", guint64(50 * GST_MSECOND), "post-messages", TRUE, nullptr);
    }
    GstElement *src = AudioSource(b, s.AudioDeviceId);
    GstElement *caps = b.Caps(QStringLiteral("audio/x-raw,rate=44100,channels=2"));
    if (!b.Link({src, b.Make("queue"), b.Make("audioconvert"), b.Make("audioresample"), caps}))
        return false;
    // The end of the chain so far; the sink or encoder attaches to the level element if there is
    // one, else to the caps.
    GstElement *last = caps;
    if (level) {
        if (!b.Link({caps, level}))
            return false;
        last = level;
    }
    if (!mux)
        return b.Link({last, b.Make("fakesink")});
    GstElement *enc = b.Make("avenc_wmav2");
    if (enc)
        g_object_set(enc, "bitrate", gint64(s.AudioBitrate), nullptr);
    return b.Link({last, enc, b.Make("queue"), mux});
}

}

bool BuildPipeline(TMediaPipeline::TImpl &d, QString *error)
{
    TBuilder b;
    b.Pipe = gst_pipeline_new("scrivo-media");
    // Stored before anything can fail, so after a failed build the partly built pipeline is still
    // reachable through d.
    d.Pipe = b.Pipe;
    GstElement *mux = nullptr;
    if (!d.Setup.FileName.isEmpty()) {
        mux = b.Make("asfmux");
        GstElement *file = b.Make("filesink");
        if (file)
            g_object_set(file, "location", d.Setup.FileName.toUtf8().constData(), nullptr);
        if (!b.Link({mux, file}))
            mux = nullptr;
    }
    // A null mux means either that no file was asked for or that the muxer could not be set up;
    // the file name tells them apart.
    bool ok = d.Setup.FileName.isEmpty() || mux;
    if (ok && d.Setup.Video)
        ok = BuildVideo(b, d, mux);
    if (ok && d.Setup.Audio)
        ok = BuildAudio(b, d, mux);
    if (!ok && error)
        *error = QStringLiteral("Media element missing: %1").arg(b.Missing);
    return ok;
}

}
