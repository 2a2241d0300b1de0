#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// The icons the island shows for applications, by key: "banner:<app name>" for icons cut from
// banners (filled by the banner icons), other keys taken as application ids and asked of
// `applicationIcon` once. One instance, owned by the composition root. Main thread only.
class AppIconCache final {
public:
    // Icons stored from outside (banner icons), by key.
    QHash<QString, QImage> images;

    // Loads a stored icon of a "banner:" key's application into `images` and answers its key.
    std::function<std::optional<QString>(const QString& appName)> bannerIconKey;
    // The installed application's icon (null when it has none).
    std::function<QImage(const QString& id)> applicationIcon;

    std::optional<QImage> appIcon(const std::optional<QString>& key);

private:
    QHash<QString, QImage> m_applicationIcons;
};

} // namespace vesk
