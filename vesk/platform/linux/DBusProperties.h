#pragma once

#include <QString>

namespace vesk {

// The standard interface every D-Bus object answers for reading and watching its properties.
inline QString dbusPropertiesInterface()
{
    return QStringLiteral("org.freedesktop.DBus.Properties");
}

} // namespace vesk
