#include "vesk/platform/linux/NotificationImageHints.h"

#include "vesk/platform/IconTheme.h"
#include "vesk/platform/OutsideFile.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <climits>
#include <cstring>

namespace vesk::NotificationImageHints {

namespace {

constexpr qint64 kHintMaxPixels = 4096LL * 4096;
constexpr int kHintAllocationLimitMB = 128;
// A picture file of the largest size allowed, compressed, is far smaller.
constexpr qint64 kHintMaxFileBytes = 64LL * 1024 * 1024;
constexpr int kHintKeptSide = 256; // pictures are shown small; a larger one is scaled down once

QImage boundedHintImage(QImage image)
{
    if (image.isNull())
        return image;
    if (image.width() > kHintKeptSide || image.height() > kHintKeptSide)
        image = image.scaled(kHintKeptSide, kHintKeptSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage fromImageData(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(iiibiiay)"))
        return {};
    int width = 0, height = 0, rowstride = 0, bits = 0, channels = 0;
    bool hasAlpha = false;
    argument.beginStructure();
    argument >> width >> height >> rowstride >> hasAlpha >> bits >> channels;
    // The shape is checked before the bytes are copied out of the message.
    const qint64 row = qint64(width) * channels;
    const bool shaped = width > 0 && height > 0 && qint64(width) * height <= kHintMaxPixels && bits == 8
                        && channels == (hasAlpha ? 4 : 3) && rowstride >= row;
    QByteArray bytes;
    if (shaped)
        argument >> bytes;
    argument.endStructure();
    if (!shaped || qint64(rowstride) * (height - 1) + row > bytes.size())
        return {};
    QImage image(width, height, hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + qint64(rowstride) * y, size_t(row));
    return boundedHintImage(std::move(image));
}

QImage fromPath(const QString& pathOrURI)
{
    // No path is longer than the system allows (a URI may spell each byte in three).
    if (pathOrURI.size() > 3 * PATH_MAX)
        return {};
    QString path = pathOrURI;
    if (pathOrURI.startsWith(QLatin1String("file:"))) {
        const QUrl url(pathOrURI);
        if (!url.isLocalFile())
            return {};
        path = url.toLocalFile();
    }
    if (!QFileInfo(path).isAbsolute())
        return {};
    // Opened once, then checked and read from what was opened: a regular file (after links), never a
    // device, a pipe or a folder, and never another name (a reader given a name tries others).
    auto bytes = OutsideFile::read(path, kHintMaxFileBytes, OutsideFile::Links::follow);
    if (!std::holds_alternative<QByteArray>(bytes))
        return {};
    QBuffer buffer;
    buffer.setData(std::get<QByteArray>(std::move(bytes)));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kHintAllocationLimitMB);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kHintMaxPixels)
        return {};
    return boundedHintImage(reader.read());
}

QImage picture(const QVariantMap& hints)
{
    for (const char* key : {"image-data", "image_data"})
        if (const QImage image = fromImageData(hints.value(QLatin1String(key))); !image.isNull())
            return image;
    for (const char* key : {"image-path", "image_path"}) {
        const QVariant value = hints.value(QLatin1String(key));
        if (value.metaType().id() == QMetaType::QString)
            if (const QImage image = fromPath(value.toString()); !image.isNull())
                return image;
    }
    return fromImageData(hints.value(QStringLiteral("icon_data")));
}

QImage icon(const QString& nameOrPath, int pixelSize, const IconTheme* theme)
{
    if (nameOrPath.isEmpty())
        return {};
    if (nameOrPath.startsWith(u'/') || nameOrPath.startsWith(QLatin1String("file:")))
        return fromPath(nameOrPath);
    // A symbolic icon in white: the banner puts every icon on a dark tile.
    return theme ? theme->icon(nameOrPath, pixelSize, Qt::white) : QImage();
}

std::optional<QString> iconName(const QVariantMap& hints)
{
    for (const char* key : {"image-path", "image_path"}) {
        const QVariant value = hints.value(QLatin1String(key));
        if (value.metaType().id() == QMetaType::QString && IconTheme::isPlainName(value.toString()))
            return value.toString();
    }
    return std::nullopt;
}

} // namespace vesk::NotificationImageHints
