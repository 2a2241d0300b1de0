/*
 * Finds a pixmap for a file's content type in the icon theme and draws a glyph when the theme
 * yields none; the two public functions differ only in how they detect the type.
 */
#include "vesk/island/drawing/FileIcon.h"

#include "vesk/island/drawing/Symbols.h"

#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>

namespace vesk {

namespace {

QPixmap iconOf(const QMimeType& type, int size, double dpr)
{
    for (const QString& name : {type.iconName(), type.genericIconName(), QStringLiteral("application-octet-stream")}) {
        const QIcon icon = QIcon::fromTheme(name);
        const QPixmap pixmap = icon.isNull() ? QPixmap() : icon.pixmap(QSize(size, size), dpr);
        if (!pixmap.isNull())
            return pixmap;
    }
    // Size times ratio gives the pixels, so 16 at ratio 2 makes 32 × 32. With the ratio set before
    // painting, the glyph is still drawn in 16 points.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(p, QStringLiteral("doc"), QRectF(0, 0, size, size), QColor(255, 255, 255, 217));
    return pixmap;
}

} // namespace

QPixmap fileIcon(const QString& fileName, int size, double dpr)
{
    static const QMimeDatabase mimes;
    // Goes by the extension alone, so the file is not opened and need not exist.
    return iconOf(mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension), size, dpr);
}

QPixmap fileIconAt(const QString& path, int size, double dpr)
{
    static const QMimeDatabase mimes;
    return iconOf(mimes.mimeTypeForFile(path), size, dpr);
}

} // namespace vesk
