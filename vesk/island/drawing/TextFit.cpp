#include "vesk/island/drawing/TextFit.h"

#include <QFontMetricsF>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vesk::TextFit {

bool fits(const QFont& font, const QString& text, double width)
{
    return QFontMetricsF(font).horizontalAdvance(text) <= width + 0.5;
}

QFont scaledToFit(const QFont& font, const QString& text, double width, double floor)
{
    return scaledToFit(font, QFontMetricsF(font).horizontalAdvance(text), width, floor);
}

QFont scaledToFit(const QFont& font, double advance, double width, double floor)
{
    if (advance <= width + 0.5 || advance <= 0)
        return font;
    const double scale = std::max(std::clamp(floor, 0.1, 1.0), std::max(0.0, width) / advance);
    QFont smaller = font;
    if (font.pixelSize() > 0)
        smaller.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
    else
        smaller.setPointSizeF(std::max(1.0, font.pointSizeF() * scale));
    return smaller;
}

QString elided(const QFont& font, const QString& text, double width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

QString elidedWithTooltip(QWidget& widget, const QFont& font, const QString& text, double width)
{
    const QString shown = elided(font, text, width);
    const QString tip = shown == text ? QString() : text;
    if (widget.toolTip() != tip)
        widget.setToolTip(tip);
    return shown;
}

} // namespace vesk::TextFit
