/*
 * Examines a media file through three separate GStreamer routes: the discoverer for streams and
 * duration, a paused playbin for one picture, and a decoding pipeline for the sound. Each function
 * takes a local path, turns it into a URI, and releases its GStreamer objects before returning
 * plain Qt or C++ values. Failures come back in the result instead of failing a test: Ok stays
 * false, the image is null, or the share is -1.
 */
#include "tests/common/media_probe.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <QUrl>
#include <cmath>
#include <vector>

namespace testenv {
namespace {
QString Uri(const QString &file) { return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded); }

QString CapsText(GstDiscovererStreamInfo *s)
{
    GstCaps *caps = gst_discoverer_stream_info_get_caps(s);
    gchar *text = caps ? gst_caps_to_string(caps) : nullptr;
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    if (caps)
        gst_caps_unref(caps);
    return result;
}

// Takes the next message of the given types off the bus. Errors are added to the types so that a
// broken pipeline ends the wait at once; callers tell the two apart by the message type. Null
// after 20 s; otherwise the caller unrefs the message.
GstMessage *WaitFor(GstElement *pipe, GstMessageType types)
{
    GstBus *bus = gst_element_get_bus(pipe);
    GstMessage *m = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND, GstMessageType(types | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    return m;
}
}  // namespace

TMediaInfo DiscoverMedia(const QString &file)
{
    TMediaInfo r;
    gst_init(nullptr, nullptr);
    GstDiscoverer *d = gst_discoverer_new(20 * GST_SECOND, nullptr);
    GstDiscovererInfo *info = d ? gst_discoverer_discover_uri(d, Uri(file).toUtf8().constData(), nullptr) : nullptr;
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        r.Ok = true;
        // The discoverer counts in nanoseconds: 2500000000 becomes 2.5.
        r.Duration = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
        if (GstDiscovererStreamInfo *top = gst_discoverer_info_get_stream_info(info)) {
            r.Container = CapsText(top);
            gst_discoverer_stream_info_unref(top);
        }
        GList *videos = gst_discoverer_info_get_video_streams(info);
        r.VideoStreams = int(g_list_length(videos));
        if (videos) {
            auto *v = GST_DISCOVERER_VIDEO_INFO(videos->data);
            r.VideoCaps = CapsText(GST_DISCOVERER_STREAM_INFO(v));
            r.Width = int(gst_discoverer_video_info_get_width(v));
            r.Height = int(gst_discoverer_video_info_get_height(v));
        }
        // The list holds the references to its streams, so v is not to be used after this.
        gst_discoverer_stream_info_list_free(videos);
        GList *audios = gst_discoverer_info_get_audio_streams(info);
        r.AudioStreams = int(g_list_length(audios));
        if (audios)
            r.AudioCaps = CapsText(GST_DISCOVERER_STREAM_INFO(audios->data));
        gst_discoverer_stream_info_list_free(audios);
    }
    if (info)
        g_object_unref(info);
    if (d)
        g_object_unref(d);
    return r;
}

QImage FrameAt(const QString &file, double seconds)
{
    gst_init(nullptr, nullptr);
    GstElement *play = gst_element_factory_make("playbin", nullptr);
    GstElement *fakeAudio = gst_element_factory_make("fakesink", nullptr);
    GstElement *fakeVideo = gst_element_factory_make("fakesink", nullptr);
    // Fake sinks keep playbin from opening a window or a sound device; playbin takes them over, so
    // they are not unreffed here.
    g_object_set(play, "uri", Uri(file).toUtf8().constData(), "audio-sink", fakeAudio, "video-sink", fakeVideo,
                 nullptr);
    QImage result;
    // PAUSED decodes up to the first frame and holds it there. That message has to be taken off
    // the bus before the seek, or it would pass for the seek's own.
    gst_element_set_state(play, GST_STATE_PAUSED);
    if (GstMessage *m = WaitFor(play, GST_MESSAGE_ASYNC_DONE)) {
        const bool ok = GST_MESSAGE_TYPE(m) == GST_MESSAGE_ASYNC_DONE;
        gst_message_unref(m);
        // FLUSH drops the held frame and prerolls again, which posts a second ASYNC_DONE. ACCURATE
        // decodes on to the requested time instead of stopping at a nearby keyframe.
        if (ok
            && gst_element_seek_simple(play, GST_FORMAT_TIME,
                                       GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                       gint64(seconds * GST_SECOND))) {
            if (GstMessage *done = WaitFor(play, GST_MESSAGE_ASYNC_DONE)) {
                gst_message_unref(done);
                // RGBx has four bytes per pixel in the order of Format_RGBX8888, so the QImage
                // below can read the buffer as it is.
                GstCaps *want = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBx", nullptr);
                GstSample *sample = nullptr;
                g_signal_emit_by_name(play, "convert-sample", want, &sample);
                gst_caps_unref(want);
                if (sample) {
                    GstVideoInfo vi;
                    GstMapInfo map;
                    GstBuffer *buffer = gst_sample_get_buffer(sample);
                    if (gst_video_info_from_caps(&vi, gst_sample_get_caps(sample))
                        && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                        // The QImage only borrows map.data, so copy() must come before the unmap.
                        // The stride is passed because rows may be padded.
                        result =
                            QImage(map.data, vi.width, vi.height, int(vi.stride[0]), QImage::Format_RGBX8888).copy();
                        gst_buffer_unmap(buffer, &map);
                    }
                    gst_sample_unref(sample);
                }
            }
        }
    }
    gst_element_set_state(play, GST_STATE_NULL);
    gst_object_unref(play);
    return result;
}

double ToneShare(const QString &file, double frequency)
{
    gst_init(nullptr, nullptr);
    GError *err = nullptr;
    GstElement *pipe = gst_parse_launch(
        "uridecodebin name=d ! audioconvert ! audioresample ! audio/x-raw,format=F32LE,channels=1,rate=16000 ! "
        "appsink name=s sync=false",
        &err);
    g_clear_error(&err);
    if (!pipe)
        return -1;
    GstElement *dec = gst_bin_get_by_name(GST_BIN(pipe), "d");
    g_object_set(dec, "uri", Uri(file).toUtf8().constData(), nullptr);
    gst_object_unref(dec);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipe), "s");
    gst_element_set_state(pipe, GST_STATE_PLAYING);
    std::vector<float> samples;
    // A null sample ends the loop, at the end of the stream, on an error or after 20 s without
    // data.
    while (GstSample *s = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 20 * GST_SECOND)) {
        GstBuffer *b = gst_sample_get_buffer(s);
        GstMapInfo map;
        if (gst_buffer_map(b, &map, GST_MAP_READ)) {
            const auto *f = reinterpret_cast<const float *>(map.data);
            samples.insert(samples.end(), f, f + map.size / sizeof(float));
            gst_buffer_unmap(b, &map);
        }
        gst_sample_unref(s);
    }
    gst_element_set_state(pipe, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipe);
    // Less than one block of 0.1 s leaves nothing to measure.
    if (samples.size() < 1600)
        return -1;
    // Goertzel over blocks of 0.1 s: the tone's energy against all energy.
    const int block = 1600;
    // A block resolves steps of 10 Hz. A tone at a multiple of 10 fits whole cycles into it, such
    // as 440 Hz with 44, and is measured in full; one in between loses some of its share.
    const double w = 2 * M_PI * frequency / 16000.0, coeff = 2 * std::cos(w);
    double tone = 0, total = 0;
    // The filter starts afresh in each block and a tail shorter than a block is left out of both
    // sums: 4000 samples give two blocks and drop 800.
    for (size_t start = 0; start + block <= samples.size(); start += block) {
        double s1 = 0, s2 = 0, energy = 0;
        for (int i = 0; i < block; ++i) {
            const double x = samples[start + i];
            const double s0 = x + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
            energy += x * x;
        }
        // The bracket is the squared magnitude at the frequency, and 2 / block brings it to the
        // scale of energy. A sine of amplitude 1 gives 800 * 800 = 640000, times 2 / 1600 is 800,
        // which equals its energy, so the share is 1. This holds between 0 and 8000 Hz, not at
        // those two ends.
        tone += (s1 * s1 + s2 * s2 - coeff * s1 * s2) * 2 / block;
        total += energy;
    }
    // Pure silence would divide by zero; it counts as 0, apart from the -1 of a failure.
    return total > 0 ? tone / total : 0;
}
}  // namespace testenv
