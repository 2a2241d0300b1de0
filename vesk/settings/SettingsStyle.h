#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QRectF>

class QPainter;
class QWidget;

// The settings window's shared look: sizes are points, drawn one point to one logical pixel.
namespace vesk::SettingsStyle {

inline const QColor orange{255, 159, 10};
inline const QColor amber{255, 214, 10};
inline const QColor red{255, 69, 58};
inline const QColor green{48, 209, 88};
inline const QColor indigo{94, 92, 230};
inline const QColor blue{10, 132, 255};
inline const QColor mint{127, 214, 200};
inline const QColor purple{191, 90, 242};
inline const QColor gray{142, 142, 147};

QFont font(double points, QFont::Weight weight = QFont::Normal);
// A colour's standard gradient: a lighter top fading into the colour at the bottom.
QLinearGradient standardGradient(const QColor& color, const QRectF& rect);
// The window's primary and secondary text colours, from the widget's palette.
QColor primary(const QWidget& widget, double opacity = 1.0);
QColor secondary(const QWidget& widget);
// A label's look: font size, weight and colour.
void styleLabel(QWidget& label, double points, QFont::Weight weight = QFont::Normal, const QColor& color = {});

} // namespace vesk::SettingsStyle
