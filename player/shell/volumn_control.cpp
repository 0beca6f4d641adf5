#include "player/shell/volumn_control.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "foundation/sysutils.h"  // EVolumeError
#include "platform/alsa_mixer.h"
#include "platform/rounding.h"
#include "platform/trace.h"

int MixerRawToPercent(long raw, long maximum)
{
    if (maximum <= 0)
        return -1;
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
    found_ = FindVolumeControl();
    for (const int fd : mixer_->PollDescriptors()) {
        auto n = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(n.get(), &QSocketNotifier::activated, [this] { MixerChanged(); });
        notifiers_.push_back(std::move(n));
    }
}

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

int TVolumnControl::FindMuteControl(bool &muted)
{
    const int err = mixer_->IsOpen() ? mixer_->GetMute(muted) : -ENODEV;
    return err < 0 ? -err : 0;
}

void TVolumnControl::MixerChanged()
{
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
    int code = FindMuteControl(muted);
    if (code == 0) {
        const int err = mixer_->SetMute(Value);
        code = err < 0 ? -err : 0;
    }
    if (code != 0)
        throw EVolumeError(
            QStringLiteral("SetMasterMuteValue failure, multimedia system error #%1").arg(code).toStdString());
}
