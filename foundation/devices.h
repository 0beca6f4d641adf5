#pragma once
// Listing of the system's capture devices by category.
#include <QStringList>

enum TDeviceCategory { dcAudioInput, dcVideoInput };

// Adds the friendly name of every device of the category; returns the list's count.
int EnumDeviceNames(TDeviceCategory category, QStringList &list);
