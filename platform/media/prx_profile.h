#pragma once
// Windows Media profile files (.prx): an XML text, normally UTF-16, with one
// <streamconfig> per stream. We read what the recordings use: the video
// stream's source size, frame interval and bit rate, and the sound's bit rate.
#include <QByteArray>
#include <QString>
#include <optional>

namespace scrivo::media {

struct TPrxProfile {
    QString Name;
    bool HasVideo = false;
    int VideoWidth = 0;  // right and bottom of the source rectangle
    int VideoHeight = 0;
    qint64 FrameInterval100ns = 0;  // 0: not given
    int VideoBitrate = 0;           // bits per second
    bool HasAudio = false;
    int AudioBitrate = 0;
    int AudioChannels = 0;
    int AudioSampleRate = 0;
};

constexpr qint64 PrxMaxFileBytes = 1 << 20;

// Parses profile text (UTF-16 with or without byte-order mark, or UTF-8).
// Hostile input: anything not a <profile> document, sizes outside 1..4096,
// frame intervals outside 0..10 s, bit rates outside 0..100 Mbit/s and
// larger than PrxMaxFileBytes give nothing and a message. With several
// video streams the last one counts.
std::optional<TPrxProfile> ParsePrxProfile(const QByteArray &bytes, QString *error = nullptr);
std::optional<TPrxProfile> LoadPrxProfile(const QString &fileName, QString *error = nullptr);

}
