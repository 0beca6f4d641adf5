/*
 * Lists capture devices through GStreamer's device monitor, checks for installed elements and
 * starts GStreamer itself. ListDevices and ElementsInstalled go through EnsureGst first, because
 * the library must be initialised before their other calls. For each device the list holds its
 * name, the id its source element accepts and its fixed-size formats. SourceSetting is separate:
 * it reads the environment and touches no GStreamer state.
 */
#include "platform/media/media_devices.h"

#include <gst/gst.h>

#include <cstdlib>
#include <mutex>

#include "platform/trace.h"

namespace scrivo::media {
namespace {

// Takes ownership of the string and frees it, so it must not be given one that still belongs to
// GStreamer. Null gives an empty string.
QString GstString(gchar *s)
{
    QString r = s ? QString::fromUtf8(s) : QString();
    g_free(s);
    return r;
}

// "YUY2 640 X 480" for each raw or DV structure of the caps, in order.
void ReadFormats(GstCaps *caps, TMediaDevice &dev)
{
    if (!caps)
        return;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure *s = gst_caps_get_structure(caps, i);
        const QString media = QString::fromUtf8(gst_structure_get_name(s));
        if (media == QLatin1String("video/x-dv"))
            dev.IsDV = true;
        int w = 0;
        int h = 0;
        // A size offered as a range or list is not a plain integer, so such a structure adds no
        // format. The DV flag is set above this test and does not depend on it.
        if (!gst_structure_get_int(s, "width", &w) || !gst_structure_get_int(s, "height", &h))
            continue;
        const char *format = gst_structure_get_string(s, "format");
        // Without a format field the media type supplies the name: video/x-dv at 720 by 576
        // becomes "X-DV 720 X 576".
        QString name = format ? QString::fromUtf8(format) : media.section('/', 1);
        dev.Formats << QStringLiteral("%1 %2 X %3").arg(name.toUpper()).arg(w).arg(h);
    }
}

// The name the source element takes: the sound server's source name, or the
// camera's device path.
QString DeviceId(GstDevice *device, TDeviceKind kind)
{
    const char *prop = kind == TDeviceKind::AudioSource ? "internal-name" : "device-path";
    // Not each device class has the property, and asking for an absent one logs a warning, so it
    // is looked up first. Other devices carry the id in their properties structure.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), prop)) {
        gchar *v = nullptr;
        g_object_get(device, prop, &v, nullptr);
        return GstString(v);
    }
    GstStructure *props = gst_device_get_properties(device);
    QString id;
    if (props) {
        const char *v = gst_structure_get_string(props,
                                                 kind == TDeviceKind::AudioSource ? "node.name" : "api.v4l2.path");
        id = v ? QString::fromUtf8(v) : QString();
        gst_structure_free(props);
    }
    return id;
}

}

bool EnsureGst(QString *error)
{
    static std::once_flag once;
    static bool ok = false;
    static QString message;
    // The outcome is kept in the statics, so a failed start is not retried and later callers get
    // the same message.
    std::call_once(once, [] {
        GError *err = nullptr;
        ok = gst_init_check(nullptr, nullptr, &err);
        if (!ok) {
            message = err ? QString::fromUtf8(err->message) : QStringLiteral("GStreamer cannot start");
            g_clear_error(&err);
        }
    });
    if (!ok && error)
        *error = message;
    return ok;
}

QList<TMediaDevice> ListDevices(TDeviceKind kind)
{
    QList<TMediaDevice> out;
    if (!EnsureGst())
        return out;
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    const char *klass = kind == TDeviceKind::AudioSource ? "Audio/Source" : "Video/Source";
    gst_device_monitor_add_filter(monitor, klass, nullptr);
    // A started monitor asks each provider once and keeps no connection
    // afterwards (a mere probe of the sound server's provider leaks it).
    const bool started = gst_device_monitor_start(monitor);
    // The list and a reference to each device belong to this function; g_list_free_full below
    // releases both.
    GList *devices = gst_device_monitor_get_devices(monitor);
    if (started)
        gst_device_monitor_stop(monitor);
    // The monitor gives the newest device first; the settings count from the oldest.
    devices = g_list_reverse(devices);
    for (GList *l = devices; l; l = l->next) {
        auto *device = GST_DEVICE(l->data);
        TMediaDevice dev;
        dev.Name = GstString(gst_device_get_display_name(device));
        dev.Id = DeviceId(device, kind);
        GstCaps *caps = gst_device_get_caps(device);
        ReadFormats(caps, dev);
        if (caps)
            gst_caps_unref(caps);
        out << dev;
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    scrivo::Trace("media", QStringLiteral("%1 devices of kind %2").arg(out.size()).arg(int(kind)));
    return out;
}

int ResolveDeviceIndex(int index, int count)
{
    if (count <= 0)
        return -1;
    // With three devices, 2 stays 2, while 3 and -1 both become 0.
    return index >= 0 && index < count ? index : 0;
}

TSourceSetting SourceSetting()
{
    TSourceSetting s;
    const QByteArray mode = qgetenv("SCRIVO_TEST_SOURCES");
    // Unset or any other value keeps the real devices.
    if (mode == "1")
        s.Mode = TSourceMode::Test;
    else if (mode == "fail")
        s.Mode = TSourceMode::Failing;
    bool ok = false;
    const double v = qEnvironmentVariable("SCRIVO_TEST_AUDIO_VOLUME").toDouble(&ok);
    // Text that is not a number, or lies outside the range, keeps the default: "0.25" is taken,
    // "1.5" is not.
    if (ok && v >= 0 && v <= 1)
        s.Volume = v;
    return s;
}

bool ElementsInstalled(std::initializer_list<const char *> factories)
{
    if (!EnsureGst())
        return false;
    for (const char *name : factories) {
        GstElementFactory *f = gst_element_factory_find(name);
        if (!f)
            return false;
        // The lookup returns a reference even though only the factory's presence matters.
        gst_object_unref(f);
    }
    return true;
}

}
