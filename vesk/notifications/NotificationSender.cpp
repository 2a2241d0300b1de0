#include "vesk/notifications/NotificationSender.h"

#include "vesk/notifications/AccessibilityHelpers.h"

namespace vesk::NotificationSender {

std::optional<QString> desktopEntry(const Accessibility& ax, const AXElement& banner)
{
    const QString identifier = QString::fromLatin1(bannerDesktopEntryIdentifier);
    for (const AXElement& child : axChildren(ax, banner)) {
        if (axText(ax, child, QStringLiteral("AXIdentifier")) != identifier)
            continue;
        QString entry = axText(ax, child, QStringLiteral("AXValue")).value_or(QString()).trimmed();
        if (entry.endsWith(QLatin1String(".desktop")))
            entry.chop(8);
        return entry.isEmpty() ? std::nullopt : std::optional(entry);
    }
    return std::nullopt;
}

std::optional<QString> ownIconKey(const Accessibility& ax, const AXElement& banner)
{
    const QString identifier = QString::fromLatin1(bannerIconIdentifier);
    for (const AXElement& child : axChildren(ax, banner)) {
        if (axText(ax, child, QStringLiteral("AXIdentifier")) != identifier)
            continue;
        const QString source = axText(ax, child, QStringLiteral("AXValue")).value_or(QString());
        // An icon's name or a digest: never long.
        if (source.isEmpty() || source.size() > 256)
            return std::nullopt;
        return QStringLiteral("icon:") + source;
    }
    return std::nullopt;
}

bool drawsOwnIcon(const Accessibility& ax, const AXElement& banner)
{
    const QString identifier = QString::fromLatin1(bannerIconIdentifier);
    for (const AXElement& child : axChildren(ax, banner))
        if (axText(ax, child, QStringLiteral("AXIdentifier")) == identifier) {
            const auto frame = axFrame(ax, child);
            return frame && !frame->isEmpty();
        }
    return false;
}

bool iconIsPicture(const QString& ownIconKey)
{
    return ownIconKey.startsWith(QLatin1String("icon:picture#"));
}

const QStringList& phoneBridgeEntries()
{
    static const QStringList entries{
        // KDE Connect: the daemon posts what the phone shows; its app, SMS window, indicator and
        // "open on the device" handler post under their own ids; "kdeconnectd" before the reverse-DNS ids.
        QStringLiteral("org.kde.kdeconnect.daemon"),
        QStringLiteral("org.kde.kdeconnect.app"),
        QStringLiteral("org.kde.kdeconnect.sms"),
        QStringLiteral("org.kde.kdeconnect.nonplasma"),
        QStringLiteral("org.kde.kdeconnect_open"),
        QStringLiteral("kdeconnectd"),
        // GSConnect (GNOME Shell) and Valent post through GLib, which names the application id.
        QStringLiteral("org.gnome.Shell.Extensions.GSConnect"),
        QStringLiteral("ca.andyholmes.Valent"),
    };
    return entries;
}

const QStringList& phoneBridgeNames()
{
    static const QStringList names{QStringLiteral("KDE Connect"), QStringLiteral("GSConnect"), QStringLiteral("Valent")};
    return names;
}

bool isPhoneBridge(const std::optional<QString>& desktopEntry, const std::optional<QString>& appName)
{
    if (desktopEntry)
        return phoneBridgeEntries().contains(*desktopEntry);
    return appName && phoneBridgeNames().contains(*appName);
}

} // namespace vesk::NotificationSender
