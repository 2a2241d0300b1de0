/*
 * Finds an unused name by probing the disk with rising numbers.
 */
#include "vesk/system/FreePath.h"

#include <QFileInfo>

namespace vesk {

QString firstFreePath(const QString& candidate)
{
    const QFileInfo info(candidate);
    // Only the last suffix is split off: “a.tar.gz” is followed by “a.tar 2.gz”.
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char(' ');
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString path = candidate;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QString::number(n) + extension;
    return path;
}

} // namespace vesk
