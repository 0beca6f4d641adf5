#pragma once
// What the tests of the player window on a lesson need: an X display and
// the tests' sound server.
#include <QGuiApplication>
#include <QString>

#include "platform/volume.h"

// Why the player window cannot play a lesson here; empty when it can.
inline QString PlayerWindowUnavailable()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("needs an X display");
    if (!scrivo::volume::Endpoint::Default(scrivo::volume::Direction::Render))
        return QStringLiteral("needs the tests' sound server");
    return {};
}
