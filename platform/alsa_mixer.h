#pragma once
// The sound card's mixer through ALSA: the speakers' line (the first of
// "Master", "Speaker", "PCM" with a playback volume), its volume as a raw
// value in the control's range, and its mute switch. Calls return 0 or a
// negative ALSA error code. Main thread only; change notifications come
// through the poll descriptors, which the caller watches.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace scrivo::mixer {

class TAlsaMixer {
public:
    TAlsaMixer();
    ~TAlsaMixer();
    TAlsaMixer(const TAlsaMixer &) = delete;
    TAlsaMixer &operator=(const TAlsaMixer &) = delete;

    // Opens the mixer of a card ("default", "hw:0" ...) and finds the line.
    int Open(const QString &card);
    bool IsOpen() const;
    // The line's name and its volume range; a missing line is -ENOENT.
    int Line(QString &name, long &minimum, long &maximum) const;
    int GetVolume(long &raw) const;  // front left, all channels being set alike
    int SetVolume(long raw);
    // The line's mute, as the inverse of its playback switch.
    int GetMute(bool &muted) const;
    int SetMute(bool muted);
    // Descriptors to watch for changes; HandleEvents when one is readable.
    std::vector<int> PollDescriptors() const;
    void HandleEvents();

private:
    struct TState;
    std::unique_ptr<TState> s_;
};

}  // namespace scrivo::mixer
