#include "vesk/core/AppIconCache.h"

#include "vesk/platform/Workspace.h"

namespace vesk {

AppIconCache::AppIconCache(const Workspace* workspace)
{
    if (workspace)
        applicationIcon = [workspace](const QString& id) { return workspace->applicationIcon(id, applicationIconPixels); };
}

std::optional<QImage> AppIconCache::appIcon(const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    if (const auto it = images.constFind(*key); it != images.cend())
        return *it;
    if (const auto it = m_applicationIcons.constFind(*key); it != m_applicationIcons.cend())
        return it->isNull() ? std::nullopt : std::optional(*it);
    // A notification's own icon is only ever one captured from its banner.
    if (key->startsWith(QLatin1String("icon:")))
        return std::nullopt;
    if (key->startsWith(QLatin1String("banner:"))) {
        const auto found = bannerIconKey ? bannerIconKey(key->mid(7)) : std::nullopt;
        if (!found)
            return std::nullopt;
        const auto it = images.constFind(*found);
        return it == images.cend() ? std::nullopt : std::optional(*it);
    }
    const QImage icon = applicationIcon ? applicationIcon(*key) : QImage();
    m_applicationIcons.insert(*key, icon);
    return icon.isNull() ? std::nullopt : std::optional(icon);
}

} // namespace vesk
