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
namespace scrivo::volume {
class Endpoint;
class ChangeWatch;
}

constexpr UINT MM_MIXM_CONTROL_CHANGE = 0x3D1;
// The speakers' state changed: wParam the level in percent, lParam 1 when
// the level is meant (0: only the mute pictures).
constexpr UINT WM_VOLUME_MUTED = 0x046A;
constexpr UINT WM_VOLUME_UNMUTED = 0x046B;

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

// The speakers' volume and mute of the whole system, shared by the main
// window and the floating bar: the sound server's default output, or the
// sound card's mixer when no server answers. Server changes are posted to
// the window as WM_VOLUME_MUTED / WM_VOLUME_UNMUTED (level, 1) from the
// server's thread; mixer changes as MM_MIXM_CONTROL_CHANGE. Calls return
// false instead of throwing. Main thread only.
class TSpeakerVolume {
public:
    explicit TSpeakerVolume(HWND window);
    ~TSpeakerVolume();
    TSpeakerVolume(const TSpeakerVolume &) = delete;
    TSpeakerVolume &operator=(const TSpeakerVolume &) = delete;

    bool IsMixer() const { return mixer_ != nullptr; }
    bool GetLevel(int &percent);  // -1 on failure
    bool SetLevel(int percent);   // clamped to 0..100
    bool GetMute(bool &muted);
    bool SetMute(bool muted);

private:
    std::shared_ptr<scrivo::volume::Endpoint> endpoint_;
    std::unique_ptr<scrivo::volume::ChangeWatch> watch_;
    std::unique_ptr<TVolumnControl> mixer_;
};

// Number of audio capture devices; tests may replace it.
extern int (*CountAudioCaptureDevices)();
