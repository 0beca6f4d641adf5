#pragma once
// What a media file holds, read with GStreamer's discoverer: duration and the
// codecs of its streams. Blocking (up to a few seconds); main thread or worker.
#include <QString>
#include <optional>

namespace scrivo::media {

struct TMediaInfo {
    qint64 Duration100ns = 0;  // 100-ns units
    QString AudioCodec;        // e.g. "Windows Media Audio 8"; empty without sound
    QString VideoCodec;        // empty without video
    int VideoWidth = 0;
    int VideoHeight = 0;
};

// Nothing (with a message) for a missing file or one no demuxer takes.
std::optional<TMediaInfo> ProbeMediaFile(const QString &fileName, QString *error = nullptr);

}
