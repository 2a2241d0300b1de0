/*
 * Finds a pixmap for a file name by trying the theme's icons from specific to general, and paints
 * a document symbol when none of them yields pixels.
 */
#include "vesk/system/views/FileIcon.h"

#include "vesk/island/drawing/Symbols.h"

#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>

namespace vesk {

QPixmap fileIcon(const QString& fileName, int size, double dpr)
{
    static const QMimeDatabase mimes;
    // Matches on the name alone, so the file is not opened and need not exist.
    const QMimeType type = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    for (const QString& name : {type.iconName(), type.genericIconName(), QStringLiteral("application-octet-stream")}) {
        const QIcon icon = QIcon::fromTheme(name);
        const QPixmap pixmap = icon.isNull() ? QPixmap() : icon.pixmap(QSize(size, size), dpr);
        if (!pixmap.isNull())
            return pixmap;
    }
    // Allocated in device pixels: size 16 at ratio 2 gives 32 by 32, while the painter below still
    // works in 0 to 16.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(p, QStringLiteral("doc"), QRectF(0, 0, size, size), QColor(255, 255, 255, 217));
    return pixmap;
}

} // namespace vesk
