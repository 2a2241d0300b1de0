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

// Icons cut from banners. An application that is not installed here: its icon captured at most
// once per application and run, kept in the app-icon cache under "banner:<name>" and as PNG files
// in `folder` so later runs have them at once; it stands for the notifications that bring no icon.
// A notification that brought its own icon: that icon, captured once per run for what it brought,
// kept in the cache under its own key ("icon:…"). Main thread only.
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
    // Captures the rectangle and cuts the icon a notification brought out of it: kept under
    // `ownKey` and, with an `appName`, also stored as that application's icon (as above). Whether
    // each was stored.
    struct Stored {
        bool own = false;
        std::optional<QString> appKey;
    };
    Stored captureOwnIcon(const QString& ownKey, const std::optional<QString>& appName, const QRectF& rect);
    // The icon file of an application: "/" and ":" become "-", then the name is made safe.
    QString bannerIconFilePath(const QString& appName) const;

    // The smallest left edge of the element's static texts (depth 0 to 7), starting from `running`.
    static double leftmostTextX(const Accessibility& ax, const AXElement& element, int depth, double running);

    const QSet<QString>& tried() const { return m_tried; }
    // The own icon keys captured (or tried) in this run.
    const QSet<QString>& ownTried() const { return m_ownTried; }
    const QSet<QString>& missing() const { return m_missing; }

private:
    // The icon cut from a capture of the rectangle (its scale set), or nothing.
    std::optional<QImage> cutIcon(const QRectF& rect);
    // Keeps `icon` as the application's icon, in memory and in its file.
    QString storeForApplication(const QString& appName, const QImage& icon);

    AppIconCache& m_cache;
    const SystemInfo& m_system;
    const WindowCapture& m_capture;
    QString m_folder;
    QSet<QString> m_tried;
    QSet<QString> m_missing;
    QSet<QString> m_ownTried;
};

} // namespace vesk
