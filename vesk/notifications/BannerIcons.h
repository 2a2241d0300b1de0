#pragma once

#include "vesk/platform/Accessibility.h"

#include <QImage>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

namespace vesk {

class AppIconCache;
class SystemInfo;
class WindowCapture;

// Icons of applications that are not installed here, cut from their banners: captured at most
// once per application and run, kept in the app-icon cache under "banner:<name>" and as PNG files
// in `folder` so later runs have them at once. Main thread only.
class BannerIcons final {
public:
    // `folder`: where the icon files live ($XDG_DATA_HOME/vesk/BannerIcons-v1).
    BannerIcons(AppIconCache& cache, const SystemInfo& system, const WindowCapture& capture, QString folder);

    static QString defaultFolder();
    // The largest icon file read: far above any icon cut from a banner.
    static constexpr qint64 maxIconFileBytes = 4 * 1024 * 1024;

    // The key of a stored icon for the application, loading its file once; nothing when none.
    std::optional<QString> bannerIconKey(const QString& appName);
    // Captures the rectangle (a banner's part left of its texts), cuts the icon out and stores it.
    std::optional<QString> captureBannerIcon(const QString& appName, const QRectF& rect);
    // The icon file of an application: "/" and ":" become "-", then the name is made safe.
    QString bannerIconFilePath(const QString& appName) const;

    // The smallest left edge of the element's static texts (depth 0 to 7), starting from `running`.
    static double leftmostTextX(const Accessibility& ax, const AXElement& element, int depth, double running);

    const QSet<QString>& tried() const { return m_tried; }
    const QSet<QString>& missing() const { return m_missing; }

private:
    AppIconCache& m_cache;
    const SystemInfo& m_system;
    const WindowCapture& m_capture;
    QString m_folder;
    QSet<QString> m_tried;
    QSet<QString> m_missing;
};

} // namespace vesk
