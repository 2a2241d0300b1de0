#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>

// The shared fonts and the accent colour of the island and the activity views. Fonts carry the
// system's default face; callers add tracking or colour themselves.
namespace vesk::VeskStyle {

const QFont& pillTitleFont();    // 13 pt, medium
const QFont& pillSubtitleFont(); // 11 pt, regular
const QFont& labelFont();        // 10 pt, semibold
const QFont& emphasisFont();     // 13 pt, semibold

// sRGB (127, 214, 200).
QColor accent();
// `accent` then sRGB (29, 63, 143), from the top-left to the bottom-right corner of `rect`.
QLinearGradient accentGradient(const QRectF& rect);

// The colours of the island's own dark material for Qt's stock widgets (fields, menus, tooltips,
// scroll areas): white text on near-black, so a widget that falls back to its palette never shows
// the platform's light window colour under the island's white text.
const QPalette& materialPalette();

} // namespace vesk::VeskStyle

namespace vesk {

// The shared sRGB palette (full opacity). Each colour is made once and shared.
namespace Palette {
const QColor& green();  // 48, 209, 88
const QColor& red();    // 255, 69, 58
const QColor& amber();  // 255, 214, 10
const QColor& orange(); // 255, 159, 10
const QColor& indigo(); // 94, 92, 230
const QColor& blue();   // 10, 132, 255
const QColor& mint();   // 127, 214, 200 (reached by no tint)
const QColor& purple(); // 191, 90, 242
const QColor& lightBlue(); // 100, 210, 255
const QColor& grey();   // 142, 142, 147, the standard grey
} // namespace Palette

} // namespace vesk
