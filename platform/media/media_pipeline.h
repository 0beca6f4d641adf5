#pragma once
// One running media pipeline: a recording of the microphone (and a camera)
// into a Windows Media file, a camera preview, or a sound-level feed. Built
// from the sources of media_devices.h (real devices or the test sources).
// All calls are made on one thread (the main thread); the streaming threads
// only store frames and levels under a lock and post messages, never wait.
#include <QImage>
#include <QString>
#include <array>
#include <memory>

#include "platform/messages.h"

namespace scrivo::media {

struct TPipelineSetup {
    QString FileName;  // ASF file to write; empty: nothing is recorded
    bool Audio = true;
    bool Video = false;
    QString AudioDeviceId;  // empty: the sound server's default source
    QString VideoDeviceId;  // empty: the first camera
    int Width = 320;
    int Height = 240;
    qint64 FrameInterval100ns = 666666;  // 15 frames a second
    int AudioBitrate = 128000;           // bits per second
    int VideoBitrate = 300000;
    bool Frames = false;  // keep the newest video frame (preview)
    bool Levels = false;  // measure the sound's level
    // Posted from the streaming threads (a window or message 0: not posted):
    // LevelMessage with wParam/lParam the left/right RMS level in 0..32767 (a
    // copy), FrameMessage with the frame count in wParam, ErrorMessage once
    // when the stream fails.
    HWND LevelWindow = 0;
    UINT LevelMessage = 0;
    HWND FrameWindow = 0;
    UINT FrameMessage = 0;
    HWND ErrorWindow = 0;
    UINT ErrorMessage = 0;
};

class TMediaPipeline {
public:
    TMediaPipeline();
    ~TMediaPipeline();
    TMediaPipeline(const TMediaPipeline &) = delete;
    TMediaPipeline &operator=(const TMediaPipeline &) = delete;

    // Builds and runs; waits (at most a few seconds) until every element
    // plays. False with a message when an element is missing or a source
    // fails; then nothing runs and no output file is left.
    bool Start(const TPipelineSetup &setup, QString *error);
    bool Pause();   // only while playing
    bool Resume();  // only while paused
    // Ends the streams (end-of-stream, waits for it to reach the file, then
    // stops), so the file is complete. False with a message when the stream
    // failed or did not end; the incomplete file is then removed.
    bool Stop(QString *error);
    bool Running() const;  // started and not stopped (playing or paused)
    bool Paused() const;
    // Running time of the pipeline in ns: it stands still while paused and
    // starts at 0 with the first start. 0 when not running.
    qint64 RunningTime() const;
    QImage LatestFrame() const;  // null before the first frame
    quint64 FrameCount() const;
    std::array<double, 2> Levels() const;  // last RMS level per channel, 0..1
    QString StreamError() const;           // first error of the streaming threads

    struct TImpl;

private:
    std::unique_ptr<TImpl> d_;
};

}
