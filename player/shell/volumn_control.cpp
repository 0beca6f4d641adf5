/*
 * Reads and sets the speaker level and mute along one of two routes. TSpeakerVolume chooses in its
 * constructor and keeps the choice: either endpoint_ is set and mixer_ is null, or the reverse,
 * and its methods branch on mixer_. On the mixer route TVolumnControl scales between raw values
 * and percent with the maximum it read when it was created. Changes made elsewhere come back to
 * the window as posted messages.
 */
#include "player/shell/volumn_control.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "foundation/sysutils.h"  // EVolumeError
#include "platform/alsa_mixer.h"
#include "platform/media/media_devices.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "platform/volume.h"

int MixerRawToPercent(long raw, long maximum)
{
    // Guards the division below; the -1 makes GetMasterVolumeValue report failure.
    if (maximum <= 0)
        return -1;
    // With a maximum of 87, raw 45 is 51.7 and so 52 percent; MixerPercentToRaw turns 52 into
    // 45.24 and so back into 45.
    const long double quotient = static_cast<long double>(raw) / static_cast<long double>(maximum);
    return scrivo::RoundHalfEven(static_cast<double>(quotient * 100));
}

long MixerPercentToRaw(int level, long maximum)
{
    const int l = std::clamp(level, 0, 100);
    return scrivo::RoundHalfEven(static_cast<double>(l) * static_cast<double>(maximum) / 100.0);
}

TVolumnControl::TVolumnControl(HWND window, const QString &card)
    : mixer_(std::make_unique<scrivo::mixer::TAlsaMixer>()), window_(window)
{
    const int err = mixer_->Open(card);
    if (err < 0) {
        scrivo::Trace("mixer", QStringLiteral("no mixer %1 (%2)").arg(card).arg(err));
        return;
    }
    // The notifiers are set up whatever the result, since the mute calls depend on the open mixer
    // and not on found_.
    found_ = FindVolumeControl();
    for (const int fd : mixer_->PollDescriptors()) {
        auto n = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(n.get(), &QSocketNotifier::activated, [this] { MixerChanged(); });
        notifiers_.push_back(std::move(n));
    }
}

// Defined here because unique_ptr needs the complete types, which the header only declares.
// notifiers_ is declared after mixer_ and so goes first, before the mixer whose descriptors it
// watches.
TVolumnControl::~TVolumnControl() = default;

bool TVolumnControl::FindVolumeControl()
{
    QString line;
    long lo = 0, hi = 0;
    if (mixer_->Line(line, lo, hi) < 0)
        return false;
    m_strDstLineName = line;
    m_strVolumeControlName = line + QStringLiteral(" Playback Volume");
    m_dwVolumeControlID = 0;
    m_dwMinimum = lo;
    m_dwMaximum = hi;
    return true;
}

// Turns the mixer's negative error into a positive code, 0 for success; muted counts only when the
// result is 0.
int TVolumnControl::FindMuteControl(bool &muted)
{
    const int err = mixer_->IsOpen() ? mixer_->GetMute(muted) : -ENODEV;
    return err < 0 ? -err : 0;
}

void TVolumnControl::MixerChanged()
{
    // A notifier keeps firing while its descriptor is readable, so the events are handled even
    // when there is no window to tell.
    mixer_->HandleEvents();
    if (window_)
        PostMessage(window_, MM_MIXM_CONTROL_CHANGE, 0, LPARAM(m_dwVolumeControlID));
}

bool TVolumnControl::GetMasterVolumeValue(int &Level)
{
    long raw = 0;
    Level = -1;
    if (!found_ || mixer_->GetVolume(raw) < 0)
        return false;
    Level = MixerRawToPercent(raw, m_dwMaximum);
    return Level >= 0;
}

void TVolumnControl::SetMasterVolumeValue(int Level)
{
    if (found_)
        mixer_->SetVolume(MixerPercentToRaw(Level, m_dwMaximum));
}

bool TVolumnControl::GetMasterMuteValue(int)
{
    bool muted = false;
    return FindMuteControl(muted) == 0 && muted;
}

void TVolumnControl::SetMasterMuteValue(int, bool Value)
{
    bool muted = false;
    // The state read here is not used; the read only proves that there is a mute control before
    // the write.
    int code = FindMuteControl(muted);
    if (code == 0) {
        const int err = mixer_->SetMute(Value);
        code = err < 0 ? -err : 0;
    }
    if (code != 0)
        throw EVolumeError(
            QStringLiteral("SetMasterMuteValue failure, multimedia system error #%1").arg(code).toStdString());
}

namespace {
int SystemCaptureDevices() { return int(scrivo::media::ListDevices(scrivo::media::TDeviceKind::AudioSource).size()); }
}  // namespace

int (*CountAudioCaptureDevices)() = SystemCaptureDevices;

TSpeakerVolume::TSpeakerVolume(HWND window)
    : endpoint_(scrivo::volume::Endpoint::Default(scrivo::volume::Direction::Render))
{
    if (!endpoint_) {
        mixer_ = std::make_unique<TVolumnControl>(window);
        return;
    }
    // Runs on the server's thread: it only posts.
    watch_ = scrivo::volume::ChangeWatch::Start(*endpoint_, [window](float level, bool muted) {
        // The message tells the mute state and wParam the level: 0.125 is 12.5 percent and is sent
        // as 12. The callback holds only the window handle, not this object.
        PostMessage(window, muted ? WM_VOLUME_MUTED : WM_VOLUME_UNMUTED,
                    WPARAM(scrivo::RoundHalfEven(double(level) * 100.0)), 1);
    });
}

TSpeakerVolume::~TSpeakerVolume() = default;

bool TSpeakerVolume::GetLevel(int &percent)
{
    percent = -1;
    if (mixer_)
        return mixer_->GetMasterVolumeValue(percent);
    float level = 0;
    if (!endpoint_->GetMasterLevel(level))
        return false;
    percent = scrivo::RoundHalfEven(double(level) * 100.0);
    return true;
}

bool TSpeakerVolume::SetLevel(int percent)
{
    const int p = std::clamp(percent, 0, 100);
    if (!mixer_)
        return endpoint_->SetMasterLevel(float(p) / 100.0f);
    int now = 0;
    // SetMasterVolumeValue returns nothing, so this read is what tells a missing control from a
    // working one.
    if (!mixer_->GetMasterVolumeValue(now))
        return false;
    mixer_->SetMasterVolumeValue(p);
    return true;
}

bool TSpeakerVolume::GetMute(bool &muted)
{
    if (!mixer_)
        return endpoint_->GetMute(muted);
    int now = 0;
    // GetMasterMuteValue answers false both for unmuted and for no control, so the level is read
    // first to tell them apart.
    if (!mixer_->GetMasterVolumeValue(now))
        return false;
    muted = mixer_->GetMasterMuteValue(0);
    return true;
}

bool TSpeakerVolume::SetMute(bool muted)
{
    if (!mixer_)
        return endpoint_->SetMute(muted);
    try {
        mixer_->SetMasterMuteValue(0, muted);
        return true;
    } catch (const EVolumeError &e) {
        scrivo::Trace("mixer", QString::fromStdString(e.what()));
        return false;
    }
}
