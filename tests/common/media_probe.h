// Recorded video files examined the way players see them: the discoverer's
// streams and duration, a frame decoded at a time, and how much of the sound
// is one tone.
#pragma once
#include <QImage>
#include <QString>

namespace testenv {
struct TMediaInfo {
    bool Ok = false;
    double Duration = 0;  // seconds
    int VideoStreams = 0, AudioStreams = 0;
    QString VideoCaps, AudioCaps;  // caps of the first stream of each kind
    int Width = 0, Height = 0;
    QString Container;
};

// GstDiscoverer's view of the file.
TMediaInfo DiscoverMedia(const QString &file);
// The frame shown at the given time, decoded through playbin; null on failure.
QImage FrameAt(const QString &file, double seconds);
// Share (0..1) of the decoded sound's energy at the given frequency, over
// the whole file; -1 when the sound cannot be decoded.
double ToneShare(const QString &file, double frequency);
}  // namespace testenv
