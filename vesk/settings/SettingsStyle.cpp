/*
 * Supplies the fonts, gradient and text colours that the settings widgets share, with text colours
 * taken from the widget's own palette so that they follow its theme.
 */
#include "vesk/settings/SettingsStyle.h"

#include <QPalette>
#include <QWidget>

namespace vesk::SettingsStyle {

QFont font(double points, QFont::Weight weight)
{
    QFont f;
    // Sizes are set in pixels and rounded, so 10.5 becomes 11; the minimum of 1 is there because
    // Qt rejects a pixel size of 0.
    f.setPixelSize(qMax(1, qRound(points)));
    f.setWeight(weight);
    return f;
}

QLinearGradient standardGradient(const QColor& color, const QRectF& rect)
{
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, color.lighter(118));
    g.setColorAt(1, color);
    return g;
}

QColor primary(const QWidget& widget, double opacity)
{
    QColor c = widget.palette().color(QPalette::WindowText);
    // Replaces the palette colour's alpha rather than scaling it.
    c.setAlphaF(opacity);
    return c;
}

QColor secondary(const QWidget& widget) { return primary(widget, 0.55); }

void styleLabel(QWidget& label, double points, QFont::Weight weight, const QColor& color)
{
    label.setFont(font(points, weight));
    // The default colour is invalid and leaves the label's palette as it is.
    if (color.isValid()) {
        QPalette p = label.palette();
        p.setColor(QPalette::WindowText, color);
        label.setPalette(p);
    }
}

} // namespace vesk::SettingsStyle
