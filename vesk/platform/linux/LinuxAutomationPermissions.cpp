/*
 * Answers each query with a constant and ignores both the target and the ask flag, so nothing is
 * prompted.
 */
#include "vesk/platform/linux/LinuxAutomationPermissions.h"

namespace vesk {

AutomationStatus LinuxAutomationPermissions::determine(const QString&, bool)
{
    return AutomationStatus::notRunning;
}

QString LinuxAutomationPermissions::unavailableReason() const
{
    return QStringLiteral("Linux has no Apple-event automation (no system script runner)");
}

} // namespace vesk
