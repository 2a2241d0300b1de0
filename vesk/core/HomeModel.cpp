/*
 * Changes the home panel's published state. Opening and closing write only the values they need,
 * while a scrub turns a drag into clamped minutes. The tab observer keeps the direction current
 * for tab writes made from outside too.
 */
#include "vesk/core/HomeModel.h"

#include "vesk/core/Preferences.h"

#include <algorithm>
#include <cmath>

namespace vesk {

HomeModel::HomeModel()
{
    // Told before the new tab is stored, so the stored one is still the previous tab.
    m_direction = m_tab.observe([this](const HomeTab& next) { updateDirection(m_tab.value(), next); });
}

void HomeModel::updateDirection(HomeTab previous, HomeTab next)
{
    if (previous != next)
        m_forward = int(next) > int(previous);
}

void HomeModel::open(std::optional<HomeTab> tab)
{
    const std::set<HomeTab> hidden = hiddenHomeSections();
    // The tab is set before the panel opens, so observers of the opening do not act on the old
    // tab.
    if (tab)
        m_tab.set(hidden.count(*tab) ? firstVisibleHomeTab() : *tab);
    else if (hidden.count(m_tab.value()))
        m_tab.set(firstVisibleHomeTab());
    if (!m_isOpen.value())
        m_isOpen.set(true);
}

void HomeModel::close()
{
    m_dragValue.set(std::nullopt);
    if (!m_showingEarlier.value().empty())
        m_showingEarlier.set({});
    if (m_isOpen.value())
        m_isOpen.set(false);
}

void HomeModel::toggleEarlier(HomeTab tab)
{
    std::set<HomeTab> showing = m_showingEarlier.value();
    if (!showing.erase(tab))
        showing.insert(tab);
    m_showingEarlier.set(std::move(showing));
}

void HomeModel::scrubTimer(const QSizeF& translation)
{
    // The start is fixed at the first step, so translation counts from there: from 15, a width of
    // -55 gives 20, and 220 gives -5, clamped to 1.
    if (!m_dragValue.value())
        m_dragStart = m_timerMinutes.value();
    const double value = std::min(std::max(double(m_dragStart) - translation.width() / pointsPerMinute, double(minMinutes)),
                                  double(maxMinutes));
    m_dragValue.set(value);
    const int minutes = int(std::round(value)); // halves away from zero
    if (minutes != m_timerMinutes.value() && onScrubTick)
        onScrubTick();
    m_timerMinutes.set(minutes);
}

} // namespace vesk
