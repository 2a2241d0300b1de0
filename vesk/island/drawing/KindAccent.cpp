/*
 * Maps an activity kind to its accent colour, taking shared colours from the palette and writing
 * the others out as RGB values.
 */
#include "vesk/island/drawing/KindAccent.h"

#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/drawing/VeskStyle.h"

namespace vesk {

QColor accent(ActivityKind kind)
{
    switch (kind) {
    case ActivityKind::screenshot: return Palette::indigo();
    case ActivityKind::timer: return Palette::orange();
    case ActivityKind::music: return QColor(191, 90, 242);
    case ActivityKind::download: return QColor(100, 210, 255);
    case ActivityKind::recording: return QColor(94, 92, 230);
    case ActivityKind::battery: return Palette::blue();
    case ActivityKind::call: return Palette::red();
    case ActivityKind::notification: return Palette::amber();
    case ActivityKind::ai: return Palette::green();
    case ActivityKind::fileTray: return Palette::blue();
    case ActivityKind::welcome: return QColor(255, 55, 95);
    }
    // Reached only by a value outside the listed enumerators. With no default case above,
    // compilers can warn when a new kind has no colour.
    return Palette::blue();
}

} // namespace vesk
