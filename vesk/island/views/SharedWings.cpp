/*
 * Keeps child views keyed by activity id and lines them up on both sides of the notch. update()
 * matches the children to the new wings, reusing, creating or deleting views, and then place()
 * applies the rectangles from glyphFrames(); a resize repeats only that last step.
 */
#include "vesk/island/views/SharedWings.h"

#include "vesk/island/views/ActivityViewRouting.h"

#include <QResizeEvent>

#include <algorithm>

namespace vesk::ActivityUI {

SharedWings::SharedWings(const IslandViews& views, QWidget* parent) : QWidget(parent), m_views(views)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

SharedWings::~SharedWings() = default;

double SharedWings::sideWidth(const WingsContent& wings)
{
    return std::max({44.0, wingSideWidth(wings.left), wingSideWidth(wings.right)});
}

QHash<QString, QRectF> SharedWings::glyphFrames(const WingsContent& wings, const QSizeF& notch, const QSizeF& size)
{
    QHash<QString, QRectF> frames;
    const double band = notch.height() > 0 ? notch.height() : size.height();
    // The left side runs rightwards with gaps of 8: glyphs 14 and 20 wide start at 11 and 33.
    double x = 11;
    for (const auto& a : wings.left) {
        const double w = glyphWidth(a);
        frames.insert(a.id, QRectF(x, 0, w, band));
        x += w + 8;
    }
    x = size.width() - 11;
    // Goes backwards from the outer edge so that the visible order still matches the list. In a
    // width of 300, glyphs 14 and then 20 wide start at 247 and 269.
    for (auto it = wings.right.crbegin(); it != wings.right.crend(); ++it) {
        const double w = glyphWidth(*it);
        x -= w;
        frames.insert(it->id, QRectF(x, 0, w, band));
        x -= 8;
    }
    return frames;
}

void SharedWings::update(const WingsContent& wings, const QSizeF& notch, bool notchHovering)
{
    m_wings = wings;
    m_notch = notch;
    QHash<QString, ActivityView*> kept;
    auto visit = [&](const Activity& a) {
        ActivityViewInput input{a, notch, 0, wings.unread, notchHovering};
        // take() removes the view from the old map, so what is left there after both loops belongs
        // to activities that are gone.
        if (ActivityView* existing = m_glyphs.take(a.id)) {
            existing->update(input);
            kept.insert(a.id, existing);
            return;
        }
        if (auto view = wingGlyph(m_views, input)) {
            view->setParent(this);
            view->show();
            // The parent set above owns the view from here on; the map only refers to it.
            kept.insert(a.id, view.release());
        }
    };
    for (const auto& a : wings.left)
        visit(a);
    for (const auto& a : wings.right)
        visit(a);
    qDeleteAll(m_glyphs);
    m_glyphs = kept;
    place();
}

ActivityView* SharedWings::glyph(const QString& id) const { return m_glyphs.value(id); }

void SharedWings::resizeEvent(QResizeEvent*) { place(); }

void SharedWings::place()
{
    const auto frames = glyphFrames(m_wings, m_notch, QSizeF(size()));
    for (auto it = m_glyphs.cbegin(); it != m_glyphs.cend(); ++it)
        it.value()->setGeometry(frames.value(it.key()).toAlignedRect());
}

} // namespace vesk::ActivityUI
