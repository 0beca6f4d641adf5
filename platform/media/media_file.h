#pragma once
// Playing a media file (without a window or sound: the position runs in real
// time and is what a player control shows) and reading single video frames.
// Main thread only.
#include <QImage>
#include <QString>

struct _GstElement;  // GStreamer's element, used only through media_file.cpp

namespace scrivo::media {

class TMediaFile {
public:
    TMediaFile() = default;
    ~TMediaFile();
    TMediaFile(const TMediaFile &) = delete;
    TMediaFile &operator=(const TMediaFile &) = delete;

    // Opens the file ready to play at its start; false with a message when
    // no demuxer and decoder take it.
    bool Open(const QString &fileName, QString *error = nullptr);
    void Close();
    bool IsOpen() const { return pipe_ != nullptr; }
    bool Play();
    bool Pause();
    bool Stop();  // stops and goes back to the start
    // Positions in ns; stop < 0: to the end.
    bool Seek(qint64 position, qint64 stop = -1);
    qint64 Position() const;  // 0 when closed
    qint64 Duration() const;

private:
    ::_GstElement *pipe_ = nullptr;
};

// The frame at position (ns) of the file's video, scaled to width x height;
// a null image (and a message) when the file has no video or cannot be read.
QImage GrabFrame(const QString &fileName, qint64 position, int width, int height, QString *error = nullptr);

}
