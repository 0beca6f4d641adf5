/*
 * Reads a media file's duration, codec names and video size with GStreamer's discoverer, without
 * playing it. ProbeMediaFile checks the file, runs the discoverer and blocks until it answers,
 * then has ReadStreams fill the result. The caller gets either a filled TMediaInfo or nullopt with
 * a message.
 */
#include "platform/media/media_probe.h"

#include <gst/pbutils/pbutils.h>

#include <QFileInfo>
#include <QUrl>

#include "platform/media/media_devices.h"

namespace scrivo::media {
namespace {

// Gives a readable description made from the stream's caps, or an empty string when there are
// none. The caps and the text are owned here and freed.
QString CodecName(GstDiscovererStreamInfo *info)
{
    QString name;
    GstCaps *caps = gst_discoverer_stream_info_get_caps(info);
    if (caps) {
        gchar *desc = gst_pb_utils_get_codec_description(caps);
        name = QString::fromUtf8(desc ? desc : "");
        g_free(desc);
        gst_caps_unref(caps);
    }
    return name;
}

// Only the first audio and the first video stream count. A kind that is absent leaves its fields
// as they were in out.
void ReadStreams(GstDiscovererInfo *info, TMediaInfo &out)
{
    GList *audio = gst_discoverer_info_get_audio_streams(info);
    if (audio)
        out.AudioCodec = CodecName(GST_DISCOVERER_STREAM_INFO(audio->data));
    gst_discoverer_stream_info_list_free(audio);
    GList *video = gst_discoverer_info_get_video_streams(info);
    if (video) {
        auto *v = GST_DISCOVERER_VIDEO_INFO(video->data);
        out.VideoCodec = CodecName(GST_DISCOVERER_STREAM_INFO(v));
        out.VideoWidth = int(gst_discoverer_video_info_get_width(v));
        out.VideoHeight = int(gst_discoverer_video_info_get_height(v));
    }
    gst_discoverer_stream_info_list_free(video);
}

}

std::optional<TMediaInfo> ProbeMediaFile(const QString &fileName, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<TMediaInfo> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!EnsureGst(error))
        return std::nullopt;
    // Also refuses directories, and gives a clearer message than the discoverer would.
    if (!QFileInfo(fileName).isFile())
        return fail(QStringLiteral("No such file: %1").arg(fileName));
    GError *err = nullptr;
    // The discoverer gives up on a file after 10 seconds.
    GstDiscoverer *disc = gst_discoverer_new(10 * GST_SECOND, &err);
    if (!disc) {
        const QString why = err ? QString::fromUtf8(err->message) : QStringLiteral("no discoverer");
        g_clear_error(&err);
        return fail(why);
    }
    // The discoverer takes a URI, so the path is made absolute and encoded: a space becomes %20.
    // The local variable keeps the bytes alive during the call.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toEncoded();
    GstDiscovererInfo *info = gst_discoverer_discover_uri(disc, uri.constData(), &err);
    std::optional<TMediaInfo> out;
    // An info object can come back for a failed run too, so its result decides; a timeout or a
    // missing decoder ends in the error branch.
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        TMediaInfo m;
        // From ns to units of 100 ns: 2 s is 2000000000 ns and becomes 20000000.
        m.Duration100ns = qint64(gst_discoverer_info_get_duration(info) / 100);
        ReadStreams(info, m);
        out = m;
    } else if (error) {
        *error = err ? QString::fromUtf8(err->message) : QStringLiteral("Unreadable media file");
    }
    // Reached on success and failure alike, so err, info and the discoverer are released either
    // way.
    g_clear_error(&err);
    if (info)
        gst_discoverer_info_unref(info);
    g_object_unref(disc);
    return out;
}

}
