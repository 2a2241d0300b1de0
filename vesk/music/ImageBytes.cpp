/*
 * Judges the header's size at four bytes a pixel, so 1000 by 1000 needs 4,000,000 bytes. The
 * product is 64-bit: huge sides can't wrap below the limit.
 */
#include "vesk/music/ImageBytes.h"

#include "vesk/music/ArtworkStore.h"

#include <QBuffer>
#include <QImageReader>

namespace vesk {

bool decodesAsImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    return reader.canRead() && size.isValid()
           && qint64(size.width()) * size.height() * 4 <= ArtworkStore::allocationLimit;
}

} // namespace vesk
