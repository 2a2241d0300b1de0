#pragma once

#include "vesk/settings/guide/Showcase.h"
#include "vesk/settings/guide/ShowcaseParts.h"

#include <optional>
#include <vector>

// Small pieces the scene files share: the stage, a placed actor, a compact row and the pills.
namespace vesk::ShowcaseScenes::SceneKit {

using L = ShowcaseLayer;
using namespace ShowcaseParts;

inline L stage(std::vector<L> children)
{
    return L::group(QRectF(QPointF(0, 0), Showcase::stageSize), std::move(children));
}

inline L actor(L layer, double x, double y, double opacity)
{
    L l = topCentre(std::move(layer), x, y);
    l.opacity = opacity;
    return l;
}

inline PillContent anaPill(const QString& subtitle)
{
    PillContent c;
    c.id = QStringLiteral("Ana");
    c.title = QStringLiteral("Ana");
    c.lead = PillContent::Lead::appIcon(QStringLiteral("com.apple.MobileSMS"));
    c.subtitle = subtitle;
    return c;
}

inline PillContent symbolPill(const QString& title, const QString& symbol, Tint tint, std::optional<QString> subtitle)
{
    PillContent c;
    c.id = title;
    c.title = title;
    c.lead = PillContent::Lead::symbol(symbol, tint);
    c.subtitle = std::move(subtitle);
    return c;
}

// A compact row in a notch: `leading` at the left padding, `trailing` right-aligned at the right
// padding, both centred in the 28-high strip.
inline L compactRow(double width, double padding, std::vector<L> leading, std::vector<L> trailing, double spacing = 8)
{
    L row = L::group(QRectF(0, 0, width, 28));
    double x = padding;
    for (auto& l : leading) {
        l.frame.moveTopLeft(QPointF(x, (28 - l.frame.height()) / 2));
        x += l.frame.width() + spacing;
        row.children.push_back(std::move(l));
    }
    double r = width - padding;
    for (auto it = trailing.rbegin(); it != trailing.rend(); ++it) {
        it->frame.moveTopLeft(QPointF(r - it->frame.width(), (28 - it->frame.height()) / 2));
        r -= it->frame.width() + spacing;
        row.children.push_back(std::move(*it));
    }
    return row;
}


} // namespace vesk::ShowcaseScenes::SceneKit
