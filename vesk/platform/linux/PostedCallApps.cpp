#include "vesk/platform/linux/PostedCallApps.h"

namespace vesk {

bool PostedCallApps::isCallAppName(const QString& name) const
{
    return isKnownCallAppName(name) || m_names.contains(name);
}

bool PostedCallApps::isCallApp(const QString& bundleID) const
{
    return isKnownCallApp(bundleID) || (!bundleID.isEmpty() && m_ids.contains(bundleID));
}

bool PostedCallApps::isRingtoneApp(const QString& bundleID) const
{
    return isKnownRingtoneApp(bundleID) || (!bundleID.isEmpty() && m_ids.contains(bundleID));
}

void PostedCallApps::add(const QString& name, const QString& desktopID)
{
    if (!name.isEmpty())
        m_names.insert(name);
    if (!desktopID.isEmpty())
        m_ids.insert(desktopID);
}

} // namespace vesk
