/*
 * Runs live capture and file playback behind one state value, VideoCapState. pipe_ serves
 * recordings, previews and level feeds; file_ plays an opened file. The start methods choose
 * streams and settings and all pass through Run, which hands the pipeline one setup built from the
 * bound devices and the stored sizes and rates. GetPosition prefers a running pipeline over the
 * file, so opening a file first ends the pipeline. GetFrame works by the name of the opened file
 * and does not move the playback position.
 */
#include "foundation/capture.h"

#include <QFile>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/media/media_devices.h"
#include "platform/media/media_file.h"
#include "platform/media/media_pipeline.h"
#include "platform/media/media_probe.h"
#include "platform/media/prx_profile.h"
#include "platform/rounding.h"
#include "platform/trace.h"

using namespace scrivo::media;

namespace {

const QStringList DVSizes = {QStringLiteral("default"), QStringLiteral("dc (88 * 60)"),
                             QStringLiteral("quarter (180 * 120)"), QStringLiteral("half (320 * 240)"),
                             QStringLiteral("full (720 * 480)")};

// The input names of a V4L2 device node; empty for anything else.
QStringList VideoInputs(const QString &path)
{
    if (!path.startsWith(QLatin1String("/dev/video")))
        return {};
    struct TFd {
        int fd;
        ~TFd()
        {
            // The destructor closes the node on every way out of VideoInputs, the early return
            // included.
            if (fd >= 0)
                ::close(fd);
        }
    } dev{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (dev.fd < 0)
        return {};
    QStringList names;
    for (__u32 i = 0; i < 64; ++i) {  // drivers list a handful; a bound against a broken one
        v4l2_input input{};
        input.index = i;
        // The driver refuses the first index past its last input, which ends the list; a node that
        // knows no inputs gives an empty one.
        if (::ioctl(dev.fd, VIDIOC_ENUMINPUT, &input) != 0)
            break;
        // The name is a fixed byte array that may be filled without a terminator, so strnlen keeps
        // the read inside it.
        const auto *name = reinterpret_cast<const char *>(input.name);
        names << QString::fromUtf8(name, int(strnlen(name, sizeof input.name)));
    }
    return names;
}

}

TVideoCap::TVideoCap(HWND owner)
    : Owner(owner), pipe_(std::make_unique<TMediaPipeline>()), file_(std::make_unique<TMediaFile>())
{}

TVideoCap::~TVideoCap() = default;

void TVideoCap::SetAudioDeviceIndex(int n)
{
    const QList<TMediaDevice> devices = ListDevices(TDeviceKind::AudioSource);
    const int i = ResolveDeviceIndex(n, int(devices.size()));
    // The index is stored as asked for, while id and name come from the resolved device. With no
    // device resolved both are empty, and the empty id goes into the next setup.
    audioIndex_ = n;
    audioId_ = i >= 0 ? devices[i].Id : QString();
    audioName_ = i >= 0 ? devices[i].Name : QString();
}

void TVideoCap::SetVideoDeviceIndex(int n)
{
    const QList<TMediaDevice> devices = ListDevices(TDeviceKind::VideoSource);
    const int i = ResolveDeviceIndex(n, int(devices.size()));
    videoIndex_ = n;
    videoId_ = i >= 0 ? devices[i].Id : QString();
    videoName_ = i >= 0 ? devices[i].Name : QString();
    isDV_ = i >= 0 && devices[i].IsDV;
    FInputList = i >= 0 ? VideoInputs(devices[i].Id) : QStringList();
    // A DV device gets the fixed size names instead of its own formats; with no device the list is
    // empty.
    FVideoSizes = isDV_ ? DVSizes : (i >= 0 ? devices[i].Formats : QStringList());
}

// With a source mode other than Devices, video counts as present even when no camera is bound.
bool TVideoCap::HasVideoDevice() const { return !videoId_.isEmpty() || SourceSetting().Mode != TSourceMode::Devices; }

// Common start of every recording, preview and level feed. A zero levelWindow turns the level
// messages off, and onSuccess vcNone leaves the state as it is. On failure the state is also kept
// and the reason is in lastError_.
bool TVideoCap::Run(bool audio, bool video, bool frames, HWND levelWindow, TVideoCapState onSuccess)
{
    TPipelineSetup setup;
    setup.FileName = pendingFile_;
    setup.Audio = audio;
    setup.Video = video;
    setup.AudioDeviceId = audioId_;
    setup.VideoDeviceId = videoId_;
    setup.Width = width_;
    setup.Height = height_;
    setup.FrameInterval100ns = frameInterval_;
    setup.AudioBitrate = audioBitrate_;
    setup.VideoBitrate = videoBitrate_;
    setup.Frames = frames;
    setup.FrameWindow = VideoWindowHandle;
    setup.FrameMessage = WM_PREVIEW_FRAME;
    setup.Levels = levelWindow != 0;
    setup.LevelWindow = levelWindow;
    setup.LevelMessage = WM_AUDIO_BUFFER;
    setup.ErrorWindow = Owner;
    setup.ErrorMessage = WM_GRAPH_NOTIFY;
    // The name serves one start only. Cleared before Start, it cannot turn a later preview into a
    // recording, even when this start fails.
    pendingFile_.clear();
    lastError_.clear();
    if (!pipe_->Start(setup, &lastError_))
        return false;
    if (onSuccess != vcNone)
        VideoCapState = onSuccess;
    return true;
}

bool TVideoCap::StartCapture()
{
    if (RecType == rtAudioOnly)
        return AudioStartCapture();
    if (RecType != rtBoss) {
        lastError_ = QStringLiteral("Nothing to record");
        return false;
    }
    const auto profile = LoadPrxProfile(Profile, &lastError_);
    if (!profile)
        return false;
    if (!profile->HasVideo) {
        lastError_ = QStringLiteral("The profile has no video stream: %1").arg(Profile);
        return false;
    }
    // These values stay in the object after the recording, so a later preview asks for the same
    // size and rate.
    width_ = profile->VideoWidth;
    height_ = profile->VideoHeight;
    // A profile value of 0 or less falls back to a default; 666666 units of 100 ns are about 66.7
    // ms a frame, or 15 frames a second.
    frameInterval_ = profile->FrameInterval100ns > 0 ? profile->FrameInterval100ns : 666666;
    videoBitrate_ = profile->VideoBitrate > 0 ? profile->VideoBitrate : 300000;
    audioBitrate_ = profile->AudioBitrate > 0 ? profile->AudioBitrate : 128000;
    pendingFile_ = FileName;
    return Run(true, true, VideoWindowHandle != 0, 0, vcCapturing);
}

bool TVideoCap::AudioStartCapture()
{
    audioBitrate_ = 128000;  // the 128 kbit/s stereo profile, whatever Profile names
    pendingFile_ = FileName;
    return Run(true, false, false, 0, vcCapturing);
}

HRESULT TVideoCap::PauseCapture()
{
    // A call in the wrong state does nothing and still returns S_OK; E_FAIL is kept for a pipeline
    // that refuses.
    if (VideoCapState != vcCapturing)
        return S_OK;
    if (!pipe_->Pause())
        return E_FAIL;
    VideoCapState = vcCapturePause;
    return S_OK;
}

HRESULT TVideoCap::ResumeCapture()
{
    if (VideoCapState != vcCapturePause)
        return S_OK;
    if (!pipe_->Resume())
        return E_FAIL;
    VideoCapState = vcCapturing;
    return S_OK;
}

bool TVideoCap::StopCapture()
{
    if (VideoCapState != vcCapturing && VideoCapState != vcPreviewing && VideoCapState != vcCapturePause)
        return true;
    // Taken before Stop, because GetPosition reads the recording's time only while the pipeline
    // runs and would otherwise answer with the file's position.
    Duration = GetPosition();
    lastError_.clear();
    const bool ok = pipe_->Stop(&lastError_);
    VideoCapState = vcStop;
    return ok;
}

bool TVideoCap::StartPreview() { return Run(false, true, true, 0, vcPreviewing); }

bool TVideoCap::StartPreview_DV(HWND h, bool isAudioGrab)
{
    const bool video = HasVideoDevice();
    // Without a camera the sound is switched on even when isAudioGrab is false, so that there is a
    // stream to run; the levels still go to h only when asked for.
    return Run(isAudioGrab || !video, video, video, isAudioGrab ? h : 0, vcNone);
}

bool TVideoCap::StartLevelFeed(HWND h) { return Run(true, false, false, h, vcNone); }

void TVideoCap::StopPreview()
{
    // Also ends a level feed, which had left the state alone; the state becomes vcStop in either
    // case, and an error from the stop is dropped.
    pipe_->Stop(nullptr);
    VideoCapState = vcStop;
}

bool TVideoCap::FileOpen(const QString &fileName)
{
    // A pipeline left running would go on answering GetPosition in place of the opened file.
    if (pipe_->Running())
        pipe_->Stop(nullptr);
    const auto info = ProbeMediaFile(fileName, &lastError_);
    if (!info || !file_->Open(fileName, &lastError_)) {
        file_->Close();
        VideoCapState = vcNone;
        return false;
    }
    openFile_ = fileName;
    Duration = info->Duration100ns;
    // A file with sound only leaves the play size of the file before it.
    if (!info->VideoCodec.isEmpty()) {
        FPlayWidth = info->VideoWidth;
        FPlayHeight = info->VideoHeight;
    }
    VideoCapState = vcOpen;
    return true;
}

void TVideoCap::FileClose() { openFile_.clear(); }

void TVideoCap::Play()
{
    if (VideoCapState != vcOpen && VideoCapState != vcStop && VideoCapState != vcPlayPause)
        return;
    if (file_->Play())
        VideoCapState = vcPlaying;
}

void TVideoCap::PlayPause()
{
    file_->Pause();
    VideoCapState = vcPlayPause;
}

void TVideoCap::Stop()
{
    file_->Stop();
    VideoCapState = vcStop;
}

// file_ counts in nanoseconds, 100 to each unit here: one second is 10000000 units and goes out as
// 1000000000.
void TVideoCap::SetCurrentPosition(qint64 pPos, qint64 pStop) { file_->Seek(pPos * 100, pStop < 0 ? -1 : pStop * 100); }

qint64 TVideoCap::GetPosition()
{
    if (pipe_->Running()) {
        Duration = pipe_->RunningTime() / 100;
        return Duration;
    }
    return file_->Position() / 100;
}

QImage TVideoCap::GetFrame(int pos, int &frameWidth, int &frameHeight)
{
    // The file is probed anew at each call. When there is no file or no video, the two sizes are
    // left as the caller set them.
    const auto info = openFile_.isEmpty() ? std::nullopt : ProbeMediaFile(openFile_);
    if (!info || info->VideoCodec.isEmpty())
        return {};
    frameWidth = info->VideoWidth;
    frameHeight = info->VideoHeight;
    // pos is widened before the multiplication; as an int, 3 seconds in nanoseconds would already
    // overflow.
    FFrameBmp = GrabFrame(openFile_, qint64(pos) * 1000000000, frameWidth, frameHeight, &lastError_);
    return FFrameBmp;
}

QImage TVideoCap::PreviewFrame() const { return pipe_->LatestFrame(); }

quint64 TVideoCap::PreviewFrameCount() const { return pipe_->FrameCount(); }

std::array<double, 2> TVideoCap::AudioLevels() const { return pipe_->Levels(); }

QString TVideoCap::TimeText(qint64 t100ns, bool flag, bool withTenths, bool positionStyle)
{
    // 10000 units make a millisecond, and the time wraps after 24 hours. 37234000000 units are
    // 3723400 ms: with tenths this gives "1:02:03.4" without flag, and with flag "1:2:3:4", or
    // "1:2:3.4" in positionStyle. Tenths are cut, not rounded.
    const qint64 c = (t100ns / 10000) % 86400000;
    const qint64 h = c / 3600000;
    const qint64 m = c / 60000 % 60;
    const qint64 s = c / 1000 % 60;
    const qint64 t = c % 1000 / 100;
    if (flag) {
        QString text = QStringLiteral("%1:%2:%3").arg(h).arg(m).arg(s);
        if (withTenths)
            text += (positionStyle ? QStringLiteral(".%1") : QStringLiteral(":%1")).arg(t);
        return text;
    }
    QString text = QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
    if (withTenths)
        text += QStringLiteral(".%1").arg(t);
    return text;
}

QString TVideoCap::GetDurationStr(bool flag) const { return TimeText(Duration, flag, false, false); }

QString TVideoCap::GetDurationStrWithMSec(bool flag) const { return TimeText(Duration, flag, true, false); }

QString TVideoCap::GetCurrTimeStr(bool flag)
{
    // With neither a running pipeline nor an open file the text is empty rather than a zero time.
    return pipe_->Running() || file_->IsOpen() ? TimeText(GetPosition(), flag, false, true) : QString();
}

QString TVideoCap::GetCurrTimeStrWithMSec(bool flag)
{
    return pipe_->Running() || file_->IsOpen() ? TimeText(GetPosition(), flag, true, true) : QString();
}

QRect TVideoCap::VideoPlacement(int vw, int vh, int W, int H, bool lockRatio)
{
    // A video of unknown size fills the host, which also keeps the divisions below from a zero
    // divisor.
    if (!lockRatio || vw <= 0 || vh <= 0)
        return QRect(0, 0, W, H);
    // The tighter axis sets the scale. 640 x 480 in 800 x 480 gives min(1.25, 1) = 1, so the video
    // keeps its size and starts at x = 80.
    const double s = std::min(double(W) / vw, double(H) / vh);
    const int w = scrivo::RoundHalfEven(vw * s);
    const int h = scrivo::RoundHalfEven(vh * s);
    return QRect((W - w) / 2, (H - h) / 2, w, h);
}
