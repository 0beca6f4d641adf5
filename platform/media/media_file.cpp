/*
 * Runs a media file against sinks that show and play nothing, and takes single pictures out of a
 * file. TMediaFile keeps one playbin in pipe_: Open brings it to paused, the other methods act on
 * it until Close, and with no file open they return false or zero. GrabFrame shares no state with
 * it and drops its own pipeline before returning. Both rely on Settle, because GStreamer may
 * finish a state change after the call that asked for it. Positions and durations are in
 * nanoseconds.
 */
#include "platform/media/media_file.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QFileInfo>
#include <QUrl>

#include "platform/media/media_devices.h"

namespace scrivo::media {
namespace {

// The longest single wait; the waits block the calling thread.
constexpr GstClockTime Wait = 10 * GST_SECOND;

QByteArray FileUri(const QString &fileName)
{
    return QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toEncoded();
}

// Waits for a state change; false (with the stream's message) on failure.
bool Settle(GstElement *pipe, QString *error)
{
    // Only a reported failure counts; a change still in progress when the wait runs out also
    // returns true.
    if (gst_element_get_state(pipe, nullptr, nullptr, Wait) != GST_STATE_CHANGE_FAILURE)
        return true;
    GstBus *bus = gst_element_get_bus(pipe);
    // Does not wait: if no error is queued on the bus, the general text below is used.
    GstMessage *msg = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    QString text = QStringLiteral("The media file cannot be played");
    if (msg) {
        GError *err = nullptr;
        gst_message_parse_error(msg, &err, nullptr);
        if (err)
            text = QString::fromUtf8(err->message);
        g_clear_error(&err);
        gst_message_unref(msg);
    }
    gst_object_unref(bus);
    if (error)
        *error = text;
    return false;
}

void Drop(GstElement *&pipe)
{
    if (!pipe)
        return;
    // An element must be brought to the null state before its last reference goes. The pointer is
    // then cleared, so a second Drop does nothing.
    gst_element_set_state(pipe, GST_STATE_NULL);
    gst_object_unref(pipe);
    pipe = nullptr;
}

}

TMediaFile::~TMediaFile() { Close(); }

bool TMediaFile::Open(const QString &fileName, QString *error)
{
    // Done before any check, so a failed Open leaves no file open, not even the previous one.
    Close();
    if (!EnsureGst(error))
        return false;
    if (!QFileInfo(fileName).isFile()) {
        if (error)
            *error = QStringLiteral("No such file: %1").arg(fileName);
        return false;
    }
    GstElement *pipe = gst_element_factory_make("playbin", nullptr);
    if (!pipe) {
        if (error)
            *error = QStringLiteral("Media element missing: playbin");
        return false;
    }
    // Sinks that keep time, so the position runs as it would on screen.
    GstElement *video = gst_element_factory_make("fakesink", nullptr);
    GstElement *audio = gst_element_factory_make("fakesink", nullptr);
    g_object_set(video, "sync", TRUE, nullptr);
    g_object_set(audio, "sync", TRUE, nullptr);
    // The playbin takes over the sinks' floating references, so they are not released here.
    g_object_set(pipe, "uri", FileUri(fileName).constData(), "video-sink", video, "audio-sink", audio, nullptr);
    gst_element_set_state(pipe, GST_STATE_PAUSED);
    if (!Settle(pipe, error)) {
        Drop(pipe);
        return false;
    }
    // Stored only after the pipeline has settled; on the failure path above, the local pointer is
    // dropped and pipe_ stays null.
    pipe_ = pipe;
    return true;
}

void TMediaFile::Close() { Drop(pipe_); }

bool TMediaFile::Play()
{
    return pipe_ && gst_element_set_state(GST_ELEMENT(pipe_), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool TMediaFile::Pause()
{
    return pipe_ && gst_element_set_state(GST_ELEMENT(pipe_), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

// Keeps the file open, paused at its start, so Play begins again from there.
bool TMediaFile::Stop() { return Pause() && Seek(0); }

bool TMediaFile::Seek(qint64 position, qint64 stop)
{
    if (!pipe_)
        return false;
    // Lets a pending state change finish first, since a seek sent before the pipeline has
    // prerolled can fail.
    gst_element_get_state(GST_ELEMENT(pipe_), nullptr, nullptr, Wait);
    // A negative stop means the end of the file, written as an offset of 0 from the end. A
    // position of 2 s with a stop of 5 s plays three seconds; a negative position is taken as 0.
    return gst_element_seek(GST_ELEMENT(pipe_), 1.0, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
                            qMax<qint64>(0, position), stop < 0 ? GST_SEEK_TYPE_END : GST_SEEK_TYPE_SET,
                            stop < 0 ? 0 : stop);
}

qint64 TMediaFile::Position() const
{
    gint64 pos = 0;
    // Zero therefore means either the start or that the position is not known.
    if (!pipe_ || !gst_element_query_position(GST_ELEMENT(pipe_), GST_FORMAT_TIME, &pos))
        return 0;
    return pos;
}

qint64 TMediaFile::Duration() const
{
    gint64 d = 0;
    if (!pipe_ || !gst_element_query_duration(GST_ELEMENT(pipe_), GST_FORMAT_TIME, &d))
        return 0;
    return d;
}

QImage GrabFrame(const QString &fileName, qint64 position, int width, int height, QString *error)
{
    if (!EnsureGst(error))
        return {};
    // The bounds keep the row length and buffer size small enough for the arithmetic below: 8192 x
    // 8192 x 4 is 268435456 bytes.
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        if (error)
            *error = QStringLiteral("Bad frame size");
        return {};
    }
    const QString desc = QStringLiteral("uridecodebin name=u ! videoconvert ! videoscale ! "
                                        "video/x-raw,format=BGRx,width=%1,height=%2,pixel-aspect-ratio=1/1 ! "
                                        "appsink name=s sync=false")
                             .arg(width)
                             .arg(height);
    GError *err = nullptr;
    GstElement *pipe = gst_parse_launch(desc.toUtf8().constData(), &err);
    // The parser can report an error and still return a pipeline, so the error is freed either way
    // and the pointer alone decides.
    g_clear_error(&err);
    if (!pipe) {
        if (error)
            *error = QStringLiteral("Media element missing");
        return {};
    }
    GstElement *u = gst_bin_get_by_name(GST_BIN(pipe), "u");
    g_object_set(u, "uri", FileUri(fileName).constData(), nullptr);
    gst_object_unref(u);
    QImage image;
    gst_element_set_state(pipe, GST_STATE_PAUSED);
    // The order matters: the file is first prerolled so that it can seek, the flushing seek
    // discards that first picture, and the second Settle waits for the one at the new position.
    if (Settle(pipe, error)
        && gst_element_seek_simple(pipe, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                   qMax<qint64>(0, position))
        && Settle(pipe, error)) {
        GstElement *s = gst_bin_get_by_name(GST_BIN(pipe), "s");
        // A paused sink holds its picture as the preroll sample; an ordinary pull would wait for
        // playback.
        GstSample *sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(s), Wait);
        gst_object_unref(s);
        GstBuffer *buf = sample ? gst_sample_get_buffer(sample) : nullptr;
        GstMapInfo map;
        if (buf && gst_buffer_map(buf, &map, GST_MAP_READ)) {
            if (map.size >= gsize(width) * gsize(height) * 4)
                image = QImage(map.data, width, height, width * 4, QImage::Format_RGB32).copy();
            gst_buffer_unmap(buf, &map);
        }
        if (sample)
            gst_sample_unref(sample);
        // Reached only when settling and seeking worked, so it does not overwrite a message from
        // Settle.
        if (image.isNull() && error)
            *error = QStringLiteral("No video frame at that position");
    }
    Drop(pipe);
    return image;
}

}
