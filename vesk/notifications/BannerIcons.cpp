/*
 * Finds, captures and stores the icons cut from banners. A lookup goes from the shared image cache
 * to the icon file and remembers applications for which nothing could be loaded, so their files
 * are not read again. A capture goes through cutIcon, and storeForApplication then fills the
 * cache, lifts the missing mark and writes the file. The sets of tried names and keys are only
 * recorded here; no method in this class refuses a second capture because of them.
 */
#include "vesk/notifications/BannerIcons.h"

#include "vesk/core/FileLocations.h"
#include "vesk/core/PrivateFiles.h"
#include "vesk/core/StoredFile.h"
#include "vesk/core/TextSafety.h"
#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/core/AppIconCache.h"
#include "vesk/notifications/BannerIconImage.h"
#include "vesk/notifications/NotificationPictures.h"
#include "vesk/notifications/NotificationTrace.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>

namespace vesk {

namespace {
QString bannerIconKeyFor(const QString& name) { return QStringLiteral("banner:") + name; }
// A small file can unpack into a huge picture, so the file size limit alone is not enough. At four
// bytes a pixel, 16 MB is about 2048 by 2048.
constexpr int iconFileAllocationLimitMB = 16;
} // namespace

BannerIcons::BannerIcons(AppIconCache& cache, const SystemInfo& system, const WindowCapture& capture, QString folder)
    : m_cache(cache)
    , m_system(system)
    , m_capture(capture)
    , m_folder(std::move(folder))
{
}

QString BannerIcons::defaultFolder()
{
    return QDir(FileLocations::appSupportDir()).filePath(QStringLiteral("BannerIcons-v1"));
}

// "A/B: C" becomes "A-B- C" before the general cleaning. Reading and writing both take their path
// from here, so a change would leave icons already stored under their former names.
QString BannerIcons::bannerIconFilePath(const QString& appName) const
{
    QString name = appName;
    name.replace(u'/', u'-');
    name.replace(u':', u'-');
    return QDir(m_folder).filePath(sanitizeFileName(name) + QStringLiteral(".png"));
}

std::optional<QString> BannerIcons::bannerIconKey(const QString& appName)
{
    const QString key = bannerIconKeyFor(appName);
    // The cache comes first, so an icon captured in this run is found without touching the disk.
    if (m_cache.images.contains(key))
        return key;
    if (m_missing.contains(appName) || m_folder.isEmpty()) {
        m_missing.insert(appName);
        return std::nullopt;
    }
    // Read as a stored file (this runs on the main thread): anything but a picture file of an
    // icon's size is set aside, so the next capture can be kept.
    const QString path = bannerIconFilePath(appName);
    StoredFile::Read read = StoredFile::read(path, maxIconFileBytes);
    if (const auto* refused = std::get_if<StoredFile::Refused>(&read))
        StoredFile::setAsideTraced(QStringLiteral("banner icons"), path, refused->reason);
    // When no bytes were read the buffer stays empty, decoding gives a null image, and the
    // application ends up among the missing ones like one with a broken file.
    QBuffer file;
    if (auto* bytes = std::get_if<QByteArray>(&read))
        file.setData(*bytes);
    file.open(QIODevice::ReadOnly);
    QImageReader reader(&file);
    reader.setAllocationLimit(iconFileAllocationLimitMB);
    const QImage loaded = reader.read();
    if (loaded.isNull()) {
        // Holds until storeForApplication takes the name out again.
        m_missing.insert(appName);
        return std::nullopt;
    }
    QImage icon = loaded;
    // A picture too small to be cleaned is used as it was loaded.
    if (const auto cleaned = BannerIconImage::keepLargestOpaqueShape(loaded)) {
        icon = *cleaned;
        // The cleaned picture is a new buffer that does not carry the ratio of the loaded one.
        icon.setDevicePixelRatio(loaded.devicePixelRatio());
    }
    m_cache.images.insert(key, icon);
    return key;
}

std::optional<QImage> BannerIcons::cutIcon(const QRectF& rect)
{
    // Three points are cut off each side: 60 by 40 becomes 54 by 34.
    const QRectF shrunk = rect.adjusted(3, 3, -3, -3);
    const auto captured = NotificationPictures::captureNotificationCenterRect(m_system, m_capture, shrunk);
    // The width is tested before it is used as a divisor below.
    if (!captured || captured->isNull() || shrunk.width() <= 0)
        return std::nullopt;
    QImage bitmap = *captured;
    bitmap.setDevicePixelRatio(1);
    // Pixels per point: a capture 108 pixels wide of 54 points gives 2.
    const double scale = bitmap.width() / shrunk.width();
    auto icon = BannerIconImage::isolateBannerIcon(bitmap, scale);
    if (!icon) {
        Trace::bannerIconNotFound(bitmap);
        return std::nullopt;
    }
    Trace::bannerIconFound(*icon);
    // Lets the icon be drawn at its size on screen: 66 pixels at scale 2 are 33 points.
    icon->setDevicePixelRatio(scale);
    return icon;
}

QString BannerIcons::storeForApplication(const QString& appName, const QImage& icon)
{
    const QString key = bannerIconKeyFor(appName);
    // Memory comes first, so the icon serves this run even when the file cannot be written; the
    // key is returned either way.
    m_cache.images.insert(key, icon);
    m_missing.remove(appName);

    QImage file = icon;
    file.setDevicePixelRatio(1);
    QByteArray png;
    QBuffer buffer(&png);
    // The picture is encoded completely in memory before the folder is created and the file
    // written, so a failed encoding leaves an existing file alone.
    if (!m_folder.isEmpty() && buffer.open(QIODevice::WriteOnly) && file.save(&buffer, "PNG") && ensurePrivateDirectory(m_folder))
        writeFileAtomically(bannerIconFilePath(appName), png);
    return key;
}

std::optional<QString> BannerIcons::captureBannerIcon(const QString& appName, const QRectF& rect)
{
    // Recorded before the capture, so a failed attempt counts as tried too.
    m_tried.insert(appName);
    const auto icon = cutIcon(rect);
    if (!icon)
        return std::nullopt;
    return storeForApplication(appName, *icon);
}

// A single capture serves both uses. The notification's own icon goes only into the cache, while
// the application's copy is also written to its file. On failure neither is stored, yet both count
// as tried.
BannerIcons::Stored BannerIcons::captureOwnIcon(const QString& ownKey, const std::optional<QString>& appName, const QRectF& rect)
{
    m_ownTried.insert(ownKey);
    if (appName)
        m_tried.insert(*appName);
    Stored stored;
    const auto icon = cutIcon(rect);
    if (!icon)
        return stored;
    m_cache.images.insert(ownKey, *icon);
    stored.own = true;
    if (appName)
        stored.appKey = storeForApplication(*appName, *icon);
    return stored;
}

double BannerIcons::leftmostTextX(const Accessibility& ax, const AXElement& element, int depth, double running)
{
    // Texts without a width are passed over. Starting from 400, texts at 90 and 72 give 72;
    // without any usable text the starting value comes back.
    if (axText(ax, element, QStringLiteral("AXRole")) == QLatin1String("AXStaticText"))
        if (const auto frame = axFrame(ax, element); frame && frame->width() > 0)
            running = std::min(running, frame->left());
    if (depth >= 7)
        return running;
    for (const AXElement& child : axChildren(ax, element))
        running = leftmostTextX(ax, child, depth + 1, running);
    return running;
}

} // namespace vesk
