#pragma once

#include "vesk/platform/Accessibility.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

namespace vesk {

class Screens;

// Reading Notification Center's elements. Each helper maps a failed call to a neutral value (empty,
// nothing, (0, 0), false) and never logs; all are safe on the scan queue and the main thread.
namespace NotificationCenter {
inline constexpr auto bundleID = "com.apple.notificationcenterui";
}

// A text attribute; nothing when it cannot be read or is not text.
std::optional<QString> axText(const Accessibility& ax, const AXElement& element, const QString& attribute);
QList<AXElement> axElementArray(const Accessibility& ax, const AXElement& element, const QString& attribute);
QList<AXElement> axChildren(const Accessibility& ax, const AXElement& element);
// Depth first from `root` (level 0) down to level `maxDepth`: every element visited, or the first
// one that matches.
void axVisit(const Accessibility& ax, const AXElement& root, int maxDepth, const std::function<void(const AXElement&)>& visit);
std::optional<AXElement> axFindFirst(const Accessibility& ax, const AXElement& root, int maxDepth,
                                     const std::function<bool(const AXElement&)>& matches);
// Action names, empty on failure.
QStringList axActionNames(const Accessibility& ax, const AXElement& element);
// The first running Notification Center process.
std::optional<qint64> notificationCenterPID(const Accessibility& ax);
// The window of Notification Center that holds banners, alerts and the list; nothing without trust.
std::optional<AXElement> findBannerWindow(const Accessibility& ax);
// The window shows the Notification Center list (looked for exactly three levels down).
bool showsNotificationCenter(const Accessibility& ax, const AXElement& window);
// "AXPosition"; (0, 0) when it cannot be read.
QPointF axPosition(const Accessibility& ax, const AXElement& element);
std::optional<QRectF> axFrame(const Accessibility& ax, const AXElement& element);
// A button, pop-up button, avatar, or generic element with a description.
bool isCallControl(const Accessibility& ax, const AXElement& element);
// The largest right edge of the screens minus 1; -1 without screens.
double screensRightEdge(const Screens& screens);
// "notifications.onlyInVesk": true only when stored as a Boolean true.
bool notificationsOnlyInVesk();

} // namespace vesk
