#pragma once
// Master volume and mute of the sound server's default playback (render) or
// recording (capture) device, through libpulse (PulseAudio or PipeWire).
// Every call talks to the server with its own connection and gives up after
// the time-out, so a missing or stuck sound server never hangs the caller.
#include <QString>
#include <functional>
#include <memory>

namespace scrivo::volume {

enum class Direction { Render, Capture };

constexpr int DefaultTimeoutMs = 2000;

class Endpoint {
public:
    // The device that is the server's default for that direction now; the
    // endpoint stays bound to it. Null when no server or no such device
    // answers within timeoutMs.
    static std::shared_ptr<Endpoint> Default(Direction direction, int timeoutMs = DefaultTimeoutMs);

    Direction GetDirection() const { return direction_; }
    const QString &DeviceName() const { return device_; }

    // Level 0.0 .. 1.0 (the server's 100 % is 1.0; more is read as 1.0).
    // False when the device cannot be reached; the output is then unchanged.
    bool GetMasterLevel(float &level) const;
    // Sets the loudest channel to level, keeping the balance between channels.
    bool SetMasterLevel(float level);
    bool GetMute(bool &muted) const;
    bool SetMute(bool muted);

    Endpoint(Direction direction, QString device, int timeoutMs)
        : direction_(direction), device_(std::move(device)), timeoutMs_(timeoutMs)
    {}

private:
    Direction direction_;
    QString device_;
    int timeoutMs_;
};

// Watches one device of the server for changes of its volume or mute. The
// callback runs on the watch's own thread with the new level (0.0 .. 1.0)
// and mute state; it must not touch widgets. Destruction stops the thread
// and waits for it.
class ChangeWatch {
public:
    using Callback = std::function<void(float level, bool muted)>;
    // Null when no server answers within timeoutMs.
    static std::unique_ptr<ChangeWatch> Start(const Endpoint &device, Callback onChange,
                                              int timeoutMs = DefaultTimeoutMs);
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch &) = delete;
    ChangeWatch &operator=(const ChangeWatch &) = delete;

    struct State;

private:
    explicit ChangeWatch(std::unique_ptr<State> s);
    std::unique_ptr<State> s_;
};

}  // namespace scrivo::volume
