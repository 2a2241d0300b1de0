#pragma once

#include "vesk/island/drawing/VeskStyle.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QRectF>

class QPainter;
class QWidget;

// The settings window's shared look: sizes are points, drawn one point to one logical pixel.
namespace vesk::SettingsStyle {

// The system colours, from the island's one palette.
inline const QColor& orange = Palette::orange();
inline const QColor& amber = Palette::amber();
inline const QColor& red = Palette::red();
inline const QColor& green = Palette::green();
inline const QColor& indigo = Palette::indigo();
inline const QColor& blue = Palette::blue();
inline const QColor& mint = Palette::mint();
inline const QColor& purple = Palette::purple();
inline const QColor& gray = Palette::grey();

QFont font(double points, QFont::Weight weight = QFont::Normal);
// A colour's standard gradient: a lighter top fading into the colour at the bottom.
QLinearGradient standardGradient(const QColor& color, const QRectF& rect);
// The window's primary and secondary text colours, from the widget's palette.
QColor primary(const QWidget& widget, double opacity = 1.0);
QColor secondary(const QWidget& widget);
// A label's look: font size, weight and colour.
void styleLabel(QWidget& label, double points, QFont::Weight weight = QFont::Normal, const QColor& color = {});

} // namespace vesk::SettingsStyle
