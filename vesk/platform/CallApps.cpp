#include "vesk/platform/CallApps.h"

namespace vesk {

bool CallApps::isKnownCallAppName(const QString& name)
{
    return name == QLatin1String("FaceTime") || name == QLatin1String("Phone");
}

bool CallApps::isKnownCallApp(const QString& bundleID)
{
    return bundleID == QLatin1String("com.apple.avconferenced") || bundleID == QLatin1String("com.apple.TelephonyUtilities")
        || bundleID == QLatin1String("com.apple.FaceTime") || bundleID == QLatin1String("com.apple.mobilephone");
}

bool CallApps::isKnownRingtoneApp(const QString& bundleID)
{
    return bundleID == QLatin1String("com.apple.mobilephone");
}

} // namespace vesk
