#pragma once
// The capture object of a window: records the microphone, or a camera with
// the microphone, into a Windows Media file; shows a camera preview; feeds
// sound levels to a window; tells the duration of a recorded file. Every call
// is made on the main thread; the media threads only post messages.
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/messages.h"

namespace scrivo::media {
class TMediaPipeline;
class TMediaFile;
}

enum TVideoCapState : uint8_t {
    vcNone,
    vcCapturing,
    vcPreviewing,
    vcOpen,
    vcStop,
    vcPlaying,
    vcPlayPause,
    vcCapturePause,
    vcError
};
enum TDVCapMode : uint8_t { cmOnlyVideo, cmInterleaved };
enum TRecType : uint8_t { rtNone, rtAudioOnly, rtVideoOnly, rtBoss };

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);

// Sound levels for a meter, posted (never sent) to the window given to
// StartPreview_DV: wParam and lParam are the left and right RMS levels,
// 0..32767, copied from the stream every 50 ms.
constexpr UINT WM_AUDIO_BUFFER = WM_USER + 114;
// Posted to the owner once when a running recording or preview fails; the
// reason is in LastError().
constexpr UINT WM_GRAPH_NOTIFY = 0x8000 + 101;
// Posted to VideoWindowHandle for each new preview frame (wParam: count);
// the frame itself is PreviewFrame().
constexpr UINT WM_PREVIEW_FRAME = WM_USER + 115;

// Name of the audio profile every sound recording is written with.
inline constexpr char AudioRecordingProfile[] = "V80_128StereoAudio";

class TVideoCap {
public:
    explicit TVideoCap(HWND owner);
    ~TVideoCap();
    TVideoCap(const TVideoCap &) = delete;
    TVideoCap &operator=(const TVideoCap &) = delete;

    HWND Owner = 0;
    TVideoCapState VideoCapState = vcNone;

    // Device binding by position in the device lists (EnumDeviceNames). The
    // index is kept as given; an index beyond the list binds the first device.
    int AudioDeviceIndex() const { return audioIndex_; }
    void SetAudioDeviceIndex(int n);
    int VideoDeviceIndex() const { return videoIndex_; }
    void SetVideoDeviceIndex(int n);
    const QString &AudioDeviceName() const { return audioName_; }
    const QString &VideoDeviceName() const { return videoName_; }
    bool IsDV() const { return isDV_; }
    // A device with more than one input (VIDIOC_ENUMINPUT) counts as having a
    // crossbar; FInputList holds its input names, empty for other devices.
    bool IsCrossBar() const { return FInputList.size() > 1; }
    QStringList FInputList;
    QStringList FVideoSizes;                   // "YUY2 640 X 480" per offered format; DV: the five fixed entries

    // What the recipes read.
    QString FileName;
    QString Profile;  // full path of the .prx file of camera recordings
    TRecType RecType = rtNone;
    HWND VideoWindowHandle = 0;  // preview frames are kept (and announced) only with one
    bool LockRatio = false;
    bool UseVideoGrab = false;
    TDVCapMode DVCapMode = cmOnlyVideo;
    int PreviewSize = 0;
    bool RenderAudio = false;
    qint64 Duration = 0;  // 100-ns units

    // Recording. StartCapture records by RecType (rtAudioOnly: "$Audio.wma"
    // style sound at 128 kbit/s stereo whatever Profile says; rtBoss: camera
    // and sound by Profile); true and vcCapturing when it runs, else false,
    // the state unchanged, no file, and LastError() says why.
    bool StartCapture();
    bool AudioStartCapture();
    HRESULT PauseCapture();   // only in vcCapturing → vcCapturePause
    HRESULT ResumeCapture();  // only in vcCapturePause → vcCapturing
    // In vcCapturing, vcCapturePause or vcPreviewing: ends the streams, waits
    // until the file is complete, stops; vcStop. False (file removed,
    // LastError set) when the stream had failed. Other states: nothing.
    bool StopCapture();
    // Camera preview into VideoWindowHandle; vcPreviewing when it runs.
    bool StartPreview();
    // Preview with a sound-level feed to window h (WM_AUDIO_BUFFER) when
    // isAudioGrab; the state is not changed. Without a camera only the sound.
    bool StartPreview_DV(HWND h, bool isAudioGrab);
    // Only the sound-level feed of the audio device to window h
    // (WM_AUDIO_BUFFER); the state is not changed. Ended by StopPreview.
    bool StartLevelFeed(HWND h);
    void StopPreview();
    QString LastError() const { return lastError_; }

    // Files and positions.
    // Opens the file for playing and reads its duration and video size;
    // vcOpen, or vcNone when it cannot be played.
    bool FileOpen(const QString &fileName);
    void FileClose();
    void Play();       // from vcOpen, vcStop or vcPlayPause → vcPlaying
    void PlayPause();  // → vcPlayPause in any state
    void Stop();       // → vcStop in any state; back to the start
    // Positions in 100-ns units; pStop < 0: to the end.
    void SetCurrentPosition(qint64 pPos, qint64 pStop);
    // During a recording its running time (stands still while paused), else
    // the opened file's position; in 100-ns units. A recording's position is
    // also kept in Duration. 0 with neither.
    qint64 GetPosition();
    QString GetDurationStr(bool flag) const;
    QString GetDurationStrWithMSec(bool flag) const;
    QString GetCurrTimeStr(bool flag);
    QString GetCurrTimeStrWithMSec(bool flag);

    // The opened file's frame at pos seconds, scaled to frameWidth x
    // frameHeight, which are first set to the video's own size. A null image
    // without a file or video; kept in FFrameBmp.
    QImage GetFrame(int pos, int &frameWidth, int &frameHeight);
    QImage FFrameBmp;
    int FPlayWidth = 0;
    int FPlayHeight = 0;

    // Newest preview frame (null before one), frames so far, last levels 0..1.
    QImage PreviewFrame() const;
    quint64 PreviewFrameCount() const;
    std::array<double, 2> AudioLevels() const;

    // Where a video of vw x vh goes in a host of W x H: the whole host, or
    // with lockRatio the largest centred rectangle of the video's shape.
    static QRect VideoPlacement(int vw, int vh, int W, int H, bool lockRatio);
    // Time texts of a 100-ns count; see GetDurationStr and friends.
    static QString TimeText(qint64 t100ns, bool flag, bool withTenths, bool positionStyle);

private:
    bool Run(bool audio, bool video, bool frames, HWND levelWindow, TVideoCapState onSuccess);
    bool HasVideoDevice() const;

    std::unique_ptr<scrivo::media::TMediaPipeline> pipe_;
    std::unique_ptr<scrivo::media::TMediaFile> file_;
    QString openFile_;
    int audioIndex_ = 0;
    int videoIndex_ = 0;
    QString audioId_;
    QString videoId_;
    QString audioName_;
    QString videoName_;
    bool isDV_ = false;
    QString lastError_;
    // Camera recordings: from the profile.
    QString pendingFile_;
    int width_ = 320;
    int height_ = 240;
    qint64 frameInterval_ = 666666;
    int audioBitrate_ = 128000;
    int videoBitrate_ = 300000;
};
