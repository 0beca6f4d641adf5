#pragma once
// Master volume and mute of the speakers through the sound card's mixer
// (the fallback to the sound server's volume). The object opens the mixer at
// creation and keeps it open; without a mixer it holds no control: reads
// fail with -1, writes do nothing, and a mute request throws. Mixer changes
// are posted to the given window as MM_MIXM_CONTROL_CHANGE (lParam: the
// control's identifier). Main thread only.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/messages.h"

class QSocketNotifier;
namespace scrivo::mixer {
class TAlsaMixer;
}

constexpr UINT MM_MIXM_CONTROL_CHANGE = 0x3D1;

// Raw value to percent: Nearest(raw / maximum * 100), halves to even; -1
// for a maximum of 0 or less.
int MixerRawToPercent(long raw, long maximum);
// Percent (clamped to 0..100) to raw: Nearest(level * maximum / 100).
long MixerPercentToRaw(int level, long maximum);

class TVolumnControl {
public:
    explicit TVolumnControl(HWND window, const QString &card = QStringLiteral("default"));
    ~TVolumnControl();
    TVolumnControl(const TVolumnControl &) = delete;
    TVolumnControl &operator=(const TVolumnControl &) = delete;

    // Level in percent; false and -1 when there is no control or it fails.
    bool GetMasterVolumeValue(int &Level);
    // Level 0..100; failures are ignored.
    void SetMasterVolumeValue(int Level);
    // True when muted; false also when there is no mute control.
    bool GetMasterMuteValue(int Mixer);
    // Throws EVolumeError "SetMasterMuteValue failure, multimedia system
    // error #<code>" when there is no mute control or the write fails.
    void SetMasterMuteValue(int Mixer, bool Value);

    QString m_strDstLineName;
    QString m_strVolumeControlName;
    uint32_t m_dwVolumeControlID = 0;
    long m_dwMinimum = 0;
    long m_dwMaximum = 0;

private:
    bool FindVolumeControl();
    int FindMuteControl(bool &muted);
    void MixerChanged();

    std::unique_ptr<scrivo::mixer::TAlsaMixer> mixer_;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;
    HWND window_ = 0;
    bool found_ = false;
};
