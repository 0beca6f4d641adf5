#pragma once
// Capture devices (microphones and cameras) as the sound server and the
// video drivers report them, and the one switch that puts test sources in
// their place. Callable from the main thread; each listing is a fresh look.
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace scrivo::media {

enum class TDeviceKind { AudioSource, VideoSource };

struct TMediaDevice {
    QString Name;         // display name, as the device lists show it
    QString Id;           // what the source element takes: pulse source name or /dev/video path
    bool IsDV = false;    // the camera delivers DV frames
    QStringList Formats;  // offered raw formats, e.g. "YUY2 640 X 480", in the device's order
};

// Every device of the kind, in a stable order (the sound server's or the
// driver's). An empty list when nothing answers; never fails.
QList<TMediaDevice> ListDevices(TDeviceKind kind);

// The device an index saved in the settings stands for: the index itself when
// inside the list, else the first device; -1 only for an empty list.
int ResolveDeviceIndex(int index, int count);

// Test sources in place of devices: SCRIVO_TEST_SOURCES=1 gives a sine tone
// and a moving test picture; SCRIVO_TEST_SOURCES=fail gives sources that fail
// to start. SCRIVO_TEST_AUDIO_VOLUME (0..1, default 0.5) sets the tone's volume.
// Read here only, on every call.
enum class TSourceMode { Devices, Test, Failing };
struct TSourceSetting {
    TSourceMode Mode = TSourceMode::Devices;
    double Volume = 0.5;
};
TSourceSetting SourceSetting();

// Starts GStreamer once per process; false (with a message) when it cannot.
bool EnsureGst(QString *error = nullptr);

// Every element factory named is installed.
bool ElementsInstalled(std::initializer_list<const char *> factories);

}
