/*
 * Drives one playback control of an ALSA mixer. Open attaches a card, loads its controls and picks
 * the line; the volume and mute calls then act on that line and give -ENOENT while there is none.
 * The state holds the mixer handle and a pointer into it, so the two are replaced together.
 * Changes made elsewhere arrive when the caller sees a poll descriptor become readable and calls
 * HandleEvents.
 */
#include "platform/alsa_mixer.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <cerrno>

namespace scrivo::mixer {

namespace {
struct TMixerClose {
    void operator()(snd_mixer_t *m) const { snd_mixer_close(m); }
};
constexpr const char *LineNames[] = {"Master", "Speaker", "PCM"};
}  // namespace

struct TAlsaMixer::TState {
    std::unique_ptr<snd_mixer_t, TMixerClose> Mixer;
    snd_mixer_elem_t *Line = nullptr;  // owned by Mixer
};

TAlsaMixer::TAlsaMixer() : s_(std::make_unique<TState>()) {}
TAlsaMixer::~TAlsaMixer() = default;

bool TAlsaMixer::IsOpen() const { return s_->Mixer != nullptr; }

int TAlsaMixer::Open(const QString &card)
{
    // The element dies with its mixer, so the pointer is cleared before the old handle is closed.
    // A failed Open therefore leaves the object closed, not on the previous card.
    s_->Line = nullptr;
    s_->Mixer.reset();
    snd_mixer_t *m = nullptr;
    int err = snd_mixer_open(&m, 0);
    if (err < 0)
        return err;
    // Owns the handle from here on, so the early return below closes it.
    std::unique_ptr<snd_mixer_t, TMixerClose> mixer(m);
    const QByteArray name = card.toLocal8Bit();
    if ((err = snd_mixer_attach(m, name.constData())) < 0 || (err = snd_mixer_selem_register(m, nullptr, nullptr)) < 0
        || (err = snd_mixer_load(m)) < 0)
        return err;
    // Array order is the preference: a "Master" without a playback volume is passed over and
    // "Speaker" is tried next.
    for (const char *lineName : LineNames) {
        snd_mixer_selem_id_t *id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_index(id, 0);
        snd_mixer_selem_id_set_name(id, lineName);
        snd_mixer_elem_t *e = snd_mixer_find_selem(m, id);
        if (e && snd_mixer_selem_has_playback_volume(e)) {
            s_->Line = e;
            break;
        }
    }
    // A card with none of the lines still opens with 0: IsOpen is true, while the line calls
    // return -ENOENT.
    s_->Mixer = std::move(mixer);
    return 0;
}

int TAlsaMixer::Line(QString &name, long &minimum, long &maximum) const
{
    if (!s_->Line)
        return -ENOENT;
    name = QString::fromLocal8Bit(snd_mixer_selem_get_name(s_->Line));
    return snd_mixer_selem_get_playback_volume_range(s_->Line, &minimum, &maximum);
}

int TAlsaMixer::GetVolume(long &raw) const
{
    if (!s_->Line)
        return -ENOENT;
    return snd_mixer_selem_get_playback_volume(s_->Line, SND_MIXER_SCHN_FRONT_LEFT, &raw);
}

int TAlsaMixer::SetVolume(long raw)
{
    if (!s_->Line)
        return -ENOENT;
    return snd_mixer_selem_set_playback_volume_all(s_->Line, raw);
}

int TAlsaMixer::GetMute(bool &muted) const
{
    // A line may have a volume but no switch; its volume calls work while both mute calls return
    // -ENOENT.
    if (!s_->Line || !snd_mixer_selem_has_playback_switch(s_->Line))
        return -ENOENT;
    // Starts as on, so a failed read reports not muted along with the error.
    int on = 1;
    const int err = snd_mixer_selem_get_playback_switch(s_->Line, SND_MIXER_SCHN_FRONT_LEFT, &on);
    muted = on == 0;
    return err;
}

int TAlsaMixer::SetMute(bool muted)
{
    if (!s_->Line || !snd_mixer_selem_has_playback_switch(s_->Line))
        return -ENOENT;
    return snd_mixer_selem_set_playback_switch_all(s_->Line, muted ? 0 : 1);
}

std::vector<int> TAlsaMixer::PollDescriptors() const
{
    std::vector<int> fds;
    if (!s_->Mixer)
        return fds;
    const int n = snd_mixer_poll_descriptors_count(s_->Mixer.get());
    if (n <= 0)
        return fds;
    std::vector<pollfd> pfds(static_cast<size_t>(n));
    const int got = snd_mixer_poll_descriptors(s_->Mixer.get(), pfds.data(), unsigned(n));
    // A negative result from ALSA runs the loop zero times and gives an empty list.
    for (int i = 0; i < got; ++i)
        fds.push_back(pfds[size_t(i)].fd);
    return fds;
}

void TAlsaMixer::HandleEvents()
{
    if (s_->Mixer)
        snd_mixer_handle_events(s_->Mixer.get());
}

}  // namespace scrivo::mixer
