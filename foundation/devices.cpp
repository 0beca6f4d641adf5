/*
 * Appends device names to the list, so the count returned includes entries it already held;
 * categories other than dcAudioInput list video sources.
 */
#include "foundation/devices.h"

#include "platform/media/media_devices.h"

int EnumDeviceNames(TDeviceCategory category, QStringList &list)
{
    using namespace scrivo::media;
    const auto kind = category == dcAudioInput ? TDeviceKind::AudioSource : TDeviceKind::VideoSource;
    for (const TMediaDevice &d : ListDevices(kind))
        list << d.Name;
    return static_cast<int>(list.size());
}
