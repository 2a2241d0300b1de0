#pragma once

#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The pictures a client hands over with a notification. They are outside input: raw pixel data is
// checked against its stated shape and a pixel cap, a path must name a local regular file and is
// read within an allocation limit, and nothing is fetched from the network.
namespace vesk::NotificationImageHints {

// The picture of the hints: "image-data" (or "image_data"), else "image-path" (or "image_path"),
// else "icon_data"; a null image when none is usable.
QImage picture(const QVariantMap& hints);
// A "(iiibiiay)" raw image: width, height, rowstride, has alpha, bits per sample, channels, bytes.
QImage fromImageData(const QVariant& value);
// A local file, given as an absolute path or a "file://" URI.
QImage fromPath(const QString& pathOrURI);
// The application icon: a path or URI as for `fromPath`, else a name in the icon theme.
QImage icon(const QString& nameOrPath, int pixelSize);

} // namespace vesk::NotificationImageHints
