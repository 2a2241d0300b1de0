#pragma once

#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The pictures a client hands over with a notification. They are outside input: raw pixel data is
// checked against its stated shape and a pixel cap, a path must name a local regular file and is
// read within an allocation limit, and nothing is fetched from the network.
namespace vesk {
class IconTheme;
}

namespace vesk::NotificationImageHints {

// The picture of the hints: "image-data" (or "image_data"), else "image-path" (or "image_path"),
// else "icon_data"; a null image when none is usable.
QImage picture(const QVariantMap& hints);
// A "(iiibiiay)" raw image: width, height, rowstride, has alpha, bits per sample, channels, bytes.
QImage fromImageData(const QVariant& value);
// A local file, given as an absolute path or a "file://" URI.
QImage fromPath(const QString& pathOrURI);
// The application icon: a path or URI as for `fromPath`, else a name looked up in `theme` (none:
// no icon), a symbolic one in white.
QImage icon(const QString& nameOrPath, int pixelSize, const IconTheme* theme);
// The icon an "image-path" (or "image_path") hint names, when it names one rather than a file.
std::optional<QString> iconName(const QVariantMap& hints);

} // namespace vesk::NotificationImageHints
