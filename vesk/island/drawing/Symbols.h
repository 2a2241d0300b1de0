#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Our own vector glyphs, keyed by the symbol names that activities, pills and buttons carry
// ("bolt.fill", "phone.arrow.down.left", …). Each glyph is drawn on a 24 × 24 design grid with
// strokes whose width follows the weight, and is turned into one filled outline, cached per name
// and weight. "MenuBarIcon" is the product logo (on a 26 × 15 grid).
namespace vesk::Symbols {

enum class Weight { regular, medium, semibold, bold };

// Whether a glyph exists for `name`.
bool has(const QString& name);
// Every registered name, sorted.
QStringList names();

// The glyph's outline on its own design grid (24 × 24, or 26 × 15 for the logo); empty when the
// name is unknown.
QPainterPath outline(const QString& name, Weight weight = Weight::regular);
// The size of the glyph's design grid.
QSizeF designSize(const QString& name);

// The outline scaled (aspect kept) and centred into `box`; empty when the name is unknown.
QPainterPath path(const QString& name, const QRectF& box, Weight weight = Weight::regular);

// The box a symbol takes when it is set at a font size of `pointSize`: a square of that size for
// the 24-grid glyphs, the logo's proportions for the logo.
QSizeF sizeForPointSize(const QString& name, double pointSize);

// Fills the glyph in `box` with `color`. Returns false (and draws nothing) for an unknown name.
bool paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color,
           Weight weight = Weight::regular);

} // namespace vesk::Symbols
