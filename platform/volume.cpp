/*
 * Reads and sets the volume and mute state of a PulseAudio sink or source, and watches one for
 * changes. Each Endpoint call that talks to the server opens its own Session, runs one or two
 * operations within one deadline and disconnects on return. ChangeWatch keeps a connection on a
 * PulseAudio thread instead: OnWatchState subscribes once connected, OnWatchEvent asks for the
 * device's data, and OnWatchedInfo passes it to the callback. Those functions share one
 * ChangeWatch::State, which must exist until StopWatch has stopped the thread.
 */
#include "platform/volume.h"

#include "platform/trace.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/volume.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace scrivo::volume {
namespace {

using Clock = std::chrono::steady_clock;

// One connection to the sound server driven by a private main loop; every
// wait is bounded by the session's deadline.
class Session {
public:
    // The deadline starts here and covers connecting and all later waits together: 500 means 500
    // ms for the whole session, not for each step. Zero and negative values count as 1 ms.
    explicit Session(int timeoutMs) : deadline_(Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 1)))
    {
        loop_ = pa_mainloop_new();
        if (loop_)
            ctx_ = pa_context_new(pa_mainloop_get_api(loop_), "Scrivo");
    }
    ~Session()
    {
        // The context uses the loop's API, so it is released before the loop is freed.
        if (ctx_) {
            pa_context_disconnect(ctx_);
            pa_context_unref(ctx_);
        }
        if (loop_)
            pa_mainloop_free(loop_);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    pa_context *Context() const { return ctx_; }

    bool Connect()
    {
        // PA_CONTEXT_NOAUTOSPAWN keeps the library from starting a sound server when none is
        // running. The call only begins to connect; the state advances while Iterate runs the loop
        // below.
        if (!ctx_ || pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        for (;;) {
            const pa_context_state_t s = pa_context_get_state(ctx_);
            if (s == PA_CONTEXT_READY)
                return true;
            if (!PA_CONTEXT_IS_GOOD(s) || !Iterate())
                return false;
        }
    }

    // Runs the loop until the operation is done; cancels it on time-out.
    bool Wait(pa_operation *op)
    {
        // A null op means the request could not be made. Otherwise this method takes over the
        // caller's reference and releases it at the end.
        if (!op)
            return false;
        bool ok = true;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(ctx_)) || !Iterate()) {
                // The callbacks write into local variables of the caller, so a request given up
                // here must not deliver its answer later.
                pa_operation_cancel(op);
                ok = false;
                break;
            }
        }
        // An operation can also stop running because it was cancelled, for example when the
        // connection is lost.
        if (ok && pa_operation_get_state(op) != PA_OPERATION_DONE)
            ok = false;
        pa_operation_unref(op);
        return ok;
    }

private:
    bool Iterate()
    {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - Clock::now()).count();
        if (left <= 0)
            return false;
        // Sleeps at most 0.1 s a turn, so the caller looks at its state again in between, and the
        // value fits an int. With 250000 microseconds left, the poll gets 100000.
        const int us = static_cast<int>(std::min<long long>(left, 100000));
        return pa_mainloop_prepare(loop_, us) >= 0 && pa_mainloop_poll(loop_) >= 0 && pa_mainloop_dispatch(loop_) >= 0;
    }

    Clock::time_point deadline_;
    pa_mainloop *loop_ = nullptr;
    pa_context *ctx_ = nullptr;
};

struct DeviceState {
    bool found = false;
    pa_cvolume volume{};
    bool muted = false;
};

// PulseAudio calls this for an entry with eol 0, and then with a nonzero eol and no entry to close
// the list. The data is valid only during the call, so it is copied.
void OnSinkInfo(pa_context *, const pa_sink_info *i, int eol, void *userdata)
{
    auto *st = static_cast<DeviceState *>(userdata);
    if (eol == 0 && i) {
        st->found = true;
        st->volume = i->volume;
        st->muted = i->mute != 0;
    }
}

void OnSourceInfo(pa_context *, const pa_source_info *i, int eol, void *userdata)
{
    auto *st = static_cast<DeviceState *>(userdata);
    if (eol == 0 && i) {
        st->found = true;
        st->volume = i->volume;
        st->muted = i->mute != 0;
    }
}

void OnSuccess(pa_context *, int success, void *userdata) { *static_cast<bool *>(userdata) = success != 0; }

bool ReadDevice(Session &s, Direction dir, const QByteArray &name, DeviceState &st)
{
    pa_operation *op = dir == Direction::Render
        ? pa_context_get_sink_info_by_name(s.Context(), name.constData(), OnSinkInfo, &st)
        : pa_context_get_source_info_by_name(s.Context(), name.constData(), OnSourceInfo, &st);
    // The wait can succeed although no device has this name; then found is still false.
    return s.Wait(op) && st.found && pa_cvolume_valid(&st.volume);
}

}  // namespace

std::shared_ptr<Endpoint> Endpoint::Default(Direction direction, int timeoutMs)
{
    Session s(timeoutMs);
    if (!s.Connect()) {
        Trace("volume", QStringLiteral("no sound server"));
        return nullptr;
    }
    // Copies of the names, because the server info is gone once the callback returns.
    struct Names {
        QByteArray sink, source;
    } names;
    auto onInfo = [](pa_context *, const pa_server_info *i, void *userdata) {
        auto *n = static_cast<Names *>(userdata);
        if (i && i->default_sink_name)
            n->sink = i->default_sink_name;
        if (i && i->default_source_name)
            n->source = i->default_source_name;
    };
    if (!s.Wait(pa_context_get_server_info(s.Context(), onInfo, &names)))
        return nullptr;
    const QByteArray name = direction == Direction::Render ? names.sink : names.source;
    DeviceState st;
    if (name.isEmpty() || !ReadDevice(s, direction, name, st)) {
        Trace("volume", QStringLiteral("no default device"));
        return nullptr;
    }
    // The device was read once above, so an endpoint is handed out only for a default that
    // answered. It gets the device's name, so a later change of the default does not redirect it.
    return std::make_shared<Endpoint>(direction, QString::fromUtf8(name), timeoutMs);
}

bool Endpoint::GetMasterLevel(float &level) const
{
    Session s(timeoutMs_);
    DeviceState st;
    if (!s.Connect() || !ReadDevice(s, direction_, device_.toUtf8(), st))
        return false;
    // Takes the loudest channel, with PA_VOLUME_NORM as 1.0: channels at 40% and 80% give 0.8.
    // Devices amplified above 100% are reported as 1.0.
    const double v = double(pa_cvolume_max(&st.volume)) / double(PA_VOLUME_NORM);
    level = static_cast<float>(std::clamp(v, 0.0, 1.0));
    return true;
}

bool Endpoint::SetMasterLevel(float level)
{
    // NaN would pass through std::clamp unchanged and leave std::lround without a defined result.
    if (std::isnan(level))
        return false;
    Session s(timeoutMs_);
    DeviceState st;
    const QByteArray name = device_.toUtf8();
    if (!s.Connect() || !ReadDevice(s, direction_, name, st))
        return false;
    const double clamped = std::clamp(double(level), 0.0, 1.0);
    const auto v = static_cast<pa_volume_t>(std::lround(clamped * PA_VOLUME_NORM));
    // Scales all channels so that the loudest becomes v, which keeps the balance and is why the
    // current volume is read first. Channels at 40% and 80% with level 0.4 become 20% and 40%.
    pa_cvolume_scale(&st.volume, v);
    bool ok = false;
    pa_operation *op = direction_ == Direction::Render
        ? pa_context_set_sink_volume_by_name(s.Context(), name.constData(), &st.volume, OnSuccess, &ok)
        : pa_context_set_source_volume_by_name(s.Context(), name.constData(), &st.volume, OnSuccess, &ok);
    // Wait only tells that the answer came; ok tells whether the server accepted the change.
    return s.Wait(op) && ok;
}

bool Endpoint::GetMute(bool &muted) const
{
    Session s(timeoutMs_);
    DeviceState st;
    if (!s.Connect() || !ReadDevice(s, direction_, device_.toUtf8(), st))
        return false;
    muted = st.muted;
    return true;
}

bool Endpoint::SetMute(bool muted)
{
    Session s(timeoutMs_);
    if (!s.Connect())
        return false;
    const QByteArray name = device_.toUtf8();
    bool ok = false;
    pa_operation *op = direction_ == Direction::Render
        ? pa_context_set_sink_mute_by_name(s.Context(), name.constData(), muted, OnSuccess, &ok)
        : pa_context_set_source_mute_by_name(s.Context(), name.constData(), muted, OnSuccess, &ok);
    return s.Wait(op) && ok;
}

// The callbacks hold this object's address as userdata, so it must not move or be freed while the
// loop's thread runs.
struct ChangeWatch::State {
    Direction direction = Direction::Render;
    QByteArray device;
    Callback onChange;
    pa_threaded_mainloop *loop = nullptr;
    pa_context *ctx = nullptr;
    uint32_t index = PA_INVALID_INDEX;  // of the watched device, once known
};

namespace {

template <typename Info>
void OnWatchedInfo(pa_context *, const Info *i, int eol, void *userdata)
{
    auto *s = static_cast<ChangeWatch::State *>(userdata);
    if (eol != 0 || !i || !pa_cvolume_valid(&i->volume))
        return;
    s->index = i->index;
    const double v = double(pa_cvolume_max(&i->volume)) / double(PA_VOLUME_NORM);
    // Runs on the loop's thread, first when the connection is made and possibly before Start has
    // returned. The callback must not destroy the watch, because stopping the loop waits for this
    // very thread.
    s->onChange(static_cast<float>(std::clamp(v, 0.0, 1.0)), i->mute != 0);
}

void RequestWatchedInfo(ChangeWatch::State *s)
{
    pa_operation *op = s->direction == Direction::Render
        ? pa_context_get_sink_info_by_name(s->ctx, s->device.constData(), OnWatchedInfo<pa_sink_info>, s)
        : pa_context_get_source_info_by_name(s->ctx, s->device.constData(), OnWatchedInfo<pa_source_info>, s);
    // Gives up only this reference; the request goes on and its callback still comes.
    if (op)
        pa_operation_unref(op);
}

void OnWatchEvent(pa_context *, pa_subscription_event_type_t t, uint32_t index, void *userdata)
{
    auto *s = static_cast<ChangeWatch::State *>(userdata);
    if ((t & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE)
        return;
    // Until the index is known, a change of any device of this direction triggers a request by
    // name. Later, with index 3 for example, an event for 5 is ignored.
    if (s->index == PA_INVALID_INDEX || index == s->index)
        RequestWatchedInfo(s);
}

void OnWatchState(pa_context *c, void *userdata)
{
    auto *s = static_cast<ChangeWatch::State *>(userdata);
    pa_threaded_mainloop_signal(s->loop, 0);
    // Subscriptions and queries need a ready context, so earlier states and failures end here.
    if (pa_context_get_state(c) != PA_CONTEXT_READY)
        return;
    pa_context_set_subscribe_callback(c, OnWatchEvent, s);
    const auto mask = s->direction == Direction::Render ? PA_SUBSCRIPTION_MASK_SINK : PA_SUBSCRIPTION_MASK_SOURCE;
    if (pa_operation *op = pa_context_subscribe(c, mask, nullptr, nullptr))
        pa_operation_unref(op);
    RequestWatchedInfo(s);  // learns the device's index
}

void StopWatch(ChangeWatch::State &s)
{
    // Waits for the thread to end, so no callback runs from here on and the rest needs no lock.
    // The caller must not hold the loop's lock.
    if (s.loop)
        pa_threaded_mainloop_stop(s.loop);
    if (s.ctx) {
        // Disconnecting changes the state and would otherwise call OnWatchState again.
        pa_context_set_state_callback(s.ctx, nullptr, nullptr);
        pa_context_set_subscribe_callback(s.ctx, nullptr, nullptr);
        pa_context_disconnect(s.ctx);
        pa_context_unref(s.ctx);
        s.ctx = nullptr;
    }
    if (s.loop)
        pa_threaded_mainloop_free(s.loop);
    s.loop = nullptr;
}

}  // namespace

ChangeWatch::ChangeWatch(std::unique_ptr<State> s) : s_(std::move(s)) {}

ChangeWatch::~ChangeWatch() { StopWatch(*s_); }

std::unique_ptr<ChangeWatch> ChangeWatch::Start(const Endpoint &device, Callback onChange, int timeoutMs)
{
    auto s = std::make_unique<State>();
    s->direction = device.GetDirection();
    s->device = device.DeviceName().toUtf8();
    s->onChange = std::move(onChange);
    s->loop = pa_threaded_mainloop_new();
    if (!s->loop)
        return nullptr;
    s->ctx = pa_context_new(pa_threaded_mainloop_get_api(s->loop), "Scrivo watch");
    if (!s->ctx) {
        StopWatch(*s);
        return nullptr;
    }
    // Set before connecting and before the thread starts, so that no change of state is missed.
    pa_context_set_state_callback(s->ctx, OnWatchState, s.get());
    if (pa_context_connect(s->ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(s->loop) < 0) {
        StopWatch(*s);
        return nullptr;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 1));
    // The thread works on the context too, so its state is read under the lock. The lock is given
    // up during each sleep so that the connection can proceed.
    pa_threaded_mainloop_lock(s->loop);
    pa_context_state_t st = pa_context_get_state(s->ctx);
    while (st != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(st) && Clock::now() < deadline) {
        pa_threaded_mainloop_unlock(s->loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pa_threaded_mainloop_lock(s->loop);
        st = pa_context_get_state(s->ctx);
    }
    pa_threaded_mainloop_unlock(s->loop);
    if (st != PA_CONTEXT_READY) {
        Trace("volume", QStringLiteral("no change watch"));
        StopWatch(*s);
        return nullptr;
    }
    // Only the pointer moves; the State stays at the address the callbacks know.
    return std::unique_ptr<ChangeWatch>(new ChangeWatch(std::move(s)));
}

}  // namespace scrivo::volume
