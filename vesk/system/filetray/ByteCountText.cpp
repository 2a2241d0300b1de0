#include "vesk/system/filetray/ByteCountText.h"

#include <cmath>

namespace vesk {

namespace {

QString trimmed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

QString byteCountText(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" bytes");
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes) / 1000.0;
    int unit = 0;
    // Rounding may carry into the next unit (999,999 bytes is 1 MB, not 1000 KB).
    while (unit < 5) {
        const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
        const double shown = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
        if (shown < 1000.0)
            return trimmed(shown, decimals) + QLatin1Char(' ') + QLatin1String(units[unit]);
        value /= 1000.0;
        ++unit;
    }
    return trimmed(value, 2) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace vesk
