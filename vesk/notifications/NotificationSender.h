#pragma once

#include "vesk/platform/Accessibility.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vesk {

// Who sent a notification, beyond the name its banner shows.
namespace NotificationSender {

// The desktop entry id the sender named for itself on its banner, without ".desktop"; nothing when
// it named none (or the banner cannot be read).
std::optional<QString> desktopEntry(const Accessibility& ax, const AXElement& banner);

// The key of the icon the notification brought itself ("icon:" and what its banner names it by),
// under which its icon is kept apart from its application's; nothing when its banner shows its
// application's icon (or none). An icon it named that nothing can draw has its key too: no image
// is ever kept under it, so the bell stands in, never its application's icon.
std::optional<QString> ownIconKey(const Accessibility& ax, const AXElement& banner);
// Whether the banner draws the icon the notification brought (one it named may be drawn nowhere:
// its element then has no frame).
bool drawsOwnIcon(const Accessibility& ax, const AXElement& banner);
// Whether an icon key of `ownIconKey` is the notification's picture serving as its icon.
bool iconIsPicture(const QString& ownIconKey);

// The notification was relayed from a phone: a bridge that mirrors a phone's notifications posted
// it (KDE Connect, GSConnect, Valent), known by the desktop entry it named, or by its name when it
// named none. What such a notification offers belongs to an application on the phone.
bool isPhoneBridge(const std::optional<QString>& desktopEntry, const std::optional<QString>& appName);

// The desktop entry ids of those bridges, and the names they post under.
const QStringList& phoneBridgeEntries();
const QStringList& phoneBridgeNames();

} // namespace NotificationSender

} // namespace vesk
