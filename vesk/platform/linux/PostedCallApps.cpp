/*
 * Joins the known call apps with the names and ids that add() gathers, which are kept for the
 * whole run. The ringtone check looks at the latest post alone, so a post from another application
 * ends the earlier one's claim.
 */
#include "vesk/platform/linux/PostedCallApps.h"

namespace vesk {

PostedCallApps::PostedCallApps(Clock clock) : m_clock(std::move(clock)) {}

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
    if (isKnownRingtoneApp(bundleID))
        return true;
    if (bundleID.isEmpty() || !m_latest || m_latest->desktopID != bundleID)
        return false;
    if (m_callShown && m_callShown())
        return true;
    // A clock set back gives a negative age, which does not count; 10,000 ms still does, 10,001
    // does not.
    const qint64 since = m_latest->at.msecsTo(m_clock());
    return since >= 0 && double(since) <= ringtoneWindow * 1000.0;
}

void PostedCallApps::add(const QString& name, const QString& desktopID)
{
    if (!name.isEmpty())
        m_names.insert(name);
    if (desktopID.isEmpty())
        return;
    m_ids.insert(desktopID);
    m_latest = Post{desktopID, m_clock()};
}

} // namespace vesk
