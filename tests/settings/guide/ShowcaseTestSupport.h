#pragma once

#include "vesk/settings/guide/Showcase.h"

#include <QSet>
#include <QString>

#include <cmath>
#include <stdexcept>

namespace vesk::test {

// The catalogue item with this title, from either pane (the gestures as shown where files can be
// sent on).
inline const Showcase::Item& showcaseItem(const QString& title)
{
    for (const auto* list : {&Showcase::gestureShelves(true), &Showcase::abilityShelves()})
        for (const auto& shelf : *list)
            for (const auto& item : shelf.items)
                if (item.title == title)
                    return item;
    throw std::runtime_error("no showcase item " + title.toStdString());
}

inline ShowcaseLayer drawn(const QString& title, double t)
{
    return showcaseItem(title).scene.draw(t);
}

// The first layer named `name`, which must exist.
inline const ShowcaseLayer& layerNamed(const ShowcaseLayer& root, const QString& name)
{
    const auto* l = root.find(name);
    if (!l)
        throw std::runtime_error("no layer " + name.toStdString());
    return *l;
}

// Two descriptions alike to within `tolerance`, layers named in `skip` left out (motions that run
// with t itself). Returns the first difference, empty when alike.
inline QString describeDifference(const ShowcaseLayer& a, const ShowcaseLayer& b, const QSet<QString>& skip,
                                  double tolerance = 1e-3, const QString& path = {})
{
    const QString here = path + QStringLiteral("/") + (a.name.isEmpty() ? QStringLiteral("·") : a.name);
    if (a.name != b.name || a.kind != b.kind || a.children.size() != b.children.size())
        return here + QStringLiteral(": structure");
    if (skip.contains(a.name))
        return {};
    auto near = [&](double x, double y) { return std::abs(x - y) <= tolerance; };
    const auto rectNear = [&](const QRectF& x, const QRectF& y) {
        return near(x.x(), y.x()) && near(x.y(), y.y()) && near(x.width(), y.width()) && near(x.height(), y.height());
    };
    // A layer that is not drawn may differ in anything.
    if (a.opacity <= tolerance && b.opacity <= tolerance)
        return {};
    if (!rectNear(a.frame, b.frame))
        return here + QStringLiteral(": frame");
    if (!near(a.offset.x(), b.offset.x()) || !near(a.offset.y(), b.offset.y()))
        return here + QStringLiteral(": offset");
    if (!near(a.scale, b.scale) || !near(a.opacity, b.opacity) || !near(a.rotation, b.rotation) ||
        !near(a.blur, b.blur) || !near(a.radius, b.radius) || !near(a.level, b.level))
        return here + QStringLiteral(": scale, opacity, rotation, blur, radius or level");
    if (a.text != b.text || a.symbol != b.symbol || a.color != b.color || a.fill != b.fill || a.pill != b.pill)
        return here + QStringLiteral(": content");
    for (std::size_t i = 0; i < a.children.size(); ++i) {
        const QString d = describeDifference(a.children[i], b.children[i], skip, tolerance, here);
        if (!d.isEmpty())
            return d;
    }
    return {};
}

} // namespace vesk::test
