#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace vesk {

class Workspace;

// The icons the island shows for applications and notifications, by key: "banner:<app name>" for
// an application's icon cut from its banners and "icon:<what it brought>" for the icon a
// notification brought itself (both filled by the banner icons), other keys taken as application
// ids and asked of `applicationIcon` once. One instance, owned by the composition root. Main thread only.
class AppIconCache final {
public:
    // Application icons come from `workspace` (which outlives the cache); none: stored icons only.
    explicit AppIconCache(const Workspace* workspace = nullptr);

    // Icons are asked of the workspace at this size, enough for the largest place one is drawn.
    static constexpr int applicationIconPixels = 128;

    // Icons stored from outside (banner icons), by key.
    QHash<QString, QImage> images;

    // Loads a stored icon of a "banner:" key's application into `images` and answers its key.
    std::function<std::optional<QString>(const QString& appName)> bannerIconKey;
    // The installed application's icon (null when it has none).
    std::function<QImage(const QString& id)> applicationIcon;

    // The icon for a key: a stored icon, else a banner's icon when one was captured, else the
    // application's icon (asked once per key). None for no key or where nothing is found.
    std::optional<QImage> appIcon(const std::optional<QString>& key);

private:
    QHash<QString, QImage> m_applicationIcons;
};

} // namespace vesk
