#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

namespace vesk {

// The application's menu-bar glyph: a small island (a rounded pill) with the camera dot cut out
// of its right end, drawn with the painter so it stays sharp at every size.
// `fill` is the pill, `outline` a thin edge that keeps it legible on light and dark bars
// (transparent for none).
QImage paintMenuBarIcon(int size, const QColor& fill, const QColor& outline = Qt::transparent,
                        qreal devicePixelRatio = 1.0);

// The glyph at the usual tray and button sizes: a light pill with a dark edge.
QIcon menuBarIcon();

} // namespace vesk
