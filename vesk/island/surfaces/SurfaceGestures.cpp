/*
 * Turns a pointer drag on the island into a press, a stretch, a pluck or a click. dragChanged
 * raises the pressed state and may start a pluck, which m_plucking carries across calls; dragEnded
 * has to follow, since it clears both and decides about the click.
 */
#include "vesk/island/surfaces/SurfaceGestures.h"

#include <algorithm>

namespace vesk {

bool SurfaceGestures::canPluck(const IslandSurface& surface)
{
    if (const Activity* a = surface.activity(); a && surface.is(IslandSurface::Kind::compact))
        return a->kind == ActivityKind::music && a->state.is(ActivityState::Case::active);
    if (const WingsContent* w = surface.wingsContent()) {
        auto hasMusic = [](const QList<Activity>& list) {
            return std::any_of(list.begin(), list.end(), [](const Activity& a) { return a.kind == ActivityKind::music; });
        };
        return hasMusic(w->left) || hasMusic(w->right);
    }
    return false;
}

bool SurfaceGestures::isClick(QPointF translation, QPointF location, double width, double height)
{
    // Only downward travel counts here, and the negated test also refuses a translation that is
    // not a number.
    if (!(translation.y() < clickTravel))
        return false;
    // A 200 by 32 surface accepts releases from -4 to 204 across and from -4 to 36 down.
    const QRectF grown = QRectF(0, 0, finiteOrZero(width), finiteOrZero(height))
                             .adjusted(-clickOutset, -clickOutset, clickOutset, clickOutset);
    return grown.contains(location);
}

bool SurfaceGestures::clickActivates(const IslandSurface& surface)
{
    switch (surface.kind()) {
    case IslandSurface::Kind::compact: {
        const ActivityState& s = surface.activity()->state;
        return s.is(ActivityState::Case::active) || s.is(ActivityState::Case::missed);
    }
    case IslandSurface::Kind::wings:
    case IslandSurface::Kind::resting:
        return true;
    default:
        return false;
    }
}

void SurfaceGestures::dragChanged(QPointF translation, QPointF screenPoint, const IslandSurface& surface)
{
    m_model.setPressed(true);
    // A pluck under way goes on even if the surface stops being pluckable meanwhile, for instance
    // because the music has left it.
    if (!canPluck(surface) && !m_plucking)
        return;
    if (m_plucking) {
        if (m_actions.pluckMoved)
            m_actions.pluckMoved(screenPoint);
        return;
    }
    const double d = std::max(0.0, finiteOrZero(translation.y())); // upward drags do nothing here
    if (d > pluckStart) {
        m_plucking = true;
        // Springs back whatever the motion setting: the island lets go of the music.
        m_model.setPluckStretch(0, VeskMotion::settle);
        if (m_actions.pluckBegan)
            m_actions.pluckBegan(screenPoint);
    } else if (d > stretchStart) {
        // A pull of 32 points gives 32 / 64 = 0.5, and the stretch reaches 1 just where the pluck
        // takes over.
        m_model.setPluckStretch(d / pluckStart);
    }
}

void SurfaceGestures::dragEnded(QPointF translation, QPointF location, double width, double height,
                                const IslandSurface& surface, bool alertPill, bool reduced)
{
    m_model.setPressed(false);
    // The end of a pluck is never a click as well, wherever the pointer is released.
    if (m_plucking) {
        m_plucking = false;
        if (m_actions.pluckEnded)
            m_actions.pluckEnded();
        return;
    }
    // A small stretch does not rule out a click: a pull of 10 points stretches and, released over
    // the surface, still activates.
    if (m_model.pluckStretch.value() > 0)
        m_model.setPluckStretch(0, VeskMotion::choose(VeskMotion::release, reduced));
    if (alertPill || !isClick(translation, location, width, height))
        return;
    if (clickActivates(surface) && m_actions.activateNotch)
        m_actions.activateNotch();
}

} // namespace vesk#include "vesk/island/motion/AnimationEngine.h"

